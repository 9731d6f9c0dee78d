#pragma once
// Sideways parts: parts with studs on their sides, placed over plate placeholders so that each
// side stud points into a neighbouring region built in exactly that stud's direction, at the
// plate level of the part's record.
#include <array>
#include <limits>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/templates.h"

namespace kelvaro {

// vsArr[g - 1][k]: the grid whose stud direction is the outward direction of side k of a part
// standing in grid g (side 0 toward increasing third index, 1 toward decreasing first index,
// 2 toward decreasing third index, 3 toward increasing first index).
inline constexpr std::array<std::array<int, 4>, 6> vsArr = {
    {{5, 4, 6, 2}, {5, 1, 6, 3}, {5, 2, 6, 4}, {5, 3, 6, 1}, {1, 2, 3, 4}, {1, 4, 3, 2}}};

// Whether a side stud of a part in turn `quad`, carried on side `snotQuad`, may point into cell
// (mx, my, mz): the cell's master voxel is solid, built in the stud's direction, and the cell
// lies at plate `snotLevel` of the master voxels' five-plate cycle. In the grids whose plate
// axis runs against the world axis (2, 3, 6) the plate is counted from the far end and the level
// is mirrored (4 - level).
bool voxelSNOT(const RunState& run, const OrientationGrid& grid, int mx, int my, int mz, int quad, int snotLevel,
               int snotQuad);

// Fit test of the four turns of a sideways part: air cells empty, occupied cells plate
// placeholders of the anchor's colour (in full master voxels on a first pass), side studs by
// `voxelSNOT` (by the master lookup of `scratch`).
QuadFlags snotfree(const RunState& run, PlacementScratch& scratch, int mx, int my, int mz, const PartDef& rec,
                   const OrientationGrid& grid, bool firstPass, PartId partId);

class MasterLookup;

// The fit test of snotfree for one record in one grid, made once per scan. A side stud's plate
// level depends on the anchor's layer only, so the turns whose studs all sit at the record's
// level are known per layer (`levelTurns`), and a layer where no turn's do is not looked at. The
// studs' wanted orientations are worked out once; the air and occupied cells' state tests become
// CellTests lists. At anchors where every turn's offsets lie inside the grid the tests run
// without bounds checks; other anchors take the checked tests of snotfree.
class SideFit {
 public:
  SideFit(const PartDef& rec, const OrientationGrid& grid, PartId plate, bool needFull);
  // the turns whose side studs are all at the record's plate level for anchors on layer `my`
  QuadFlags levelTurns(int my) const;
  // snotfree's flags at anchor (mx, my, mz) (inside the grid) for the anchor's colour, once the
  // anchor's colour and landscape checks have passed; `level` is levelTurns(my)
  QuadFlags test(const MasterLookup& master, int mx, int my, int mz, int colour, const QuadFlags& level);

 private:
  struct Stud {
    Pt at;     // offset from the anchor
    int want;  // the orientation of the master voxel it points into
  };
  const PartDef& rec_;
  const OrientationGrid& grid_;
  PartId plate_;
  bool needFull_;
  std::array<std::vector<Stud>, 4> studs_;
  std::array<CellTests, 4> cells_;
  std::array<int, 3> fastLo_{0, 0, 0},
      fastHi_{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
};

// Whether a part on the cells at `offsets` from cell (mx, my, mz) of `grid` would be hidden inside
// the model: every cell beside each of them lies in a solid master voxel whose cells are all
// filled, whatever its direction. A holder made only in another colour than the model's cells
// may stand only there (`holderOnlyHidden`).
bool hiddenInside(const MasterLookup& master, const OrientationGrid& grid, int mx, int my, int mz,
                  const PointList& offsets);
// the same by the grid's frame, without a lookup made for the grid
bool hiddenInside(const DomainAndGrids& domain, const OrientationGrid& grid, int mx, int my, int mz,
                  const PointList& offsets);

// Grid scan of a sideways part; the turn placed is the first fitting of 0, 1, 2, 3. pu is the
// grid's row of orientation codes.
void replaceSNOT(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid,
                 const std::array<int, 5>& pu, bool firstPass);

}  // namespace kelvaro
