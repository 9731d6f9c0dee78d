#pragma once
// Picture fixtures made in the tests: 8-bit PNG and JPEG through stb_image_write, and PNG and
// GIF files assembled byte by byte where the writer cannot make them (16-bit channels,
// palettes, GIF).
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "support/testing.h"

namespace kelvaro::testing {

using Rgba8 = std::array<std::uint8_t, 4>;
using Rgba16 = std::array<std::uint16_t, 4>;

// rows from the top, w * h pixels
void writePng8(const std::filesystem::path& path, int w, int h, const std::vector<Rgba8>& px);
void writeJpg(const std::filesystem::path& path, int w, int h, const std::vector<Rgba8>& px, int quality);

// a 16-bit RGBA PNG (colour type 6, depth 16)
std::string png16Bytes(int w, int h, const std::vector<Rgba16>& px);
// a palette PNG (colour type 3, depth 8) with optional tRNS alphas per palette entry
std::string pngPaletteBytes(int w, int h, const std::vector<std::array<std::uint8_t, 3>>& palette,
                            const std::vector<std::uint8_t>& alphas, const std::vector<std::uint8_t>& indices);
// a GIF of four global colours; transparentIndex < 0 for none
std::string gifBytes(int w, int h, const std::array<std::array<std::uint8_t, 3>, 4>& palette,
                     const std::vector<std::uint8_t>& indices, int transparentIndex);

void writeBytes(const std::filesystem::path& path, const std::string& bytes);
std::string readBytes(const std::filesystem::path& path);

}  // namespace kelvaro::testing
