#pragma once
// Tiles: exposed plate placeholders become tile placeholders (with tile surfacing on), and tile
// parts merge over the tile placeholders with the offset-list machinery of the template parts.
#include "engine/base/model.h"
#include "engine/placement/templates.h"

namespace kelvaro {

// Every solid plate placeholder whose cell above is empty becomes a tile placeholder of the same
// colour; the top used layer is left alone.
void tileOver(PartTable& md, OrientationGrid& grid);

// Fit test of the four quarter turns of a tile part: occupied cells tile placeholders of exactly
// the anchor's colour (no orientation test), air and verify cells as for template parts (by the
// master lookup of `scratch`).
QuadFlags tfree(const RunState& run, PlacementScratch& scratch, int mx, int my, int mz, const PartDef& rec,
                const OrientationGrid& grid, PartId partId);

// Grid scan of a tile part on every layer; the turn placed is the first fitting of 0, 1, 2, 3.
void replaceT(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, bool print);
// One anchor on any layer; no report.
void replaceTi(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, int mx, int my, int mz);

}  // namespace kelvaro
