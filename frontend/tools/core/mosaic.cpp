/*
 * Carries a mosaic run from the width entry to the result page. readMosaicWidth checks the entry,
 * and mosaicPictureNames and unwritablePictureFolder check where the result will go. After the
 * engine ends, finishMosaic parses its result line with parseMosaicResultLine, checks the working
 * file, moves it beside the picture and fills the page texts through mosaicSize, bricksText,
 * mosaicSummaryText and mosaicSavedText.
 */
#include "frontend/tools/core/mosaic.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "frontend/core/field_ranges.h"
#include "frontend/core/file_ops.h"
#include "frontend/core/runs.h"

namespace kelvaro::frontend {

namespace {

// Only the digits 0 to 9 pass: a sign, a point or an empty text is refused, so counts read here
// are never negative.
bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string shown(std::string_view text) {
  std::string s = "\"";
  s += text;
  s += '"';
  return s;
}

}  // namespace

// readTypedNumber does the range check; readWhole then picks the form, so "40" stays whole while
// "40.5" passes the range but keeps the double.
MosaicWidth readMosaicWidth(std::string_view text) {
  const FieldRange range{NumberKind::decimal, mosaicMinWidth, mosaicMaxWidth};
  const TypedNumber typed = readTypedNumber(text, range);
  if (typed.status != TypedNumber::Status::value) return {std::nullopt, rangeMessage(mosaicWidthLabel, range)};
  if (std::optional<std::int64_t> whole = readWhole(text)) return {Num::whole(*whole), {}};
  return {Num::real(typed.value), {}};
}

std::optional<MosaicPictureNames> mosaicPictureNames(std::string_view path) {
  std::optional<PickedPath> picked = splitPickedPath(path);
  if (!picked) return std::nullopt;
  MosaicPictureNames names{std::move(picked->folderPath), std::move(picked->folderName), {}};
  const std::string& fileName = picked->fileName;
  std::size_t extension = fileName.rfind('.');
  if (extension == std::string::npos) {
    names.baseName = fileName;
  } else {
    // Only the text before the last point is scanned, so the extension never reaches the base
    // name.
    for (char c : std::string_view(fileName).substr(0, extension))
      if (c != '.') names.baseName += c;
  }
  return names;
}

std::optional<MosaicResultLine> parseMosaicResultLine(std::string_view line, std::string& cause) {
  const std::vector<std::string> fields = splitResult(std::string(line));
  if (fields.size() != 3) {
    // An empty line gets its own cause, since it means the engine wrote no result line at all;
    // other counts quote the line.
    cause = line.empty()
                ? "the engine ended without a result line"
                : "the result line has " + std::to_string(fields.size()) + " fields instead of 3: " + std::string(line);
    return std::nullopt;
  }
  if (!allDigits(fields[1])) {
    cause = "the result line's element count " + shown(fields[1]) + " is not a whole number";
    return std::nullopt;
  }
  // "<ratio>$<studs> x <plates>"
  const std::string_view last = fields[2];
  const std::size_t mark = last.find(kResultLineBreak);
  // Without the break mark, substr(0, npos) takes the whole field as the ratio, and the size below
  // is then empty and refused.
  std::optional<double> ratio = readDecimal(last.substr(0, mark));
  if (!ratio || *ratio <= 0) {
    cause = "the result line's aspect ratio " + shown(last.substr(0, mark)) + " is not a positive number";
    return std::nullopt;
  }
  const std::string_view size = mark == std::string_view::npos ? std::string_view() : last.substr(mark + 1);
  const std::size_t by = size.find(" x ");
  // When " x " is missing, plates is empty and fails allDigits, so "40x25" is refused as a size.
  const std::string_view studs = size.substr(0, by), plates = by == std::string_view::npos ? "" : size.substr(by + 3);
  // Nine digits at most keep std::stoll within its range, so the conversion below cannot throw.
  if (!allDigits(studs) || !allDigits(plates) || studs.size() > 9 || plates.size() > 9) {
    cause = "the result line's wall size " + shown(size) + " is not two whole numbers of studs and plates";
    return std::nullopt;
  }
  return MosaicResultLine{fields[0], fields[1], *ratio, std::stoll(std::string(studs)),
                          std::stoll(std::string(plates))};
}

// Three plates make a brick and the remainder becomes thirds: 100 plates give m = 1, q = 33 and
// "33 1/3"; 75 give "25".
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

MosaicSize mosaicSize(long long studs, long long plates) {
  return {Num::whole(static_cast<std::int64_t>(studs)), plates, bricksText(plates)};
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

std::optional<std::string> unwritablePictureFolder(const MosaicPictureNames& picture) {
  // the folder as the result's name will be made in it (empty: the working folder)
  const std::string folder = picture.folderPath.empty() ? std::string(".") : picture.folderPath;
  // Creating a file needs both write and search permission on the folder, which is what W_OK |
  // X_OK asks.
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return std::nullopt;
  // errno is copied at once, before the string building below can change it; ENOENT picks the
  // wording for a folder that is gone.
  const int code = errno;
  return "The mosaic cannot be saved beside its picture: the folder " + shown(picture.folderPath) +
         (code == ENOENT ? " is not there any more" : " does not let files be made in it") + " (" +
         std::generic_category().message(code) + ").";
}

MosaicOutcome finishMosaic(std::string_view resultLine, const MosaicPictureNames& picture,
                           const std::filesystem::path& assetFolder) {
  namespace fs = std::filesystem;
  MosaicOutcome outcome;
  // fail returns a copy of outcome, so anything set on it before the call, such as reason, goes
  // along.
  auto fail = [&outcome](const char* title, std::string cause) {
    outcome.title = title;
    outcome.cause = std::move(cause);
    return outcome;
  };
  std::string cause;
  std::optional<MosaicResultLine> fields = parseMosaicResultLine(resultLine, cause);
  if (!fields) return fail(mosaicFailedTitle, cause);

  // the working file must be the engine's own: an existing .ldr file in the asset folder
  fs::path working = fields->workingFile;
  std::error_code ec;
  // symlink_status makes a link fail is_regular_file; an error from equivalent leaves inAssets
  // false.
  bool inAssets = working.extension() == ".ldr" && fs::is_regular_file(fs::symlink_status(working, ec)) &&
                  fs::equivalent(working.parent_path(), assetFolder, ec);
  // partsPlaced is known to be digits, so a text of only zeros, "0" or "000", means no element was
  // placed.
  const bool empty = fields->partsPlaced.find_first_not_of('0') == std::string::npos;
  if (empty) {
    // a wall without parts is nothing to keep
    if (inAssets) fs::remove(working, ec);
    return fail(mosaicEmptyTitle, "the engine placed no elements");
  }
  if (!inAssets)
    return fail(mosaicFailedTitle,
                "the working file " + shown(fields->workingFile) + " is not an LDraw file in the asset folder");

  if (fields->studs < 1 || fields->plates < 1)
    return fail(mosaicFailedTitle, "the result line states a wall of no size with elements in it");
  const MosaicSize size = mosaicSize(fields->studs, fields->plates);

  PlacedFile placed = placeResult(working, picture.folderPath, picture.baseName, ".ldr");
  if (!placed.status.ok()) {
    // the finished wall stays where the engine wrote it, and the page says where that is
    outcome.reason = "The mosaic could not be saved beside its picture: " + placed.status.error +
                     ". The finished model is kept as " + shown(working.string()) + ".";
    return fail(mosaicFailedTitle, placed.status.error);
  }

  outcome.ok = true;
  outcome.size = size;
  outcome.partsPlaced = fields->partsPlaced;
  outcome.resultFile = placed.path;
  outcome.summary = mosaicSummaryText(size, fields->partsPlaced);
  outcome.savedText = mosaicSavedText(picture.folderName);
  return outcome;
}

}  // namespace kelvaro::frontend
