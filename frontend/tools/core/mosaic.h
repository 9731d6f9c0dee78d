#pragma once
// The wall mosaic's logic without widgets: the width check, the names taken from the picture's
// path, the engine's result line of a mosaic run, the wall's size in studs and bricks, placing
// the result file beside the picture, and the texts of the result page.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/setting_limits.h"
#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

inline constexpr const char* mosaicFailedTitle = "Mosaic generation failed";
inline constexpr const char* mosaicEmptyTitle = "Mosaic generation failed: no parts were placed";
inline constexpr const char* mosaicWidthLabel = "Desired width (studs)";
// the widths the engine builds a wall of
inline constexpr double mosaicMinWidth = kMosaicWidthLimit.min;
inline constexpr double mosaicMaxWidth = kMosaicWidthLimit.max;

// The width entry's text read whole, blanks around it ignored: a finite number from 1 to 300
// studs. A whole number stays whole ("40"), one with a point or an exponent stays a double
// ("40.5", "40.0"). Any other text, an emptied entry and numbers outside the range ("0", "1e999")
// alike, is refused with the message that names the field and the numbers it takes.
struct MosaicWidth {
  std::optional<Num> width;
  std::string refusal;  // empty when the width reads
};
MosaicWidth readMosaicWidth(std::string_view text);

// Names taken from the picture's path, split as `splitPickedPath` does: the folder it is in (up
// to and including its last separator), that folder's own name, and the base name of the
// result (the file name without its extension, its other points dropped: my.photo.jpg gives
// myphoto; a name without a point is kept whole). nullopt for a path without a folder.
struct MosaicPictureNames {
  std::string folderPath;
  std::string folderName;
  std::string baseName;
};
std::optional<MosaicPictureNames> mosaicPictureNames(std::string_view picturePath);

// The fields of a mosaic run's result line "<working file> (8965429) <parts placed> (8965429)
// <height-to-width ratio>$<studs wide> x <plates tall>": the last field gives the picture's ratio
// and the size of the wall the engine wrote.
struct MosaicResultLine {
  std::string workingFile;
  std::string partsPlaced;  // as the engine wrote it
  double ratio = 0;
  long long studs = 0, plates = 0;
};
// nullopt, with the reason in `cause`, unless the line has exactly three fields (`splitResult`), a
// whole number of parts, a finite positive ratio and the wall's size in whole numbers.
std::optional<MosaicResultLine> parseMosaicResultLine(std::string_view line, std::string& cause);

// The size of the wall the engine wrote: its width in studs and its height in plates and in
// bricks ("33", or "33 1/3" and "33 2/3").
struct MosaicSize {
  Num width;
  long long plates = 0;
  std::string bricks;
};
MosaicSize mosaicSize(long long studs, long long plates);
std::string bricksText(long long plates);

// "Created a mosaic 40 studs wide and 25 bricks tall using 1200 parts."
std::string mosaicSummaryText(const MosaicSize& size, std::string_view partsPlaced);
// "Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file."
std::string mosaicSavedText(std::string_view folderName);

// Why the mosaic cannot be saved beside its picture, before the engine runs: the picture's folder
// is not there or does not let the program create a file in it. nullopt when it does.
std::optional<std::string> unwritablePictureFolder(const MosaicPictureNames& picture);

// The end of a mosaic run: the result line checked (its working file must be an existing .ldr
// in the asset folder, and at least one element placed), the size taken from it, and the working
// file moved beside the picture under the first free name of base name, number and ".ldr",
// never replacing a file. On failure nothing is moved; `title` and `cause` say why, and `reason`
// tells the user what became of the model: a wall of no parts is removed, a finished wall that
// cannot be saved beside its picture stays in the asset folder, under the name it gives.
struct MosaicOutcome {
  bool ok = false;
  std::string title;   // the settings page's title after a failure
  std::string reason;  // the line under it, when the user can do something about it
  std::string cause;   // the interface log's line after a failure
  MosaicSize size;
  std::string partsPlaced;
  std::filesystem::path resultFile;
  std::string summary;  // result page texts
  std::string savedText;
};
MosaicOutcome finishMosaic(std::string_view resultLine, const MosaicPictureNames& picture,
                           const std::filesystem::path& assetFolder);

}  // namespace kelvaro::frontend
