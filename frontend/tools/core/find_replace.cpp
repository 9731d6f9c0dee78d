#include "frontend/tools/core/find_replace.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "frontend/core/file_ops.h"
#include "frontend/core/number_forms.h"
#include "frontend/core/text_lines.h"

namespace kelvaro::frontend {

namespace {

// the blanks an LDraw line separates its fields with
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimmedBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The fields of a line, one after the other.
class Fields {
 public:
  explicit Fields(std::string_view line) : line_(line) {}
  std::string_view next() {
    skipBlanks();
    std::size_t start = at_;
    while (at_ < line_.size() && !isBlank(line_[at_])) ++at_;
    return line_.substr(start, at_ - start);
  }
  // where the rest of the line begins, and its end without trailing blanks
  std::size_t restStart() {
    skipBlanks();
    return at_;
  }
  std::size_t restEnd() const {
    std::size_t end = line_.size();
    while (end > at_ && isBlank(line_[end - 1])) --end;
    return end;
  }

 private:
  void skipBlanks() {
    while (at_ < line_.size() && isBlank(line_[at_])) ++at_;
  }
  std::string_view line_;
  std::size_t at_ = 0;
};

bool isTypeOne(std::string_view line) { return Fields(line).next() == "1"; }

// A type-1 line: its colour field and where its file name stands in it.
struct PartLine {
  std::string_view colour;
  std::size_t nameStart = 0, nameEnd = 0;
};

std::optional<PartLine> partLine(std::string_view line) {
  Fields f(line);
  if (f.next() != "1") return std::nullopt;
  PartLine p;
  p.colour = f.next();
  // the position and the rotation matrix
  for (int k = 0; k < 12; ++k)
    if (f.next().empty()) return std::nullopt;
  p.nameStart = f.restStart();
  p.nameEnd = f.restEnd();
  if (p.nameStart == p.nameEnd) return std::nullopt;
  return p;
}

char lowerLetter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (lowerLetter(a[k]) != lowerLetter(b[k])) return false;
  return true;
}

// whether the file name is the part ID and ".dat", in any case
bool namesPart(std::string_view name, std::string_view part) {
  return name.size() == part.size() + 4 && sameLetters(name.substr(0, part.size()), part) &&
         sameLetters(name.substr(part.size()), ".dat");
}

// The part ID a field's text names: the text without blanks at its ends, and without the ".dat"
// (in any case) of a file name typed whole, so that "3001.dat" is the part 3001 and no reference
// becomes "3002.dat.dat".
std::string_view typedPartId(std::string_view text) {
  text = trimmedBlanks(text);
  constexpr std::string_view ending = ".dat";
  if (text.size() >= ending.size() && sameLetters(text.substr(text.size() - ending.size()), ending))
    text.remove_suffix(ending.size());
  return text;
}

// the line breaks a one-line text must not hold, as UTF-8: LF, CR, VT, FF, NEL and the two
// Unicode separators
bool holdsLineBreak(std::string_view text) {
  if (text.find_first_of("\n\r\v\f") != std::string_view::npos) return true;
  for (std::string_view mark : {"\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9"})
    if (text.find(mark) != std::string_view::npos) return true;
  return false;
}

// the characters of a UTF-8 text: its bytes but the continuation bytes
std::size_t characters(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

// An LDraw colour as a line or the filter writes it: a colour code, a whole number from 0, or a
// direct colour, "0x" and seven hex digits of which the first is 2 to 7 (0x2FF0000 is opaque
// red). nullopt for anything else.
std::optional<std::int64_t> ldrawColour(std::string_view text) {
  text = trimmedBlanks(text);
  if (text.size() == 9 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2] >= '2' && text[2] <= '7') {
    std::int64_t value = 0;
    for (char c : text.substr(2)) {
      const char lower = lowerLetter(c);
      const int digit = c >= '0' && c <= '9' ? c - '0' : lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = value * 16 + digit;
    }
    return value;
  }
  std::optional<std::int64_t> code = readWhole(text);
  if (code && *code < 0) return std::nullopt;
  return code;
}

// whether a header line is the STEP meta-command, whatever blanks surround its two words
bool isStepLine(std::string_view line) {
  Fields f(line);
  return f.next() == "0" && f.next() == "STEP" && f.next().empty();
}

std::string twoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

}  // namespace

