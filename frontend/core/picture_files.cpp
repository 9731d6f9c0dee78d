/*
 * Decides how one picture file reaches the engine. It reads the file, checks its structure with
 * holdsWholePicture, then calls the given decoder, asking for a PNG copy only for formats the
 * engine does not read itself.
 */
#include "frontend/core/picture_files.h"

#include <cerrno>

#include "frontend/core/file_ops.h"

namespace kelvaro::frontend {

bool engineReadsItself(PictureFormat format) { return format == PictureFormat::png || format == PictureFormat::jpeg; }

PreparedPicture preparePicture(const std::filesystem::path& file, const PictureDecoder& decode) {
  PreparedPicture out;
  std::string bytes;
  if (FileStatus s = readWholeFile(file, bytes); !s.ok()) {
    // ENOENT tells a missing file apart from other read failures.
    out.missing = s.code == ENOENT;
    // the reason without the "cannot read "FILE": " it begins with
    const std::string lead = "cannot read \"" + file.string() + "\": ";
    out.reason = s.error.starts_with(lead) ? s.error.substr(lead.size()) : s.error;
    return out;
  }
  if (!holdsWholePicture(bytes)) {
    out.reason = "the file is damaged or truncated";
    return out;
  }
  const bool asItIs = engineReadsItself(pictureFormat(bytes));
  std::optional<std::string> png = decode(bytes, !asItIs, out.reason);
  if (!png) return out;
  out.use = asItIs ? PreparedPicture::Use::asItIs : PreparedPicture::Use::copy;
  if (!asItIs) out.png = std::move(*png);
  // The decoder may have written into reason even when it succeeds, so it is emptied.
  out.reason.clear();
  return out;
}

}  // namespace kelvaro::frontend
