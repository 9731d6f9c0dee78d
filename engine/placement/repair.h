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

// Rebuilds the loose parts of the last analysis in a direction that holds: each face-joined
// region of the master voxels that hold a loose part's cell takes the stud direction that most of
// the held voxels around it are built in (upright on a tie), since voxels of one direction hold
// each other. Its parts go back to placeholders, its cells move to that direction's grid with the
// colour and state of the old cell around each new cell's middle, the voxels whose studs face it
// take plates or tiles there as the fills would, and the freed cells are rebuilt with bricks,
// plates and tiles. A region already built in that direction takes the next direction around it
// instead (its parts get another arrangement); a region touching no held voxel is left alone.
// Returns the number of master voxels turned.
long rebuildLoose(RunState& run, ConnectivityState& st, PlacementScratch& scratch);

// Breaks an instance and the parts next to it into placeholders; returns the instance's own
// cells as anchors [x, y, z, grid index].
std::vector<std::array<int, 4>> breakPartAdjacents(RunState& run, ConnectivityState& st, const piID& inst);

// Fragment removal (switched off in every run): retires every chunk of at most maxLength
// instances and empties its cells (the caches' marks of empty cells are taken anew).
void removeDisconnected(RunState& run, const ConnectivityState& st, PlacementScratch& scratch, int maxLength);

}  // namespace kelvaro
