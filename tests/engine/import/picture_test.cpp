/*
 * Checks the picture decoder end to end. Test helpers build small PNG, GIF and JPEG pictures,
 * which are either written to a temporary folder and read through decodePictureFile, or passed as
 * bytes to decodePicture. The resulting Picture is then checked pixel by pixel through rgbAt. The
 * expected values fix the pixel layout (column x, row y from the top), premultiplication by alpha
 * with truncation, the reduction of 16-bit channels to 8 bits, and palette and transparency
 * handling. The failure tests require a false return, an error that begins with a fixed reason and
 * an empty Picture, and they require that cut input is refused or decoded, never crashed on.
 */
#include "engine/import/picture.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/picture_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::Rgba16;
using testing::Rgba8;

// Takes the first three channels of the pixel at column x, row y as ints, so tests compare colour
// alone and ignore alpha.
std::array<int, 3> rgbAt(const Picture& p, int x, int y) {
  const auto& c = p.at(x, y);
  return {c[0], c[1], c[2]};
}

// The six values are given row by row, so {1, 2, 3} must come back at column 0 of row 1; exact
// equality shows that an opaque 8-bit PNG passes through unchanged.
TEST(PictureDecoding, OpaqueEightBitPngKeepsExactValuesInColumnRowOrder) {
  testing::TempDir dir;
  auto file = dir.path() / "opaque.png";
  // 3 x 2: rows from the top
  testing::writePng8(file, 3, 2,
                     {Rgba8{255, 0, 0, 255}, Rgba8{0, 255, 0, 255}, Rgba8{0, 0, 255, 255}, Rgba8{1, 2, 3, 255},
                      Rgba8{128, 127, 129, 255}, Rgba8{254, 253, 0, 255}});
  Picture p;
  std::string error;
  ASSERT_TRUE(decodePictureFile(file, p, error)) << error;
  EXPECT_EQ(p.width, 3);
  EXPECT_EQ(p.height, 2);
  EXPECT_EQ(rgbAt(p, 0, 0), (std::array<int, 3>{255, 0, 0}));
  EXPECT_EQ(rgbAt(p, 1, 0), (std::array<int, 3>{0, 255, 0}));
  EXPECT_EQ(rgbAt(p, 2, 0), (std::array<int, 3>{0, 0, 255}));
  EXPECT_EQ(rgbAt(p, 0, 1), (std::array<int, 3>{1, 2, 3}));
  EXPECT_EQ(rgbAt(p, 1, 1), (std::array<int, 3>{128, 127, 129}));
  EXPECT_EQ(rgbAt(p, 2, 1), (std::array<int, 3>{254, 253, 0}));
}

// Worked through the rule: {200, 100, 50} at alpha 128 gives 100.4, 50.2 and 25.1, truncated to
// 100, 50 and 25. At alpha 1, 254 / 255 = 0.996 becomes 0 while 255 stays 1, and alpha 0 turns any
// colour black.
TEST(PictureDecoding, TranslucentPixelsArePremultipliedAndComeOutDarker) {
  // v * 257 premultiplied by a * 257 over 65535, then / 257: floor(v * a / 255)
  struct Case {
    Rgba8 in;
    std::array<int, 3> want;
  } cases[] = {
      {{255, 255, 255, 128}, {128, 128, 128}}, {{200, 100, 50, 128}, {100, 50, 25}}, {{255, 0, 10, 0}, {0, 0, 0}},
      {{77, 160, 240, 255}, {77, 160, 240}},   {{255, 254, 1, 1}, {1, 0, 0}},
  };
  testing::TempDir dir;
  std::vector<Rgba8> px;
  // All cases go into one PNG row of one pixel each, so case i is read back at column i.
  for (const auto& c : cases) px.push_back(c.in);
  auto file = dir.path() / "alpha.png";
  testing::writePng8(file, static_cast<int>(px.size()), 1, px);
  Picture p;
  std::string error;
  ASSERT_TRUE(decodePictureFile(file, p, error)) << error;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(rgbAt(p, static_cast<int>(i), 0), cases[i].want) << "pixel " << i;
}

