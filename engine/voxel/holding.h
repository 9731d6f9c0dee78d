#pragma once
// Which sideways master voxels can be held. A part holds another only where its studs enter the
// other's underside along the other's own up axis. Two master voxels of one stud direction hold
// each other through their plates; two of different directions only through a part with studs
// on its sides (a side stud of one entering the underside of the other) or a bracket standing on
// an upright voxel under a sideways one. `holdSideways` turns upright, after the stud
// directions are chosen, the sideways voxels whose build could not hold together: the thin ones,
// the small patches, and every region that no such link ties to the rest of its object.
#include "engine/base/model.h"

namespace kelvaro {

// The kinds of part the run can tie regions of different stud directions with.
struct SidewaysHolders {
  bool sideStuds = false;  // an active part of the priority list with studs on its sides
  bool brackets = false;   // an active bracket of the priority list
  bool any() const { return sideStuds || brackets; }
};
SidewaysHolders sidewaysHolders(const RunCatalogue& catalogue);

// Whether a master voxel of stud direction `a` and its neighbour of direction `b`, one master
// voxel away along the axis direction `u` (a grid id naming the direction from the first to
// the second), can hold each other with the parts `holders`.
bool voxelsHold(int a, int b, int u, const SidewaysHolders& holders);

// Turns upright (direction 5) every solid sideways master voxel that could not be held, by
// three rules in this order, and returns how many it turned:
// 1. a sideways voxel with no voxel of its own direction in front of or behind it along its
//    studs: one voxel is too thin for sideways layers to hold each other;
// 2. a patch of fewer than `kSmallestSidewaysPatch` sideways voxels of one direction (joined
//    face to face): its border is too short for enough side studs and brackets;
// 3. every sideways voxel outside the largest set of voxels that hold each other within its
//    object (its face-joined solid voxels), repeated until none is left.
// Upright voxels are never turned.
long holdSideways(DomainAndGrids& domain, const SidewaysHolders& holders);

inline constexpr int kSmallestSidewaysPatch = 16;

}  // namespace kelvaro
