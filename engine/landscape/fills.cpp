// Landscape fills and tile layers: the terrain is made solid below its surface placeholders,
// in the upright grid downward and in the sideways grids along their stud axis and downward;
// then plates under a region of another stud direction become tiles.
#include "engine/landscape/fills.h"

#include "engine/base/landscape_tables.h"
#include "engine/voxel/fills.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

// the orientation of the master voxel a cell is linked to; 0 for an unlinked cell
int orientationOf(const DomainAndGrids& domain, const MasterLinks& links, int x, int y, int z) {
  std::array<int, 3> m;
  if (!links.linkInto(x, y, z, m)) return 0;
  return domain.pointv.atUnchecked(m[0], m[1], m[2]).or_;
}
bool linked(const MasterLinks& links, int x, int y, int z) {
  std::array<int, 3> m;
  return links.linkInto(x, y, z, m);
}

// a placeholder in C, grown from the solid cell N: N's material and a colour drawn for it
void grow(RunState& run, PartId placeholder, OrientationGrid& grid, pointT& c, const pointT& n, int x, int y, int z) {
  makePlaceholder(run.md, placeholder, c, grid.id, x, y, z);
  c.lsm = n.lsm;
  c.c = lsColor(run, c);
}

}  // namespace

void lsFill5(RunState& run) {
  OrientationGrid& grid = run.point(5);
  if (grid.empty()) return;
  const PlaceholderIds ph = placeholderIds(run.md);
  const MasterLinks links(run, grid);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - mo - to, Y = g.len1() - mo - to, Z = g.len2() - mo - to;
  for (int x = mo; x < X; ++x)
    for (int z = mo; z < Z; ++z)
      for (int y = Y - 1; y >= mo + 1; --y) {
        pointT& c = g.atUnchecked(x, y, z);
        const pointT& n = g.atUnchecked(x, y + 1, z);
        if (c.s != cellEmpty || n.s != cellSolid || !linked(links, x, y, z)) continue;
        const int o = orientationOf(run, links, x, y, z);
        if (o == 5 || o == 0) grow(run, ph.plate, grid, c, n, x, y, z);
      }
}

void lsFillN(RunState& run, OrientationGrid& grid) {
  if (grid.empty()) return;
  const int gid = grid.id;
  const PlaceholderIds ph = placeholderIds(run.md);
  const MasterLinks links(run, grid);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - mo - to, Y = g.len1() - mo - to, Z = g.len2() - mo - to;
  // along the stud axis, toward the low end
  for (int y = Y - 1; y >= mo + 1; --y)
    for (int x = mo; x < X; ++x)
      for (int z = mo; z < Z; ++z) {
        pointT& c = g.atUnchecked(x, y, z);
        const pointT& n = g.atUnchecked(x, y + 1, z);
        if (c.s == cellEmpty && n.s == cellSolid && orientationOf(run, links, x, y, z) == gid)
          grow(run, ph.plate, grid, c, n, x, y, z);
      }
  // downward; a cell whose stud-side neighbour lies in a region of another direction is a tile
  for (int z = Z - 1; z >= mo + 1; --z)
    for (int x = mo; x < X; ++x)
      for (int y = mo; y < Y; ++y) {
        pointT& c = g.atUnchecked(x, y, z);
        const pointT& n = g.atUnchecked(x, y, z + 1);
        if (c.s != cellEmpty || n.s != cellSolid || orientationOf(run, links, x, y, z) != gid) continue;
        const bool plate = orientationOf(run, links, x, y + 1, z) == gid;
        grow(run, plate ? ph.plate : ph.tile, grid, c, n, x, y, z);
      }
}

void lsFixTiles(PartTable& md, const DomainAndGrids& domain, OrientationGrid& grid) {
  if (grid.empty()) return;
  const int gid = grid.id;
  const PlaceholderIds ph = placeholderIds(md);
  const MasterLinks links(domain, grid);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - to, Y = g.len1() - to, Z = g.len2() - to;
  for (int x = 0; x < X; ++x)
    for (int y = 0; y < Y; ++y) {
      // the top plate of a voxel layer, counted from either end of the axis
      const int t = Y - 1 - y;
      if (y % 5 != 4 && t % 5 != 0) continue;
      for (int z = 0; z < Z; ++z) {
        pointT& c = g.atUnchecked(x, y, z);
        if (c.p != ph.plate) continue;
        const int f = orientationOf(domain, links, x, y + 1, z);
        if (f != gid && f != 0) convertPlaceholder(md, ph.tile, c, gid, x, y, z);
      }
    }
}

}  // namespace kelvaro