TEST(PictureDecoding, SixteenBitChannelsAreTruncatedToEightBits) {
  // opaque: v16 / 257 with the remainder dropped; translucent: v16 * a16 / 65535 first
  auto bytes = testing::png16Bytes(4, 1,
                                   {Rgba16{0x1234, 0xFFFF, 0x0100, 0xFFFF}, Rgba16{256, 257, 513, 0xFFFF},
                                    Rgba16{0xFFFF, 0x8000, 0x0000, 0x8000}, Rgba16{0x4000, 0x4000, 0x4000, 0}});
  Picture p;
  std::string error;
  ASSERT_TRUE(decodePicture(bytes, p, error)) << error;
  EXPECT_EQ(rgbAt(p, 0, 0), (std::array<int, 3>{18, 255, 0}));  // 4660 / 257 = 18.1; 256 / 257 = 0.99
  // 256 / 257 = 0.99 gives 0, 257 / 257 gives 1 and 513 / 257 = 1.996 gives 1; rounding would give
  // 1, 1 and 2, so this pixel tells truncation from rounding.
  EXPECT_EQ(rgbAt(p, 1, 0), (std::array<int, 3>{0, 1, 1}));
  // 65535 * 32768 / 65535 = 32768 -> 127; 32768 * 32768 / 65535 = 16384 -> 63
  EXPECT_EQ(rgbAt(p, 2, 0), (std::array<int, 3>{127, 63, 0}));
  // Alpha 0 zeroes every channel, whatever its 16-bit value.
  EXPECT_EQ(rgbAt(p, 3, 0), (std::array<int, 3>{0, 0, 0}));
}

TEST(PictureDecoding, PalettePngWithTransparencyUsesPaletteColours) {
  // Three palette entries with the alphas 255, 0 and 128, and the indices 0, 1, 2, 0 laid out row
  // by row over the 2 x 2 picture.
  auto bytes =
      testing::pngPaletteBytes(2, 2, {{10, 20, 30}, {255, 255, 255}, {200, 0, 100}}, {255, 0, 128}, {0, 1, 2, 0});
  Picture p;
  std::string error;
  ASSERT_TRUE(decodePicture(bytes, p, error)) << error;
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 2);
  EXPECT_EQ(rgbAt(p, 0, 0), (std::array<int, 3>{10, 20, 30}));
  EXPECT_EQ(rgbAt(p, 1, 0), (std::array<int, 3>{0, 0, 0}));     // fully transparent
  // Entry {200, 0, 100} premultiplied by 128: 200 * 128 / 255 = 100.4 gives 100, and 100 * 128 /
  // 255 = 50.2 gives 50, the same rule as for PNG alpha.
  EXPECT_EQ(rgbAt(p, 0, 1), (std::array<int, 3>{100, 0, 50}));  // alpha 128
  EXPECT_EQ(rgbAt(p, 1, 1), (std::array<int, 3>{10, 20, 30}));
}

