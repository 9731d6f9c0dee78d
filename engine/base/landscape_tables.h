#pragma once
// The look-ups that the voxel fills and the placers make in the landscape data (a cell's colour
// and material, whether a material allows a part, the terrain height of a column), and the
// landscape's two sizes. The tables themselves are `LandscapeData` (engine/base/landscape_data.h),
// a part of the run state.
#include <array>
#include <cstdint>
#include <string>

#include "engine/base/landscape_data.h"
#include "engine/base/model.h"

namespace kelvaro {

// the shell of a hollowed landscape, in plates; bricks keep this far below the terrain surface too
inline constexpr int lsThickness = 3;
// studs of head room above the terrain, added to the domain's height for the objects
inline constexpr int maxLsObjectHeight = 79;

// The material id of a name, interning it into the run's material names when new.
std::uint16_t lsMaterialId(DomainAndGrids& domain, const std::string& name);

// landscape tables read by the placers' fit tests: whether a cell's material allows a part (every
// part before set-up: a placer tried without a landscape is not restricted), and the probability
// that a fitting turn of a template part is refused on it
bool lsPartAllowed(const LandscapeData& ls, std::uint16_t lsm, PartId part);
double lsDisruptProbability(const LandscapeData& ls, std::uint16_t lsm);
// terrain height of a column of the upward grid (0 for a column without terrain)
int lsElevationAt(const LandscapeData& ls, int mx, int mz);
// whether the terrain covers a column of the upward grid
bool lsHasElevation(const LandscapeData& ls, int mx, int mz);
// colour code for a cell's landscape material and occupant part (draws random numbers)
int lsColor(RunState& run, const pointT& cell);
// landscape material id of the model face whose centroid is nearest to a point in model units
std::uint16_t lsMaterial(const MeshAndPictures& mesh, DomainAndGrids& domain, const std::array<double, 3>& point);

}  // namespace kelvaro
