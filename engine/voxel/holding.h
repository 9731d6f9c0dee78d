#pragma once
// Which sideways master voxels can be held. A part holds another only where its studs enter the
// other's underside along the other's own up axis. Two master voxels of one stud direction hold
// each other through their plates; two of different directions only through a part with studs
// on its sides (a side stud of one entering the underside of the other) or a bracket standing on
// an upright voxel under a sideways one. `holdSideways` turns upright, after the stud
// directions are chosen, the sideways voxels whose build could not hold together: the thin ones,
// the small patches, and every region that no such link ties to the rest of its object.
#include <array>
#include <span>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// The kinds of part the run can tie regions of different stud directions with.
struct SidewaysHolders {
  bool sideStuds = false;  // an active part of the priority list with studs on its sides
  bool brackets = false;   // an active bracket of the priority list
  bool any() const { return sideStuds || brackets; }
};
// The holders of the part list, whatever their colours.
SidewaysHolders listedHolders(const RunCatalogue& catalogue);

// The holders a run can place, once the colours are validated. `shown`: those made in `colour`,
// the colour of the cells they stand in (a placeholder code: the colour the writer gives the
// model's uncoloured cells, in an uncoloured model the neutral colour), which may stand anywhere.
// `inside`: those and the ones made only in another colour sent, which may stand only where no
// face of them shows; the writer gives such a part one of its colours sent. Parts with side
// studs count as shown only when those made in that colour reach every plate level the list's
// reach (a sideways plate's studs sit in two rows); else they count as inside only. Without
// validation every holder of the list is both.
struct PlaceableHolders {
  SidewaysHolders shown, inside;
  constexpr PlaceableHolders(SidewaysHolders anywhere) : shown(anywhere), inside(anywhere) {}
  constexpr PlaceableHolders(SidewaysHolders shownToo, SidewaysHolders insideOnly)
      : shown(shownToo), inside(insideOnly) {
    inside.sideStuds = inside.sideStuds || shown.sideStuds;
    inside.brackets = inside.brackets || shown.brackets;
  }
  bool any() const { return inside.any(); }
  // only holders hidden inside can stand: none shown, some inside
  bool onlyHidden() const { return !shown.any() && inside.any(); }
};
PlaceableHolders placeableHolders(const RunState& run, int colour = neutralColorPlaceholder);

// Whether holder `part` may stand only where it is hidden: colour validation refuses it in
// `colour`, a placeholder code, and it is made in another colour sent.
bool holderOnlyHidden(const RunState& run, PartId part, int colour);

// A SNOT run (outside a mosaic) in which nothing can hold a sideways plate: no holder in the part
// list, or none made in a colour sent. It builds studs up (a landscape every voxel upright) and
// says so.
bool snotWithoutHolders(const RunState& run);

// Why a SNOT sculpture or landscape was built studs up, if it was for want of holders:
// `snotWithoutHolders`; or an uncoloured sculpture with no shown holder (`placeableHolders`),
// with no voxel left sideways because none of its sideways regions could be held by holders
// hidden inside it.
enum class StudsUpFor { no, noHolders, noneHidden };
StudsUpFor snotStudsUpFor(const RunState& run);

// Whether a master voxel of stud direction `a` and its neighbour of direction `b`, one master
// voxel away along the axis direction `u` (a grid id naming the direction from the first to
// the second), can hold each other with the parts `inA` that can be placed in the first and
// `inB` in the second (a holder lies in the voxel whose side studs or bracket carry the other).
bool voxelsHold(int a, int b, int u, const SidewaysHolders& inA, const SidewaysHolders& inB);
inline bool voxelsHold(int a, int b, int u, const SidewaysHolders& holders) {
  return voxelsHold(a, b, u, holders, holders);
}

// Turns upright (direction 5) every solid sideways master voxel that could not be held, by
// three rules in this order, and returns how many it turned:
// 1. a sideways voxel with no voxel of its own direction in front of or behind it along its
//    studs: one voxel is too thin for sideways layers to hold each other;
// 2. a patch of fewer than `kSmallestSidewaysPatch` sideways voxels of one direction (joined
//    face to face): its border is too short for enough side studs and brackets;
// 3. every sideways voxel outside the largest set of voxels that hold each other within its
//    object (its face-joined solid voxels), and every one that meets an upright voxel it cannot
//    be tied to (one outside that set, one its studs point into, one standing on it that no part
//    in it can hold), repeated until none is left. A holder may lie in a voxel deep inside the
//    model (`holders.inside`: the voxel and the 26 around it full) or anywhere
//    (`holders.shown`). Once none is left, every patch of one direction tied to voxels of
//    another direction only by holders hidden inside, by fewer than `kFewestHiddenJoints`
//    voxel faces, turns too, and the rule runs again.
// Upright voxels are never turned.
long holdSideways(DomainAndGrids& domain, const PlaceableHolders& holders);

// A sideways region that only holders hidden inside can tie: the solid master voxels (their
// indices in `pointv`) of one patch of one sideways direction (joined face to face) whose cells
// take `colour`, a colour no holder is made in (`PlaceableHolders::onlyHidden`). A
// voxel takes the colour most of its cells take; read once the cells are made.
struct HiddenHeldRegion {
  int colour = neutralColorPlaceholder;
  std::vector<std::array<int, 3>> voxels;
};
std::vector<HiddenHeldRegion> hiddenHeldRegions(RunState& run);

// Turns the solid sideways master voxels among `voxels` (indices in `pointv`) upright; returns
// how many it turned.
long buildUpright(DomainAndGrids& domain, std::span<const std::array<int, 3>> voxels);

inline constexpr int kSmallestSidewaysPatch = 16;
inline constexpr long kFewestHiddenJoints = 8;

}  // namespace kelvaro
