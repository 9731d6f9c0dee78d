#pragma once
// Landscape objects: scattering over the exposed, stud-bearing surface of a material, and the
// element lines of every placement when the model is written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/connectivity.h"

namespace kelvaro {

void lsObjectReplace(RunRandom& rng, DomainAndGrids& domain, LandscapeData& st, const std::string& objectName,
                     const std::string& material);
// The stud flags of the upright grid start true; the placement passes put parts on the terrain
// whose cells have no stud on top (the faces of slopes, tiles). Their flags are cleared, so that
// objects and skin plates stand on studs only.
void lsClearCoveredStuds(const RunCatalogue& catalogue, DomainAndGrids& domain);
// lsClearCoveredStuds, then lsObjectReplace for every object of every landscape material,
// materials in data-table order
void lsObjectReplaceAll(RunState& run);
// Grows `bounds` by the space a written object part takes: the corners of its body's outline at
// its top and bottom (ls::kObjectPartBodies) turned by its matrix and moved to its position; a
// part without a known body counts by its position alone.
void lsAddPartBody(LduBounds& bounds, std::string_view part, const LsVec3& at, const LsMatrix& m);
// Takes out every placed object that no longer stands on what carries it, and empties the cells
// it took; returns how many. An object stands where it was set: on a stud of a live part at each
// of its ground cells (without ground cells, the surface cell under its anchor). The passes after
// the scattering may have laid a part without a stud there (a tile, a slope), or taken the part.
long lsDropUnsupportedObjects(const RunCatalogue& catalogue, DomainAndGrids& domain, LandscapeData& st);
// The element lines of every placed object, one entry per object in placement order, with the
// position it stands at (draws random numbers: kept parts and colour alternatives); the space the
// written parts take grows `output.objectBounds`, their numbers join `output.objectParts` and
// each counts in `output.objectElements`. `elementsEach`, when given, gets the count of each
// object's lines.
std::vector<lsObjectBufferT> lsObjectLines(RunRandom& rng, const LandscapeData& st, RunOutput& output,
                                           std::vector<long>* elementsEach = nullptr);
// How much of a landscape holds with its objects: `terrain`, the parts of the last analysis
// (`connectivity`), and the `elementsEach` written of each placed object, which hold as the parts
// they stand on: an object holds when a part at one of its ground cells is in a kept chunk.
HeldCount lsHeldWithObjects(const HeldCount& terrain, const DomainAndGrids& domain, const LandscapeData& st,
                            const ConnectivityState& connectivity, const std::vector<long>& elementsEach);

}  // namespace kelvaro
