#include "engine/voxel/placeholders.h"

#include <algorithm>
#include <cassert>

#include "engine/voxel/grid_memory.h"

namespace kelvaro {

PlaceholderIds placeholderIds(RunState& run) {
  return {run.md.intern(platePlaceholder), run.md.intern(tilePlaceholder)};
}

piID makePlaceholder(RunState& run, PartId placeholder, pointT& cell, int gridId, int mx, int my,
                     int mz) {
  part& rec = run.md[placeholder];
  assert(rec.ids.size() == static_cast<std::size_t>(rec.ct) && rec.locArr.size() == rec.ids.size());
  const piID pi{placeholder, rec.ct, mx, my, mz, 1, gridId};
  // the lists of a placeholder grow to millions of entries: doubled on huge pages
  if (rec.ids.size() == rec.ids.capacity()) reserveLarge(rec.ids, std::max<std::size_t>(4096, 2 * rec.ids.size()));
  if (rec.locArr.size() == rec.locArr.capacity())
    reserveLarge(rec.locArr, std::max<std::size_t>(4096, 2 * rec.locArr.size()));
  rec.ids.push_back(pi);
  rec.locArr.push_back(partInstance{});  // blank and live
  ++rec.ct;
  cell.p = placeholder;
  cell.i = pi.i;
  cell.s = cellSolid;
  return pi;
}

void retireOccupant(RunState& run, const pointT& cell) {
  if (cell.p == noPartId || cell.p < 0 || static_cast<std::size_t>(cell.p) >= run.md.size()) return;
  part& rec = run.md[cell.p];
  if (cell.i >= 0 && static_cast<std::size_t>(cell.i) < rec.locArr.size())
    rec.locArr[static_cast<std::size_t>(cell.i)].v = false;
}

piID convertPlaceholder(RunState& run, PartId placeholder, pointT& cell, int gridId, int mx, int my,
                        int mz) {
  retireOccupant(run, cell);
  const auto state = cell.s;
  piID pi = makePlaceholder(run, placeholder, cell, gridId, mx, my, mz);
  cell.s = state;
  return pi;
}

}  // namespace kelvaro