LocalStamp localStampNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  auto micro = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  if (micro < 0) micro += 1000000;
  std::tm local{};
  ::localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,          local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(micro)};
}

std::string stampText(const LocalStamp& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  std::string text = buf;
  if (t.microsecond != 0) {
    std::snprintf(buf, sizeof buf, ".%06d", t.microsecond);
    text += buf;
  }
  return text;
}

std::optional<FrRefusal> refuseFindReplace(const FindReplaceRequest& r) {
  auto partId = [](std::string_view text) {
    text = typedPartId(text);
    return !text.empty() && !holdsLineBreak(text) && characters(text) <= frMaxPartIdLength;
  };
  const std::string takes =
      " must be a part ID on one line of at most " + std::to_string(frMaxPartIdLength) + " characters, such as 3001.";
  if (!partId(r.find)) return FrRefusal{FrField::find, frFindLabel + takes};
  if (!partId(r.replace)) return FrRefusal{FrField::replace, frReplaceLabel + takes};
  if (r.colorOnly && !ldrawColour(r.color)) return FrRefusal{FrField::color, std::string(frColorLabel) + frColorTakes};
  return std::nullopt;
}

std::optional<std::string> replaceInLdraw(std::string_view input, const FindReplaceRequest& request,
                                          std::string_view stamp, int& count) {
  count = 0;
  // a byte-order mark before the first line is no part of it; it stays at the file's start
  constexpr std::string_view mark = "\xEF\xBB\xBF";
  const bool marked = input.starts_with(mark);
  if (marked) input.remove_prefix(mark.size());
  std::vector<TextLine> lines = splitTextLines(input);
  std::size_t bodyStart = 0;
  while (bodyStart < lines.size() && !isTypeOne(lines[bodyStart].content)) ++bodyStart;
  if (bodyStart == lines.size()) return std::nullopt;

  // the lines this replacement adds end like the file's own lines
  std::string_view newline = "\n";
  for (const TextLine& l : lines)
    if (!l.end.empty()) {
      newline = l.end;
      break;
    }

  const std::string_view find = typedPartId(request.find);
  const std::string_view replace = typedPartId(request.replace);
  std::optional<std::int64_t> colour;
  if (request.colorOnly) colour = ldrawColour(request.color);

  std::string body;
  body.reserve(input.size() + input.size() / 8);
  for (std::size_t i = bodyStart; i < lines.size(); ++i) {
    std::string_view line = lines[i].content;
    std::optional<PartLine> part = partLine(line);
    bool changes = part && namesPart(line.substr(part->nameStart, part->nameEnd - part->nameStart), find);
    if (changes && request.colorOnly) changes = colour && ldrawColour(part->colour) == colour;
    if (changes) {
      ++count;
      // the part ID goes; its ".dat" as the file wrote it stays
      body += line.substr(0, part->nameStart);
      body += replace;
      body += line.substr(part->nameStart + find.size());
    } else {
      body += line;
    }
    body += lines[i].end;
  }

  std::string out;
  out.reserve(body.size() + input.size() / 8 + 256);
  if (marked) out += mark;
  for (std::size_t i = 0; i < bodyStart; ++i) {
    if (isStepLine(lines[i].content)) continue;
    out += lines[i].content;
    out += lines[i].end;
  }
  out += "0 // Kelvaro: ";
  out += std::to_string(count);
  out += " of part ";
  out += find;
  out += " replaced with part ";
  out += replace;
  out += " at ";
  out += stamp;
  out += newline;
  out += "0 STEP";
  out += newline;
  out += body;
  return out;
}

