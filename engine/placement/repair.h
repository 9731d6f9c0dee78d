#pragma once
// Connectivity repair: disconnected instances and the parts they touch are broken back into 1x1
// placeholders and the freed area is rebuilt by the ordinary placers.
#include <array>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

// One repair iteration (numbered from 0) over the disconnected instances of the last analysis;
// the placers rebuild with the caches of the placement passes.
void reconnect(RunState& run, ConnectivityState& st, PlacementScratch& scratch, int iteration);

// Breaks an instance and the parts next to it into placeholders; returns the instance's own
// cells as anchors [x, y, z, grid index].
std::vector<std::array<int, 4>> breakPartAdjacents(RunState& run, ConnectivityState& st, const piID& inst);

// Fragment removal (switched off in every run): retires every chunk of at most maxLength
// instances and empties its cells (the caches' marks of empty cells are taken anew).
void removeDisconnected(RunState& run, const ConnectivityState& st, PlacementScratch& scratch, int maxLength);

}  // namespace kelvaro
