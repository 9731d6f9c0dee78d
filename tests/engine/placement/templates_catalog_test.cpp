// The catalogue's template, tile and sideways records, placed by their placers on small fixtures
// in all four quarter turns: a staircase laid under each record's occupied cells (plate or tile
// placeholders over a ground layer, its air and must-be-empty cells left open) takes the part in
// exactly those cells, and side studs meet the regions their directions name.
#include <map>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/base/catalog.h"
#include "engine/placement/snot.h"
#include "engine/placement/tiles.h"
#include "support/templates_fixture.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::absolute;
using testing::catalogueParts;
using testing::PlacementWorld;
using Cell = std::tuple<int, int, int>;

TEST(CatalogueTemplates, EveryRecordTakesItsStaircaseInAllFourTurns) {
  const auto numbers =
      catalogueParts({"slope", "i slope", "w slope", "c slope", "w plate", "c plate", "c brick", "s brick", "tile"});
  ASSERT_GE(numbers.size(), 25u);
  for (const std::string& number : numbers)
    for (int g : {5, 1, 2, 6})
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(number + " grid " + std::to_string(g) + " turn " + std::to_string(k));
        PlacementWorld w(16, true, true);
        w.orientAll(g);
        const PartId id = w.loadRecord(number);
        ASSERT_GE(id, 0);
        const PartDef& rec = w.run.md[id];
        const bool tile = rec.type == PartType::tile;
        const int mx = 8, my = 6, mz = 8;
        const auto pa = absolute(rec.pa[k], mx, my, mz), aa = absolute(rec.aa[k], mx, my, mz),
                   av = absolute(rec.av[k], mx, my, mz);
        // the staircase: the part's cells and its must-be-solid cells, each column standing on
        // a ground cell of another colour unless that cell must stay empty
        for (const auto& [x, y, z] : pa) w.placeholder(g, x, y, z, 4, tile);
        for (const auto& [x, y, z] : absolute(rec.pv[k], mx, my, mz))
          if (!pa.count({x, y, z})) w.placeholder(g, x, y, z, 4);
        for (const auto& [x, y, z] : pa)
          if (!pa.count({x, y - 1, z}) && !av.count({x, y - 1, z}) && !aa.count({x, y - 1, z}) &&
              w.cell(g, x, y - 1, z).s == cellEmpty)
            w.placeholder(g, x, y - 1, z, 14);
        if (tile) replaceT(w.run, w.placement, id, w.grid(g), true);
        else replaceSlope(w.run, w.placement, id, w.grid(g), true);
        const pointT& anchor = w.cell(g, mx, my, mz);
        ASSERT_EQ(anchor.p, id);
        std::set<Cell> held;
        for (const auto& c : w.cellsOf(g, id, anchor.i)) held.insert(c);
        std::set<Cell> want = pa;
        want.insert(aa.begin(), aa.end());
        EXPECT_EQ(held, want);
        for (const auto& [x, y, z] : aa) EXPECT_EQ(w.cell(g, x, y, z).s, cellAirClaimed);
        const piID placed = w.run.md.placements(id)[static_cast<std::size_t>(anchor.i)].anchor;
        EXPECT_EQ(placed.or_, g);
        EXPECT_EQ(placed.q / 10, g);
        EXPECT_EQ(w.run.md.placements(id)[static_cast<std::size_t>(anchor.i)].c, 4);
        EXPECT_TRUE(w.placeholdersConsistent());
      }
}

// the first plate index (from 2 up) at which every side stud of turn k of the record lies on
// the record's level in grid g
int studLayer(PlacementWorld& w, const PartDef& rec, int g, int k) {
  const int dy = w.grid(g).cells.len1() - to;
  const bool mirrored = g == 2 || g == 3 || g == 6;
  for (int my = 2; my + 10 < dy; ++my) {
    bool ok = true;
    for (const Pt& s : rec.sv[k]) {
      const int p = mirrored ? dy - 1 - (my + s.y()) : my + s.y();
      ok = ok && p % 5 == (mirrored ? 4 - rec.sl : rec.sl);
    }
    if (ok) return my;
  }
  return -1;
}

TEST(CatalogueSideways, EveryRecordMeetsItsStudRegionsInAllFourTurnsOfEveryGrid) {
  const auto numbers = catalogueParts({"SNOT"});
  ASSERT_GE(numbers.size(), 4u);
  for (const std::string& number : numbers)
    for (int g = 1; g <= 6; ++g)
      for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(number + " grid " + std::to_string(g) + " turn " + std::to_string(k));
        PlacementWorld w(16, true, true);
        w.orientAll(g);
        const PartId id = w.loadRecord(number);
        ASSERT_GE(id, 0);
        const PartDef& rec = w.run.md[id];
        ASSERT_EQ(rec.sv.size(), 4u);
        const int my = studLayer(w, rec, g, k);
        ASSERT_GE(my, 0);
        // an anchor where no voxel is asked for two stud directions
        int mx = -1, mz = -1;
        for (int x = 8; x <= 9 && mx < 0; ++x)
          for (int z = 8; z <= 9 && mx < 0; ++z) {
            std::map<std::array<int, 3>, int> want;
            bool ok = true;
            for (const Pt& s : rec.sv[k]) {
              const int dir = vsArr[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>((k + s.v[3]) % 4)];
              auto [it, fresh] = want.emplace(masterIndexOf(w.run, g, x + s.x(), my + s.y(), z + s.z()), dir);
              ok = ok && (fresh || it->second == dir);
            }
            if (ok) mx = x, mz = z;
          }
        ASSERT_GE(mx, 0);
        for (const Pt& o : rec.pa[k]) w.placeholder(g, mx + o.x(), my + o.y(), mz + o.z(), 4);
        for (const Pt& s : rec.sv[k])
          w.orientCell(g, mx + s.x(), my + s.y(), mz + s.z(),
                       vsArr[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>((k + s.v[3]) % 4)]);
        replaceSNOT(w.run, w.placement, id, w.grid(g), rd[static_cast<std::size_t>(g - 1)], false);
        const Placements& placed = w.run.md.placements(id);
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(placed[0].anchor.q, 10 * g + k + 1);
        EXPECT_EQ(placed[0].anchor.x, mx);
        EXPECT_EQ(placed[0].anchor.y, my);
        EXPECT_EQ(placed[0].anchor.z, mz);
        EXPECT_EQ(w.cellsOf(g, id, 0), absolute(rec.pa[k], mx, my, mz));
        EXPECT_TRUE(w.placeholdersConsistent());
      }
}

}  // namespace
}  // namespace kelvaro
