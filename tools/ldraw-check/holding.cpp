#include "holding.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <utility>

namespace kelvaro::ldrawcheck {
namespace {

// the way the studs of each grid point, in LDraw axes
constexpr std::array<Point, 6> kGridWay = {{{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}}};
// a stud is 12 LDU across
constexpr double kStudRadius = 6;
// the sideways grids' rows of studs lie 10 and 30 LDU into the five plates (40 LDU) of the cycle
constexpr double kSideRows[] = {10, 30};
constexpr double kSidePitch = 20;

double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

Point centreOf(const CellBox& c) {
  return {(c.lo[0] + c.hi[0]) / 2.0, (c.lo[1] + c.hi[1]) / 2.0, (c.lo[2] + c.hi[2]) / 2.0};
}

// the middle of the face of a cell toward `way` (a unit vector along an axis), or of the face
// away from it
Point faceMiddle(const CellBox& c, const Point& way, bool toward) {
  Point p = centreOf(c);
  for (std::size_t i = 0; i < 3; ++i)
    if (way[i] != 0) p[i] = (way[i] > 0) == toward ? c.hi[i] : c.lo[i];
  return p;
}

// the two axes across a face whose normal lies along an axis
std::array<Point, 2> acrossAxes(const Point& up) {
  std::array<Point, 2> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < 3 && n < 2; ++i)
    if (up[i] == 0) {
      Point a{0, 0, 0};
      a[i] = 1;
      out[n++] = a;
    }
  return out;
}

// how high above the bottom of its plate a side stud at plate `level` of the cycle stands: at
// the row of studs that crosses the plate, else in the plate's middle
double sideStudHeight(int level) {
  const double bottom = 8.0 * level;
  for (double row : kSideRows)
    if (row >= bottom && row < bottom + 8) return row - bottom;
  return 4;
}

void addSideStuds(Connectors& out, const PartGeometry& geometry, int code, const Point& position,
                  const std::vector<CellBox>& cells) {
  if (geometry.sideStuds.empty() || cells.empty()) return;
  const Point& up = kGridWay[static_cast<std::size_t>(code / 10 - 1)];
  double top = dot(faceMiddle(cells.front(), up, true), up);
  for (const CellBox& c : cells)
    if (c.grid == code / 10) top = std::max(top, dot(faceMiddle(c, up, true), up));
  for (const SideStud& s : geometry.sideStuds) {
    const auto target = offsetCells({{s.target}, geometry.reference}, code, position);
    const auto own = offsetCells({{s.own}, geometry.reference}, code, position);
    if (target.empty() || own.empty()) continue;
    Point way = minus(centreOf(target[0]), centreOf(own[0]));
    const double length = std::sqrt(dot(way, way));
    if (length == 0) continue;
    for (double& w : way) w /= length;
    const Point face = faceMiddle(own[0], way, true);
    const double bottom = dot(faceMiddle(target[0], up, false), up);
    for (double h = bottom + sideStudHeight(geometry.sideLevel); h + kStudRadius <= top + 1e-9; h += kSidePitch) {
      Point foot = face;
      const double shift = h - dot(face, up);
      for (std::size_t i = 0; i < 3; ++i) foot[i] += shift * up[i];
      out.studs.push_back({foot, way});
    }
  }
}

}  // namespace

bool enters(const Stud& stud, const Underside& underside) {
  if (dot(stud.way, underside.up) < 0.999) return false;
  const Point d = minus(stud.foot, underside.centre);
  if (std::fabs(dot(d, underside.up)) > kPlaneTolerance) return false;
  for (std::size_t i = 0; i < 2; ++i)
    if (std::fabs(dot(d, underside.across[i])) > underside.reach[i] + 1e-9) return false;
  return true;
}

Connectors elementConnectors(const PartGeometry& geometry, int code, const Point& position) {
  Connectors out;
  const int g = code / 10, k = code % 10;
  if (g < 1 || g > 6 || k < 1 || k > 4) return out;
  const Point& up = kGridWay[static_cast<std::size_t>(g - 1)];
  for (const CellBox& c : offsetCells(geometry.studs, code, position))
    out.studs.push_back({faceMiddle(c, up, false), up});
  const bool bracket = geometry.bracket;
  if (bracket || !geometry.sideStuds.empty()) {
    const std::vector<CellBox> cells = elementCells(geometry, code, position);
    addSideStuds(out, geometry, code, position, cells);
    // a bracket's vertical plate: the cells outside the element's own grid
    if (bracket)
      for (const CellBox& c : cells)
        if (c.grid != g) {
          const Point& way = kGridWay[static_cast<std::size_t>(c.grid - 1)];
          out.studs.push_back({faceMiddle(c, way, true), way});
        }
  }
  for (const CellBox& c : offsetCells(geometry.tubes, code, position))
    out.underside.push_back({faceMiddle(c, up, false), up, acrossAxes(up), {kCellReach, kCellReach}});
  return out;
}

