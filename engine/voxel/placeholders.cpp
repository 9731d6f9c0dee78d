/*
 * Registers and swaps the 1x1 placeholder instances that fill grid cells. makePlaceholder appends
 * a placement and points the cell at it, retireOccupant marks the cell's instance not live, and
 * convertPlaceholder does both while keeping the cell's state.
 */
#include "engine/voxel/placeholders.h"

#include <algorithm>
#include <cassert>

#include "engine/base/grid_memory.h"

namespace kelvaro {

PlaceholderIds placeholderIds(PartTable& md) { return {md.intern(platePlaceholder), md.intern(tilePlaceholder)}; }

PlaceholderIds knownPlaceholderIds(const RunCatalogue& catalogue) {
  return {catalogue.md.find(platePlaceholder), catalogue.md.find(tilePlaceholder)};
}

piID makePlaceholder(PartTable& md, PartId placeholder, pointT& cell, int gridId, int mx, int my, int mz) {
  assert(gridId >= 1 && gridId <= 6);
  Placements& placed = md.placements(placeholder);
  // The index i is the placements' size before the push, which is exactly the slot push_back
  // fills.
  const piID pi{placeholder, static_cast<std::int32_t>(placed.size()), mx, my, mz, 1, gridId};
  // the placements of a placeholder grow to millions: doubled on huge pages
  if (placed.size() == placed.capacity()) reserveLarge(placed, std::max<std::size_t>(4096, 2 * placed.size()));
  placed.push_back(Placement{pi, partInstance{}});  // blank and live
  cell.p = placeholder;
  cell.i = pi.i;
  cell.s = cellSolid;
  return pi;
}

void retireOccupant(PartTable& md, const pointT& cell) {
  if (cell.p != noPartId) md.retire(cell.p, cell.i);
}

piID convertPlaceholder(PartTable& md, PartId placeholder, pointT& cell, int gridId, int mx, int my, int mz) {
  // This must come first, while cell.p and cell.i still name the old instance; makePlaceholder
  // overwrites them.
  retireOccupant(md, cell);
  // makePlaceholder forces the cell solid, so the old state is saved here and restored after the
  // call.
  const auto state = cell.s;
  piID pi = makePlaceholder(md, placeholder, cell, gridId, mx, my, mz);
  cell.s = state;
  return pi;
}

}  // namespace kelvaro
