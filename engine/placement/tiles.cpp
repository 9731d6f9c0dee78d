/*
 * Turns exposed plate placeholders into tile placeholders and merges tile parts over them.
 * tileOver does the conversion. tfreeWith tests each of a part's four quarter turns at one anchor,
 * using the master lookup. replaceT visits every layer's held tile-placeholder anchors, and
 * replaceTi visits a single anchor. Both place the first fitting turn through placeFirstFit.
 */
#include "engine/placement/tiles.h"

#include <limits>

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/placement/templates.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

// True only when the cell exists, holds `state`, and the master entry at the same position belongs
// to this grid; a missing cell or master entry fails.
bool stateFits(const MasterLookup& master, const OrientationGrid& grid, long x, long y, long z, std::uint8_t state) {
  const pointT* c = grid.cells.find(x, y, z);
  if (!c || c->s != state) return false;
  const pointvT* v = master.of(x, y, z);
  return v && v->or_ == grid.id;
}

QuadFlags tfreeWith(const RunState& run, const PlaceholderIds& ph, const MasterLookup& master, int mx, int my, int mz,
                    const PartDef& rec, const OrientationGrid& grid, PartId partId) {
  // All four turns start unfit, so a missing anchor, a rejected colour or a part the landscape
  // bars returns no turn.
  QuadFlags free{false, false, false, false};
  const pointT* anchor = grid.cells.find(mx, my, mz);
  if (!anchor) return free;
  // Every occupied offset must carry exactly this colour.
  const int colour = anchor->c;
  const Settings& s = run.settings;
  if (run.colorsValidated && !colorValidate(run, partId, colour)) return free;
  if (s.landscape && !lsPartAllowed(run, anchor->lsm, partId)) return free;
  // Each turn checks in order: occupied cells, air cells, solid verify cells, empty verify cells.
  // The first failing cell stops that turn with ok false, and later lists are skipped.
  for (int q = 0; q < 4; ++q) {
    bool ok = true;
    for (const Pt& o : rec.pa[q]) {
      const pointT* c = grid.cells.find(long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
      if (!(ok = c && c->p == ph.tile && c->c == colour)) break;
    }
    if (ok)
      for (const Pt& o : rec.aa[q])
        if (!(ok = stateFits(master, grid, long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z(), cellEmpty))) break;
    if (ok)
      for (const Pt& o : rec.pv[q])
        if (!(ok = stateFits(master, grid, long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z(), cellSolid))) break;
    if (ok)
      for (const Pt& o : rec.av[q])
        if (!(ok = stateFits(master, grid, long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z(), cellEmpty))) break;
    free[q] = ok;
  }
  return free;
}

// tfreeWith reads index 0 to 3 of every offset list, so a part missing any turn in any list is
// never placed.
bool placeable(const PartDef& rec) {
  return hasFourTurns(rec.pa) && hasFourTurns(rec.aa) && hasFourTurns(rec.pv) && hasFourTurns(rec.av);
}

// places the first fitting turn of 0, 1, 2, 3; false when none fits
bool placeFirstFit(const Settings& s, PartTable& md, DomainAndGrids& domain, PlacementScratch& scratch, PartId partId,
                   const PartDef& rec, OrientationGrid& grid, int mx, int my, int mz, const QuadFlags& free) {
  // Grid ids count from 1, so grid 5 reads rd[4]; turn k passes entry k + 1, e.g. turn 0 gets
  // row[1].
  const auto& row = rd[static_cast<std::size_t>(grid.id - 1)];
  for (int k = 0; k < 4; ++k)
    if (free[k]) {
      placeOffsetPart(s, md, domain, scratch, partId, rec, grid, mx, my, mz, k, row[k + 1]);
      return true;
    }
  return false;
}

}  // namespace

void tileOver(PartTable& md, OrientationGrid& grid) {
  if (grid.empty()) return;
  const PlaceholderIds ph = placeholderIds(md);
  const int g = grid.id;
  const int dx = grid.cells.len0() - to, dy = grid.cells.len1() - to, dz = grid.cells.len2() - to;
  for (int mx = 0; mx < dx; ++mx)
    for (int my = 0; my + 1 < dy; ++my)
      for (int mz = 0; mz < dz; ++mz) {
        pointT& c = grid.cells.atUnchecked(mx, my, mz);
        // Only a solid plate placeholder with an empty cell directly above is converted.
        if (c.s != cellSolid || c.p != ph.plate || grid.cells.atUnchecked(mx, my + 1, mz).s != cellEmpty) continue;
        convertPlaceholder(md, ph.tile, c, g, mx, my, mz);
      }
}

QuadFlags tfree(const RunState& run, PlacementScratch& scratch, int mx, int my, int mz, const PartDef& rec,
                const OrientationGrid& grid, PartId partId) {
  return tfreeWith(run, knownPlaceholderIds(run), masterLookup(run, scratch, grid), mx, my, mz, rec, grid, partId);
}

void replaceT(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, bool print) {
  const PlaceholderIds ph = placeholderIds(run.md);
  // The placeholders themselves are never merged as tile parts.
  if (grid.empty() || partId == ph.plate || partId == ph.tile) return;
  const PartDef& rec = run.md[partId];
  if (!placeable(rec)) return;
  const int dx = grid.cells.len0() - to, dy = grid.cells.len1() - to, dz = grid.cells.len2() - to;
  TileAnchorIndex& index = scratch.tiles;
  const MasterLookup& master = masterLookup(run, scratch, grid);
  // only tile placeholder cells can anchor a tile: each layer walks them in scan order; a cell
  // that no longer holds a tile placeholder only gets one again as a new instance
  for (int my = 0; my < dy; ++my)
    forEachHeldKey(index.layer(run.md, run, scratch, grid, my), grid, my, dx, dz, ph.tile, [&](int mx, int mz) {
      // A false result is ignored, so an anchor with no fitting turn simply keeps its tile
      // placeholder.
      placeFirstFit(run.settings, run.md, run, scratch, partId, rec, grid, mx, my, mz,
                    tfreeWith(run, ph, master, mx, my, mz, rec, grid, partId));
    });
  if (print) reportPlacement(run, partId, grid.id);
}

void replaceTi(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, int mx, int my, int mz) {
  const PlaceholderIds ph = placeholderIds(run.md);
  if (grid.empty() || partId == ph.plate || partId == ph.tile) return;
  const PartDef& rec = run.md[partId];
  // The bounds check comes before the fit test reads cells around the anchor.
  if (!placeable(rec) || !grid.cells.inBounds(mx, my, mz)) return;
  placeFirstFit(run.settings, run.md, run, scratch, partId, rec, grid, mx, my, mz,
                tfreeWith(run, ph, masterLookup(run, scratch, grid), mx, my, mz, rec, grid, partId));
}

}  // namespace kelvaro
