#pragma once
// Variation of the terrain's materials: feathered material edges, patches of other materials,
// and the filling of the material gaps the placement leaves.
#include "engine/base/model.h"

namespace kelvaro {

void lsMaterialEdgeFeather(RunState& run, OrientationGrid& grid);
void lsPatch(RunState& run);
void lsPatchApply(RunState& run, OrientationGrid& grid);
// a pass of the placement schedule
void lsFixMaterialGaps(RunState& run, OrientationGrid& grid);

}  // namespace kelvaro