void Holding::add(std::uint32_t element, const Connectors& connectors) {
  for (const Stud& s : connectors.studs) {
    studs_.push_back(s);
    studOwner_.push_back(element);
  }
  for (const Underside& u : connectors.underside) {
    undersides_.push_back(u);
    undersideOwner_.push_back(element);
  }
}

Pieces Holding::pieces(std::size_t elements) const {
  // the undersides filed under every block of 20 LDU that the stretch a stud may enter touches,
  // as (block, underside) pairs in block order
  constexpr double block = 20;
  auto blockOf = [](double v) { return static_cast<long long>(std::floor(v / block)); };
  auto key = [](long long x, long long y, long long z) {
    auto field = [](long long v) { return static_cast<std::uint64_t>(v + (1 << 20)) & 0x1FFFFF; };
    return field(x) << 42 | field(y) << 21 | field(z);
  };
  std::vector<std::pair<std::uint64_t, std::uint32_t>> filed;
  filed.reserve(undersides_.size() * 2);
  for (std::uint32_t n = 0; n < undersides_.size(); ++n) {
    const Underside& u = undersides_[n];
    std::array<long long, 3> lo{}, hi{};
    for (std::size_t i = 0; i < 3; ++i) {
      const double half = std::fabs(u.up[i]) * kPlaneTolerance + std::fabs(u.across[0][i]) * u.reach[0] +
                          std::fabs(u.across[1][i]) * u.reach[1] + 1e-6;
      lo[i] = blockOf(u.centre[i] - half);
      hi[i] = blockOf(u.centre[i] + half);
    }
    for (long long x = lo[0]; x <= hi[0]; ++x)
      for (long long y = lo[1]; y <= hi[1]; ++y)
        for (long long z = lo[2]; z <= hi[2]; ++z) filed.emplace_back(key(x, y, z), n);
  }
  std::sort(filed.begin(), filed.end());

  std::vector<std::uint32_t> up(elements);
  std::iota(up.begin(), up.end(), 0u);
  auto root = [&](std::uint32_t a) {
    while (up[a] != a) a = up[a] = up[up[a]];
    return a;
  };
  for (std::size_t s = 0; s < studs_.size(); ++s) {
    const Stud& stud = studs_[s];
    const std::uint64_t k = key(blockOf(stud.foot[0]), blockOf(stud.foot[1]), blockOf(stud.foot[2]));
    auto it = std::lower_bound(filed.begin(), filed.end(), std::make_pair(k, std::uint32_t{0}));
    for (; it != filed.end() && it->first == k; ++it) {
      const std::uint32_t a = studOwner_[s], b = undersideOwner_[it->second];
      if (a == b || a >= elements || b >= elements || !enters(stud, undersides_[it->second])) continue;
      up[root(a)] = root(b);
    }
  }

  // the pieces in the order of their first elements, the largest numbered 0
  Pieces out;
  out.pieceOf.assign(elements, 0);
  std::vector<std::uint32_t> order, size(elements, 0), number(elements, 0);
  for (std::uint32_t e = 0; e < elements; ++e) {
    const std::uint32_t r = root(e);
    if (size[r]++ == 0) order.push_back(r);
  }
  out.count = static_cast<long>(order.size());
  if (order.empty()) return out;
  std::uint32_t largest = order.front();
  for (std::uint32_t r : order)
    if (size[r] > size[largest]) largest = r;
  out.largest = size[largest];
  std::uint32_t next = 1;
  for (std::uint32_t r : order) number[r] = r == largest ? 0 : next++;
  for (std::uint32_t e = 0; e < elements; ++e) out.pieceOf[e] = number[root(e)];
  return out;
}

std::string shareText(double percent) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  s << std::floor(percent * 10 + 1e-9) / 10;
  return s.str();
}

}  // namespace kelvaro::ldrawcheck
