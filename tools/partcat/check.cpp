#include "check.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/base/catalog.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/fatal.h"
#include "engine/base/helpers.h"
#include "engine/base/kvcvd_format.h"
#include "engine/base/lines.h"
#include "engine/base/rng.h"
#include "engine/placement/brackets.h"
#include "engine/placement/snot.h"
#include "frontend/core/catalog.h"

namespace partcat {
namespace {

using kelvaro::PointList;
using kelvaro::Pt;
using kelvaro::Rotations;

// The grids of the check: a 40 x 40 x 40-stud domain, so every grid has a first index of
// 40 + 17 cells and a second (plate) index of P(40) + 17 = 117 cells.
constexpr int kX = 57;   // first-index length
constexpr int kY = 117;  // second-index length
constexpr int kAnchor[3] = {20, 40, 20};
constexpr double kTolLdu = 0.5;  // geometry may miss a cell boundary by this much (LDraw units)

// the writer's placeholder matrices by grid id and part matrices by orientation code
Mat3 rotationC(int g) {
  static const double t[6][9] = {{1, 0, 0, 0, 0, 1, 0, -1, 0}, {0, 1, 0, 0, 0, 1, 1, 0, 0},
                                 {-1, 0, 0, 0, 0, 1, 0, 1, 0}, {0, -1, 0, 0, 0, 1, -1, 0, 0},
                                 {1, 0, 0, 0, 1, 0, 0, 0, 1},  {1, 0, 0, 0, -1, 0, 0, 0, -1}};
  Mat3 m;
  std::copy(t[g - 1], t[g - 1] + 9, m.m.begin());
  return m;
}

Mat3 rotationN(int q) {
  static const double t[6][4][9] = {{{1, 0, 0, 0, 0, 1, 0, -1, 0},
                                     {0, 0, -1, 1, 0, 0, 0, -1, 0},
                                     {-1, 0, 0, 0, 0, -1, 0, -1, 0},
                                     {0, 0, 1, -1, 0, 0, 0, -1, 0}},
                                    {{0, 1, 0, 0, 0, 1, 1, 0, 0},
                                     {0, 1, 0, 1, 0, 0, 0, 0, -1},
                                     {0, 1, 0, 0, 0, -1, -1, 0, 0},
                                     {0, 1, 0, -1, 0, 0, 0, 0, 1}},
                                    {{-1, 0, 0, 0, 0, 1, 0, 1, 0},
                                     {0, 0, 1, 1, 0, 0, 0, 1, 0},
                                     {1, 0, 0, 0, 0, -1, 0, 1, 0},
                                     {0, 0, -1, -1, 0, 0, 0, 1, 0}},
                                    {{0, -1, 0, 0, 0, 1, -1, 0, 0},
                                     {0, -1, 0, 1, 0, 0, 0, 0, 1},
                                     {0, -1, 0, 0, 0, -1, 1, 0, 0},
                                     {0, -1, 0, -1, 0, 0, 0, 0, -1}},
                                    {{-1, 0, 0, 0, 1, 0, 0, 0, -1},
                                     {0, 0, 1, 0, 1, 0, -1, 0, 0},
                                     {1, 0, 0, 0, 1, 0, 0, 0, 1},
                                     {0, 0, -1, 0, 1, 0, 1, 0, 0}},
                                    {{1, 0, 0, 0, -1, 0, 0, 0, -1},
                                     {0, 0, -1, 0, -1, 0, -1, 0, 0},
                                     {-1, 0, 0, 0, -1, 0, 0, 0, 1},
                                     {0, 0, 1, 0, -1, 0, 1, 0, 0}}};
  Mat3 m;
  const double* src = t[q / 10 - 1][q % 10 - 1];
  std::copy(src, src + 9, m.m.begin());
  return m;
}

// where the writer puts the 1x1 placeholder of cell (mx, my, mz) of grid g
Vec3 placeholderPosition(int g, int mx, int my, int mz) {
  const int X = kX, Y = kY;
  switch (g) {
    case 1: return {20.0 * (X - 17 - mx) - 10, -20.0 * mz - 10, 8.0 * my + 8};
    case 2: return {8.0 * (Y - 17 - my) - 8, -20.0 * mz - 10, 20.0 * (X - 17 - mx) + 10};
    case 3: return {20.0 * mx + 10, -20.0 * mz - 10, 8.0 * (Y - 17 - my) - 8};
    case 4: return {8.0 * my + 8, -20.0 * mz - 10, 20.0 * mx + 10};
    case 5: return {20.0 * mx + 10, -8.0 * my - 8, 20.0 * mz + 10};
    default: return {20.0 * (X - 17 - mx) + 10, 8.0 * my - 8.0 * (Y - 18), 20.0 * mz + 10};
  }
}

// where the writer puts a part of code q with reference point (xi, yi, zi)
Vec3 partPosition(int q, double xi, double yi, double zi) {
  const double X = kX, Y = kY;
  Vec3 p;
  switch (q / 10) {
    case 1: p = {20 * (X - 17) - 10 - 20 * xi, -10 - 20 * zi, 8 * yi + 8}; break;
    case 2: p = {8 * (Y - 18) - 8 * yi, -10 - 20 * zi, 20 * (X - 16) - 10 - 20 * xi}; break;
    case 3: p = {20 * xi + 10, -10 - 20 * zi, 8 * (Y - 18) - 8 * yi}; break;
    case 4: p = {8 * yi + 8, -10 - 20 * zi, 20 * xi + 10}; break;
    case 5: p = {20 * xi + 10, -8 - 8 * yi, 20 * zi + 10}; break;
    default: p = {20 * (X - 16) - 10 - 20 * xi, 8 * yi - 8 * (Y - 18), 20 * zi + 10}; break;
  }
  // the writer rounds every coordinate to a whole number
  return {double(kelvaro::intRound(p.x)), double(kelvaro::intRound(p.y)), double(kelvaro::intRound(p.z))};
}

// The cells of grid g in space: the centre of cell (0, 0, 0) and the step of each index.
struct Frame {
  Vec3 c0;
  std::array<Vec3, 3> e;
  Vec3 centre(int a, int b, int c) const { return c0 + double(a) * e[0] + double(b) * e[1] + double(c) * e[2]; }
  // continuous cell coordinates: cell (a, b, c) covers [a, a + 1) x [b, b + 1) x [c, c + 1)
  std::array<double, 3> cellCoords(Vec3 w) const {
    std::array<double, 3> u{};
    for (int k = 0; k < 3; ++k)
      u[static_cast<std::size_t>(k)] = dot(w - c0, e[static_cast<std::size_t>(k)]) /
                                           dot(e[static_cast<std::size_t>(k)], e[static_cast<std::size_t>(k)]) +
                                       0.5;
    return u;
  }
  double ldu(int k) const { return std::sqrt(dot(e[static_cast<std::size_t>(k)], e[static_cast<std::size_t>(k)])); }
};

Frame frameOf(int g) {
  // the body of a placeholder plate spans LDraw y 0 .. 8 below its origin: its centre is (0, 4, 0)
  auto centre = [&](int a, int b, int c) { return placeholderPosition(g, a, b, c) + rotationC(g) * Vec3{0, 4, 0}; };
  Frame f;
  f.c0 = centre(0, 0, 0);
  f.e = {centre(1, 0, 0) - f.c0, centre(0, 1, 0) - f.c0, centre(0, 0, 1) - f.c0};
  return f;
}

struct Cell3 {
  int a, b, c;
  bool operator<(const Cell3& o) const { return std::tie(a, b, c) < std::tie(o.a, o.b, o.c); }
  bool operator==(const Cell3& o) const { return a == o.a && b == o.b && c == o.c; }
};

std::string text(const Cell3& c) {
  std::ostringstream s;
  s << '(' << c.a - kAnchor[0] << ", " << c.b - kAnchor[1] << ", " << c.c - kAnchor[2] << ')';
  return s.str();
}

std::string num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

Cell3 cellAt(const std::array<double, 3>& u) {
  return {int(std::floor(u[0] + 1e-9)), int(std::floor(u[1] + 1e-9)), int(std::floor(u[2] + 1e-9))};
}

std::set<Cell3> anchored(const PointList& list) {
  std::set<Cell3> out;
  for (const Pt& p : list) out.insert({kAnchor[0] + p.x(), kAnchor[1] + p.y(), kAnchor[2] + p.z()});
  return out;
}

// 2D overlap of a triangle with the open square (lo, hi) x (lo2, hi2): separating axes
bool triangleOverlapsSquare(const std::array<std::array<double, 2>, 3>& t, double x0, double x1, double y0, double y1) {
  auto project = [](const std::array<std::array<double, 2>, 3>& pts, double ax, double ay, double& lo, double& hi) {
    lo = hi = pts[0][0] * ax + pts[0][1] * ay;
    for (const auto& p : pts) {
      double d = p[0] * ax + p[1] * ay;
      lo = std::min(lo, d);
      hi = std::max(hi, d);
    }
  };
  const std::array<std::array<double, 2>, 4> sq = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
  std::vector<std::array<double, 2>> axes = {{1, 0}, {0, 1}};
  for (int i = 0; i < 3; ++i) {
    auto a = t[static_cast<std::size_t>(i)], b = t[static_cast<std::size_t>((i + 1) % 3)];
    axes.push_back({-(b[1] - a[1]), b[0] - a[0]});
  }
  for (const auto& ax : axes) {
    if (ax[0] == 0 && ax[1] == 0) continue;
    double tlo, thi;
    project(t, ax[0], ax[1], tlo, thi);
    double slo = sq[0][0] * ax[0] + sq[0][1] * ax[1], shi = slo;
    for (const auto& p : sq) {
      double d = p[0] * ax[0] + p[1] * ax[1];
      slo = std::min(slo, d);
      shi = std::max(shi, d);
    }
    if (thi <= slo || shi <= tlo) return false;
  }
  return true;
}

// A bracket's vertical plate: above the footprint (cell box clo .. chi of the upward grid, its
// top raised by the plate's 2.5 plates) everything lies in the middle 8 LDU of the footprint
// along the stud direction of the grid the bracket faces, across the whole footprint, 20 LDU
// high; its two side studs stand on the plate's front face, 10 LDU above the footprint's top, at
// the centres of the two stud columns, and point in that stud direction.
template <typename World>
void checkBracket(const Frame& f, const Geometry& geo, const World& world, const Mat3& m, std::size_t r,
                  const std::array<double, 3>& clo, const std::array<double, 3>& chi, const std::string& at,
                  std::vector<std::string>& problems) {
  const int faced = kelvaro::vsArr[4][r];
  const Frame ff = frameOf(faced);
  const Vec3 studDir = (1 / ff.ldu(1)) * ff.e[1];
  // the footprint axis that the stud direction runs along, and its sign
  const Vec3 e0 = (1 / f.ldu(0)) * f.e[0], e2 = (1 / f.ldu(2)) * f.e[2];
  const std::size_t along = std::abs(dot(studDir, e0)) > 0.99 ? 0 : 2, across = 2 - along;
  const double sign = dot(studDir, along == 0 ? e0 : e2) > 0 ? 1 : -1;
  const double top = chi[1] - 2.5;
  const double tol = kTolLdu / 20;
  if (chi[along] - clo[along] != 2 || chi[across] - clo[across] != 2) {
    problems.push_back(at + "\"pa\" of a bracket must be a 2 x 2 footprint");
    return;
  }
  // the placer tries turn r only at anchors of one parity class; from such an anchor the
  // footprint must start on an even index (a master voxel's edge) on both axes
  const auto& parity = kelvaro::kBracketAnchorParity[r];
  const int start0 = int(std::lround(clo[0])) - kAnchor[0] + (parity[0] ? 1 : 0);
  const int start2 = int(std::lround(clo[2])) - kAnchor[2] + (parity[1] ? 1 : 0);
  if (start0 % 2 != 0 || start2 % 2 != 0)
    problems.push_back(at +
                       "from an anchor of the turn's parity class the footprint does not start on a master "
                       "voxel's edge");
  double lo = 1e300, hi = -1e300;
  for (const auto& t : geo.triangles)
    for (const Vec3& v : t) {
      auto u = f.cellCoords(world(v));
      if (u[1] <= top + kTolLdu / 8) continue;
      lo = std::min(lo, u[along]);
      hi = std::max(hi, u[along]);
    }
  if (std::abs(lo - (clo[along] + 0.8)) > tol || std::abs(hi - (clo[along] + 1.2)) > tol)
    problems.push_back(at +
                       "the vertical plate is not the middle 8 LDraw units of the footprint along the stud "
                       "direction of grid " +
                       std::to_string(faced) + " (it spans " + num(20 * (lo - clo[along])) + " .. " +
                       num(20 * (hi - clo[along])) + ")");
  std::set<int> columns;
  for (const Stud& s : geo.studs) {
    const Vec3 dir = m * s.dir;
    if (std::abs(dot(dir, (1 / f.ldu(1)) * f.e[1])) > 0.99) continue;  // top studs are checked elsewhere
    auto u = f.cellCoords(world(s.base));
    const double face = clo[along] + (sign > 0 ? 1.2 : 0.8);
    const double column = u[across] - clo[across];
    const bool placed = dot(dir, studDir) > 0.99 && std::abs(u[along] - face) <= tol &&
                        std::abs(u[1] - (top + 1.25)) <= kTolLdu / 8 &&
                        (std::abs(column - 0.5) <= tol || std::abs(column - 1.5) <= tol);
    if (!placed)
      problems.push_back(at + "a side stud of the bracket does not face grid " + std::to_string(faced) +
                         " from the vertical plate's front, centred on a stud column");
    else columns.insert(column < 1 ? 0 : 1);
  }
  if (columns.size() != 2)
    problems.push_back(at + "the bracket's vertical plate needs a side stud on each of its two stud columns");
}

}  // namespace

PartDef engineRecord(RunState& run, const std::string& number, bool brickMode) {
  auto it = run.pdp.find(number);
  PartDef rec = it != run.pdp.end() ? kelvaro::partDefinition(number, it->second, brickMode) : PartDef{};
  rec.number = number;
  kelvaro::turnDefinition(rec);
  return rec;
}

std::vector<std::string> checkRecord(Library& lib, const std::string& number, const PartDef& rec,
                                     const std::string& variant) {
  std::vector<std::string> problems;
  const std::string who = "part " + number + (variant.empty() ? "" : " (" + variant + " lists)");
  if (lib.partPath(number + ".dat").empty()) {
    problems.push_back(who + ": parts/" + number + ".dat is not in the LDraw library");
    return problems;
  }
  const Geometry& geo = lib.part(number + ".dat");
  for (const auto& m : geo.missing) problems.push_back(who + ": refers to " + m + ", which the library lacks");
  if (geo.triangles.empty()) {
    problems.push_back(who + ": the part file has no geometry");
    return problems;
  }
  const bool box = kelvaro::isBoxType(rec.type);
  const char* sizeList = box ? "\"d\"" : "\"pa\"";
  if (rec.pa.size() < 4 || rec.pa[0].empty()) {
    problems.push_back(who + ": \"pa\" lists no cell");
    return problems;
  }

  const bool bracket = rec.type == kelvaro::PartType::snotBracket;
  for (int g = 1; g <= 6; ++g) {
    // brackets stand only on the tops of upright regions: the upward grid is their only grid
    if (bracket && g != 5) continue;
    const Frame f = frameOf(g);
    const Vec3 up = (1 / f.ldu(1)) * f.e[1];
    for (int k = 1; k <= 4; ++k) {
      const int q = 10 * g + k;
      const std::size_t r = static_cast<std::size_t>(k - 1);
      const std::string at = who + " code " + std::to_string(q) + ": ";
      std::size_t before = problems.size();

      // reference point as the placers give it
      double xi, yi, zi;
      if (box) {
        double ex = r % 2 == 0 ? int(rec.x) : int(rec.z), ez = r % 2 == 0 ? int(rec.z) : int(rec.x);
        xi = kAnchor[0] + (ex - 1) / 2;
        yi = kAnchor[1] + int(rec.y) - 1;
        zi = kAnchor[2] + (ez - 1) / 2;
      } else {
        std::vector<kelvaro::PtF> off{{{rec.x, rec.y, rec.z}}};
        for (std::size_t t = 0; t < r; ++t) off = kelvaro::rotate90f(off);
        xi = kAnchor[0] + off[0].v[0];
        yi = kAnchor[1] + off[0].v[1] - 1;
        zi = kAnchor[2] + off[0].v[2];
      }
      const Vec3 pos = partPosition(q, xi, yi, zi);
      const Mat3 m = rotationN(q);
      auto world = [&](Vec3 v) { return m * v + pos; };

      // body box
      const std::set<Cell3> cells = anchored(rec.pa[r]);
      std::array<double, 3> glo{1e300, 1e300, 1e300}, ghi{-1e300, -1e300, -1e300};
      for (const auto& t : geo.triangles)
        for (const Vec3& v : t) {
          auto u = f.cellCoords(world(v));
          for (std::size_t a = 0; a < 3; ++a) {
            glo[a] = std::min(glo[a], u[a]);
            ghi[a] = std::max(ghi[a], u[a]);
          }
        }
      std::array<double, 3> clo{1e300, 1e300, 1e300}, chi{-1e300, -1e300, -1e300};
      for (const Cell3& c : cells) {
        const int idx[3] = {c.a, c.b, c.c};
        for (std::size_t a = 0; a < 3; ++a) {
          clo[a] = std::min(clo[a], double(idx[a]));
          chi[a] = std::max(chi[a], double(idx[a] + 1));
        }
      }
      static const char* axisName[3] = {"first", "second", "third"};
      // a bracket's vertical plate rises 20 LDU (2.5 plates) above its footprint
      if (bracket) chi[1] += 2.5;
      for (std::size_t a = 0; a < 3; ++a) {
        const double tol = kTolLdu / f.ldu(int(a));
        if (std::abs(glo[a] - clo[a]) <= tol && std::abs(ghi[a] - chi[a]) <= tol) continue;
        const bool sameSize = std::abs((ghi[a] - glo[a]) - (chi[a] - clo[a])) <= tol;
        problems.push_back(at + (sameSize ? std::string("\"d\"") : std::string(sizeList)) + " is wrong: along the " +
                           axisName[a] + " index the part spans cells " + num(glo[a] - kAnchor[a]) + " .. " +
                           num(ghi[a] - kAnchor[a]) + " from the anchor, the record gives " + num(clo[a] - kAnchor[a]) +
                           " .. " + num(chi[a] - kAnchor[a]));
      }

      // studs on top, and side studs
      std::set<Cell3> topStuds;
      std::map<Cell3, int> sideOf;
      struct SideStud {
        Cell3 cell;
        int side;
        std::array<double, 3> base;  // cell coordinates of the stud's base centre
      };
      std::vector<SideStud> sideStuds;
      for (const Stud& s : geo.studs) {
        Vec3 base = world(s.base), dir = m * s.dir;
        auto u = f.cellCoords(base + 2.0 * dir);
        Cell3 c = cellAt(u);
        const double upness = dot(dir, up);
        if (upness > 0.99) {
          auto ub = f.cellCoords(base);
          const double tol = 0.05;
          bool centred =
              std::abs(ub[0] - std::floor(ub[0]) - 0.5) < tol && std::abs(ub[2] - std::floor(ub[2]) - 0.5) < tol;
          bool onTop = std::abs(ub[1] - std::round(ub[1])) < tol;
          if (!centred || !onTop)
            problems.push_back(at + "a stud at cell " + text(c) +
                               " does not sit on the centre of a cell's bottom face");
          topStuds.insert(c);
        } else if (std::abs(upness) < 0.01) {
          const Vec3 e0 = (1 / f.ldu(0)) * f.e[0], e2 = (1 / f.ldu(2)) * f.e[2];
          int side = dot(dir, e2) > 0.99 ? 0 : dot(dir, e0) < -0.99 ? 1 : dot(dir, e2) < -0.99 ? 2 : 3;
          sideStuds.push_back({c, side, f.cellCoords(base)});
          sideOf[c] = side;
        }
      }
      const std::set<Cell3> listedStuds = anchored(rec.studs[r]);
      for (const Cell3& c : listedStuds)
        if (!topStuds.count(c)) problems.push_back(at + "\"studs\" lists cell " + text(c) + ", which holds no stud");
      for (const Cell3& c : topStuds)
        if (!listedStuds.count(c)) problems.push_back(at + "the stud in cell " + text(c) + " is not in \"studs\"");

      // underside: cells whose bottom face the part covers
      auto coversBottom = [&](const Cell3& c) {
        const double tol = 0.02;
        for (const auto& t : geo.triangles) {
          std::array<std::array<double, 2>, 3> flat{};
          bool coplanar = true;
          for (std::size_t i = 0; i < 3 && coplanar; ++i) {
            auto u = f.cellCoords(world(t[i]));
            coplanar = std::abs(u[1] - c.b) < tol;
            flat[i] = {u[0], u[2]};
          }
          if (coplanar && triangleOverlapsSquare(flat, c.a + 0.01, c.a + 0.99, c.c + 0.01, c.c + 0.99)) return true;
        }
        return false;
      };
      const std::set<Cell3> listedTubes = anchored(rec.tubes[r]);
      for (const Cell3& c : listedTubes) {
        if (!cells.count(c)) problems.push_back(at + "\"tubes\" lists cell " + text(c) + ", which is not in \"pa\"");
        else if (!coversBottom(c))
          problems.push_back(at + "\"tubes\" lists cell " + text(c) + ", whose underside the part does not reach");
      }
      int lowest = cells.begin()->b;
      for (const Cell3& c : cells) lowest = std::min(lowest, c.b);
      for (const Cell3& c : cells)
        if (c.b == lowest && !listedTubes.count(c) && coversBottom(c))
          problems.push_back(at + "the underside of cell " + text(c) + " grips the part below but is not in \"tubes\"");

      if (bracket) checkBracket(f, geo, world, m, r, clo, chi, at, problems);

      // side studs of sideways parts
      if (rec.type == kelvaro::PartType::snot) {
        const PointList& sv = rec.sv.size() > r ? rec.sv[r] : PointList{};
        std::set<Cell3> listed;
        for (const Pt& p : sv) {
          Cell3 c{kAnchor[0] + p.x(), kAnchor[1] + p.y(), kAnchor[2] + p.z()};
          listed.insert(c);
          int dir = p.n == 4 ? p.v[3] : -1;
          auto it = sideOf.find(c);
          if (it == sideOf.end())
            problems.push_back(at + "\"sv\" lists cell " + text(c) + ", which no side stud points into");
          else if ((int(r) + dir) % 4 != it->second)
            problems.push_back(at + "\"sv\" gives cell " + text(c) + " side " + std::to_string(dir) +
                               ", the stud points to side " + std::to_string(((it->second - int(r)) % 4 + 4) % 4) +
                               " of the unturned part");
        }
        // A part with two rows of side studs lists its lower row; "ss" 2 or 3 makes the
        // connectivity analysis look for the part gripped by the row one stud (20 LDU) above it,
        // in the same master voxel. Such a stud is accepted unlisted.
        auto secondRow = [&](const SideStud& st) {
          if (rec.ss != 2 && rec.ss != 3) return false;
          for (const SideStud& low : sideStuds)
            if (listed.count(low.cell) && low.side == st.side && std::abs(low.base[0] - st.base[0]) < 0.01 &&
                std::abs(low.base[2] - st.base[2]) < 0.01 && std::abs(st.base[1] - low.base[1] - 2.5) < 0.01)
              return true;
          return false;
        };
        for (const SideStud& st : sideStuds)
          if (!listed.count(st.cell) && !secondRow(st))
            problems.push_back(at + "the side stud pointing into cell " + text(st.cell) + " is not in \"sv\"");
        const std::size_t airs = rec.av.size() > r ? rec.av[r].size() : 0;
        if (airs < sv.size())
          problems.push_back(
              at + "\"av\" has fewer points than \"sv\" (each side stud faces the \"av\" point of its index)");
        // level: in the upward grid a side stud must line up with the studs of the sideways grids,
        // 10 or 30 LDraw units above the bottom of a master voxel's five plates
        if (g == 5)
          for (const SideStud& st : sideStuds) {
            if (!listed.count(st.cell)) continue;  // a second row follows its listed row
            const Cell3& c = st.cell;
            double inLayer = (st.base[1] - std::floor(st.base[1])) * 8;  // LDraw units above the cell's bottom
            double want = rec.sl == 1 ? 2 : rec.sl == 3 ? 6 : -100;
            if (std::abs(inLayer - want) > kTolLdu)
              problems.push_back(at + "\"sl\" " + std::to_string(rec.sl) + " does not fit the side stud into cell " +
                                 text(c) + ": its axis is " + num(inLayer) +
                                 " LDraw units above the cell's bottom (level 1 needs 2, level 3 needs 6)");
          }
        if (rec.ss < 1 || rec.ss > 3) problems.push_back(at + "\"ss\" must be 1, 2 or 3");
      }
      // one message per kind is enough once a code fails everywhere
      if (problems.size() - before > 12) problems.resize(before + 12);
    }
  }
  return problems;
}

namespace {

// The part numbers of a list file, read as the desktop program reads it.
std::set<std::string> listedNumbers(const std::string& file, std::vector<std::string>& problems) {
  std::string text, error;
  if (!kelvaro::readWholeFile(file, text, &error)) {
    problems.push_back(error);
    return {};
  }
  const std::vector<std::string> keys = kelvaro::frontend::listFileKeys(text);
  return {keys.begin(), keys.end()};
}

// A part the desktop program shows is sent to the engine, which places only what priority.tsv
// ranks, and the part page lists only what listPriority.tsv orders: a visible part missing from
// either would be offered and never placed, or never offered.
void checkPriorityLists(const RunState& run, const std::string& assetDir, std::vector<std::string>& problems) {
  const std::set<std::string> ranked(run.mi.begin(), run.mi.end());
  const std::set<std::string> ordered = listedNumbers(assetDir + "listPriority.tsv", problems);
  for (const auto& [number, info] : run.pdp) {
    if (info.Hide) continue;
    if (!ranked.count(number)) problems.push_back("part " + number + " is shown but not in priority.tsv");
    if (!ordered.count(number)) problems.push_back("part " + number + " is shown but not in listPriority.tsv");
  }
}

// With colour validation on (the pages' default) the engine places a part only in a colour the
// availability table lists it in: a shown part that no row of kvcvd.csv names would be offered and
// never placed, without a word.
void checkAvailability(const RunState& run, const std::string& assetDir, std::vector<std::string>& problems) {
  std::string text, error;
  if (!kelvaro::readWholeFile(assetDir + "kvcvd.csv", text, &error)) {
    problems.push_back(error);
    return;
  }
  std::set<std::string> listed;
  for (const std::string& line : kelvaro::splitLines(text))
    if (std::optional<kelvaro::kvcvd::Row> row = kelvaro::kvcvd::splitCsv(line)) listed.insert(row->part);
  for (const auto& [number, info] : run.pdp)
    if (!info.Hide && !listed.count(number))
      problems.push_back("part " + number + " is shown but no row of kvcvd.csv names it");
}

}  // namespace

std::vector<std::string> checkCatalogue(const std::string& assetDir, const std::string& ldrawRoot,
                                        int* recordsChecked) {
  kelvaro::CaptureConsole console;
  kelvaro::FixedClock clock(kelvaro::TimePoint{}, kelvaro::LocalTime{});
  kelvaro::MtRandom random(100);
  RunState run(console, clock, random);
  run.settings.assetPath = assetDir;
  std::string problem = kelvaro::getPartsInformation(run.settings, run);
  if (!problem.empty()) return {problem};
  std::vector<std::string> problems;
  try {
    kelvaro::getPartPriority(run.settings, run);
    checkPriorityLists(run, assetDir, problems);
    checkAvailability(run, assetDir, problems);
  } catch (const kelvaro::FatalError& e) {
    problems.push_back(e.what());
  }
  Library lib(ldrawRoot);
  int n = 0;
  for (const auto& [number, info] : run.pdp) {
    if (info.D.size() < 3) {
      problems.push_back("part " + number + ": \"d\" needs three numbers");
      continue;
    }
    auto add = [&](const std::vector<std::string>& more) { problems.insert(problems.end(), more.begin(), more.end()); };
    add(checkRecord(lib, number, engineRecord(run, number, false), ""));
    ++n;
    bool variants = false;
    for (const auto* lists : {&info.Pa, &info.Aa, &info.Pv, &info.Av, &info.Tubes, &info.Studs})
      variants = variants || lists->count("brickMode") > 0;
    if (variants) add(checkRecord(lib, number, engineRecord(run, number, true), "brickMode"));
  }
  if (recordsChecked) *recordsChecked = n;
  return problems;
}

}  // namespace partcat
