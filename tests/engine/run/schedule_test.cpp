// The placement schedule: the passes over the grids in use, each part in priority order.
#include "engine/run/schedule.h"

#include <span>
#include <vector>

#include <gtest/gtest.h>

#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

using testing::GridFixture;

// the one instance a fixture expects of a part
const partInstance& onlyInstance(const GridFixture& f, PartId id) {
  const Placements& placed = f.run.md.placements(id);
  EXPECT_EQ(placed.size(), 1u);
  return placed.at(0).loc;
}

TEST(PlateSchedule, PlacesTheLargestPartFirstInPriorityOrder) {
  GridFixture f(8, 4, 10);
  PartId big = f.addPart("3031", "plate", 4, 1, 4, 'A');
  PartId mid = f.addPart("3020", "plate", 2, 1, 4, 'B');
  f.addPart("3023", "plate", 1, 1, 2, 'C');
  f.layer(5, 0, {"........", ".######.", ".######.", ".######.", ".######.", "........"});
  placementSchedule(f.run, f.placement);
  // layer 0 runs descending: the 4x4 plate takes the last fitting anchor, the 2x4 plate the
  // rest turned, and the 1x2 plate finds nothing left
  EXPECT_EQ(f.occupants(5, 0, 6, 8),
            "........\n"
            ".BBAAAA.\n"
            ".BBAAAA.\n"
            ".BBAAAA.\n"
            ".BBAAAA.\n"
            "........\n");
  const partInstance& b = onlyInstance(f, mid);
  EXPECT_EQ(b.or_, 52);
  EXPECT_DOUBLE_EQ(b.x, 2.5);
  EXPECT_DOUBLE_EQ(b.z, 1.5);
  EXPECT_EQ(f.run.md.placements(big).at(0).anchor.q, 52);  // both turns fit a square: descending takes turned
  EXPECT_EQ(f.liveCount(f.plate), 0);
  EXPECT_EQ(f.out.text, "Placed 1 of part 3031 Name 3031\nPlaced 1 of part 3020 Name 3020\n");
  EXPECT_EQ(f.run.partsPlaced[1], 2);
}

TEST(PlateSchedule, SkipsInactiveAndUnlistedParts) {
  GridFixture f(6, 4, 6);
  PartId off = f.addPart("3022", "plate", 2, 1, 2, 'A', false);
  PartId on = f.addPart("3023", "plate", 1, 1, 2, 'B');
  PartDef& unlisted = f.run.md.define("3021");
  unlisted.x = 2;
  unlisted.y = 1;
  unlisted.z = 3;
  unlisted.type = PartType::plate;
  unlisted.a = true;
  f.layer(5, 1, {"......", ".####.", ".####.", "......"});
  placementSchedule(f.run, f.placement);
  EXPECT_EQ(f.run.md.count(off), 0);
  EXPECT_EQ(f.run.md.count(f.run.md.find("3021")), 0);
  EXPECT_EQ(f.run.md.count(on), 4);
}

TEST(PlateSchedule, VisitsTheGridsInUseAndEmptiesTheOthers) {
  // the sideways grids allocated but not in use (a model without solid voxels): only grid 5 is
  // placed, the sideways grids are emptied
  GridFixture f(6, 6, 6, {.snot = true});
  PartId p = f.addPart("3023", "plate", 1, 1, 2, 'B');
  f.layer(5, 1, {"......", ".##..."});
  f.layer(1, 1, {"......", ".##..."});
  f.run.snotInUse = false;
  placementSchedule(f.run, f.placement);
  EXPECT_EQ(f.run.md.count(p), 1);
  for (int g : {1, 2, 3, 4, 6}) EXPECT_TRUE(f.run.point(g).empty()) << g;

  // SNOT and upside-down: grids 1 to 6, reported once after grid 6
  GridFixture u(6, 6, 6, {.snot = true, .upsideDown = true});
  PartId q = u.addPart("3023", "plate", 1, 1, 2, 'B');
  for (int g = 1; g <= 6; ++g) u.layer(g, 1, {"......", ".##..."});
  const std::span<const int> inUse = gridsInUse(u.run, u.run.settings);
  EXPECT_EQ(std::vector<int>(inUse.begin(), inUse.end()), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  placementSchedule(u.run, u.placement);
  EXPECT_EQ(u.run.md.count(q), 6);
  std::vector<int> grids;
  for (const Placement& placed : u.run.md.placements(q)) grids.push_back(placed.anchor.or_);
  EXPECT_EQ(grids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(u.out.text, "Placed 6 of part 3023 Name 3023\n");
}

TEST(PlateSchedule, LeavesEveryPlaceholderWithAnEmptyPriorityList) {
  GridFixture f(6, 4, 6);
  f.layer(5, 0, {"......", ".###.."});
  f.run.mi.clear();
  placementSchedule(f.run, f.placement);
  EXPECT_EQ(f.liveCount(f.plate), 3);
  EXPECT_EQ(f.out.text, "");
}

}  // namespace
}  // namespace kelvaro
