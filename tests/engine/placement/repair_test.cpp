// The rounds that turn the master voxels of loose parts: a region turns to the direction in which
// its cells would hold best to the held cells they touch, only where that holds better than the
// direction it is built in, and never back to a direction it was loose in.
#include "engine/placement/repair.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/placement/bricks.h"
#include "engine/placement/templates.h"
#include "support/grid_fixture.h"
#include "support/placement_state.h"
#include "support/templates_fixture.h"

namespace kelvaro {
namespace {

using testing::FixtureOptions;
using testing::GridFixture;
using testing::PlacementState;
using testing::PlacementWorld;

using Master = std::array<int, 3>;

// A SNOT run of 10 x 8 x 10 studs with 2 x 2 plates: a yellow wall of four master voxels built
// backward (-z) at x 3, y 3, z 1..7 (off the grids' first cells, which the scans that lay plates
// from the far corner do not visit), its plates stacked along z into one piece of twenty. A voxel
// built beside it backward too is red, so that no plate lies across the two.
struct LooseScene : GridFixture {
  PartId square;
  ConnectivityState st;
  LooseRebuildMemory memory;

  LooseScene() : GridFixture(10, 8, 10, FixtureOptions{.snot = true}) {
    square = addPart("3022", "plate", 2, 1, 2, 'S');
    for (int z : {1, 3, 5, 7}) build({3, 3, z}, 3, 'y');
  }

  // master voxel m solid and full, built in direction g, each of its cells of grid g drawn
  // with `fill` (a colour letter for plate placeholders of that colour, 'v' for void cells)
  void build(const Master& m, int g, char fill) {
    pointvT& v = run.pointv(m[0], m[1], m[2]);
    v.s = 1;
    v.or_ = static_cast<std::int8_t>(g);
    v.sPtCt = fullVoxelCount;
    v.full = true;
    const Grid3<pointT>& cells = run.point(g).cells;
    for (int x = 0; x < cells.len0(); ++x)
      for (int y = 0; y < cells.len1(); ++y)
        for (int z = 0; z < cells.len2(); ++z)
          if (masterIndexOf(run, g, x, y, z) == m) cell(g, x, y, z, fill);
  }

  // the placeholders merged into 2 x 2 plates, then the scan and analysis; the parts left loose
  long place() {
    for (int g = 1; g <= 5; ++g) replaceN(run, placement, square, run.point(g), false, false);
    processConnectivity(run, run, st);
    return analyzeConnectivity(run.settings, run.out, st, false);
  }

