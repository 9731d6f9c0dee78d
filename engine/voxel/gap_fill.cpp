#include "engine/voxel/gap_fill.h"

#include "engine/voxel/fills.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

bool studSideLayer(int gridId, int usedPlates, int my) {
  const bool mirrored = gridId == 2 || gridId == 3 || gridId == 6;
  if (!mirrored) return my % 5 == 4;
  const int w = usedPlates - 1 - my;
  return w >= 0 && w % 5 == 0;
}

void edgeFill(PartTable& md, OrientationGrid& grid) {
  if (grid.empty()) return;
  const int g = orientID(grid);
  const PartId plate = placeholderIds(md).plate;
  const int L = grid.cells.len0() - to, M = grid.cells.len1() - to, N = grid.cells.len2() - to;
  // upward, so that a filled cell is never the lower neighbour of a gap of the same pass
  for (int my = 1; my < M; ++my)
    for (int mx = 0; mx < L; ++mx) {
      // the row and the rows below and above it (making a placeholder changes only its own cell)
      pointT* row = &grid.cells.atUnchecked(mx, my, 0);
      const pointT* below = &grid.cells.atUnchecked(mx, my - 1, 0);
      const pointT* above = &grid.cells.atUnchecked(mx, my + 1, 0);
      for (int mz = 0; mz < N; ++mz) {
        if (below[mz].s != cellSolid || row[mz].s != cellEmpty || above[mz].s != cellSolid) continue;
        makePlaceholder(md, plate, row[mz], g, mx, my, mz);
        row[mz].c = above[mz].c;
      }
    }
}

void fixTiles(PartTable& md, const DomainAndGrids& domain, OrientationGrid& grid) {
  if (grid.empty()) return;
  const int g = orientID(grid);
  const PlaceholderIds ph = placeholderIds(md);
  const MasterLinks links(domain, grid);
  const int L = grid.cells.len0() - to, M = grid.cells.len1() - to, N = grid.cells.len2() - to;
  // a region of another stud direction beyond the cell above: its master voxel holds solid cells
  // and has a decided direction other than this grid's
  const pointvT* const master = domain.pointv.raw().data();
  auto foreign = [&](int mx, int my, int mz) {
    const std::ptrdiff_t at = links.offsetAt(mx, my, mz);
    if (at < 0) return false;
    const pointvT& pv = master[at];
    return pv.sPtCt != 0 && pv.or_ != 0 && pv.or_ != g;
  };
  for (int mx = 0; mx < L; ++mx)
    for (int my = M - 2; my >= 1; --my) {
      const bool studSide = studSideLayer(g, M, my);
      pointT* row = &grid.cells.atUnchecked(mx, my, 0);
      for (int mz = 0; mz < N; ++mz) {
        pointT& cell = row[mz];
        // only placeholders change: a tile anywhere, a plate in the stud-side layer
        if (cell.p != ph.tile && (!studSide || cell.p != ph.plate)) continue;
        if (cell.p == ph.tile) {
          const pointT& above = grid.cells.atUnchecked(mx, my + 1, mz);
          bool keep;
          if (above.s == cellSolid) keep = false;
          else if (above.s != cellEmpty) keep = true;  // voided or claimed above
          else keep = foreign(mx, my + 1, mz);
          if (!keep) convertPlaceholder(md, ph.plate, cell, g, mx, my, mz);
        } else if (cell.p == ph.plate && studSide) {
          if (foreign(mx, my + 1, mz)) convertPlaceholder(md, ph.tile, cell, g, mx, my, mz);
        }
      }
    }
}

}  // namespace kelvaro
