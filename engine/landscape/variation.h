#pragma once
// Variation of the terrain's materials: feathered material edges, patches of other materials,
// and the filling of the material gaps the placement leaves.
#include <array>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// The search offsets of the material gap filling: the 1,331 offsets of the cube -5..5, nearest
// first, equal distances in lexicographic order of (dx, dy, dz).
const std::vector<std::array<int, 3>>& lsTestPts();

void lsMaterialEdgeFeather(RunRandom& rng, const LandscapeData& st, OrientationGrid& grid);
void lsPatch(RunRandom& rng, const DomainAndGrids& domain, LandscapeData& st);
void lsPatchApply(RunRandom& rng, const DomainAndGrids& domain, const LandscapeData& st, OrientationGrid& grid);
// a pass of the placement schedule
void lsFixMaterialGaps(RunRandom& rng, const LandscapeData& st, OrientationGrid& grid);

}  // namespace kelvaro
