#pragma once
// The part placement schedule: every placement pass in its order over the grids in use.
#include <array>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

// Runs the placement passes, family by family, in priority order over the grids in use; every
// placer takes the caches of `scratch`, which the repair goes on using.
void placementSchedule(RunState& run, PlacementScratch& scratch);

// Sideways regions that only holders hidden inside can tie (holders made in another colour sent)
// are judged by a trial build: a SNOT sculpture from a mesh, with validated colours and without
// the repair, in which such a region can arise: its neutral colour, or in a coloured model one of
// the colours sent, is one no holder is made in. Asked before the voxelisation.
bool sidewaysOnTrial(const RunState& run);
// The master voxels (indices in `pointv`) of the regions of `hiddenHeldRegions` whose parts, as
// placed, hold more than kHiddenHoldSlack points less (by the share of their elements in the
// pieces kept) than the upright parts of the model that lie beside none of them: the same region
// built upright would hold about as those do. A region's parts are those in its voxels and the
// upright ones in the voxels beside them, which stand on it or carry it. Read after the
// placement.
std::vector<std::array<int, 3>> hiddenHeldToBuildUpright(RunState& run);
inline constexpr double kHiddenHoldSlack = 3;

}  // namespace kelvaro
