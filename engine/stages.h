#pragma once
// Every stage the run driver calls, in the order of the run. A stage that has its own header
// declares itself there; this header gathers them for the driver.
#include <string>
#include <vector>

#include "engine/catalog.h"
#include "engine/colorvalidate.h"
#include "engine/model.h"
#include "engine/placement/brackets.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "engine/placement/tiles.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/cull.h"
#include "engine/placement/repair.h"
#include "engine/schedule.h"

namespace kelvaro {

// ---- engine core ----
void readJSON(RunState& run, const std::vector<std::string>& args);  // preferences intake
void mosaicSetup(RunState& run);                                      // mosaic set-up
void checkDims(RunState& run);                                        // size measurement
void finishRun(RunState& run);  // connectivity, cull, output, summary, "FINISHED", result line
// landscape stages run completion calls
void lsRecolorInterior(RunState& run);
void lsRestructureUnderstructure(RunState& run);
void lsObjectPlace(RunState& run);  // element lines of the landscape objects

// ---- catalogues and colour validation ----
// (catalogue loading, createMa, coordMa and masterRotate: engine/catalog.h)
// (colorValidateLoad, calculateCheapestColors, colorValidate: engine/colorvalidate.h)

// ---- import ----
void stlParse(RunState& run);
void objParse(RunState& run);
// reads the MTL file into mtlIndex and sets imageCount; false when the file cannot be opened
bool mtlParse(RunState& run, const std::string& path);
void collectMTLImagesMap(RunState& run);
void colorPreSmooth(RunState& run);
// decodes the single texture picture `textureFile` into pixArr0 (fatal when it cannot be read)
void loadSingleTexture(RunState& run);
void increaseContrast(Picture& picture);
// colour of the pixel a texture coordinate (u <= 1) or pixel position addresses, 0..1
std::array<double, 3> getPixelRGB(const Picture& picture, double u, double v);
// nearest active catalogue colour, in colour priority order
int colorRound(const RunState& run, const std::array<double, 3>& rgb);

// ---- KVVS ----
void parseKVVS(RunState& run);  // sets domx, domy, domz from the file
void createKVVSStructure(RunState& run);

// ---- voxelisation ----
void voxelStamp(RunState& run, OrientationGrid& grid);
void interpolateFaces(RunState& run);
void edgeGenV(RunState& run);
void vGen(RunState& run);
void orient(RunState& run);
void snotPostprocessExterior(RunState& run);
void snotPostprocessInterior(RunState& run);
void replacementInterior(RunState& run);
void levelSmooth(RunState& run);
void edgeGenS(RunState& run, OrientationGrid& grid);
void oneGen(RunState& run);
void twoGen(RunState& run);
void threeGen(RunState& run);
void fourGen(RunState& run);
void sixGen(RunState& run);
void fiveGen(RunState& run);
void edgeFill(RunState& run, OrientationGrid& grid);
// The interior fill and gap fill of the sideways grids 1 to 4, then grid 6 when building upside down.
void sidewaysFills(RunState& run, bool upsideDown);
void snotInterior(RunState& run, OrientationGrid& grid);
void snotInterior2(RunState& run);
void fixTiles(RunState& run, OrientationGrid& grid);
void voidInterior(RunState& run);  // hollowing and support grid

// ---- landscape mode ----
void lsSetup(RunState& run);
// Ends the run when a face of the terrain has a material that the landscape data table has no row
// for: such a terrain would be built without colours, parts, skin or objects.
void lsCheckTerrainMaterials(const RunState& run);
void lsVoxelCascade(RunState& run);
void lsSNOT(RunState& run);
void lsElevation(RunState& run);
void lsEdgeSNOT(RunState& run);
void lsFill5(RunState& run);
void lsFillN(RunState& run, OrientationGrid& grid);
void lsFixTiles(RunState& run, OrientationGrid& grid);
void lsMaterialEdgeFeather(RunState& run, OrientationGrid& grid);
void lsPatch(RunState& run);
void lsPatchApply(RunState& run, OrientationGrid& grid);
// landscape tables read by the placers' fit tests: whether a cell's material allows a part, and
// the probability that a fitting turn of a template part is refused on it
bool lsPartAllowed(const RunState& run, std::uint16_t lsm, PartId part);
double lsDisruptProbability(const RunState& run, std::uint16_t lsm);
// passes of the placement schedule
void lsTileSurface(RunState& run, OrientationGrid& grid);
void lsFixMaterialGaps(RunState& run, OrientationGrid& grid);
void lsSUVoxels(RunState& run);
void lsObjectReplace(RunState& run, const std::string& objectName, const std::string& material);
// The stud flags of the upright grid start true; the placement passes put parts on the terrain
// whose cells have no stud on top (the faces of slopes, tiles). Their flags are cleared, so that
// objects and skin plates stand on studs only.
void lsClearCoveredStuds(RunState& run);
// lsClearCoveredStuds, then lsObjectReplace for every object of every landscape material,
// materials in data-table order
void lsObjectReplaceAll(RunState& run);
void lsSkin(RunState& run, OrientationGrid& grid);
// terrain height of a column of the upward grid (0 for a column without terrain)
int lsElevationAt(const RunState& run, int mx, int mz);
// whether the terrain covers a column of the upward grid
bool lsHasElevation(const RunState& run, int mx, int mz);
// colour code for a cell's landscape material and occupant part (draws random numbers)
int lsColor(RunState& run, const pointT& cell);
// landscape material id of the model face whose centroid is nearest to a point in model units
std::uint16_t lsMaterial(RunState& run, const std::array<double, 3>& point);

}  // namespace kelvaro