std::optional<LdrawPathNames> ldrawPathNames(std::string_view path) {
  std::optional<PickedPath> picked = splitPickedPath(path);
  if (!picked) return std::nullopt;
  return LdrawPathNames{std::move(picked->folderPath), std::move(picked->folderName),
                        picked->fileName.substr(0, picked->fileName.find('.'))};
}

std::string frResultText(int count, std::string_view find, std::string_view replace, std::string_view baseName,
                         int number, std::string_view folderName) {
  std::string text = "Replaced ";
  text += std::to_string(count);
  text += " of part ";
  text += find;
  text += " with part ";
  text += replace;
  text += ". \nYou can continue replacing elements. The resultant file is saved as ";
  text += baseName;
  if (number > 0) text += std::to_string(number);
  text += ".ldr in your \"";
  text += folderName;
  text += "\" folder and can be imported to Studio, Mecabricks, LDD, and LDraw programs.";
  return text;
}

std::string frFailureText(std::string_view cause, std::string_view instructionsAddress) {
  std::string text = "The replacement failed: ";
  text += cause;
  text += ".\nFor instructions, visit ";
  text += instructionsAddress;
  return text;
}

FindReplaceOutcome findReplace(FindReplaceChain& chain, const FindReplaceRequest& request, const LocalStamp& now,
                               std::string_view instructionsAddress) {
  using Status = FindReplaceOutcome::Status;
  if (std::optional<FrRefusal> refusal = refuseFindReplace(request)) {
    FindReplaceOutcome refused;
    refused.status = Status::refused;
    refused.label = refusal->message;
    refused.refusedField = refusal->field;
    return refused;
  }
  auto fail = [&](std::string cause) {
    FindReplaceOutcome failed;
    failed.label = frFailureText(cause, instructionsAddress);
    failed.cause = std::move(cause);
    return failed;
  };

  const std::string& input = chain.firstTime ? chain.pickedFile : chain.currentFile;
  std::optional<LdrawPathNames> names = ldrawPathNames(input);
  if (!names) {
    std::string cause = "\"";
    cause += input;
    cause += "\" names no folder";
    return fail(std::move(cause));
  }
  std::string bytes;
  if (FileStatus s = readWholeFile(input, bytes); !s.ok()) return fail(s.error);
  int count = 0;
  std::optional<std::string> text = replaceInLdraw(bytes, request, stampText(now), count);
  if (!text) {
    std::string cause = "\"";
    cause += input;
    cause += "\" has no part line (no line of type 1)";
    return fail(std::move(cause));
  }

  std::filesystem::path folder = names->folderPath;
  std::filesystem::path temp;
  std::string tempStem = "kmodel";
  tempStem += twoDigits(now.hour) + twoDigits(now.minute) + twoDigits(now.second);
  if (FileStatus s = writeExclusiveFile(folder, tempStem, ".txt", *text, temp); !s.ok()) return fail(s.error);

  int number = 0;
  std::filesystem::path result;
  if (chain.firstTime) {
    PlacedFile placed = placeResult(temp, folder, names->baseName, ".ldr");
    if (!placed.status.ok()) {
      ::unlink(temp.c_str());
      return fail(placed.status.error);
    }
    result = placed.path;
    number = placed.number;
    chain.currentFile = result.string();
  } else {
    result = chain.currentFile;
    if (FileStatus s = moveReplacing(temp, result); !s.ok()) {
      ::unlink(temp.c_str());
      return fail(s.error);
    }
  }
  chain.firstTime = false;
  FindReplaceOutcome replaced;
  replaced.status = Status::replaced;
  replaced.label = frResultText(count, typedPartId(request.find), typedPartId(request.replace), names->baseName, number,
                                names->folderName);
  replaced.count = count;
  replaced.resultFile = result;
  return replaced;
}

}  // namespace kelvaro::frontend
