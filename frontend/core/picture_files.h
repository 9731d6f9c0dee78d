#pragma once
// Picture files as the desktop program hands them to the engine. The decoders the window program
// uses take a JPEG, GIF or BMP file that was cut short (a download that broke off) as a whole
// picture, so a file is first judged by its own structure (engine/base/picture_structure.h); the
// decoders of the other formats refuse a cut file themselves.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/picture_structure.h"

namespace kelvaro::frontend {

// Whether the engine decodes pictures of this format itself (PNG and JPEG): such a picture, once
// found whole, is handed to the engine as the user's own file.
bool engineReadsItself(PictureFormat format);

// Decodes a picture held in memory with the window program's decoder and, when `encode` is set,
// gives it back in PNG form (otherwise empty text): nullopt when it does not decode, `reason`
// then saying why ("the file is damaged or truncated").
using PictureDecoder =
    std::function<std::optional<std::string>(std::string_view bytes, bool encode, std::string& reason)>;

// What a run hands the engine for one picture file.
struct PreparedPicture {
  enum class Use {
    asItIs,    // a whole PNG or JPEG picture: the engine reads the user's own file
    copy,      // any other picture the decoder reads whole: its PNG copy goes to the engine
    unusable,  // not there, no regular file, cut short, damaged or no picture
  };
  Use use = Use::unusable;
  std::string png;       // copy: the picture in PNG form
  std::string reason;    // unusable: why, as it follows "cannot be used: "
  bool missing = false;  // unusable because nothing has the file's name
};
using PicturePreparer = std::function<PreparedPicture(const std::filesystem::path& file)>;

// Reads a picture file (a regular file, within the reading limit), refuses one whose structure
// shows that it was cut short (holdsWholePicture) or that the decoder does not read whole, and
// says how the engine gets it: a PNG or JPEG picture as it is, whatever its name (the engine
// tells the formats by their contents), any other as a PNG copy.
PreparedPicture preparePicture(const std::filesystem::path& file, const PictureDecoder& decode);

}  // namespace kelvaro::frontend
