// Bracket placement: anchor parity, the layer rule, the region above, and the two cells of the
// sideways grid that become the bracket's own.
#include "engine/placement/brackets.h"

#include <climits>

#include <gtest/gtest.h>

#include "engine/base/colorvalidate.h"
#include "engine/placement/snot.h"
#include "support/templates_fixture.h"

namespace kelvaro {
namespace {

using testing::PlacementWorld;
using testing::pt;

// a 1 x 2 bracket: two occupied cells along -x in turn 0
PartId addBracket(PlacementWorld& w, PointList air = {}) {
  return w.addSideways("99781", "SNOT bracket", {pt(0, 0, 0), pt(-1, 0, 0)}, air, {}, 0, {-0.5, 1, 0});
}

// anchors of each turn's parity class
const std::array<std::array<int, 2>, 4> kAnchor = {{{3, 4}, {3, 5}, {2, 5}, {2, 4}}};

// brute force: the smallest index on each axis over every cell of the grid that maps to master
// voxel m, then the two reserved cells
std::array<GridCell, 2> reservedOracle(PlacementWorld& w, int g, const std::array<int, 3>& m) {
  const auto& cells = w.grid(g).cells;
  std::array<int, 3> lo{INT_MAX, INT_MAX, INT_MAX};
  for (int x = 0; x < cells.len0(); ++x)
    for (int y = 0; y < cells.len1(); ++y)
      for (int z = 0; z < cells.len2(); ++z)
        if (masterIndexOf(w.run, g, x, y, z) == m) {
          lo[0] = std::min(lo[0], x);
          lo[1] = std::min(lo[1], y);
          lo[2] = std::min(lo[2], z);
        }
  return {GridCell{g, lo[0], lo[1] + 2, lo[2]}, GridCell{g, lo[0] + 1, lo[1] + 2, lo[2]}};
}

// a world where turn `quad` of the bracket fits at its anchor on layer `my`
struct BracketWorld {
  PlacementWorld w{10, true};
  PartId id;
  int quad, mx, my, mz, faced;
  std::array<int, 3> v;
  std::array<GridCell, 2> reserved;
  explicit BracketWorld(int q, int layer = 4, PointList air = {}) : quad(q), my(layer) {
    mx = kAnchor[static_cast<std::size_t>(q)][0];
    mz = kAnchor[static_cast<std::size_t>(q)][1];
    faced = vsArr[4][static_cast<std::size_t>(q)];
    w.orientAll(5);
    id = addBracket(w, std::move(air));
    for (const Pt& o : w.run.md[id].pa[static_cast<std::size_t>(q)])
      w.placeholder(5, mx + o.x(), my + o.y(), mz + o.z(), 4, true);
    v = masterIndexOf(w.run, 5, mx, my + 3, mz);
    w.run.pointv(v[0], v[1], v[2]).or_ = static_cast<std::int8_t>(faced);
    reserved = reservedOracle(w, faced, v);
    for (const GridCell& c : reserved) w.placeholder(faced, c.x, c.y, c.z, 7);
  }
  QuadFlags free() { return sbfree(w.run, mx, my, mz, w.run.md[id], w.grid(5), false, id); }
  pointT& reservedCell(int k) {
    const GridCell& c = reserved[static_cast<std::size_t>(k)];
    return w.cell(c.gridId, c.x, c.y, c.z);
  }
};

TEST(ReplaceSB, PlacesEachTurnAndTakesTheReservedCellsAsItsOwn) {
  for (int q = 0; q < 4; ++q) {
    SCOPED_TRACE(q);
    BracketWorld b(q);
    const std::int32_t platesBefore = b.w.run.md.count(b.w.plate);
    replaceSB(b.w.run, b.w.placement, b.id, b.w.grid(5), rd[4], false);
    const Placements& placed = b.w.run.md.placements(b.id);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].anchor.q, 50 + q + 1);
    EXPECT_EQ(placed[0].anchor.x, b.mx);
    EXPECT_EQ(placed[0].anchor.z, b.mz);
    EXPECT_EQ(placed[0].loc.t, PartType::snotBracket);
    EXPECT_EQ(placed[0].c, 4);
    EXPECT_EQ(b.w.cellsOf(5, b.id, 0).size(), 2u);
    for (int k = 0; k < 2; ++k) {
      const pointT& c = b.reservedCell(k);
      EXPECT_EQ(c.p, b.id);
      EXPECT_EQ(c.i, 0);
      EXPECT_EQ(c.s, cellSolid);
      EXPECT_EQ(c.c, 7);
    }
    EXPECT_EQ(b.w.cellsOf(b.faced, b.id, 0).size(), 2u);
    // both covered plate placeholders retired, none made
    EXPECT_EQ(b.w.run.md.count(b.w.plate), platesBefore);
    EXPECT_TRUE(b.w.placeholdersConsistent());
  }
}