TEST(PictureDecoding, GifGivesItsPaletteColoursAndTransparentBlack) {
  // Only the final pixel uses the last entry, {9, 9, 9}, so that pixel alone shows whether the
  // transparent index took effect.
  std::array<std::array<std::uint8_t, 3>, 4> palette{{{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {9, 9, 9}}};
  struct Case {
    int transparent;
    std::array<int, 3> lastPixel;
  } cases[] = {{-1, {9, 9, 9}}, {3, {0, 0, 0}}};
  for (const auto& c : cases) {
    // 3 x 2, an odd count of pixels per row
    auto bytes = testing::gifBytes(3, 2, palette, {0, 1, 2, 2, 1, 3}, c.transparent);
    Picture p;
    std::string error;
    ASSERT_TRUE(decodePicture(bytes, p, error)) << error;
    ASSERT_EQ(p.width, 3);
    ASSERT_EQ(p.height, 2);
    EXPECT_EQ(rgbAt(p, 0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(rgbAt(p, 1, 0), (std::array<int, 3>{0, 128, 0}));
    EXPECT_EQ(rgbAt(p, 2, 0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(rgbAt(p, 0, 1), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(rgbAt(p, 1, 1), (std::array<int, 3>{0, 128, 0}));
    EXPECT_EQ(rgbAt(p, 2, 1), c.lastPixel) << "transparent index " << c.transparent;
  }
}

TEST(PictureDecoding, JpegComesCloseToItsColours) {
  testing::TempDir dir;
  auto file = dir.path() / "flat.jpg";
  // A flat colour saved at quality 100; JPEG still loses some precision, so each channel of an
  // inner pixel may be off by up to 4.
  std::vector<Rgba8> px(16 * 16, Rgba8{200, 60, 30, 255});
  testing::writeJpg(file, 16, 16, px, 100);
  Picture p;
  std::string error;
  ASSERT_TRUE(decodePictureFile(file, p, error)) << error;
  ASSERT_EQ(p.width, 16);
  auto c = rgbAt(p, 7, 9);
  EXPECT_LE(std::abs(c[0] - 200), 4);
  EXPECT_LE(std::abs(c[1] - 60), 4);
  EXPECT_LE(std::abs(c[2] - 30), 4);
}

TEST(PictureDecoding, BadFilesFailWithAReason) {
  testing::TempDir dir;
  // A valid 4 x 4 PNG, whose bytes also feed the truncation checks below.
  testing::writePng8(dir.path() / "good.png", 4, 4, std::vector<Rgba8>(16, Rgba8{1, 2, 3, 255}));
  const std::string good = testing::readBytes(dir.path() / "good.png");
  testing::writeBytes(dir.path() / "empty.png", "");
  testing::writeBytes(dir.path() / "text.png", "this is not a picture at all\n");
  // Begins with the BMP signature but must be refused as an unsupported format, just like plain
  // text.
  testing::writeBytes(dir.path() / "picture.bmp", "BM" + std::string(60, '\0'));
  // a PNG whose IHDR says 0 x 0 pixels
  std::string zero = testing::png16Bytes(0, 0, {});
  testing::writeBytes(dir.path() / "zero.png", zero);
  // A directory with a picture's name must fail when it is opened.
  std::filesystem::create_directory(dir.path() / "folder.png");
  struct Case {
    const char* name;
    const char* reasonStart;
  } cases[] = {
      {"missing.png", "cannot be opened"},
      {"folder.png", "cannot be opened"},
      {"empty.png", "is empty"},
      {"text.png", "is not a GIF, JPEG or PNG picture"},
      {"picture.bmp", "is not a GIF, JPEG or PNG picture"},
      {"zero.png", "is damaged or truncated"},
  };
  for (const auto& c : cases) {
    Picture p;
    std::string error;
    EXPECT_FALSE(decodePictureFile(dir.path() / c.name, p, error)) << c.name;
    // rfind(prefix, 0) == 0 holds only when the error begins with the prefix, so any detail after
    // the reason is allowed.
    EXPECT_EQ(error.rfind(c.reasonStart, 0), 0u) << c.name << ": " << error;
    // A failed decode must leave the Picture empty, not partly filled.
    EXPECT_TRUE(p.empty());
  }
  // every truncation of a good PNG fails cleanly (or, at worst, decodes): never a crash
  for (std::size_t len = 0; len < good.size(); ++len) {
    Picture p;
    std::string error;
    bool ok = decodePicture(std::string_view(good).substr(0, len), p, error);
    if (ok) {
      EXPECT_EQ(p.width, 4) << len;
    } else {
      EXPECT_FALSE(error.empty()) << len;
    }
  }
  Picture p;
  std::string error;
  // Half the file cuts into the image data, so here refusal is required and the reason is fixed.
  EXPECT_FALSE(decodePicture(std::string_view(good).substr(0, good.size() / 2), p, error));
  EXPECT_EQ(error.rfind("is damaged or truncated", 0), 0u) << error;
}

// A picture cut short (a download that broke off) is refused wherever it was cut, in every format
// the engine reads; the GIF decoder alone would fill the missing rows with one colour.
TEST(PictureDecoding, APictureCutAnywhereIsRefused) {
  // Pictures from the fixtures folder, including an animated GIF and a progressive JPEG, so cuts
  // also land inside later frames and scans.
  for (const char* name : {"photo.gif", "photo-animated.gif", "photo.jpg", "photo-progressive.jpg", "photo.png"}) {
    SCOPED_TRACE(name);
    const std::string whole = testing::readBytes(testing::sourceDir() / "tests/engine/base/fixtures/pictures" / name);
    Picture p;
    std::string error;
    ASSERT_TRUE(decodePicture(whole, p, error)) << error;
    // Cuts start at 16 bytes, past each format's signature, and step by 7 to reach every part of
    // the file without trying each length.
    for (std::size_t cut = 16; cut < whole.size(); cut += 7) {
      ASSERT_FALSE(decodePicture(std::string_view(whole).substr(0, cut), p, error)) << "cut after " << cut << " bytes";
      EXPECT_EQ(error.rfind("is damaged or truncated", 0), 0u) << error;
    }
  }
}

}  // namespace
}  // namespace kelvaro
