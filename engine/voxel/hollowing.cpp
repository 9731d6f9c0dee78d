#include "engine/voxel/hollowing.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

namespace {

// landscape shell: plates of solid kept above every voided cell, support structure on, and
// the spacing of its 2 x 2-stud support columns
constexpr bool doLSSS = true;
constexpr int lsSSColumnSpacing = 8;

struct Thickness {
  int x = 0, z = 0, above = 0, below = 0;
};

// Erodes a mask along one axis of a block laid out [outer][len][inner]: a cell stays set when
// every cell from lo before it to hi after it along the axis exists and is set. One pass keeps
// the length of the run of set cells ending at each position; a cell is decided as soon as the
// run reaching hi beyond it is known, so it can be overwritten in place.
void erodeAxis(std::vector<std::uint8_t>& mask, std::size_t outer, int len, std::size_t inner, int lo, int hi) {
  std::vector<int> run(inner);
  const int need = lo + hi + 1;
  for (std::size_t o = 0; o < outer; ++o) {
    std::uint8_t* block = mask.data() + o * static_cast<std::size_t>(len) * inner;
    std::fill(run.begin(), run.end(), 0);
    for (int k = 0; k < len; ++k) {
      const std::uint8_t* row = block + static_cast<std::size_t>(k) * inner;
      for (std::size_t i = 0; i < inner; ++i) run[i] = row[i] ? run[i] + 1 : 0;
      const int t = k - hi;
      if (t < 0) continue;
      std::uint8_t* out = block + static_cast<std::size_t>(t) * inner;
      const bool lowInside = t - lo >= 0;
      for (std::size_t i = 0; i < inner; ++i) out[i] = lowInside && run[i] >= need;
    }
    for (int t = std::max(0, len - hi); t < len; ++t)
      std::fill_n(block + static_cast<std::size_t>(t) * inner, inner, std::uint8_t{0});
  }
}

// per cell of point5: isFreeVoid with the given thicknesses (same index as the grid)
std::vector<std::uint8_t> hollowMask(const Grid3<pointT>& cells, const Thickness& t) {
  const auto& raw = cells.raw();
  std::vector<std::uint8_t> mask(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) mask[i] = raw[i].s == cellSolid;
  const auto n0 = static_cast<std::size_t>(cells.len0()), n1 = static_cast<std::size_t>(cells.len1()),
             n2 = static_cast<std::size_t>(cells.len2());
  erodeAxis(mask, n0 * n1, cells.len2(), 1, t.z, t.z);
  erodeAxis(mask, n0, cells.len1(), n2, t.below, t.above);
  erodeAxis(mask, 1, cells.len0(), n1 * n2, t.x, t.x);
  return mask;
}

// a new live plate placeholder in cell (x, y, z) of grid g with the given colour
void newPlatePlaceholder(PartTable& md, PartId plate, int gridId, pointT& cell, int x, int y, int z, int colour) {
  makePlaceholder(md, plate, cell, gridId, x, y, z);
  cell.c = colour;
}

// the support grid keeps cells at 0 and 1 past every multiple of the interval (an interval of
// 0 has the one multiple 0)
bool onSupportWall(int index, int interval) { return (interval == 0 ? index : index % interval) < 2; }

// terrain heights of the columns of point5; absent columns (and those outside) read as 0
class Heights {
 public:
  Heights(int n0, int n2, const ElevationLookup& elevation)
      : n0_(n0), n2_(n2), h_(static_cast<std::size_t>(n0) * n2, 0), present_(h_.size(), 0) {
    for (int x = 0; x < n0; ++x)
      for (int z = 0; z < n2; ++z)
        if (auto e = elevation(x, z)) {
          h_[index(x, z)] = *e;
          present_[index(x, z)] = 1;
        }
  }
  bool present(int x, int z) const { return inside(x, z) && present_[index(x, z)]; }
  int height(int x, int z) const { return present(x, z) ? h_[index(x, z)] : 0; }

