#pragma once
// Small numeric and geometry helpers shared by the engine's stages.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// The engine's rounding rule: halves of positive numbers up, negative numbers toward zero, and
// (x + 1) rounded before the remainder is taken away, so 7.9999999 gives 7.
// The fractional part with the sign of x is fmod(x, 1.0), computed exactly by the subtraction
// (Sterbenz for |x| >= 1, x itself below) at a fraction of fmod's cost. Inline: the surface and
// placement passes call it per cell.
inline std::int64_t intRound(double x) {
  const double m = x - std::trunc(x);
  const double t = m < 0.5 ? x - m : (x + 1) - m;
  return static_cast<std::int64_t>(t);
}

// std::round (halves away from zero) without the library call, bit for bit: x - trunc(x) is
// exact, and NaN and infinities pass through unchanged.
inline double roundHalfAway(double x) {
  const double t = std::trunc(x);
  return std::fabs(x - t) >= 0.5 ? t + std::copysign(1.0, x) : t;
}

// min + r, r uniform in 0 .. max - min; exactly one draw from the generator.
std::int64_t randBetween(Random& rng, std::int64_t min, std::int64_t max);

// A quarter turn about the vertical axis: (x, y, z[, w]) -> (-z, y, x[, w]); any other point
// length gives a point with no values.
PointList rotate90(const PointList& list);
struct PtF {
  std::vector<double> v;
};
std::vector<PtF> rotate90f(const std::vector<PtF>& list);

double distBetween(const double* a, const double* b);

bool contains(const std::vector<std::string>& a, const std::string& b);

// Throttled progress: true (and the clock is set again) when more than the print interval has
// passed since the progress clock was last set.
bool progressDue(RunServices& services);

}  // namespace kelvaro
