#pragma once
// Terrain preparation: the height map, the downward cascade of the master voxels and the
// upright rules (material, rim, leftovers).
#include "engine/base/model.h"

namespace kelvaro {

struct InterpolationArr;  // engine/voxel/subdivision.h

void lsVoxelCascade(DomainAndGrids& domain);
// the master voxels of a material that is always built upright build upright
void lsSNOT(const LandscapeData& ls, DomainAndGrids& domain);
// the height map from the corners of the sub-faces that `subFaces` counted
void lsElevation(const MeshAndPictures& mesh, const DomainAndGrids& domain, LandscapeData& st,
                 const InterpolationArr& subFaces);
void lsEdgeSNOT(DomainAndGrids& domain, const LandscapeData& st);
// a pass of the placement schedule: the master voxels still without a direction build upright
void lsSUVoxels(DomainAndGrids& domain);

}  // namespace kelvaro
