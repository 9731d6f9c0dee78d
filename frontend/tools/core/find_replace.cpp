#include "frontend/tools/core/find_replace.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <vector>

#include "frontend/core/file_ops.h"

namespace kelvaro::frontend {

namespace {

// One line of the file: its content and its own line end ("\n", "\r\n", "\r" or none).
struct Line {
  std::string_view content;
  std::string_view end;
};

std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find_first_of("\r\n", start);
    if (stop == std::string_view::npos) {
      lines.push_back({text.substr(start), {}});
      break;
    }
    std::size_t endLength = text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? 2 : 1;
    lines.push_back({text.substr(start, stop - start), text.substr(stop, endLength)});
    start = stop + endLength;
  }
  return lines;
}

// The second field of a line split at single blanks, or nullopt for a line of one field.
std::optional<std::string_view> secondField(std::string_view line) {
  std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::size_t second = line.find(' ', first + 1);
  return line.substr(first + 1, (second == std::string_view::npos ? line.size() : second) - first - 1);
}

// Appends `line` with every occurrence of `from` replaced by `to`.
void appendReplaced(std::string& out, std::string_view line, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  for (std::size_t hit = line.find(from); hit != std::string_view::npos; hit = line.find(from, pos)) {
    out += line.substr(pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out += line.substr(pos);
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
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
          static_cast<int>(micro)};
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

std::optional<std::string> replaceInLdraw(std::string_view input, const FindReplaceRequest& request,
                                          std::string_view stamp, int& count) {
  count = 0;
  std::vector<Line> lines = splitLines(input);
  std::size_t bodyStart = 0;
  while (bodyStart < lines.size() && (lines[bodyStart].content.empty() || lines[bodyStart].content[0] != '1'))
    ++bodyStart;
  if (bodyStart == lines.size()) return std::nullopt;

  // the lines this replacement adds end like the file's own lines
  std::string_view newline = "\n";
  for (const Line& l : lines)
    if (!l.end.empty()) {
      newline = l.end;
      break;
    }

  std::string from = " ";
  from += request.find;
  from += ".dat";
  std::string to = " ";
  to += request.replace;
  to += ".dat";

  std::string body;
  body.reserve(input.size() + input.size() / 8);
  for (std::size_t i = bodyStart; i < lines.size(); ++i) {
    std::string_view line = lines[i].content;
    bool changes = line.find(from) != std::string_view::npos;
    if (changes && request.colorOnly) {
      std::optional<std::string_view> colour = secondField(line);
      changes = colour && *colour == request.color;
    }
    if (changes) {
      ++count;
      appendReplaced(body, line, from, to);
    } else {
      body += line;
    }
    body += lines[i].end;
  }

  std::string out;
  out.reserve(body.size() + input.size() / 8 + 256);
  for (std::size_t i = 0; i < bodyStart; ++i) {
    if (lines[i].content.find("0 STEP") != std::string_view::npos) continue;
    out += lines[i].content;
    out += lines[i].end;
  }
  out += "0 // Kelvaro: ";
  out += std::to_string(count);
  out += " of part ";
  out += request.find;
  out += " replaced with part ";
  out += request.replace;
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
  if (request.find.empty() || request.replace.empty()) return {Status::refused, frRefusalText, {}, 0, {}};
  auto fail = [&](std::string cause) {
    std::string label = frFailureText(cause, instructionsAddress);
    return FindReplaceOutcome{Status::failed, std::move(label), std::move(cause), 0, {}};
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
    cause += "\" has no line that begins with 1";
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
  return {Status::replaced, frResultText(count, request.find, request.replace, names->baseName, number, names->folderName),
          {}, count, result};
}

}  // namespace kelvaro::frontend
