/*
 * Moves the mosaic page's entries into the Store: the chosen or remembered picture, the colour
 * check and the width, and for a run the checks that must pass before the engine starts.
 */
#include "frontend/tools/core/mosaic_fields.h"

#include <filesystem>
#include <system_error>

namespace kelvaro::frontend {

void takeMosaicPicture(Store& s, const std::string& path) {
  s.mosaicFile = path;
  s.filePathM.path = path;
}

bool takeRememberedMosaicPicture(Store& s) {
  std::error_code ec;
  const std::string& remembered = s.filePathM.path;
  // A remembered path of three characters or fewer, or one that is no longer a regular file, is
  // not taken and mosaicFile keeps its value.
  if (remembered.size() <= 3 || !std::filesystem::is_regular_file(remembered, ec)) return false;
  s.mosaicFile = remembered;
  return true;
}

std::string takeMosaicSettings(Store& s, bool validate, std::string_view widthText) {
  s.colorValidateMosaic = validate;
  MosaicWidth width = readMosaicWidth(widthText);
  // mwidth keeps its last value when the text is refused; the refusal is returned for the page to
  // show.
  if (width.width) s.mwidth = *width.width;
  return width.refusal;
}

std::variant<MosaicRunStart, MosaicRefusal, MosaicFailure> startMosaic(Store& s, bool validate,
                                                                       std::string_view widthText) {
  s.colorValidateMosaic = validate;
  MosaicWidth width = readMosaicWidth(widthText);
  if (!width.width) return MosaicRefusal{width.refusal};
  s.mwidth = *width.width;
  std::optional<MosaicPictureNames> names = mosaicPictureNames(s.mosaicFile);
  if (!names) return MosaicFailure{mosaicFailedTitle, {}, "the picture \"" + s.mosaicFile + "\" names no folder"};
  if (std::optional<std::string> unwritable = unwritablePictureFolder(*names))
    return MosaicFailure{mosaicFailedTitle, *unwritable, *unwritable};
  return MosaicRunStart{*width.width, *names};
}

}  // namespace kelvaro::frontend
