#pragma once
// The part placement schedule: every placement pass in its order over the grids in use.
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

// Runs the placement passes, family by family, in priority order over the grids in use; every
// placer takes the caches of `scratch`, which the repair goes on using.
void placementSchedule(RunState& run, PlacementScratch& scratch);

}  // namespace kelvaro
