// Stages that have not been built yet do nothing. Each block is removed when its stage lands
// in its own file.
#include "engine/stages.h"

namespace kelvaro {

// ---- used by run completion: landscape finishing and objects ----
void lsRecolorInterior(RunState&) {}

void lsRestructureUnderstructure(RunState&) {}

void lsObjectPlace(RunState&) {}

// ---- landscape mode ----
// passes of the placement schedule
void lsTileSurface(RunState&, OrientationGrid&) {}
void lsObjectReplace(RunState&, const std::string&, const std::string&) {}
void lsObjectReplaceAll(RunState&) {}
void lsSkin(RunState&, OrientationGrid&) {}

}  // namespace kelvaro
