#pragma once
// The terrain's surface passes of the placement schedule: surface tiles and skin.
#include "engine/base/model.h"

namespace kelvaro {

void lsTileSurface(RunState& run, OrientationGrid& grid);
void lsSkin(RunState& run, OrientationGrid& grid);

}  // namespace kelvaro
