/*
 * Fixed grid-id orders, a bounds-checked look-up of a quarter turn's point list, the part table's
 * interning of part numbers, and a cell's occupant as a full placed-part id.
 */
#include "engine/base/model.h"

#include <cmath>

namespace kelvaro {

// Without the sideways grids only grid 5 is used, whatever the other arguments; for example,
// sideways and upside down in upwardFirst order gives 5, 1, 2, 3, 4, 6.
std::span<const int> gridsInUse(bool sideways, bool upsideDown, GridOrder order) {
  static constexpr int upward[] = {5};
  static constexpr int withSideways[] = {1, 2, 3, 4, 5};
  static constexpr int withDownward[] = {1, 2, 3, 4, 5, 6};
  static constexpr int withSidewaysUpwardFirst[] = {5, 1, 2, 3, 4};
  static constexpr int withDownwardUpwardFirst[] = {5, 1, 2, 3, 4, 6};
  if (!sideways) return upward;
  if (order == GridOrder::passes) return upsideDown ? std::span<const int>(withDownward) : withSideways;
  return upsideDown ? std::span<const int>(withDownwardUpwardFirst) : withSidewaysUpwardFirst;
}

std::span<const int> sidewaysGridsInUse(bool sideways) {
  static constexpr int sidewaysOnly[] = {1, 2, 3, 4};
  if (!sideways) return {};
  return sidewaysOnly;
}

const PointList& rotationOf(const Rotations& lists, int r) {
  static const PointList none;
  if (r < 0 || static_cast<std::size_t>(r) >= lists.size()) return none;
  return lists[static_cast<std::size_t>(r)];
}

// The table starts empty, so these two numbers always get ids 0 and 1.
PartTable::PartTable() {
  intern(noPart);
  intern(objectCellMark);
}

// A new number gets the next id, which is the table's size, with an empty definition and an empty
// placement list at that same index.
PartId PartTable::intern(const std::string& number) {
  auto it = ids_.find(number);
  if (it != ids_.end()) return it->second;
  auto id = static_cast<PartId>(defs_.size());
  defs_.emplace_back();
  defs_.back().number = number;
  placed_.emplace_back();
  ids_.emplace(number, id);
  return id;
}

PartId PartTable::find(const std::string& number) const {
  auto it = ids_.find(number);
  return it == ids_.end() ? -1 : it->second;
}

RunServices::RunServices(Console& console, Clock& clk, Random& random)
    : heldOut(console), out(heldOut), clock(clk), rng(random), startTime(clk.now()), printRefreshClock(startTime) {}

piID RunCatalogue::occupant(const pointT& cell) const {
  const Placements& placed = md.placements(cell.p);
  // a cell's occupant names a placement of its part, unless it holds no part or a landscape
  // object's mark
  assert(cell.p == noPartId || cell.p == objectCellMarkId ||
         (cell.i >= 0 && static_cast<std::size_t>(cell.i) < placed.size()));
  // When asserts are off and the index names no placement, the id carries only the cell's part and
  // index, and its other fields are zero.
  if (cell.i >= 0 && static_cast<std::size_t>(cell.i) < placed.size())
    return placed[static_cast<std::size_t>(cell.i)].anchor;
  piID id;
  id.p = cell.p;
  id.i = cell.i;
  return id;
}

}  // namespace kelvaro