TEST(ReservedCells, LieOnTheThirdPlateOfTheVoxelAboveAtTheAnchorColumn) {
  // turn 0 at (3, 4, 4) in a 10-stud domain: the voxel above is [3, 3, 5]; in grid 1 its cells
  // span x 6-7 (world columns 3 and 2), plates 10-14 and studs 2-3
  BracketWorld b(0);
  EXPECT_EQ(b.v, (std::array<int, 3>{3, 3, 5}));
  EXPECT_EQ(b.reserved[0], (GridCell{1, 6, 12, 2}));
  EXPECT_EQ(b.reserved[1], (GridCell{1, 7, 12, 2}));
  auto got = sbChecker(b.w.run, b.w.grid(5), 0, 3, 4, 4);
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ((*got)[0], b.reserved[0]);
  EXPECT_EQ((*got)[1], b.reserved[1]);
}

TEST(Sbfree, OnlyTheTurnOfTheAnchorParityIsTried) {
  struct Case {
    int mx, mz, turn;
  };
  const std::vector<Case> cases = {{3, 4, 0}, {3, 5, 1}, {2, 5, 2}, {2, 2, 3}, {5, 8, 0}};
  for (const auto& tc : cases) {
    for (int facedTurn = 0; facedTurn < 4; ++facedTurn) {
      SCOPED_TRACE(tc.mx * 1000 + tc.mz * 10 + facedTurn);
      // lay out everything every turn needs at this anchor; the region above faces facedTurn
      PlacementWorld w(10, true);
      w.orientAll(5);
      PartId id = addBracket(w);
      for (int q = 0; q < 4; ++q)
        for (const Pt& o : w.run.md[id].pa[static_cast<std::size_t>(q)])
          if (w.cell(5, tc.mx + o.x(), 4, tc.mz + o.z()).s == cellEmpty)
            w.placeholder(5, tc.mx + o.x(), 4 + o.y(), tc.mz + o.z(), 4, true);
      const auto v = masterIndexOf(w.run, 5, tc.mx, 7, tc.mz);
      const int faced = facedTurn + 1;
      w.run.pointv(v[0], v[1], v[2]).or_ = static_cast<std::int8_t>(faced);
      for (const GridCell& c : reservedOracle(w, faced, v)) w.placeholder(faced, c.x, c.y, c.z, 7);
      const QuadFlags f = sbfree(w.run, tc.mx, 4, tc.mz, w.run.md[id], w.grid(5), false, id);
      for (int q = 0; q < 4; ++q) EXPECT_EQ(f[q], q == tc.turn && facedTurn == tc.turn);
    }
  }
}

TEST(Sbfree, AnchorMustBeTheTopPlateOfAVoxelCycle) {
  for (int my : {4, 9, 10, 8}) {
    SCOPED_TRACE(my);
    BracketWorld b(0, my);
    EXPECT_EQ(b.free()[0], my % 5 == 4);
  }
}

TEST(Sbfree, RefusesUnlessEveryConditionHolds) {
  struct Case {
    const char* name;
    void (*change)(BracketWorld&);
    bool fits;
  };
  const std::vector<Case> cases = {
      {"as laid", [](BracketWorld&) {}, true},
      {"region above built upright", [](BracketWorld& b) { b.w.run.pointv(b.v[0], b.v[1], b.v[2]).or_ = 5; }, false},
      {"region above built left", [](BracketWorld& b) { b.w.run.pointv(b.v[0], b.v[1], b.v[2]).or_ = 2; }, false},
      {"region above empty", [](BracketWorld& b) { b.w.run.pointv(b.v[0], b.v[1], b.v[2]).s = 0; }, false},
      {"second reserved cell held by a part", [](BracketWorld& b) { b.reservedCell(1).p = b.w.run.md.intern("x"); },
       false},
      {"first reserved cell held by a part", [](BracketWorld& b) { b.reservedCell(0).p = b.w.run.md.intern("x"); },
       false},
      {"first reserved cell empty", [](BracketWorld& b) { b.reservedCell(0) = pointT{}; }, false},
      {"occupied cell holds a plate placeholder", [](BracketWorld& b) { b.w.cell(5, 2, 4, 4).p = b.w.plate; }, false},
      {"occupied cell of another colour", [](BracketWorld& b) { b.w.cell(5, 2, 4, 4).c = 1; }, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    BracketWorld b(0);
    tc.change(b);
    EXPECT_EQ(b.free()[0], tc.fits);
  }
}

TEST(Sbfree, OccupiedCellsOutsideTheGridRefuse) {
  // a record reaching two cells along -x: at anchor x 1 its second cell is at x -1
  PlacementWorld w(10, true);
  w.orientAll(5);
  PartId id = w.addSideways("wide", "SNOT bracket", {pt(0, 0, 0), pt(-2, 0, 0)}, {}, {}, 0);
  w.placeholder(5, 1, 4, 4, 4, true);
  const auto v = masterIndexOf(w.run, 5, 1, 7, 4);
  w.run.pointv(v[0], v[1], v[2]).or_ = 1;
  for (const GridCell& c : reservedOracle(w, 1, v)) w.placeholder(1, c.x, c.y, c.z, 7);
  EXPECT_FALSE(sbfree(w.run, 1, 4, 4, w.run.md[id], w.grid(5), false, id)[0]);
  w.run.md.define(id).pa = testing::fourTurns({pt(0, 0, 0)});
  EXPECT_TRUE(sbfree(w.run, 1, 4, 4, w.run.md[id], w.grid(5), false, id)[0]);
}

TEST(Sbfree, AirCellsAreTestedFirst) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    BracketWorld b(0, 4, {pt(0, 1, 0)});
    if (held) b.w.heldByOther(5, 3, 5, 4);
    EXPECT_EQ(b.free()[0], !held);
  }
}

