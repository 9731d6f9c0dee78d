#pragma once
// A KVVS model's voxels into the upright grid.
#include "engine/base/model.h"

namespace kelvaro {

// Makes every voxel of the run's KVVS model (read by parseKVVS) a solid cell of the upright
// grid: "t" a tile placeholder, "p" a plate placeholder in the voxel's colour, "l" a plate
// placeholder of the open colour; the master voxels holding them become solid and upright.
void createKVVSStructure(RunState& run);

}  // namespace kelvaro
