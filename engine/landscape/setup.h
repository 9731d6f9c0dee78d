#pragma once
// Landscape set-up: the built-in material "0", the landscape data table and the landscape
// objects it names.
#include "engine/base/model.h"

namespace kelvaro {

void lsSetup(RunState& run);
// Ends the run when a face of the terrain has a material that the landscape data table has no row
// for: such a terrain would be built without colours, parts, skin or objects.
void lsCheckTerrainMaterials(const RunState& run);

}  // namespace kelvaro
