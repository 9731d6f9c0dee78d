#pragma once
// Landscape objects: scattering over the exposed, stud-bearing surface of a material, and the
// element lines of every placement when the model is written.
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/model.h"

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
// Takes out every placed object none of whose ground cells (without ground cells, the surface
// cell under its anchor) holds a part any more, and empties the cells it took; returns how many.
long lsDropUnsupportedObjects(DomainAndGrids& domain, LandscapeData& st);
// The element lines of every placed object, one entry per object in placement order, with the
// position it stands at (draws random numbers: kept parts and colour alternatives); the space the
// written parts take grows `output.objectBounds`, their numbers join `output.objectParts` and
// each counts in `output.objectElements`.
std::vector<lsObjectBufferT> lsObjectLines(RunRandom& rng, const LandscapeData& st, RunOutput& output);

}  // namespace kelvaro