  int direction(const Master& m) const { return run.pointv(m[0], m[1], m[2]).or_; }
};

TEST(RebuildLoose, ARegionTurnsToTheDirectionOfTheHeldCellsItTouches) {
  // beside the wall a voxel built right (+x) holds five plates stacked along x, which no stud
  // joins to the wall; three upright voxels around it are void, and give it nothing to hold to
  struct Case {
    const char* name;
    char colour;
    long turned;
    int direction;
  } cases[] = {
      // backward like the wall, its plates side by side with the wall's: parts can bridge the two
      {"yellow like the wall", 'y', 1, 3},
      // no part of one colour can lie across a red voxel and the yellow wall
      {"red beside the yellow wall", 'r', 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LooseScene s;
    const Master loose{5, 3, 7};
    s.build(loose, 4, c.colour);
    for (const Master& m : {Master{7, 3, 7}, Master{5, 5, 7}, Master{5, 3, 5}}) s.build(m, 5, 'v');
    ASSERT_EQ(s.place(), 5);
    EXPECT_EQ(rebuildLoose(s.run, s.st, s.placement, s.memory), c.turned);
    EXPECT_EQ(s.direction(loose), c.direction);
    EXPECT_EQ(s.memory.tried[s.run.pointv.index(5, 3, 7)], 1u << (4 - 1)) << "it was loose built right";
  }
}

TEST(RebuildLoose, OnlyTheVoxelsOfARegionBuiltOtherwiseTurn) {
  // two loose voxels beside the wall, one built backward like it (red), the other right
  // (yellow): backward holds best, and only the second voxel turns
  LooseScene s;
  const Master like{5, 3, 7}, other{5, 3, 5};
  s.build(like, 3, 'r');
  s.build(other, 4, 'y');
  ASSERT_EQ(s.place(), 10);
  EXPECT_EQ(rebuildLoose(s.run, s.st, s.placement, s.memory), 1);
  EXPECT_EQ(s.direction(like), 3);
  EXPECT_EQ(s.direction(other), 3);
}

TEST(RebuildLoose, ARegionLooseInTheDirectionThatHoldsBestKeepsItsDirection) {
  struct Case {
    const char* name;
    int built;  // the loose voxel's direction
    char colour;
    std::uint8_t triedBefore;  // directions it was loose in in earlier rounds
  } cases[] = {
      // built like the wall it touches: its parts come loose, not its direction
      {"built like the wall", 3, 'r', 0},
      // built right and loose backward before: backward is not taken again, and nothing else
      // holds better than right
      {"the better direction was loose before", 4, 'y', 1u << (3 - 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LooseScene s;
    const Master loose{5, 3, 7};
    s.build(loose, c.built, c.colour);
    ASSERT_EQ(s.place(), 5);
    s.memory.tried.assign(s.run.pointv.raw().size(), 0);
    s.memory.tried[s.run.pointv.index(5, 3, 7)] = c.triedBefore;
    EXPECT_EQ(rebuildLoose(s.run, s.st, s.placement, s.memory), 0);
    EXPECT_EQ(s.direction(loose), c.built);
  }
}

TEST(RebuildLoose, ARegionTouchingNoHeldCellIsLeftAlone) {
  // a loose voxel whose only neighbour is a void upright voxel: no direction holds it to anything
  LooseScene s;
  const Master loose{7, 5, 7};
  s.build(loose, 4, 'y');
  s.build({7, 3, 7}, 5, 'v');
  ASSERT_EQ(s.place(), 5);
  EXPECT_EQ(rebuildLoose(s.run, s.st, s.placement, s.memory), 0);
  EXPECT_EQ(s.direction(loose), 4);
}

TEST(PlacementUndo, PutsBackEveryCellVoxelAndInstanceOfTheLastKeep) {
  // a turn and a repair iteration change master voxels, cells of two grids and placements, and
  // add instances and a part
  LooseScene s;
  s.build({5, 3, 7}, 4, 'y');
  ASSERT_EQ(s.place(), 5);
  auto analyze = [&] {
    processConnectivity(s.run, s.run, s.st);
    return analyzeConnectivity(s.run.settings, s.run.out, s.st, false);
  };
  const PlacementState before = PlacementState::of(s.run);

  PlacementUndo undo;
  EXPECT_FALSE(undo.kept());
  undo.keep(s.run, s.run);
  ASSERT_EQ(rebuildLoose(s.run, s.st, s.placement, s.memory), 1);
  analyze();
  reconnect(s.run, s.st, s.placement, 0);
  s.run.md.intern("3023");
  ASSERT_NE(before.firstDifference(PlacementState::of(s.run)), "");
  EXPECT_GT(undo.changedMasters(), 0u);
  undo.restore(s.run, s.run, s.placement);
  EXPECT_EQ(before.firstDifference(PlacementState::of(s.run)), "");
  EXPECT_EQ(undo.changedCells(), 0u);
  // the placers work on the state put back: the loose voxel's plates merge again as they were
  ASSERT_EQ(s.place(), 5);

  // a keep forgets what changed before it: the restore goes back to the turned model, not to
  // the one before the turn
  const PlacementState placed = PlacementState::of(s.run);
  undo.keep(s.run, s.run);
  ASSERT_EQ(rebuildLoose(s.run, s.st, s.placement, s.memory), 1);
  analyze();
  const PlacementState turned = PlacementState::of(s.run);
  ASSERT_NE(placed.firstDifference(turned), "");
  undo.keep(s.run, s.run);
  EXPECT_EQ(undo.changedCells(), 0u);
  reconnect(s.run, s.st, s.placement, 1);
  ASSERT_NE(turned.firstDifference(PlacementState::of(s.run)), "");
  undo.restore(s.run, s.run, s.placement);
  EXPECT_EQ(turned.firstDifference(PlacementState::of(s.run)), "");
}

TEST(PlacementUndo, PutsBackWhatThePlacersWrite) {
  {
    SCOPED_TRACE("a box covers placeholders that were there when the model was kept");
    GridFixture f(8, 4, 8);
    const PartId plate = f.addPart("3023", "plate", 1, 1, 2, 'P');
    f.layer(5, 0, {"", "", ".##", ".##"});
    const PlacementState before = PlacementState::of(f.run);
    PlacementUndo undo;
    undo.keep(f.run, f.run);
    f.layBoxes();
    ASSERT_EQ(f.liveCount(plate), 2);
    undo.restore(f.run, f.run, f.placement);
    EXPECT_EQ(before.firstDifference(PlacementState::of(f.run)), "");
  }
  {
    SCOPED_TRACE("a wedge covers a placeholder and claims the air cell above it, marking its master voxel");
    PlacementWorld w;
    w.orientAll(5);
    const PartId wedge = w.addTemplate("wedge", "w plate", {testing::pt(0, 0, 0)}, {testing::pt(0, 1, 0)}, {}, {});
    w.placeholder(5, 5, 4, 5, 4);
    w.master(5, 5, 5, 5).sPtCt = 0;
    const PlacementState before = PlacementState::of(w.run);
    PlacementUndo undo;
    undo.keep(w.run, w.run);
    replaceSlope(w.run, w.placement, wedge, w.grid(5), false);
    ASSERT_EQ(w.run.md.count(wedge), 1);
    ASSERT_EQ(w.cell(5, 5, 5, 5).s, cellAirClaimed);
    ASSERT_EQ(w.master(5, 5, 5, 5).sPtCt, 1);
    undo.restore(w.run, w.run, w.placement);
    EXPECT_EQ(before.firstDifference(PlacementState::of(w.run)), "");
  }
}

TEST(PlacementUndo, StopsListeningWhenItEnds) {
  LooseScene s;
  {
    PlacementUndo undo;
    undo.keep(s.run, s.run);
    EXPECT_EQ(s.run.md.listener(), &undo);
  }
  EXPECT_EQ(s.run.md.listener(), nullptr);
}

TEST(RemoveDisconnected, RetiresEveryChunkNoLongerThanTheLimitKeptOrNot) {
  // two stacks of two placeholders and one single placeholder: chunks of 2, 2 and 1, the first
  // stack kept
  struct Case {
    int maxLength;
    std::vector<bool> live;  // per placeholder instance, in the order laid
  } cases[] = {
      {0, {true, true, true, true, true}},
      {1, {true, true, true, true, false}},
      {2, {false, false, false, false, false}},
  };
  const std::array<std::array<int, 3>, 5> cells = {{{1, 0, 1}, {1, 1, 1}, {3, 0, 3}, {3, 1, 3}, {5, 0, 5}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxLength);
    GridFixture f(8, 4, 8);
    ConnectivityState st;
    for (const auto& p : cells) f.cell(5, p[0], p[1], p[2], '#');
    f.run.settings.connectivityChunks = 1;
    processConnectivity(f.run, f.run, st);
    ASSERT_EQ(analyzeConnectivity(f.run.settings, f.run.out, st, false), 3);

    removeDisconnected(f.run, f.run, st, f.placement, c.maxLength);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const pointT* cell = f.run.point(5).cells.find(cells[k][0], cells[k][1], cells[k][2]);
      ASSERT_NE(cell, nullptr);
      EXPECT_EQ(f.run.md.placements(f.plate)[k].loc.v, c.live[k]) << k;
      // a removed part's cell is empty again but keeps its occupant
      EXPECT_EQ(cell->s == cellEmpty, !c.live[k]) << k;
      EXPECT_EQ(f.run.occupant(*cell).i, static_cast<int>(k));
    }
  }
}

}  // namespace
}  // namespace kelvaro
