#pragma once
// Brackets: parts that stand on the top plate of an upright region (over tile placeholders of
// grid 5) and carry a vertical plate rising into the sideways region above. The vertical plate
// takes two plate placeholders of that sideways grid, which become the bracket's own cells.
#include <array>
#include <optional>

#include "engine/base/model.h"
#include "engine/placement/templates.h"

namespace kelvaro {

// A cell of an orientation grid.
struct GridCell {
  int gridId = 0;
  int x = 0, y = 0, z = 0;
  bool operator==(const GridCell&) const = default;
};

// The anchor parity class of each turn of a bracket, {first index odd, third index odd}: only that
// turn may be tried at an anchor of the class. With a footprint that starts at the anchor's
// master voxel edge, each turn then stands exactly on one master voxel's top.
inline constexpr std::array<std::array<bool, 2>, 4> kBracketAnchorParity = {
    {{true, false}, {true, true}, {false, true}, {false, false}}};

// The two cells of the faced grid that a bracket at anchor (mx, my, mz) of grid 5 in turn `quad`
// takes: the master voxel V three plates above the anchor must be solid and built in the faced
// grid; with (x0, y0, z0) the smallest indices of V's cells in that grid, the cells are
// (x0, y0 + 2, z0) and (x0 + 1, y0 + 2, z0). Both must hold plate placeholders. Nothing changes.
std::optional<std::array<GridCell, 2>> sbChecker(const RunState& run, const OrientationGrid& point, int quad, int mx,
                                                 int my, int mz);

// The layer rule (the anchor on the top plate of a master voxel's five-plate cycle) and the
// reserved-cell test.
std::optional<std::array<GridCell, 2>> sbSNOT(const RunState& run, const OrientationGrid& point, int mx, int my, int mz,
                                              int quad);

// Fit test of the four turns of a bracket at an anchor of grid 5: only the turn of the anchor's
// parity class is tried; its air cells must be empty, its occupied cells tile placeholders of the
// anchor's colour, and its reserved cells free.
QuadFlags sbfree(const RunState& run, int mx, int my, int mz, const PartDef& rec, const OrientationGrid& point,
                 bool firstPass, PartId partId);

// Grid scan of a bracket part on grid 5: at a fitting anchor the bracket is placed and its two
// reserved cells become its own (the placeholders there are retired).
void replaceSB(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& point,
               const std::array<int, 5>& pu, bool firstPass);

}  // namespace kelvaro
