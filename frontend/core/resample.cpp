/*
 * Resizes an RGBA picture with a separable Lanczos filter of three lobes. For each output column
 * or row, taps gives the first input index and weights that sum to 1. lanczosResize applies the
 * column taps along every input row into a buffer of doubles, then the row taps down each column,
 * rounding and clamping only at the end. Input pixels are treated as premultiplied.
 */
#include "frontend/core/resample.h"

#include <algorithm>
#include <cmath>

namespace kelvaro::frontend {

namespace {

constexpr double lobes = 3;

double lanczos(double x) {
  // The limit of sin(x)/x at zero is 1, which avoids dividing by zero.
  if (x == 0) return 1;
  if (std::abs(x) >= lobes) return 0;
  double px = M_PI * x;
  return lobes * std::sin(px) * std::sin(px / lobes) / (px * px);
}

// For every output position along one axis: the first input index and the normalised weights.
struct Taps {
  std::vector<int> first;
  std::vector<std::vector<double>> weights;
};

Taps taps(int inSize, int outSize) {
  Taps t;
  // Worked example: shrinking 400 to 100 gives scale 4, support 12 and filterScale 0.25, so the
  // kernel spans 12 input pixels on each side and smooths before dropping detail. When enlarging,
  // support stays 3.
  double scale = static_cast<double>(inSize) / outSize;
  double support = scale > 1 ? lobes * scale : lobes;  // widened when shrinking
  double filterScale = scale > 1 ? 1 / scale : 1;
  t.first.resize(static_cast<std::size_t>(outSize));
  t.weights.resize(static_cast<std::size_t>(outSize));
  for (int o = 0; o < outSize; ++o) {
    // Pixel centres sit at index + 0.5, so with scale 4 output 0 centres on input position 2.0.
    double centre = (o + 0.5) * scale;
    // Taps are clipped to the picture. At the edges fewer weights remain, and the normalisation
    // below makes them sum to 1 again.
    int lo = std::max(0, static_cast<int>(std::floor(centre - support)));
    int hi = std::min(inSize - 1, static_cast<int>(std::ceil(centre + support)));
    std::vector<double> w;
    double sum = 0;
    for (int i = lo; i <= hi; ++i) {
      double v = lanczos((i + 0.5 - centre) * filterScale);
      w.push_back(v);
      sum += v;
    }
    if (sum != 0)
      for (double& v : w) v /= sum;
    t.first[static_cast<std::size_t>(o)] = lo;
    t.weights[static_cast<std::size_t>(o)] = std::move(w);
  }
  return t;
}

}  // namespace

RgbaPicture lanczosResize(const RgbaPicture& in, int width, int height) {
  RgbaPicture out;
  out.width = width;
  out.height = height;
  if (in.width <= 0 || in.height <= 0 || width <= 0 || height <= 0) {
    // A degenerate size gives a fully transparent black picture of the requested size, or no
    // pixels when a requested size is not positive.
    out.pixels.assign(static_cast<std::size_t>(std::max(0, width) * std::max(0, height) * 4), 0);
    return out;
  }
  // rows first into a wide buffer of doubles, then columns
  Taps tx = taps(in.width, width), ty = taps(in.height, height);
  // The intermediate stays unrounded, so no precision is lost between the two passes.
  std::vector<double> mid(static_cast<std::size_t>(width) * in.height * 4);
  for (int y = 0; y < in.height; ++y) {
    const std::uint8_t* row = &in.pixels[static_cast<std::size_t>(y) * in.width * 4];
    for (int x = 0; x < width; ++x) {
      double acc[4] = {0, 0, 0, 0};
      const auto& w = tx.weights[static_cast<std::size_t>(x)];
      int first = tx.first[static_cast<std::size_t>(x)];
      for (std::size_t k = 0; k < w.size(); ++k) {
        const std::uint8_t* p = row + (first + static_cast<int>(k)) * 4;
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * p[c];
      }
      double* m = &mid[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int c = 0; c < 4; ++c) m[c] = acc[c];
    }
  }
  out.pixels.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto& w = ty.weights[static_cast<std::size_t>(y)];
    int first = ty.first[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      double acc[4] = {0, 0, 0, 0};
      for (std::size_t k = 0; k < w.size(); ++k) {
        const double* m = &mid[(static_cast<std::size_t>(first + static_cast<int>(k)) * width + x) * 4];
        for (int c = 0; c < 4; ++c) acc[c] += w[k] * m[c];
      }
      std::uint8_t* o = &out.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      // Lanczos weights can be negative, so sums can leave 0 to 255 near sharp edges, and the
      // clamp keeps them in range.
      double alpha = std::clamp(std::round(acc[3]), 0.0, 255.0);
      o[3] = static_cast<std::uint8_t>(alpha);
      // premultiplied colour never exceeds its opacity
      for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>(std::clamp(std::round(acc[c]), 0.0, alpha));
    }
  }
  return out;
}

}  // namespace kelvaro::frontend
