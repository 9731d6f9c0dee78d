// Stages that have not been built yet do nothing. Each block is removed when its stage lands
// in its own file.
#include "engine/stages.h"

namespace kelvaro {

// ---- mosaic ----
void mosaicSetup(RunState&) {}

// ---- used by run completion: landscape finishing and objects ----
void lsRecolorInterior(RunState&) {}

void lsRestructureUnderstructure(RunState&) {}

void lsObjectPlace(RunState&) {}

// ---- materials and pictures ----
bool mtlParse(RunState&, const std::string&) { return false; }

void collectMTLImagesMap(RunState&) {}

void colorPreSmooth(RunState&) {}

void loadSingleTexture(RunState&) {}

void increaseContrast(Picture&) {}

std::array<double, 3> getPixelRGB(const Picture&, double, double) { return {0, 0, 0}; }

int colorRound(const RunState&, const std::array<double, 3>&) { return 0; }


// ---- hollowing ----
void voidInterior(RunState&) {}

// ---- landscape mode ----
void lsSetup(RunState&) {}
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
// until the landscape tables exist every part is allowed and nothing is disrupted
bool lsPartAllowed(const RunState&, std::uint16_t, PartId) { return true; }
double lsDisruptProbability(const RunState&, std::uint16_t) { return 0; }
// passes of the placement schedule
void lsTileSurface(RunState&, OrientationGrid&) {}
void lsFixMaterialGaps(RunState&, OrientationGrid&) {}
void lsSUVoxels(RunState&) {}
void lsObjectReplace(RunState&, const std::string&, const std::string&) {}
void lsObjectReplaceAll(RunState&) {}
void lsSkin(RunState&, OrientationGrid&) {}
int lsElevationAt(const RunState&, int, int) { return 0; }
int lsColor(RunState&, const pointT&) { return neutralColorPlaceholder; }
std::uint16_t lsMaterial(RunState&, const std::array<double, 3>&) { return 0; }

}  // namespace kelvaro
