#pragma once
// Hollowing of the upright grid point5: the interior is emptied behind walls, a floor and a
// roof of the chosen thicknesses, optionally keeping a support grid of inner walls; in
// landscape mode the terrain keeps its top plates and sides, its buried cells are marked and
// support columns are rebuilt. The stage is voidInterior.
#include <functional>
#include <optional>

#include "engine/base/model.h"

namespace kelvaro {

// True when every cell of point5 in the box mx - x .. mx + x, my - fl .. my + y,
// mz - z .. mz + z (bounds included) exists and is solid; a box cell outside the grid makes it
// false. This is the plain per-cell test; voidInterior finds the same cells in linear time.
bool isFreeVoid(const OrientationGrid& point5, int mx, int my, int mz, int x, int y, int z, int fl);

// The terrain height (plate index) of a point5 column, or nothing where the terrain does not
// cover the column.
using ElevationLookup = std::function<std::optional<int>(int mx, int mz)>;

// voidInterior with the terrain heights taken from `elevation` (landscape mode only).
void voidInteriorWith(const Settings& s, RunCatalogue& catalogue, DomainAndGrids& domain,
                      const ElevationLookup& elevation);

// Hollowing and support grid, with the terrain heights of the landscape data.
void voidInterior(RunState& run);

}  // namespace kelvaro
