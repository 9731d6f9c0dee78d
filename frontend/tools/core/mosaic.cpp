#include "frontend/tools/core/mosaic.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "frontend/core/file_ops.h"
#include "frontend/tools/core/number_text.h"

namespace kelvaro::frontend {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trim(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\f\v";
  std::size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!isDigit(c)) return false;
  return true;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if ((a[i] | 0x20) != b[i]) return false;
  return true;
}

// A decimal number: digits with an optional point and fraction (".5" and "2." too) and an
// optional exponent, after an optional sign; also "nan", "inf" and "infinity" in any case.
std::optional<double> readNumber(std::string_view text, bool& whole) {
  whole = false;
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (equalsIgnoringCase(text, "nan")) return std::numeric_limits<double>::quiet_NaN();
  if (equalsIgnoringCase(text, "inf") || equalsIgnoringCase(text, "infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  std::size_t i = 0, intDigits = 0, fracDigits = 0;
  while (i < text.size() && isDigit(text[i])) ++i, ++intDigits;
  bool point = i < text.size() && text[i] == '.';
  if (point) {
    ++i;
    while (i < text.size() && isDigit(text[i])) ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  bool exponent = i < text.size() && (text[i] == 'e' || text[i] == 'E');
  if (exponent) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // out of range: from_chars leaves the value; an overflow reads as infinity, an underflow as 0
  if (ec == std::errc::result_out_of_range) {
    std::size_t e = text.find_first_of("eE");
    bool tiny = e != std::string_view::npos && text.substr(e + 1).front() == '-';
    value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  whole = !point && !exponent;
  return negative ? -value : value;
}

std::string shown(std::string_view text) {
  std::string s = "\"";
  s += text;
  s += '"';
  return s;
}

}  // namespace

std::string MosaicWidth::text() const {
  if (whole && std::abs(value) < 1e18) return std::to_string(static_cast<long long>(value));
  return tools::shortestDouble(value);
}

std::optional<MosaicWidth> readMosaicWidth(std::string_view text) {
  bool whole = false;
  std::optional<double> v = readNumber(trim(text), whole);
  if (!v) return std::nullopt;
  return MosaicWidth{*v, whole};
}

MosaicWidthCheck checkMosaicWidth(std::string_view text) {
  MosaicWidthCheck check;
  std::optional<MosaicWidth> width = readMosaicWidth(text);
  if (!width) {
    check.title = mosaicWidthTitle;
    check.cause = "the width " + shown(text) + " is not a number";
  } else if (!std::isfinite(width->value) || width->value < mosaicMinWidth || width->value > mosaicMaxWidth) {
    check.title = mosaicWidthTitle;
    check.cause = "the width " + width->text() + " is not from 1 to 300 studs";
  } else {
    check.width = width;
  }
  return check;
}

std::optional<MosaicPictureNames> mosaicPictureNames(std::string_view path) {
  char separator = path.find('/') != std::string_view::npos ? '/' : '\\';
  std::size_t last = path.rfind(separator);
  if (last == std::string_view::npos) return std::nullopt;
  std::size_t previous = last == 0 ? std::string_view::npos : path.rfind(separator, last - 1);
  std::size_t folderStart = previous == std::string_view::npos ? 0 : previous + 1;
  std::string_view fileName = path.substr(last + 1);
  MosaicPictureNames names;
  names.folderPath = std::string(path.substr(0, last + 1));
  names.folderName = std::string(path.substr(folderStart, last - folderStart));
  std::size_t extension = fileName.rfind('.');
  if (extension == std::string_view::npos) {
    names.baseName = std::string(fileName);
  } else {
    for (char c : fileName.substr(0, extension))
      if (c != '.') names.baseName += c;
  }
  return names;
}

std::optional<MosaicResultLine> parseMosaicResultLine(std::string_view line, std::string& cause) {
  constexpr std::string_view separator = " (8965429) ";
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    std::size_t hit = line.find(separator, start);
    fields.push_back(line.substr(start, hit == std::string_view::npos ? std::string_view::npos : hit - start));
    if (hit == std::string_view::npos) break;
    start = hit + separator.size();
  }
  if (fields.size() != 3) {
    cause = line.empty() ? "the engine ended without a result line"
                         : "the result line has " + std::to_string(fields.size()) + " fields instead of 3: " +
                               std::string(line);
    return std::nullopt;
  }
  if (!allDigits(fields[1])) {
    cause = "the result line's element count " + shown(fields[1]) + " is not a whole number";
    return std::nullopt;
  }
  bool whole = false;
  std::optional<double> ratio = readNumber(trim(fields[2]), whole);
  if (!ratio || !std::isfinite(*ratio) || *ratio <= 0) {
    cause = "the result line's aspect ratio " + shown(fields[2]) + " is not a positive number";
    return std::nullopt;
  }
  return MosaicResultLine{std::string(fields[0]), std::string(fields[1]), *ratio};
}

std::string bricksText(long long plates) {
  long long m = plates % 3;
  long long q = (plates - m) / 3;
  std::string text = std::to_string(q);
  if (m != 0) {
    text += ' ';
    text += std::to_string(m);
    text += "/3";
  }
  return text;
}

std::optional<MosaicSize> mosaicSize(const MosaicWidth& width, double ratio) {
  double plates = tools::roundHalfEven(width.value * ratio * 15 / 6);
  if (!std::isfinite(plates) || plates < 0 || plates > 1e15) return std::nullopt;
  MosaicSize size;
  size.width = width;
  size.plates = static_cast<long long>(plates);
  size.bricks = bricksText(size.plates);
  return size;
}

std::string mosaicSummaryText(const MosaicSize& size, std::string_view partsPlaced) {
  std::string text = "Created a mosaic ";
  text += size.width.text();
  text += " studs wide and ";
  text += size.bricks;
  text += " bricks tall using ";
  text += partsPlaced;
  text += " parts.";
  return text;
}

std::string mosaicSavedText(std::string_view folderName) {
  std::string text = "Your mosaic model has been saved to your ";
  text += folderName;
  text += " folder as an LDraw (.ldr) file.";
  return text;
}

MosaicOutcome finishMosaic(std::string_view resultLine, const MosaicWidth& width, const MosaicPictureNames& picture,
                           const std::filesystem::path& assetFolder) {
  namespace fs = std::filesystem;
  MosaicOutcome outcome;
  auto fail = [&outcome](const char* title, std::string cause) {
    outcome.title = title;
    outcome.cause = std::move(cause);
    return outcome;
  };
  std::string cause;
  std::optional<MosaicResultLine> fields = parseMosaicResultLine(resultLine, cause);
  if (!fields) return fail(mosaicFailedTitle, cause);
  if (fields->partsPlaced.find_first_not_of('0') == std::string::npos)
    return fail(mosaicEmptyTitle, "the engine placed no elements");

  // the working file must be the engine's own: an existing .ldr file in the asset folder
  fs::path working = fields->workingFile;
  std::error_code ec;
  bool inAssets = working.extension() == ".ldr" && fs::is_regular_file(fs::symlink_status(working, ec)) &&
                  fs::equivalent(working.parent_path(), assetFolder, ec);
  if (!inAssets) return fail(mosaicFailedTitle, "the working file " + shown(fields->workingFile) +
                                                     " is not an LDraw file in the asset folder");

  std::optional<MosaicSize> size = mosaicSize(width, fields->ratio);
  if (!size) return fail(mosaicFailedTitle, "the mosaic's height is out of range");

  PlacedFile placed = placeResult(working, picture.folderPath, picture.baseName, ".ldr");
  if (!placed.status.ok()) return fail(mosaicFailedTitle, placed.status.error);

  outcome.ok = true;
  outcome.size = *size;
  outcome.partsPlaced = fields->partsPlaced;
  outcome.resultFile = placed.path;
  outcome.summary = mosaicSummaryText(*size, fields->partsPlaced);
  outcome.savedText = mosaicSavedText(picture.folderName);
  return outcome;
}

}  // namespace kelvaro::frontend
