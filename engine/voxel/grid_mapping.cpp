#include "engine/voxel/grid_mapping.h"

#include <cmath>

#include "engine/base/helpers.h"

namespace kelvaro {

int plateIndexByRemainder(int p) {
  double q = p / 2.5;
  double r = std::fmod(q, 2.0);
  return static_cast<int>(intRound(1 + q - r));
}

// Linking is a property of the frames: the link of every cell follows from its indices, so
// stamping a grid only marks it linked.
void voxelStamp(OrientationGrid& grid) { grid.linked = true; }

}  // namespace kelvaro
