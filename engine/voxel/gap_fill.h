#pragma once
// Two passes that tidy the placeholders of one orientation grid before larger parts are placed:
// `edgeFill` closes gaps one plate thick, `fixTiles` settles plate or tile where regions of
// different stud directions meet.
#include "engine/base/model.h"

namespace kelvaro {

// Whether plate layer `my` of a grid is the layer of its master voxels nearest the studs. Grids
// 1, 4 and 5 count plates toward the studs from the bottom (my mod 5 = 4); grids 2, 3 and 6
// count them against their world axis, w = M - 1 - my with M the used plate count (w mod 5 = 0).
bool studSideLayer(int gridId, int usedPlates, int my);

// The placeholders close gaps in `grid` (one of the domain's grids, in `fixTiles` read through its
// master voxels).
void edgeFill(PartTable& md, OrientationGrid& grid);
void fixTiles(PartTable& md, const DomainAndGrids& domain, OrientationGrid& grid);

}  // namespace kelvaro
