#pragma once
// The landscape fills of the grids: the upright grid's terrain fill, the fills of the other
// grids and their tile tidying.
#include "engine/base/model.h"

namespace kelvaro {

void lsFill5(RunState& run);
void lsFillN(RunState& run, OrientationGrid& grid);
void lsFixTiles(PartTable& md, const DomainAndGrids& domain, OrientationGrid& grid);

}  // namespace kelvaro
