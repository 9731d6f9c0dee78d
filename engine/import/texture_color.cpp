/*
 * Adjusts and samples texture pictures. A contrast curve is applied to every channel through a
 * lookup table. A box blur smooths every picture of the mesh with the radius from the settings. A
 * texture coordinate is read as one pixel's colour, which is then matched to the nearest active
 * catalogue colour code.
 */
#include "engine/import/texture_color.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/base/helpers.h"

namespace kelvaro {

double contrastFactor() { return ((255 + kContrast) * 259) / ((259 - kContrast) * 255); }

// The value is scaled about 128, rounded, and clamped to 0..255, so 128 always maps to itself.
int contrastI(int val) {
  double w = std::round(128 + (val - 128) * contrastFactor());
  if (w > 255) return 255;
  if (w < 0) return 0;
  return static_cast<int>(w);
}

void increaseContrast(Picture& picture) {
  // All 256 results are computed once, so each channel of each pixel costs only a table lookup.
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(contrastI(v));
  for (auto& px : picture.px)
    for (auto& ch : px) ch = table[ch];
}

void boxBlur(Picture& picture, int r) {
  const int tx = picture.width, ty = picture.height;
  // The radius must be at least 1 and each side at least 2r + 2 pixels; otherwise the picture is
  // left as it is.
  if (r < 1 || tx - r - 2 < r || ty - r - 2 < r) return;
  // Sums are read from this copy, so blurred pixels never feed into later windows.
  const Picture old = picture;
  const std::int64_t count = static_cast<std::int64_t>(2 * r + 1) * (2 * r + 1);
  // colSum[y] holds, per channel, the sum of old pixels x - r .. x + r in row y for the current
  // x; each x step adds one column and drops one, then a sliding window runs down y.
  std::vector<std::array<std::int64_t, 3>> colSum(static_cast<std::size_t>(ty), {0, 0, 0});
  auto addColumn = [&](int x, int sign) {
    for (int y = 0; y < ty; ++y) {
      const auto& p = old.at(x, y);
      auto& s = colSum[static_cast<std::size_t>(y)];
      for (int c = 0; c < 3; ++c) s[static_cast<std::size_t>(c)] += sign * p[static_cast<std::size_t>(c)];
    }
  };
  for (int x = 0; x < 2 * r + 1; ++x) addColumn(x, +1);
  // Only columns r..tx-r-2 and rows r..ty-r-2 are rewritten. With r = 1 and tx = 4, only column 1
  // changes.
  for (int x = r; x <= tx - r - 2; ++x) {
    if (x > r) {
      addColumn(x + r, +1);
      addColumn(x - r - 1, -1);
    }
    std::array<std::int64_t, 3> win{0, 0, 0};
    for (int y = 0; y < 2 * r + 1; ++y)
      for (std::size_t c = 0; c < 3; ++c) win[c] += colSum[static_cast<std::size_t>(y)][c];
    for (int y = r; y <= ty - r - 2; ++y) {
      if (y > r)
        for (std::size_t c = 0; c < 3; ++c)
          win[c] += colSum[static_cast<std::size_t>(y + r)][c] - colSum[static_cast<std::size_t>(y - r - 1)][c];
      auto& dst = picture.at(x, y);
      // The window sum is divided by (2r+1)², truncating the remainder.
      for (std::size_t c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>(win[c] / count);
    }
  }
}

void colorPreSmooth(const Settings& s, MeshAndPictures& mesh) {
  for (auto& [key, image] : mesh.imgIndex) boxBlur(image.pixArr, s.colorSmoothRadius);
}

std::array<double, 3> getPixelRGB(const Picture& picture, double u, double v) {
  const int tx = picture.width, ty = picture.height;
  if (tx <= 0 || ty <= 0 || picture.px.empty()) return {0, 0, 0};
  // values beyond these bounds all end at the same edge pixel; the bounds keep the integer
  // conversions defined (not-a-number counts as 0)
  constexpr double big = 9007199254740992.0;  // 2^53
  auto bounded = [&](double d) { return std::isnan(d) ? 0.0 : (d < -1 ? -1.0 : (d > big ? big : d)); };
  double x, y0;
  // A u of at most 1 (or NaN) is scaled by the picture's size. A larger u is taken as a pixel
  // position, and v is read the same way.
  if (u <= 1 || std::isnan(u)) {
    x = static_cast<double>(intRound(bounded(u * tx)));
    y0 = static_cast<double>(intRound(bounded(v * ty)));
  } else {
    x = bounded(u);
    y0 = bounded(v);
  }
  if (x < 0) x = 0;
  if (y0 < 0) y0 = 0;
  x = std::round(x);
  // The row is counted from the bottom. With ty = 100, v = 1 gives row 0 and v = 0 gives 100,
  // which is clamped to the last row, 99.
  double y = std::round(std::abs(ty - y0));
  if (x >= tx) x = tx - 1;
  if (y >= ty) y = ty - 1;
  const auto& p = picture.at(static_cast<int>(x), static_cast<int>(y));
  return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

int colorRound(const RunCatalogue& catalogue, const std::array<double, 3>& rgb) {
  double closest = 3000;
  int result = 0;
  for (int k : catalogue.cdi) {
    auto it = catalogue.cd.find(k);
    if (it == catalogue.cd.end() || !it->second.active) continue;
    const auto& c = it->second.RGB;
    if (c.size() < 3) continue;  // an activated code without a catalogue colour
    double dr = rgb[0] - c[0], dg = rgb[1] - c[1], db = rgb[2] - c[2];
    double d = dr * dr + dg * dg + db * db;
    // The comparison is strict, so on a tie the code listed first in cdi wins. If no active code
    // has a colour, the result is 0.
    if (d < closest) {
      closest = d;
      result = k;
    }
  }
  return result;
}

}  // namespace kelvaro
