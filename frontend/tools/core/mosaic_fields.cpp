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
  if (remembered.size() <= 3 || !std::filesystem::is_regular_file(remembered, ec)) return false;
  s.mosaicFile = remembered;
  return true;
}

bool takeMosaicSettings(Store& s, bool validate, std::string_view widthText) {
  s.colorValidateMosaic = validate;
  std::optional<Num> width = readMosaicWidth(widthText);
  if (!width) return false;
  s.mwidth = *width;
  return true;
}

std::variant<MosaicRunStart, MosaicFailure> startMosaic(Store& s, bool validate, std::string_view widthText) {
  s.colorValidateMosaic = validate;
  MosaicWidthCheck width = checkMosaicWidth(widthText);
  if (!width.width) return MosaicFailure{width.title, width.cause};
  s.mwidth = *width.width;
  std::optional<MosaicPictureNames> names = mosaicPictureNames(s.mosaicFile);
  if (!names) return MosaicFailure{mosaicFailedTitle, "the picture \"" + s.mosaicFile + "\" names no folder"};
  return MosaicRunStart{*width.width, *names};
}

}  // namespace kelvaro::frontend
