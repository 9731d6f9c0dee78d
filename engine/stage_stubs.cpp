// Stages that have not been built yet do nothing. Each block is removed when its stage lands
// in its own file.
#include "engine/stages.h"

namespace kelvaro {

// ---- used by run completion: landscape finishing and objects ----
void lsRecolorInterior(RunState&) {}

void lsRestructureUnderstructure(RunState&) {}

void lsObjectPlace(RunState&) {}

// ---- landscape mode ----
void lsVoxelCascade(RunState&) {}
void lsSNOT(RunState&) {}
void lsElevation(RunState&) {}
void lsEdgeSNOT(RunState&) {}
void lsFill5(RunState&) {}
void lsFillN(RunState&, OrientationGrid&) {}
void lsFixTiles(RunState&, OrientationGrid&) {}
void lsMaterialEdgeFeather(RunState&, OrientationGrid&) {}
void lsPatch(RunState&) {}
void lsPatchApply(RunState&, OrientationGrid&) {}
// passes of the placement schedule
void lsTileSurface(RunState&, OrientationGrid&) {}
void lsFixMaterialGaps(RunState&, OrientationGrid&) {}
void lsSUVoxels(RunState&) {}
void lsObjectReplace(RunState&, const std::string&, const std::string&) {}
void lsObjectReplaceAll(RunState&) {}
void lsSkin(RunState&, OrientationGrid&) {}
int lsElevationAt(const RunState&, int, int) { return 0; }
// no terrain until landscape mode is built
bool lsHasElevation(const RunState&, int, int) { return false; }
int lsColor(RunState&, const pointT&) { return neutralColorPlaceholder; }
std::uint16_t lsMaterial(RunState&, const std::array<double, 3>&) { return 0; }

}  // namespace kelvaro
