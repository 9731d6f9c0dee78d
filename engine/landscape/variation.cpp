// Material variation: edge feathering (its probability is 0, but it makes its draws), patches
// grown on the ground plan, and the gap filling that gives every cell without material the
// material of the nearest cell that has one.
#include "engine/landscape/variation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/base/helpers.h"
#include "engine/base/landscape_tables.h"
#include "engine/landscape/landscape.h"

namespace kelvaro {
namespace {

// the cells of a grid in the order of the material passes: y from the top of the used range
// (one row above the fills' first) down to 1, then x, then z
template <class F>
void forEachMaterialCell(OrientationGrid& grid, F&& f) {
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - mo - to, Y = g.len1() - mo - to, Z = g.len2() - mo - to;
  for (int y = Y; y >= mo + 1; --y)
    for (int x = mo; x < X; ++x)
      for (int z = mo; z < Z; ++z) f(g.atUnchecked(x, y, z), x, y, z);
}

struct Offset {
  int dx, dy, dz;
};

// the 1,331 offsets of the cube -5..5 by distance, then lexicographically
std::vector<Offset> makeTestPts() {
  std::vector<Offset> pts;
  pts.reserve(1331);
  for (int dx = -5; dx <= 5; ++dx)
    for (int dy = -5; dy <= 5; ++dy)
      for (int dz = -5; dz <= 5; ++dz) pts.push_back({dx, dy, dz});
  std::stable_sort(pts.begin(), pts.end(), [](const Offset& a, const Offset& b) {
    return a.dx * a.dx + a.dy * a.dy + a.dz * a.dz < b.dx * b.dx + b.dy * b.dy + b.dz * b.dz;
  });
  return pts;
}

}  // namespace

const std::vector<std::array<int, 3>>& lsTestPts() {
  static const std::vector<std::array<int, 3>> table = [] {
    std::vector<std::array<int, 3>> out;
    for (const Offset& o : makeTestPts()) out.push_back({o.dx, o.dy, o.dz});
    return out;
  }();
  return table;
}

void lsMaterialEdgeFeather(RunRandom& rng, const LandscapeData& st, OrientationGrid& grid) {
  if (grid.empty()) return;
  Grid3<pointT>& g = grid.cells;
  auto neighbour = [&](int x, int y, int z, std::uint16_t m) {
    const pointT* n = g.find(x, y, z);
    return n ? n->lsm : m;  // a neighbour outside the grid leaves the material alone
  };
  forEachMaterialCell(grid, [&](pointT& c, int x, int y, int z) {
    const LsMaterialRow* row = st.row(c.lsm);
    if (row && row->feather == 1) return;
    const std::uint16_t old = c.lsm;
    if (rng.uniformDouble() < ls::pEdgeFeather) c.lsm = neighbour(x + 1, y, z, c.lsm);
    if (rng.uniformDouble() < ls::pEdgeFeather) c.lsm = neighbour(x - 1, y, z, c.lsm);
    if (rng.uniformDouble() < ls::pEdgeFeather) c.lsm = neighbour(x, y, z + 1, c.lsm);
    if (rng.uniformDouble() < ls::pEdgeFeather) c.lsm = neighbour(x, y, z - 1, c.lsm);
    if (c.lsm == 0) c.lsm = old;
  });
}

void lsPatch(RunRandom& rng, const DomainAndGrids& domain, LandscapeData& st) {
  const int nx = to + domain.domx, nz = to + domain.domz;
  st.patchX = nx;
  st.patchZ = nz;
  st.patchArr.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz), 0);
  auto at = [&](int px, int pz) -> std::uint8_t& {
    return st.patchArr[static_cast<std::size_t>(px) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(pz)];
  };
  // seeds, one entry further in z than the draw's position
  for (int px = 0; px < nx - 1; ++px)
    for (int pz = 0; pz < nz - 1; ++pz)
      if (rng.uniformDouble() < ls::patchSpawn) at(px, pz + 1) = 1;
  // growth: entries set in a sweep count for the entries after them in the same sweep
  for (int i = 0; i < ls::patchIterations; ++i)
    for (int px = 1; px < nx - 2; ++px)
      for (int pz = 2; pz <= nz - 2; ++pz) {
        if (at(px, pz)) continue;
        if (!(at(px + 1, pz) || at(px - 1, pz) || at(px, pz + 1) || at(px, pz - 1))) continue;
        if (rng.uniformDouble() < ls::kPatchGrowth) at(px, pz) = 1;
      }
}

void lsPatchApply(RunRandom& rng, const DomainAndGrids& domain, const LandscapeData& st, OrientationGrid& grid) {
  if (grid.empty()) return;
  forEachMaterialCell(grid, [&](pointT& c, int x, int, int z) {
    if (x >= domain.domx || z >= domain.domz || x >= st.patchX || z >= st.patchZ) return;
    if (!st.patchArr[static_cast<std::size_t>(x) * static_cast<std::size_t>(st.patchZ) + static_cast<std::size_t>(z)])
      return;
    const LsMaterialRow* row = st.row(c.lsm);
    if (!row || row->patchIds.empty()) return;
    c.lsm = row->patchIds[static_cast<std::size_t>(rng.uniformInt(row->patchIds.size()))];
  });
}

void lsFixMaterialGaps(RunRandom& rng, const LandscapeData& st, OrientationGrid& grid) {
  if (grid.empty()) return;
  const auto& pts = lsTestPts();
  Grid3<pointT>& g = grid.cells;
  forEachMaterialCell(grid, [&](pointT& c, int x, int y, int z) {
    if (c.lsm != 0) return;
    for (const auto& o : pts) {
      if (c.lsm != 0) break;
      const int tx = x + o[0], ty = y + o[1], tz = z + o[2];
      // the visited range ends at least 16 cells before the grid's far side: only the near
      // side is tested
      if (tx < 0 || ty < 0 || tz < 0) continue;
      if (const pointT* t = g.find(tx, ty, tz)) c.lsm = t->lsm;
    }
    // nothing within reach: a material of the table, when it has one
    if (c.lsm == 0 && !st.lsMaterials.empty())
      c.lsm = st.lsMaterials[static_cast<std::size_t>(
          randBetween(rng, 0, static_cast<std::int64_t>(st.lsMaterials.size()) - 1))];
  });
}

}  // namespace kelvaro
