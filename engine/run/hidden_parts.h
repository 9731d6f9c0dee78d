#pragma once
// Which written parts without a colour of their own are hidden inside the model: the parts the
// cheapest colours may go to. A part shows when one of its cells has a face on the air around
// the model: a neighbour outside the grid, an empty or claimed-air cell, a landscape object's
// cell, or a cell of a slope, wedge, curved or round part, which cut through their cells and may
// let the face show. A neighbour cell that lies in a master voxel of another stud direction stands for the
// cells of that direction's grid there: it covers only when that master voxel's cells are all
// filled (solid or hollowed), so a face is taken for hidden only where it surely is. Hollowed
// cells lie inside the shell and cover. A landscape stands on its base: the face below a cell
// never shows.
#include <cstdint>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

class HiddenParts {
 public:
  // whether instance i of part p is hidden; nothing is hidden in a set that was never filled
  bool hidden(PartId p, std::int32_t i) const {
    if (p < 0 || static_cast<std::size_t>(p) >= hidden_.size()) return false;
    const std::vector<bool>& part = hidden_[static_cast<std::size_t>(p)];
    return i >= 0 && static_cast<std::size_t>(i) < part.size() && part[static_cast<std::size_t>(i)];
  }

 private:
  friend HiddenParts hiddenParts(const RunState& run);
  std::vector<std::vector<bool>> hidden_;  // per part id, per instance index
};

// The hidden instances among the live ones whose colour is a placeholder code (the only ones the
// cheapest colours change), read from the grids as they are written.
HiddenParts hiddenParts(const RunState& run);

}  // namespace kelvaro
