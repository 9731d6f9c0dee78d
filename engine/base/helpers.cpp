/*
 * Implements the helpers declared in the header: a bounded random draw, quarter turns of integer
 * and double point lists, a Euclidean distance, a linear string search and the throttled progress
 * check that writes back into the run services.
 */
#include "engine/base/helpers.h"

#include <cmath>

namespace kelvaro {

std::int64_t randBetween(Random& rng, std::int64_t min, std::int64_t max) {
  // The span is counted in unsigned arithmetic so that the +1 is not signed; for min 3 and max 7
  // it is 5, so the single draw gives 0 to 4 and the result 3 to 7.
  auto span = static_cast<std::uint64_t>(max - min) + 1;
  return min + static_cast<std::int64_t>(rng.uniformInt(span));
}

PointList rotate90(const PointList& list) {
  PointList out;
  out.reserve(list.size());
  for (const Pt& p : list) {
    Pt r;
    if (p.n == 3 || p.n == 4) {
      r.n = p.n;
      // For a three-value point the fourth value becomes 0, so (1, 2, 3) turns into (-3, 2, 1, 0)
      // with n still 3.
      r.v = {-p.v[2], p.v[1], p.v[0], p.n == 4 ? p.v[3] : 0};
    } else {
      r.n = 0;
      r.v = {0, 0, 0, 0};
    }
    out.push_back(r);
  }
  return out;
}

std::vector<PtF> rotate90f(const std::vector<PtF>& list) {
  std::vector<PtF> out;
  out.reserve(list.size());
  for (const PtF& p : list) {
    PtF r;
    // A point of any other length is pushed with an empty value list, so the output keeps one
    // entry per input point.
    if (p.v.size() == 3) r.v = {-p.v[2], p.v[1], p.v[0]};
    else if (p.v.size() == 4) r.v = {-p.v[2], p.v[1], p.v[0], p.v[3]};
    out.push_back(std::move(r));
  }
  return out;
}

double distBetween(const double* a, const double* b) {
  double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  double s = (dx * dx + dy * dy) + dz * dz;
  return std::sqrt(s);
}

bool contains(const std::vector<std::string>& a, const std::string& b) {
  for (const auto& s : a)
    if (s == b) return true;
  return false;
}

bool progressDue(RunServices& services) {
  TimePoint now = services.clock.now();
  // The comparison is strict, so a call exactly one interval after the last refresh is not yet
  // due.
  if (now - services.printRefreshClock > services.printIntervalDuration) {
    services.printRefreshClock = now;
    return true;
  }
  return false;
}

}  // namespace kelvaro
