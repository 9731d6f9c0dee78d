#include "engine/import/picture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <system_error>

#include "engine/base/lines.h"
#include "engine/base/picture_structure.h"

// The one translation unit that holds the picture decoder; only the three picture formats
// the engine accepts are compiled in, so no other file type is ever taken for a picture.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_GIF
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace kelvaro {

namespace {

struct StbFree {
  void operator()(void* p) const { stbi_image_free(p); }
};

// the file names itself one of the formats the decoder reads
bool startsAsPicture(std::string_view b) {
  const PictureFormat format = pictureFormat(b);
  return format == PictureFormat::png || format == PictureFormat::jpeg || format == PictureFormat::gif;
}

std::string damaged() {
  const char* why = stbi_failure_reason();
  return std::string("is damaged or truncated (") + (why ? why : "unknown reason") + ")";
}

// 16-bit channel, premultiplied by the 16-bit opacity, to 8 bits (remainder dropped twice)
inline std::uint8_t premultipliedTo8(std::uint32_t channel, std::uint32_t alpha) {
  return static_cast<std::uint8_t>(channel * alpha / 65535u / 257u);
}

}  // namespace

bool decodePicture(std::string_view bytes, Picture& out, std::string& error) {
  out = Picture{};
  if (bytes.empty()) {
    error = "is empty";
    return false;
  }
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "is too large";
    return false;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) {
    error = startsAsPicture(bytes) ? damaged() : "is not a GIF, JPEG or PNG picture";
    return false;
  }
  // the decoder fills what a cut GIF lacks with one colour: a file whose structure ends early is
  // refused before it is decoded
  if (!holdsWholePicture(bytes)) {
    error = "is damaged or truncated (the file ends before its picture does)";
    return false;
  }
  // the size is known before decoding: a small file may declare a picture of gigabytes
  if (static_cast<std::int64_t>(w) * h > kMaxPicturePixels) {
    error = "is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
            std::to_string(kMaxPicturePixels / 1000000) + " million pixels (8192 x 8192) a picture may have";
    return false;
  }
  std::unique_ptr<stbi_us, StbFree> px(stbi_load_16_from_memory(data, len, &w, &h, &comp, 4));
  if (!px) {
    error = damaged();
    return false;
  }
  if (w <= 0 || h <= 0) {
    error = "has no pixels";
    return false;
  }
  out.width = w;
  out.height = h;
  out.px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  // the decoder gives rows from the top, four channels per pixel; the picture is [x][y]
  for (int y = 0; y < h; ++y) {
    const stbi_us* row = px.get() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < w; ++x) {
      const stbi_us* p = row + static_cast<std::size_t>(x) * 4;
      const std::uint32_t a = p[3];
      out.at(x, y) = {premultipliedTo8(p[0], a), premultipliedTo8(p[1], a), premultipliedTo8(p[2], a)};
    }
  }
  return true;
}

bool decodePictureFile(const std::filesystem::path& path, Picture& out, std::string& error) {
  out = Picture{};
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot be opened: it is a folder";
    return false;
  }
  std::string bytes, why;
  if (!readWholeFile(path, bytes, &why)) {
    auto colon = why.rfind(": ");
    error = "cannot be opened: " + (colon == std::string::npos ? why : why.substr(colon + 2));
    return false;
  }
  return decodePicture(bytes, out, error);
}

}  // namespace kelvaro
