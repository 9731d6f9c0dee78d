#pragma once
// Picture decoding: GIF, JPEG and PNG files, recognised by their contents, become 8-bit RGB
// pictures. Every channel is read at 16 bits, premultiplied by the pixel's opacity, and divided
// by 257 with the remainder dropped; the opacity itself is not kept. An 8-bit channel v thus
// comes back as v when opaque, a transparent pixel as black.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/base/model.h"

namespace kelvaro {

// The most pixels a picture may have (8192 x 8192). Colours are sampled at the model's size, far
// below it; a larger picture only costs gigabytes and minutes.
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t{8192} * 8192;

// Decodes a picture held in memory. On failure returns false, leaves `out` empty and sets
// `error` to the reason ("is empty", "is not a GIF, JPEG or PNG picture", "is damaged or
// truncated (...)", "is 12000 x 12000 pixels, more than ...").
bool decodePicture(std::string_view bytes, Picture& out, std::string& error);

// Reads and decodes the picture file at `path`; on failure `error` also covers a file that
// cannot be opened ("cannot be opened: ...").
bool decodePictureFile(const std::filesystem::path& path, Picture& out, std::string& error);

}  // namespace kelvaro
