// The catalogue's brackets, placed and written: a bracket stands on the top of an upright voxel
// under a sideways one in all four quarter turns, and the model checker, which knows the real
// parts' shapes, finds its written element clear of every placeholder left around it.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/placement/brackets.h"
#include "engine/placement/snot.h"
#include "engine/run/ldraw_writer.h"
#include "ldraw_check.h"
#include "support/templates_fixture.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::absolute;
using testing::catalogueParts;
using testing::PlacementWorld;

TEST(CatalogueBrackets, EveryRecordStandsUnderTheSidewaysVoxelInAllFourTurns) {
  const auto numbers = catalogueParts({"SNOT bracket"});
  ASSERT_GE(numbers.size(), 1u);
  const auto checker = ldrawcheck::Catalogue::load(std::filesystem::path(testing::assetDir()) / "parts.json");
  for (const std::string& number : numbers)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(number + " turn " + std::to_string(k));
      PlacementWorld w(16, true);
      w.orientAll(5);
      const PartId id = w.loadRecord(number);
      ASSERT_GE(id, 0);
      const PartDef& rec = w.run.md[id];
      // an anchor of the turn's parity class on the top plate of a voxel cycle
      const int mx = 8 + (kBracketAnchorParity[static_cast<std::size_t>(k)][0] ? 1 : 0), my = 14,
                mz = 8 + (kBracketAnchorParity[static_cast<std::size_t>(k)][1] ? 1 : 0);
      for (const Pt& o : rec.pa[static_cast<std::size_t>(k)])
        w.placeholder(5, mx + o.x(), my + o.y(), mz + o.z(), 4, true);
      // the voxel above is built sideways, in the grid the turn faces, every cell a placeholder
      const int faced = vsArr[4][static_cast<std::size_t>(k)];
      const auto v = masterIndexOf(w.run, 5, mx, my + 3, mz);
      w.run.pointv(v[0], v[1], v[2]).or_ = static_cast<std::int8_t>(faced);
      const auto& cells = w.grid(faced).cells;
      int voxelCells = 0;
      for (int x = 0; x < cells.len0(); ++x)
        for (int y = 0; y < cells.len1(); ++y)
          for (int z = 0; z < cells.len2(); ++z)
            if (masterIndexOf(w.run, faced, x, y, z) == v) w.placeholder(faced, x, y, z, 7), ++voxelCells;
      ASSERT_EQ(voxelCells, 20);

      replaceSB(w.run, w.placement, id, w.grid(5), rd[4], false);
      const Placements& placed = w.run.md.placements(id);
      ASSERT_EQ(placed.size(), 1u);
      EXPECT_EQ(placed[0].anchor.q, 50 + k + 1);
      EXPECT_EQ(w.cellsOf(5, id, 0), absolute(rec.pa[static_cast<std::size_t>(k)], mx, my, mz));
      EXPECT_EQ(w.cellsOf(faced, id, 0).size(), 2u);
      EXPECT_TRUE(w.placeholdersConsistent());

      // written out, the bracket's real shape (its vertical plate in the faced grid) overlaps
      // none of the 18 placeholders left in the voxel above nor the rest of its footprint layer
      w.run.settings.instructions = true;
      for (int g = 1; g <= 5; ++g) place1N(w.run, w.grid(g), {});
      placeN(w.run, number, {});
      const ldrawcheck::Report report = ldrawcheck::checkText(w.run.outputBuffer, checker);
      EXPECT_EQ(report.partCounts.at(platePlaceholder), 18);
      EXPECT_EQ(report.partCounts.at(number), 1);
      EXPECT_TRUE(report.clean()) << ldrawcheck::summary(report);
    }
}

}  // namespace
}  // namespace kelvaro
