#pragma once
// Master voxel solidity: surface voxels from the sub-faces' points (`edgeGenV`), solid, partly
// filled and full voxels from four sampled corners (`vGen`), and, after the fills, the solid-cell
// counts (`snotInterior`, `snotInterior2`).
//
// VoxelScratch, the voxelisation's scratch, is defined here: the subdivided faces
// (`interpolationArr`) and the point-in-mesh cross-section cache (`planeArr`, `levels`). The run
// driver owns one for the voxelisation, hands its parts to the stages that read or fill them, and
// drops it with the mesh once the grids are filled.
#include "engine/base/model.h"
#include "engine/voxel/point_in_mesh.h"
#include "engine/voxel/subdivision.h"

namespace kelvaro {

struct VoxelScratch {
  InterpolationArr interpolationArr;  // written by interpolateFaces, read by the passes that replay it
  PointInMesh pointInMesh;            // filled by the passes that ask whether a point is inside
};

// Marks the master voxels that the sub-faces counted in `subFaces` pass through.
void edgeGenV(RunState& run, const InterpolationArr& subFaces);
// Decides the master voxels from their sampled corners, asking the mesh through `pim`.
void vGen(RunState& run, PointInMesh& pim);
// Counts the solid cells of a grid into the master voxels they map to (`sPtCt`).
void snotInterior(DomainAndGrids& domain, const OrientationGrid& grid);
// Marks the full master voxels beside one with few solid cells.
void snotInterior2(DomainAndGrids& domain);

}  // namespace kelvaro
