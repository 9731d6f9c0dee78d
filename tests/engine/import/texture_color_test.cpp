/*
 * Tests the colour steps of texture import: a per-channel contrast curve, a box blur matched byte
 * for byte against a plain nested-loop reference, the material pre-smoothing that runs that blur
 * over every picture in a run, texel lookup from (u, v), and rounding an RGB triple to the nearest
 * active colour of a run. Pictures come from makePicture, whose seeded generator makes every case
 * reproducible. plainBlur fixes both the inner region that boxBlur may change and its truncating
 * integer average.
 */
#include "engine/import/texture_color.h"

#include <random>

#include <gtest/gtest.h>

#include "support/picture_fixtures.h"

namespace kelvaro {
namespace {

// Fills every channel of every pixel with the low byte of an mt19937 draw, so one seed always
// gives the same picture.
Picture makePicture(int w, int h, std::uint32_t seed) {
  Picture p;
  p.width = w;
  p.height = h;
  // The width is widened to size_t before multiplying, so the pixel count is computed in size_t.
  p.px.resize(static_cast<std::size_t>(w) * h);
  std::mt19937 gen(seed);
  for (auto& px : p.px)
    for (auto& ch : px) ch = static_cast<std::uint8_t>(gen() & 0xFF);
  return p;
}

TEST(Contrast, FactorAndChannelTable) {
  // Exact double equality: any change to how the factor is computed must keep the same bits.
  EXPECT_EQ(contrastFactor(), 3.4085742771684946);
  struct Case {
    int in, want;
  } cases[] = {{0, 0},     {90, 0},    {91, 2},    {100, 33},  {127, 125}, {128, 128},
               {129, 131}, {150, 203}, {165, 254}, {166, 255}, {255, 255}};
  // The table pins the curve's fixed point at 128 and its clamps: 90 and below give 0, 166 and
  // above give 255.
  for (const auto& c : cases) EXPECT_EQ(contrastI(c.in), c.want) << c.in;
  // monotone, and 0 / 255 outside 91..165
  for (int v = 1; v < 256; ++v) EXPECT_LE(contrastI(v - 1), contrastI(v)) << v;
}

TEST(Contrast, IncreaseContrastMapsEveryChannelOfEveryPixel) {
  Picture p = makePicture(5, 3, 7);
  const Picture before = p;
  increaseContrast(p);
  for (int x = 0; x < 5; ++x)
    for (int y = 0; y < 3; ++y)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(p.at(x, y)[c], contrastI(before.at(x, y)[c]));
}

// the blur as the plain loop: (2r + 1)^2 reads per pixel
Picture plainBlur(const Picture& old, int r) {
  // Starting from a copy keeps the untouched border pixels as they were.
  Picture out = old;
  // For width 100 and r 5, x runs 5..93; a picture narrower than 2r + 2 runs no iterations and
  // comes back unchanged.
  for (int x = r; x <= old.width - r - 2; ++x)
    for (int y = r; y <= old.height - r - 2; ++y)
      for (int c = 0; c < 3; ++c) {
        long sum = 0;
        for (int i = x - r; i <= x + r; ++i)
          for (int j = y - r; j <= y + r; ++j) sum += old.at(i, j)[c];
        // Every sum reads old, never out, so pixels already written do not feed later ones; the
        // division truncates, by 9 when r is 1.
        out.at(x, y)[c] = static_cast<std::uint8_t>(sum / ((2 * r + 1) * (2 * r + 1)));
      }
  return out;
}

TEST(BoxBlur, AgreesWithThePlainLoop) {
  struct Case {
    int w, h, r;
  } cases[] = {{100, 100, 5}, {13, 29, 2}, {12, 12, 5}, {11, 40, 5}, {40, 11, 5}, {9, 9, 1}, {7, 3, 1}};
  for (const auto& c : cases) {
    // The seed differs per size, so no two cases share a picture.
    Picture p = makePicture(c.w, c.h, static_cast<std::uint32_t>(c.w * 131 + c.h));
    Picture want = plainBlur(p, c.r);
    boxBlur(p, c.r);
    EXPECT_EQ(p.px, want.px) << c.w << " x " << c.h << " r " << c.r;
  }
}

TEST(BoxBlur, ChangesOnlyTheInnerBlockAndLeavesSmallPicturesAlone) {
  // the edge pixels on each side: r on the left and top, r + 1 on the right and bottom
  Picture p = makePicture(100, 100, 3);
  const Picture old = p;
  boxBlur(p, 5);
  for (int x = 0; x < 100; ++x)
    for (int y = 0; y < 100; ++y) {
      bool inner = x >= 5 && x <= 93 && y >= 5 && y <= 93;
      if (!inner) {
        EXPECT_EQ(p.at(x, y), old.at(x, y)) << x << "," << y;
      }
    }
  // The corners of the inner block must change, proving the block reaches 5..93 on both axes.
  EXPECT_NE(p.at(5, 5), old.at(5, 5));
  EXPECT_NE(p.at(93, 93), old.at(93, 93));

  struct Case {
    int w, h, r;
  } unchanged[] = {{11, 50, 5}, {50, 11, 5}, {100, 100, 0}, {100, 100, -3}, {0, 0, 5}};
  for (const auto& c : unchanged) {
    Picture q = makePicture(c.w, c.h, 11);
    const Picture before = q;
    boxBlur(q, c.r);
    EXPECT_EQ(q.px, before.px) << c.w << " x " << c.h << " r " << c.r;
  }
}

TEST(BoxBlur, ColorPreSmoothBlursEveryMaterialPictureWithTheRadiusSetting) {
  testing::TestRun t;
  t.run.settings.colorSmoothRadius = 1;
  for (const char* key : {"a.png", "b.png"}) {
    mtlImage img;
    // Each picture is seeded from the first character of its key, so the two pictures differ.
    img.pixArr = makePicture(6, 5, key[0]);
    img.tx = 6;
    img.ty = 5;
    t.run.imgIndex[key] = img;
  }
  // The expectation is taken before colorPreSmooth, because the smoothing changes the pictures in
  // place.
  auto want = plainBlur(t.run.imgIndex["b.png"].pixArr, 1);
  colorPreSmooth(t.run.settings, t.run);
  EXPECT_EQ(t.run.imgIndex["b.png"].pixArr.px, want.px);
  // The stored size fields stay as set.
  EXPECT_EQ(t.run.imgIndex["a.png"].tx, 6);
}

TEST(TexelLookup, AddressesPixelsFromTheBottomLeft) {
  // pixel x, y of a 4 x 4 picture holds r = 10 x + 1, g = 10 y + 1
  Picture p;
  p.width = p.height = 4;
  p.px.resize(16);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      p.at(x, y) = {static_cast<std::uint8_t>(10 * x + 1), static_cast<std::uint8_t>(10 * y + 1), 255};
  struct Case {
    double u, v;
    int x, y;
  } cases[] = {
      {0, 0, 0, 3},
      {1, 1, 3, 0},
      {0.5, 0.5, 2, 2},
      {0, 1.25, 0, 1},
      {-0.3, 0.5, 0, 2},
      {-7, -7, 0, 3},
      {1.5, 0, 2, 3},
      {1.5, 2.6, 2, 1},
      {3.4, 3.5, 3, 1},
      {100, -2, 3, 3},
      {0.125, 0, 1, 3},
      {0.12, 0, 0, 3},
      {0, 0.375, 0, 2},
      {0.99, 0.99, 3, 0},
      {1, 2, 3, 3},
      {0, 0.45, 0, 3},  // 0.45 x 4 = 1.8, which intRound takes down to 1: row |4 - 1| = 3
      {0, 1e300, 0, 3},
      {-1e300, 0, 0, 3},
      {1e300, 1e300, 3, 3},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0, 3},
      {0, std::numeric_limits<double>::quiet_NaN(), 0, 3},
      {std::numeric_limits<double>::infinity(), 0, 3, 3},
  };
  for (const auto& c : cases) {
    auto rgb = getPixelRGB(p, c.u, c.v);
    // Channels come back divided by 255, so a full byte reads as exactly 1.0.
    EXPECT_EQ(rgb[0], (10 * c.x + 1) / 255.0) << "u " << c.u << " v " << c.v;
    EXPECT_EQ(rgb[1], (10 * c.y + 1) / 255.0) << "u " << c.u << " v " << c.v;
    EXPECT_EQ(rgb[2], 1.0);
  }
  // An empty picture yields black rather than reading any pixel.
  EXPECT_EQ(getPixelRGB(Picture{}, 0.5, 0.5), (std::array<double, 3>{0, 0, 0}));
}

// The order of calls sets the priority order in cdi, which decides ties in colorRound.
void addColour(RunState& run, int code, double r, double g, double b, bool active = true) {
  color c;
  c.RGB = {r, g, b};
  c.active = active;
  run.cd[code] = c;
  run.cdi.push_back(code);
}

TEST(NearestColour, PicksTheNearestActiveColourAndTiesGoToTheEarlierPriority) {
  testing::TestRun t;
  RunState& run = t.run;
  addColour(run, 15, 1, 1, 1);
  addColour(run, 4, 0.8, 0, 0);
  addColour(run, 14, 1, 1, 0);
  addColour(run, 1, 0, 0, 0.8);
  addColour(run, 2, 0, 0.8, 0);
  addColour(run, 0, 0, 0, 0);
  addColour(run, 72, 0.5, 0.5, 0.5, false);  // inactive
  addColour(run, 71, 0.6, 0.6, 0.6);
  struct Case {
    std::array<double, 3> rgb;
    int want;
  } cases[] = {
      {{0.9, 0.1, 0.1}, 4},    {{1, 1, 0.9}, 15}, {{0.5, 0.5, 0.5}, 71},  // the inactive 72 would be exact
      {{0.4, 0.4, 0.4}, 71},                                              // 0.04 * 3 from 71, 0.16 * 3 from 0
      {{0.4, 0.4, 0}, 4},                                                 // 4, 2 and 0 are all 0.32 away: 4 comes first
      {{0.4, 0, 0.4}, 4},                                                 // 4 and 1 are equally near: 4 comes first
      {{0, 0.4, 0.4}, 1},                                                 // 1 and 2 equally near: 1 comes first
      {{0.02, 0.02, 0.02}, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(colorRound(run, c.rgb), c.want) << c.rgb[0] << " " << c.rgb[1] << " " << c.rgb[2];
}

TEST(NearestColour, NoActiveColourGivesZeroAndColoursWithoutRgbAreSkipped) {
  testing::TestRun t;
  RunState& run = t.run;
  addColour(run, 4, 0.8, 0, 0, false);
  EXPECT_EQ(colorRound(run, {0.8, 0, 0}), 0);
  // an activated code that the catalogue lacks has no RGB
  run.cd[999].active = true;
  // Put first in the priority list, so the lookup meets it before code 1 and has to skip it.
  run.cdi.insert(run.cdi.begin(), 999);
  addColour(run, 1, 0, 0, 0.8);
  EXPECT_EQ(colorRound(run, {0.8, 0, 0}), 1);
  // a priority entry that the catalogue lacks is skipped
  run.cdi.insert(run.cdi.begin(), 12345);
  EXPECT_EQ(colorRound(run, {0.8, 0, 0}), 1);
}

}  // namespace
}  // namespace kelvaro
