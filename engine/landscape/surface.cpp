// The terrain's top: surface tiles on exposed 1x1 plates, and the skin of single plates on
// exposed, stud-bearing cells.
#include "engine/landscape/surface.h"

#include <algorithm>

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/landscape/landscape.h"
#include "engine/landscape/setup.h"
#include "engine/voxel/fills.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

// Without a grid, or outside it, a stud counts as showing; only a stored 0 hides it.
bool studShows(const Grid3<std::uint8_t>* studs, int x, int y, int z) {
  if (!studs) return true;
  const std::uint8_t* s = studs->find(x, y, z);
  return !s || *s != 0;
}
// Clearing the flag keeps later skin and objects off this cell; a cell outside the grid is
// ignored.
void coverStud(Grid3<std::uint8_t>* studs, int x, int y, int z) {
  if (!studs) return;  // grid 6 has no stud grid
  if (std::uint8_t* s = studs->find(x, y, z)) *s = 0;
}

}  // namespace

void lsTileSurface(RunState& run, OrientationGrid& grid) {
  if (grid.empty()) return;
  const LandscapeData& st = run;
  const PlaceholderIds ph = placeholderIds(run.md);
  Grid3<std::uint8_t>* studs = lsStudGrid(run, grid.id);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - mo - to, Y = g.len1() - mo - to, Z = g.len2() - mo - to;
  // Rows are walked from the top down, and only the interior, within mo and to of the grid's ends.
  for (int y = Y; y >= mo + 1; --y)
    for (int x = mo; x < X; ++x)
      for (int z = mo; z < Z; ++z) {
        pointT& c = g.atUnchecked(x, y, z);
        // Only solid plate placeholders can become tiles.
        if (c.s != cellSolid || c.p != ph.plate) continue;
        const pointT* a = g.find(x, y + 1, z);
        // The cell above must be in the grid and empty, so only exposed plates tile.
        if (!a || a->s != cellEmpty) continue;
        // one draw per exposed plate, whatever its material's probability
        const double r = run.rng.uniformDouble();
        const LsMaterialRow* row = st.row(c.lsm);
        // A cell without a material row counts as probability 0 and never tiles.
        if (!(r < (row ? row->tileProbability : 0))) continue;
        if (std::find(ls::lsTileExclusionColors.begin(), ls::lsTileExclusionColors.end(), c.c) !=
            ls::lsTileExclusionColors.end())
          continue;
        // The tile must exist in the cell's colour; otherwise the plate stays and keeps its stud.
        if (!colorValidate(run, ph.tile, c.c)) continue;
        convertPlaceholder(run.md, ph.tile, c, grid.id, x, y, z);
        coverStud(studs, x, y, z);
      }
}

void lsSkin(RunState& run, OrientationGrid& grid) {
  if (grid.empty()) return;
  const LandscapeData& st = run;
  const int gid = grid.id;
  Grid3<std::uint8_t>* studs = lsStudGrid(run, gid);
  const MasterLinks links(run, grid);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - mo - to, Z = g.len2() - mo - to;
  // Starts two below the last interior row, so y + 1 stays inside the interior.
  for (int y = g.len1() - mo - to - 2; y >= mo; --y)
    for (int x = mo; x < X; ++x)
      for (int z = mo; z < Z; ++z) {
        pointT& c = g.atUnchecked(x, y, z);
        if (c.s != cellSolid) continue;
        pointT& u = g.atUnchecked(x, y + 1, z);
        if (u.s != cellEmpty) continue;
        std::array<int, 3> m;
        // The empty cell above must map to a master voxel whose direction is this grid, so each
        // grid lays skin only in cells it owns.
        if (!links.linkInto(x, y + 1, z, m) || run.pointv.atUnchecked(m[0], m[1], m[2]).or_ != gid) continue;
        const LsMaterialRow* row = st.row(c.lsm);
        // a material without skin parts or colours has no skin and draws nothing
        if (!row || row->skinParts.empty() || row->skinColors.empty()) continue;
        // Part and colour are drawn uniformly before the checks, so the colour check, the
        // probability draw and the stud test can still turn the cell down.
        const std::string& partNumber =
            row->skinParts[static_cast<std::size_t>(run.rng.uniformInt(row->skinParts.size()))];
        const int colour = row->skinColors[static_cast<std::size_t>(run.rng.uniformInt(row->skinColors.size()))];
        const PartId part = run.md.intern(partNumber);
        if (!colorValidate(run, part, colour)) continue;
        if (!(run.rng.uniformDouble() < row->skinProbability)) continue;
        // Tested after the draws, so the number of draws for a cell does not depend on the stud
        // flags.
        if (!studShows(studs, x, y, z)) continue;
        const std::uint16_t material = c.lsm;
        // The skin plate goes into the empty cell above and takes the material and drawn colour of
        // the cell it stands on; that cell's stud is then covered.
        makePlaceholder(run.md, part, u, gid, x, y + 1, z);
        u.lsm = material;
        u.c = colour;
        coverStud(studs, x, y, z);
      }
}

}  // namespace kelvaro
