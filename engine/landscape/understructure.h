#pragma once
// The understructure of a landscape: the recolouring of the interior and the rebuilt structure
// under the terrain's surface, run at completion.
#include "engine/base/model.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

void lsRecolorInterior(RunCatalogue& catalogue, const DomainAndGrids& domain);
// (the cull passes read the links of the run's last connectivity scan; the placers take the
// caches of the placement passes)
void lsRestructureUnderstructure(RunState& run, const ConnectivityState& connectivity, PlacementScratch& scratch);
// Understructure steps: enclosed 1x1 plates of a grid become neutral; empty cells over a plate
// not yet visibly coloured get a coloured 1x1 plate.
void lsRecolorPlates(PartTable& md, OrientationGrid& grid);
void lsFixSurfaceGaps(RunState& run);
// The elements that nothing holds are not written: every piece outside the pieces the run keeps
// (the largest `connectivityChunks`, joined by the placed parts' studs, tubes and side studs) of
// at most kMaxAllowableFragmentSize elements is taken out and its cells emptied, and then every
// landscape object that no longer stands on what carries it (lsDropUnsupportedObjects). Returns
// the instances taken out.
long lsDropUnheld(const Settings& s, RunCatalogue& catalogue, DomainAndGrids& domain, LandscapeData& st,
                  PlacementScratch& scratch);

}  // namespace kelvaro
