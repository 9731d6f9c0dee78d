#pragma once
// A KVVS model's voxels into the upright grid.
#include "engine/base/model.h"
#include "engine/import/kvvs.h"

namespace kelvaro {

// Makes every voxel of a KVVS model (read by parseKVVS) a solid cell of the upright grid: "t" a
// tile placeholder, "p" a plate placeholder in the voxel's colour, "l" a plate placeholder of
// the open colour; the master voxels holding them become solid and upright.
void createKVVSStructure(PartTable& md, DomainAndGrids& domain, const KvvsModel& model);

}  // namespace kelvaro
