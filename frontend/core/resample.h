#pragma once
// Picture resizing with a Lanczos filter (three lobes), separable, on 8-bit RGBA pixels with
// premultiplied opacity.
#include <cstdint>
#include <vector>

namespace kelvaro::frontend {

struct RgbaPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width x height x 4, rows top to bottom
};

RgbaPicture lanczosResize(const RgbaPicture& in, int width, int height);

}  // namespace kelvaro::frontend