TEST(Sbfree, FirstPassNeedsFullVoxels) {
  BracketWorld b(0);
  b.w.master(5, 3, 4, 4).sPtCt = 19;
  EXPECT_FALSE(sbfree(b.w.run, 3, 4, 4, b.w.run.md[b.id], b.w.grid(5), true, b.id)[0]);
  EXPECT_TRUE(b.free()[0]);
}

TEST(ReplaceSB, ASecondBracketNeverTakesReservedCells) {
  BracketWorld b(0);
  replaceSB(b.w.run, b.w.placement, b.id, b.w.grid(5), rd[4], false);
  ASSERT_EQ(b.w.run.md.count(b.id), 1);
  // a fresh anchor of another bracket part whose region above is the same voxel
  PartId other = b.w.addSideways("99780", "SNOT bracket", {pt(0, 0, 0), pt(-1, 0, 0)}, {}, {}, 0);
  EXPECT_FALSE(sbChecker(b.w.run, b.w.grid(5), 0, 3, 4, 4).has_value());
  b.w.placeholder(5, 3, 4, 4, 4, true);
  b.w.placeholder(5, 2, 4, 4, 4, true);
  replaceSB(b.w.run, b.w.placement, other, b.w.grid(5), rd[4], false);
  EXPECT_EQ(b.w.run.md.count(other), 0);
}

TEST(ReplaceSB, ReportsAfterEachPassWithTheRunningCount) {
  for (bool upsideDown : {false, true}) {
    SCOPED_TRACE(upsideDown);
    BracketWorld b(0);
    b.w.run.settings.doUpsideDown = upsideDown;
    replaceSB(b.w.run, b.w.placement, b.id, b.w.grid(5), rd[4], false);
    replaceSB(b.w.run, b.w.placement, b.id, b.w.grid(5), rd[4], false);
    EXPECT_EQ(b.w.out.text, upsideDown ? "" : "Placed 1 of part 99781 Test 99781\nPlaced 1 of part 99781 Test 99781\n");
    EXPECT_EQ(b.w.run.partsPlaced[1], upsideDown ? 0 : 2);
  }
}

// An uncoloured model whose neutral colour (7) the bracket is not made in, but colour 15, which is
// sent, is: the bracket stands only where its cells and its vertical plate's are hidden.
TEST(ReplaceSB, ABracketNotMadeInTheNeutralColourStandsOnlyWhereItIsHidden) {
  for (bool hidden : {true, false}) {
    SCOPED_TRACE(hidden);
    BracketWorld b(0);
    RunState& run = b.w.run;
    for (const Pt& o : run.md[b.id].pa[0])
      b.w.cell(5, b.mx + o.x(), b.my + o.y(), b.mz + o.z()).c = neutralColorPlaceholder;
    // the voxel beside the bracket (+x) with a face open, or full
    if (!hidden) b.w.master(5, b.mx + 1, b.my, b.mz).sPtCt = 12;
    run.settings.neutralColor = 7;
    run.cd[7].active = run.cd[15].active = true;
    run.mi = {"99781"};
    run.cValData["99781-15"] = priceData{true, 0.05, 0.05, 0.05, 0.05, 100, 1000};
    run.colorsValidated = true;
    calculateCheapestColors(run.settings, run);
    replaceSB(run, b.w.placement, b.id, b.w.grid(5), rd[4], false);
    EXPECT_EQ(run.md.count(b.id), hidden ? 1 : 0);
  }
}

}  // namespace
}  // namespace kelvaro
