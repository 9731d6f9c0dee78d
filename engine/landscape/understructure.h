#pragma once
// The understructure of a landscape: the recolouring of the interior and the rebuilt structure
// under the terrain's surface, run at completion.
#include <cstdint>
#include <functional>

#include "engine/base/model.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

void lsRecolorInterior(RunCatalogue& catalogue, const DomainAndGrids& domain);
// (the placers take the caches of the placement passes; the culls judge each part by the links
// it has once the plates are merged and the loose parts tied: a landscape has no other scan)
void lsRestructureUnderstructure(RunState& run, PlacementScratch& scratch);
// Understructure steps: enclosed 1x1 plates of a grid become neutral; empty cells over a plate
// not yet visibly coloured get a coloured 1x1 plate.
void lsRecolorPlates(PartTable& md, OrientationGrid& grid);
void lsFixSurfaceGaps(RunState& run);
// The cells of a part no face of which shows (each face of its cells but the one toward the
// ground against the hollow or a part that fills its cells and has no groove) take the neutral
// colour, the part keeps its own: the repair and the merging may then lay one part across them and
// the cells beside them, whatever colours they were drawn, as where a hole the grid did not keep
// left columns of surface colours among the interior's. A part that shows keeps its cells'
// colours, so the culls, which take a part over the hollow by its cells' colours, leave it.
void lsNeutralHiddenCells(PartTable& md, OrientationGrid& grid);
// The elements that nothing holds are not written: every piece outside the pieces the run keeps
// (the largest `connectivityChunks`, joined by the placed parts' studs, tubes and side studs) of
// at most kMaxAllowableFragmentSize elements is taken out and its cells emptied, and then every
// landscape object that no longer stands on what carries it (lsDropUnsupportedObjects). Returns
// the instances taken out.
long lsDropUnheld(const Settings& s, RunCatalogue& catalogue, DomainAndGrids& domain, LandscapeData& st,
                  PlacementScratch& scratch);
// Ties the pieces a landscape came apart in (a shell whose layers' joints meet, columns round a
// hole): rounds of the repair's rebuild over the parts outside the kept pieces, while some are
// loose and at most kLooseTieRounds; the landscape ends in the state that held the largest share.
// Returns the parts still loose.
inline constexpr int kLooseTieRounds = 4;
long lsTieLoose(RunState& run, PlacementScratch& scratch);
// A landscape shows no placeholder colour: every live part whose colour is still one (neutral,
// interior, column) and that `hidden` does not call hidden takes a colour of the landscape
// material of its anchor cell, drawn as lsColor draws for that part. The neutral colour and the
// cheapest colours then go only to parts no face of which shows. An upright part in the colour of
// the terrain's edges (black, or the neutral colour) that its material does not have and that
// shows a face inside the terrain, to the sky or an empty cell over the height map, takes a colour
// of its material too: the edges keep theirs only on the sides that meet the next landscape.
void lsColorShownParts(RunState& run, const std::function<bool(PartId, std::int32_t)>& hidden);

}  // namespace kelvaro
