#pragma once
// Terrain preparation: the height map, the downward cascade of the master voxels and the
// upright rules (material, rim, leftovers).
#include "engine/base/model.h"

namespace kelvaro {

void lsVoxelCascade(RunState& run);
void lsSNOT(RunState& run);
void lsElevation(RunState& run);
void lsEdgeSNOT(RunState& run);
// a pass of the placement schedule: the master voxels still without a direction build upright
void lsSUVoxels(RunState& run);

}  // namespace kelvaro
