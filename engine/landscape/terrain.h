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
// Sideways master voxels that nothing could carry build upright: a sideways voxel shows its studs
// on a face of the terrain, in front of the terrain that holds it. One whose studs face solid
// terrain (the voxel in front of its studs is solid) and one without a voxel behind it that its
// plates stand on (a solid voxel behind it, upright or of its own direction) turn upright, in
// visiting order, each turn seen by the voxels visited after it. Returns how many turned.
long lsHoldSideways(DomainAndGrids& domain);
// a pass of the placement schedule: the master voxels still without a direction build upright
void lsSUVoxels(DomainAndGrids& domain);

}  // namespace kelvaro