 private:
  bool inside(int x, int z) const { return x >= 0 && z >= 0 && x < n0_ && z < n2_; }
  std::size_t index(int x, int z) const { return static_cast<std::size_t>(x) * n2_ + z; }
  int n0_, n2_;
  std::vector<int> h_;
  std::vector<std::uint8_t> present_;
};

void markBuriedCells(OrientationGrid& g, const Heights& heights, int ex, int ey, int ez) {
  for (int x = 0; x < ex; ++x)
    for (int y = 0; y < ey; ++y)
      for (int z = 0; z < ez; ++z) {
        pointT& cell = g.cells.atUnchecked(x, y, z);
        if (cell.s != cellSolid) continue;
        if (y < heights.height(x, z) && y < heights.height(x - 1, z) && y < heights.height(x + 1, z) &&
            y < heights.height(x, z - 1) && y < heights.height(x, z + 1))
          cell.c = lsInteriorColorPlaceholder;
      }
}

// columns near the terrain's outer edge: black below the surface (the neutral colour when black
// was not sent), and void cells under a solid cell beside them are filled again
void thickenOuterEdges(const Settings& s, RunCatalogue& catalogue, OrientationGrid& g, const Heights& heights,
                       PartId plate, int ex, int ey, int ez) {
  constexpr int side[4][2] = {{1, 0}, {0, -1}, {0, 1}, {-1, 0}};
  constexpr int five[5][2] = {{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  const int black = landscapeBlack(catalogue, s);
  for (int x = 0; x < ex; ++x)
    for (int z = 0; z < ez; ++z) {
      bool edge = false;
      for (int dx = -2; dx <= 2 && !edge; ++dx)
        for (int dz = -2; dz <= 2 && !edge; ++dz) edge = !heights.present(x + dx, z + dz);
      if (!edge) continue;
      for (int y = 0; y < ey; ++y) {
        bool below = true;
        for (const auto& d : five)
          if (heights.present(x + d[0], z + d[1]) && !(y < heights.height(x + d[0], z + d[1]))) below = false;
        if (!below) continue;
        g.cells.atUnchecked(x, y, z).c = black;
        for (const auto& d : side) {
          const int nx = x + d[0], nz = z + d[1];
          pointT* n = g.cells.find(nx, y, nz);
          const pointT* above = g.cells.find(nx, y + 1, nz);
          if (n && above && n->s == cellVoid && above->s == cellSolid)
            newPlatePlaceholder(catalogue.md, plate, g.id, *n, nx, y, nz, black);
        }
      }
    }
}

}  // namespace

bool isFreeVoid(const OrientationGrid& point5, int mx, int my, int mz, int x, int y, int z, int fl) {
  for (int a = mx - x; a <= mx + x; ++a)
    for (int b = my - fl; b <= my + y; ++b)
      for (int c = mz - z; c <= mz + z; ++c) {
        const pointT* cell = point5.cells.find(a, b, c);
        if (!cell || cell->s != cellSolid) return false;
      }
  return true;
}

void voidInteriorWith(const Settings& s, RunCatalogue& catalogue, DomainAndGrids& domain,
                      const ElevationLookup& elevation) {
  OrientationGrid& g = domain.point(5);
  if (g.empty()) return;
  // a negative thickness counts as 0: the box always holds the cell itself, so only solid
  // cells are ever hollowed
  Thickness t;
  if (s.landscape) t = {2, 2, lsThickness, 0};
  else t = {std::max(0, s.voidX), std::max(0, s.voidZ), std::max(0, s.voidY), std::max(0, s.voidY)};
  const int ex = g.cells.len0() - to, ey = g.cells.len1() - to, ez = g.cells.len2() - to;
  const PartId plate = catalogue.md.intern(platePlaceholder);

  // find every hollow cell on the unchanged grid, then void them
  const std::vector<std::uint8_t> mask = hollowMask(g.cells, t);
  std::vector<std::array<int, 3>> toBeVoided, columnVoid;
  for (int x = 0; x < ex; ++x)
    for (int y = 0; y < ey; ++y)
      for (int z = 0; z < ez; ++z) {
        if (!mask[g.cells.index(x, y, z)]) continue;
        if (s.doSupportGrid && (onSupportWall(x, s.supportGrid) || onSupportWall(z, s.supportGrid))) continue;
        toBeVoided.push_back({x, y, z});
        // only a cell that is actually voided is rebuilt as a support column cell, so a kept
        // cell never gets a second live placeholder
        if (s.landscape && doLSSS && z % lsSSColumnSpacing < 2 && x % lsSSColumnSpacing < 2)
          columnVoid.push_back({x, y, z});
      }
  for (const auto& [x, y, z] : toBeVoided) {
    pointT& cell = g.cells.atUnchecked(x, y, z);
    cell.s = cellVoid;
    // a voided cell holds no part
    retireOccupant(catalogue.md, cell);
    cell.p = noPartId;
  }
  if (!s.landscape) return;

  const Heights heights(g.cells.len0(), g.cells.len2(), elevation);
  if (doLSSS) {
    markBuriedCells(g, heights, ex, ey, ez);
    for (const auto& [x, y, z] : columnVoid)
      newPlatePlaceholder(catalogue.md, plate, g.id, g.cells.atUnchecked(x, y, z), x, y, z, lsColumnColorPlaceholder);
  }
  thickenOuterEdges(s, catalogue, g, heights, plate, ex, ey, ez);
}

void voidInterior(RunState& run) {
  const LandscapeData& ls = run;
  voidInteriorWith(run.settings, run, run, [&ls](int mx, int mz) -> std::optional<int> {
    if (!lsHasElevation(ls, mx, mz)) return std::nullopt;
    return lsElevationAt(ls, mx, mz);
  });
}

}  // namespace kelvaro
