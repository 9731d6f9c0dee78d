#pragma once
// Master voxel solidity: surface voxels from the sub-faces' points (`edgeGenV`), solid, partly
// filled and full voxels from four sampled corners (`vGen`), and, after the fills, the solid-cell
// counts (`snotInterior`, `snotInterior2`).
//
// VoxelScratch, the voxelisation's run-private state, is defined here: the subdivided faces
// (`interpolationArr`) and the point-in-mesh cross-section cache (`planeArr`, `levels`). The run
// driver drops it once the grids are filled.
#include "engine/base/model.h"
#include "engine/voxel/point_in_mesh.h"
#include "engine/voxel/subdivision.h"

namespace kelvaro {

struct VoxelScratch {
  InterpolationArr interpolationArr;
  PointInMesh pointInMesh;
};

// The run's voxel scratch, created on first use.
VoxelScratch& voxelScratch(RunState& run);
// The run's voxel scratch, or nullptr when there is none.
const VoxelScratch* findVoxelScratch(const RunState& run);

void edgeGenV(RunState& run);
void vGen(RunState& run);
void snotInterior(RunState& run, OrientationGrid& grid);
void snotInterior2(RunState& run);

}  // namespace kelvaro
