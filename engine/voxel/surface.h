#pragma once
// Surface placeholders: every corner of every subdivided face marks the grid cell it falls in;
// an empty cell in a master voxel of the grid's own stud direction becomes a coloured 1x1 plate,
// or a tile where the next cell toward the studs lies in a region of another direction.
#include <array>
#include <optional>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

struct InterpolationArr;  // engine/voxel/subdivision.h

// The cell of the grid with id `gridId` (lengths of its first two axes `L`, `M`) that the point
// (x, y, z) in model units falls in, by the grid's frame; nothing when an index is negative.
std::optional<std::array<int, 3>> surfaceCell(const Settings& s, const DomainAndGrids& domain, int gridId, int L, int M,
                                              double x, double y, double z);

// Lays the corners of `objects` (one list of subdivided faces per object) into `grid`. The stage
// `edgeGenS(run, grid, subFaces)` lays the sub-faces that `subFaces` counted.
void edgeGenS(RunState& run, OrientationGrid& grid, const std::vector<std::vector<face>>& objects);

// `edgeGenS` over every grid in use, in the order 5, 1, 2, 3, 4, 6, with the same cells,
// placeholders (in the same order), colours and progress lines as the passes one after another,
// from one walk over the subdivided faces.
void edgeGenSAll(RunState& run, const InterpolationArr& subFaces);

void edgeGenS(RunState& run, OrientationGrid& grid, const InterpolationArr& subFaces);

}  // namespace kelvaro
