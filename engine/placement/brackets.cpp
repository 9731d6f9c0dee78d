#include "engine/placement/brackets.h"

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/placement/bricks.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/holding.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

bool parityFits(int quad, int mx, int mz) {
  const auto& parity = kBracketAnchorParity[static_cast<std::size_t>(quad)];
  return ((mx % 2 != 0) == parity[0]) && ((mz % 2 != 0) == parity[1]);
}

// The smallest index on each axis of the cells of `grid` that map to master voxel `v`; each
// master component depends on one grid index only, so each axis is searched on its own.
std::optional<std::array<int, 3>> smallestCellOf(const RunState& run, const OrientationGrid& grid,
                                                 const std::array<int, 3>& v) {
  std::array<int, 3> lo{};
  const std::array<int, 3> len = {grid.cells.len0(), grid.cells.len1(), grid.cells.len2()};
  for (int axis = 0; axis < 3; ++axis) {
    const int comp = masterAxesOf(grid.id)[static_cast<std::size_t>(axis)];
    int found = -1;
    for (int i = 0; i < len[axis] && found < 0; ++i) {
      std::array<int, 3> cell{0, 0, 0};
      cell[axis] = i;
      if (masterIndexOf(run, grid.id, cell[0], cell[1], cell[2])[comp] == v[comp]) found = i;
    }
    if (found < 0) return std::nullopt;
    lo[axis] = found;
  }
  return lo;
}

// Whether a bracket in turn `quad` at anchor (mx, my, mz) of the upward grid would be hidden:
// its cells there and the two cells its vertical plate takes in the sideways grid above.
bool bracketHidden(const RunState& run, const OrientationGrid& point, int mx, int my, int mz, const PartDef& rec,
                   int quad) {
  if (!hiddenInside(run, point, mx, my, mz, rec.pa[static_cast<std::size_t>(quad)])) return false;
  const auto plate = sbChecker(run, point, quad, mx, my, mz);
  if (!plate) return false;
  PointList cells;
  for (const GridCell& c : *plate) cells.push_back(Pt{{c.x, c.y, c.z, 0}});
  return hiddenInside(run, run.point((*plate)[0].gridId), 0, 0, 0, cells);
}

}  // namespace

std::optional<std::array<GridCell, 2>> sbChecker(const RunState& run, const OrientationGrid& point, int quad, int mx,
                                                 int my, int mz) {
  const int facedId = vsArr[4][static_cast<std::size_t>(quad)];
  const OrientationGrid& faced = run.point(facedId);
  if (faced.empty() || !faced.linked) return std::nullopt;
  const auto vIndex = masterOf(run, point, mx, my + 3, mz);
  if (!vIndex) return std::nullopt;
  const pointvT& v = run.pointv.atUnchecked((*vIndex)[0], (*vIndex)[1], (*vIndex)[2]);
  if (v.or_ != facedId || v.s != 1) return std::nullopt;
  const auto lo = smallestCellOf(run, faced, *vIndex);
  if (!lo) return std::nullopt;
  const PartId plate = run.md.find(platePlaceholder);
  std::array<GridCell, 2> cells{GridCell{facedId, (*lo)[0], (*lo)[1] + 2, (*lo)[2]},
                                GridCell{facedId, (*lo)[0] + 1, (*lo)[1] + 2, (*lo)[2]}};
  // both cells are tested: each must still hold a plate placeholder
  for (const GridCell& c : cells) {
    const pointT* cell = faced.cells.find(c.x, c.y, c.z);
    if (!cell || cell->s != cellSolid || cell->p != plate) return std::nullopt;
  }
  return cells;
}

std::optional<std::array<GridCell, 2>> sbSNOT(const RunState& run, const OrientationGrid& point, int mx, int my, int mz,
                                              int quad) {
  if (my % 5 != 4) return std::nullopt;
  return sbChecker(run, point, quad, mx, my, mz);
}

QuadFlags sbfree(const RunState& run, int mx, int my, int mz, const PartDef& rec, const OrientationGrid& point,
                 bool firstPass, PartId partId) {
  QuadFlags free{false, false, false, false};
  const pointT* anchor = point.cells.find(mx, my, mz);
  if (!anchor) return free;
  const int colour = anchor->c;
  const Settings& s = run.settings;
  // a bracket not made in the cells' colour may still stand where it is hidden
  const bool hide = run.colorsValidated && !colorValidate(run, partId, colour);
  if (hide && !holderOnlyHidden(run, partId, colour)) return free;
  if (s.landscape && !lsPartAllowed(run, anchor->lsm, partId)) return free;
  const PlaceholderIds ph = knownPlaceholderIds(run);
  for (int q = 0; q < 4; ++q) {
    if (!parityFits(q, mx, mz)) continue;
    bool ok = true;
    for (const Pt& o : rec.aa[q]) {
      const pointT* c = point.cells.find(long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
      if (!(ok = c && c->s == cellEmpty)) break;
    }
    if (ok)
      for (const Pt& o : rec.pa[q]) {
        const long x = long(mx) + o.x(), y = long(my) + o.y(), z = long(mz) + o.z();
        const pointT* c = point.cells.find(x, y, z);
        ok = c && c->p == ph.tile && c->c == colour;
        if (ok && firstPass) {
          const pointvT* v = masterVoxelOf(run, point, int(x), int(y), int(z));
          ok = v && v->sPtCt == fullVoxelCount;
        }
        if (!ok) break;
      }
    if (ok && hide) ok = bracketHidden(run, point, mx, my, mz, rec, q);
    free[q] = ok && sbSNOT(run, point, mx, my, mz, q).has_value();
  }
  return free;
}

void replaceSB(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& point,
               const std::array<int, 5>& pu, bool firstPass) {
  const PlaceholderIds ph = placeholderIds(run.md);
  if (point.empty() || partId == ph.plate || partId == ph.tile) return;
  const PartDef& rec = run.md[partId];
  if (!hasFourTurns(rec.pa) || !hasFourTurns(rec.aa)) return;
  const int g = point.id;
  const int dx = point.cells.len0() - to, dy = point.cells.len1() - to, dz = point.cells.len2() - to;
  for (int my = 0; my < dy; ++my)
    for (int mx = 0; mx < dx; ++mx)
      for (int mz = 0; mz < dz; ++mz) {
        if (point.cells.atUnchecked(mx, my, mz).p != ph.tile) continue;
        const QuadFlags free = sbfree(run, mx, my, mz, rec, point, firstPass, partId);
        for (int k = 0; k < 4; ++k) {
          if (!free[k]) continue;
          const auto reserved = sbSNOT(run, point, mx, my, mz, k);
          const std::int32_t instance = run.md.count(partId);
          placeOffsetPart(run.settings, run.md, run, scratch, partId, rec, point, mx, my, mz, k,
                          pu[static_cast<std::size_t>(k + 1)]);
          // the vertical plate's two cells become the bracket's own; their placeholders retire
          for (const GridCell& c : *reserved) {
            pointT& cell = run.point(c.gridId).cells(c.x, c.y, c.z);
            run.md.retire(ph.plate, cell.i);
            cell.p = partId;
            cell.i = instance;
          }
          break;
        }
      }
  // the line comes on the last grid of the pass only (none while building upside down, as the
  // brackets stand in grid 5)
  reportPlacement(run, partId, g);
}

}  // namespace kelvaro
