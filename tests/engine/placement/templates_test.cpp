// Template part placement: fit test, recording, top flag, turn order, reports.
#include "engine/placement/templates.h"

#include <gtest/gtest.h>

#include "support/templates_fixture.h"

namespace kelvaro {
namespace {

using testing::PlacementWorld;
using testing::pt;

// one occupied cell that needs the cell on its side (turned with the part) empty
PartId addSideProbe(PlacementWorld& w, std::array<double, 3> offset = {0, 1, 0}) {
  // The part holds only the anchor cell and needs the cell at (1, 0, 0) empty. That offset turns
  // with the part, so holding one side of the anchor refuses exactly the turn that points there,
  // which the turn-order cases below rely on.
  return w.addTemplate("probe", "slope", {pt(0, 0, 0)}, {}, {}, {pt(1, 0, 0)}, offset);
}

// One scenario for the turn-order test: the neighbours of anchor (5, 4, 5) that other parts hold,
// and the turn expected to be taken.
struct TurnCase {
  const char* name;
  std::vector<std::array<int, 3>> solid;  // neighbours held by other parts
  int turn;                               // -1: nothing placed
};

// From the cases, turn 0 checks +x (6, 4, 5), turn 2 checks -x, turn 1 checks +z and turn 3 checks
// -z, and the try order is 0, 2, 1, 3. Each case also holds the side of the turn taken in the case
// before, until all four sides are held and nothing fits.
TEST(ReplaceSlope, TakesTheFirstFittingTurnInTheOrderStraightHalfThenQuarters) {
  const std::vector<TurnCase> cases = {
      {"all sides free", {}, 0},
      {"+x held", {{6, 4, 5}}, 2},
      {"+x and -x held", {{6, 4, 5}, {4, 4, 5}}, 1},
      {"+x, -x and +z held", {{6, 4, 5}, {4, 4, 5}, {5, 4, 6}}, 3},
      {"all held", {{6, 4, 5}, {4, 4, 5}, {5, 4, 6}, {5, 4, 4}}, -1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    PlacementWorld w;
    w.orientAll(5);
    PartId id = addSideProbe(w);
    w.placeholder(5, 5, 4, 5, 4);
    for (auto c : tc.solid) w.heldByOther(5, c[0], c[1], c[2]);
    replaceSlope(w.run, w.placement, id, w.grid(5), true);
    const Placements& placed = w.run.md.placements(id);
    if (tc.turn < 0) {
      EXPECT_EQ(placed.size(), 0u);
      EXPECT_EQ(w.cell(5, 5, 4, 5).p, w.plate);
      continue;
    }
    ASSERT_EQ(placed.size(), 1u);
    // q is 10 times the grid plus turn + 1, so turn 2 in grid 5 gives 53. loc.or_ carries the same
    // number while anchor.or_ keeps the plain grid.
    EXPECT_EQ(placed[0].anchor.q, 50 + tc.turn + 1);
    EXPECT_EQ(placed[0].loc.or_, 50 + tc.turn + 1);
    EXPECT_EQ(placed[0].anchor.or_, 5);
    EXPECT_EQ(placed[0].c, 4);
    EXPECT_EQ(w.cell(5, 5, 4, 5).p, id);
    // The replaced plate placeholder's record is retired but stays in the list, now not live.
    EXPECT_FALSE(w.run.md.placements(w.plate)[0].loc.v);
    EXPECT_TRUE(w.placeholdersConsistent());
  }
}

TEST(ReplaceSlope, ReferencePointTurnsWithThePart) {
  PlacementWorld w(14);
  w.orientAll(5);
  PartId id = addSideProbe(w, {0.5, 2, 1});
  w.placeholder(5, 10, 4, 7, 4);
  w.heldByOther(5, 11, 4, 7);  // turn 0 refused
  w.heldByOther(5, 9, 4, 7);   // turn 2 refused
  replaceSlope(w.run, w.placement, id, w.grid(5), false);
  const Placements& placed = w.run.md.placements(id);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].anchor.q, 52);
  // Turns 0 and 2 are refused, so turn 1 is taken. It swaps the horizontal offsets: offset z 1
  // lands on x as 10 - 1 = 9, and offset x 0.5 lands on z as 7 + 0.5 = 7.5.
  EXPECT_DOUBLE_EQ(placed[0].loc.x, 9);
  EXPECT_DOUBLE_EQ(placed[0].loc.y, 5);
  EXPECT_DOUBLE_EQ(placed[0].loc.z, 7.5);
  EXPECT_EQ(placed[0].loc.t, PartType::slope);
  EXPECT_TRUE(placed[0].loc.v);
}

// a slope-like record: two occupied cells, an air cell over the low one, a solid cell under the
// anchor and an empty cell over it
PartId addFullTemplate(PlacementWorld& w) {
  // At anchor (5, 4, 5) in turn 0 this gives occupied (5, 4, 5) and (6, 4, 5), air (6, 5, 5),
  // must-be-solid (5, 3, 5) and must-be-empty (5, 5, 5), the cells the fit and claim tests below
  // touch.
  return w.addTemplate("full", "slope", {pt(0, 0, 0), pt(1, 0, 0)}, {pt(1, 1, 0)}, {pt(0, -1, 0)}, {pt(0, 1, 0)});
}

// Each case breaks one cell of one list in a world that fits. A neutral (-1) cell never pairs with
// a coloured one, whichever of the two is the anchor.
TEST(Sfree, EachListIsTestedForItsOwnCondition) {
  struct Case {
    const char* name;
    void (*change)(PlacementWorld&);
    bool fits;
  };
  const std::vector<Case> cases = {
      {"as stamped", [](PlacementWorld&) {}, true},
      {"neutral occupied cell under a coloured anchor", [](PlacementWorld& w) { w.cell(5, 6, 4, 5).c = -1; }, false},
      {"coloured occupied cell under a neutral anchor", [](PlacementWorld& w) { w.cell(5, 5, 4, 5).c = -1; }, false},
      {"occupied cell of another colour", [](PlacementWorld& w) { w.cell(5, 6, 4, 5).c = 14; }, false},
      {"occupied cell holds a tile placeholder", [](PlacementWorld& w) { w.cell(5, 6, 4, 5).p = w.tile; }, false},
      {"occupied cell holds another part", [](PlacementWorld& w) { w.heldByOther(5, 6, 4, 5); }, false},
      {"occupied cell in another orientation", [](PlacementWorld& w) { w.orientCell(5, 6, 4, 5, 1); }, false},
      {"air cell claimed by an earlier part", [](PlacementWorld& w) { w.setState(5, 6, 5, 5, cellAirClaimed); }, false},
      {"air cell voided", [](PlacementWorld& w) { w.setState(5, 6, 5, 5, cellVoid); }, false},
      {"air cell in another orientation", [](PlacementWorld& w) { w.orientCell(5, 6, 5, 5, 2); }, false},
      {"verify-solid cell empty", [](PlacementWorld& w) { w.setState(5, 5, 3, 5, cellEmpty); }, false},
      {"verify-solid cell voided", [](PlacementWorld& w) { w.setState(5, 5, 3, 5, cellVoid); }, false},
      {"verify-empty cell solid", [](PlacementWorld& w) { w.heldByOther(5, 5, 5, 5); }, false},
      {"verify-empty cell in another orientation", [](PlacementWorld& w) { w.orientCell(5, 5, 5, 5, 3); }, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    PlacementWorld w;
    w.orientAll(5);
    PartId id = addFullTemplate(w);
    // stamp lays the record's turn 0 cells at anchor (5, 4, 5) in colour 4, so the unchanged world
    // fits.
    w.stamp(5, id, 0, 5, 4, 5, 4);
    tc.change(w);
    EXPECT_EQ(sfree(w.run, w.placement, 5, 4, 5, w.run.md[id], w.grid(5), id)[0], tc.fits);
  }
}

TEST(Sfree, OffsetsOutsideTheGridNeverFit) {
  PlacementWorld w;
  w.orientAll(5);
  PartId id = addFullTemplate(w);
  // turn 2 puts the second occupied cell at x - 1: below index 0 at the grid's edge
  w.stamp(5, id, 0, 0, 4, 5, 4);
  auto free = sfree(w.run, w.placement, 0, 4, 5, w.run.md[id], w.grid(5), id);
  EXPECT_TRUE(free[0]);
  EXPECT_FALSE(free[2]);
  // verify-solid cell below plate 0
  PlacementWorld w2;
  w2.orientAll(5);
  PartId id2 = addFullTemplate(w2);
  // Both occupied cells are plate placeholders on layer 0, so only the must-be-solid cell at y -1
  // can refuse.
  w2.placeholder(5, 5, 0, 5, 4);
  w2.placeholder(5, 6, 0, 5, 4);
  EXPECT_FALSE(sfree(w2.run, w2.placement, 5, 0, 5, w2.run.md[id2], w2.grid(5), id2)[0]);
}

TEST(SupdatePosition, RetiresEachPlaceholderInItsOwnRecordAndClaimsAir) {
  PlacementWorld w;
  w.orientAll(5);
  w.run.settings.landscape = true;
  // Landscape mode with every pointLSD[4] entry at 1, so the claim's clearing of its air cell
  // shows against the cell beside it.
  w.run.pointLSD[4].assign(w.grid(5).cells.len0(), w.grid(5).cells.len1(), w.grid(5).cells.len2(), 1);
  PartId id = addFullTemplate(w);
  w.placeholder(5, 5, 4, 5, 4);        // plate placeholder 0
  w.placeholder(5, 6, 4, 5, 4, true);  // tile placeholder 0
  w.placeholder(5, 9, 4, 9, 4, true);  // tile placeholder 1, not covered
  // The master entry over the air cell starts at 0, so the claim's increment reads as 1.
  w.master(5, 6, 5, 5).sPtCt = 0;
  const PartDef& rec = w.run.md[id];
  const piID placed = supdatePosition(w.run.settings, w.run.md, w.run, w.placement, 5, 4, 5, id, rec.pa[0], rec.aa[0],
                                      w.grid(5), 51, 5);
  EXPECT_EQ(placed.i, 0);
  EXPECT_EQ(placed.q, 51);
  EXPECT_EQ(w.run.md.count(id), 0);  // the caller appends the placement
  // Each covered placeholder retires in its own record, plate index 0 and tile index 0. The
  // uncovered tile placeholder 1 stays live, and the tile count stays 2.
  EXPECT_FALSE(w.run.md.placements(w.plate)[0].loc.v);
  EXPECT_FALSE(w.run.md.placements(w.tile)[0].loc.v);
  EXPECT_TRUE(w.run.md.placements(w.tile)[1].loc.v);
  EXPECT_EQ(w.run.md.count(w.tile), 2);
  for (auto c : {std::array<int, 3>{5, 4, 5}, {6, 4, 5}}) {
    EXPECT_EQ(w.cell(5, c[0], c[1], c[2]).p, id);
    EXPECT_EQ(w.cell(5, c[0], c[1], c[2]).s, cellSolid);
    EXPECT_EQ(w.cell(5, c[0], c[1], c[2]).c, 4);
  }
  const pointT& air = w.cell(5, 6, 5, 5);
  EXPECT_EQ(air.s, cellAirClaimed);
  EXPECT_EQ(air.p, id);
  EXPECT_EQ(air.i, 0);
  EXPECT_EQ(w.master(5, 6, 5, 5).sPtCt, 1);
  // Only the claimed air cell's entry drops to 0; the must-be-empty cell (5, 5, 5) keeps 1.
  EXPECT_EQ(w.run.pointLSD[4](6, 5, 5), 0);
  EXPECT_EQ(w.run.pointLSD[4](5, 5, 5), 1);
}

TEST(SupdatePosition, AClaimNeverTakesACellThatHoldsSomething) {
  PlacementWorld w;
  w.orientAll(5);
  PartId id = addFullTemplate(w);
  w.placeholder(5, 5, 4, 5, 4);
  w.placeholder(5, 6, 4, 5, 4);
  w.placeholder(5, 6, 5, 5, 7);  // where the air cell would be
  const PartDef& rec = w.run.md[id];
  // (6, 5, 5) holds a colour 7 plate placeholder. Even with no fit test first, the air claim
  // leaves it solid and owned by the plate.
  supdatePosition(w.run.settings, w.run.md, w.run, w.placement, 5, 4, 5, id, rec.pa[0], rec.aa[0], w.grid(5), 51, 5);
  EXPECT_EQ(w.cell(5, 6, 5, 5).p, w.plate);
  EXPECT_EQ(w.cell(5, 6, 5, 5).s, cellSolid);
}

TEST(IsTopS, OwnAirCellsDoNotCountAsEmptyButAnEmptyCellAboveDoes) {
  // The air cell (6, 5, 5) is the part's own and does not count as empty. top is expected only
  // when (6, 6, 5) above it is empty, while (5, 5, 5) above the anchor is held in both runs.
  for (bool emptyAboveAir : {false, true}) {
    SCOPED_TRACE(emptyAboveAir);
    PlacementWorld w;
    w.orientAll(5);
    PartId id = addFullTemplate(w);
    w.stamp(5, id, 0, 5, 4, 5, 4);
    w.heldByOther(5, 5, 5, 5);  // above the high cell
    if (!emptyAboveAir) w.heldByOther(5, 6, 6, 5);
    w.run.md.define(id).av = testing::fourTurns({});  // the cell above the anchor is held on purpose
    replaceSlope(w.run, w.placement, id, w.grid(5), false);
    ASSERT_EQ(w.run.md.count(id), 1);
    EXPECT_EQ(w.run.md.placements(id)[0].loc.top, emptyAboveAir);
  }
}

TEST(ReplaceSi, ActsOnlyOnLayersThatAreMultiplesOfThree) {
  for (int my : {5, 9}) {
    SCOPED_TRACE(my);
    PlacementWorld w;
    w.orientAll(5);
    PartId id = addSideProbe(w);
    w.placeholder(5, 5, my, 5, 4);
    w.heldByOther(5, 6, my, 5);
    // Only anchor (5, my, 5) is tried. With +x held, layer 9 takes turn 2 (q 53), while layer 5,
    // not a multiple of three, is left alone; neither writes a report.
    replaceSi(w.run, w.placement, id, w.grid(5), 5, my, 5);
    const Placements& placed = w.run.md.placements(id);
    if (my == 5) {
      EXPECT_EQ(placed.size(), 0u);
    } else {
      ASSERT_EQ(placed.size(), 1u);
      EXPECT_EQ(placed[0].anchor.q, 53);
    }
    EXPECT_EQ(w.out.text, "");
  }
}

TEST(ReplaceSlope, LandscapeDrawsFourNumbersAtEveryAnchor) {
  PlacementWorld w;
  w.orientAll(5);
  w.run.settings.landscape = true;
  // The anchor cell is occupied, must be solid and must be empty all at once, so no turn ever
  // fits. Still, the three anchors at x 2, 4 and 6 draw four doubles each, 12 in all, and no
  // integers.
  PartId id = w.addTemplate("never", "slope", {pt(0, 0, 0)}, {}, {pt(0, 0, 0)}, {pt(0, 0, 0)});
  for (int x : {2, 4, 6}) w.placeholder(5, x, 3, 3, 4);
  replaceSlope(w.run, w.placement, id, w.grid(5), false);
  EXPECT_EQ(w.run.md.count(id), 0);
  EXPECT_EQ(w.random.doubleDraws, 12u);
  EXPECT_EQ(w.random.intDraws, 0u);
}

TEST(ReplaceSlope, ReportsOnTheLastGridOfAPassOnly) {
  struct Case {
    int grid;
    bool snot, upsideDown, print;
    bool reported;
  };
  // The last grid is 5 with upside-down off and 6 with it on, grid 1 is never last, and print
  // false silences even the last grid.
  const std::vector<Case> cases = {
      {5, false, false, true, true}, {5, false, false, false, false}, {5, true, false, true, true},
      {5, true, true, true, false},  {6, true, true, true, true},     {1, true, false, true, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.grid);
    PlacementWorld w(10, tc.snot, tc.upsideDown);
    w.orientAll(tc.grid);
    PartId id = addSideProbe(w);
    w.placeholder(tc.grid, 5, 4, 5, 4);
    replaceSlope(w.run, w.placement, id, w.grid(tc.grid), tc.print);
    ASSERT_EQ(w.run.md.count(id), 1);
    EXPECT_EQ(w.out.text, tc.reported ? "Placed 1 of part probe Test probe\n" : "");
    // partsPlaced[1] counts the placed part only when the report is written.
    EXPECT_EQ(w.run.partsPlaced[1], tc.reported ? 1 : 0);
  }
}

TEST(ReplaceSlope, BrickModeAnchorsOnEveryThirdLayer) {
  PlacementWorld w;
  w.orientAll(5);
  w.run.settings.brickMode = true;
  PartId id = addSideProbe(w);
  // In brick mode only layers 3 and 6, the multiples of three, become anchors; layers 1 and 4 keep
  // their plate placeholders.
  for (int my : {1, 3, 4, 6}) w.placeholder(5, 5, my, 5, 4);
  replaceSlope(w.run, w.placement, id, w.grid(5), false);
  EXPECT_EQ(w.run.md.count(id), 2);
  EXPECT_EQ(w.cell(5, 5, 3, 5).p, id);
  EXPECT_EQ(w.cell(5, 5, 6, 5).p, id);
  EXPECT_EQ(w.cell(5, 5, 1, 5).p, w.plate);
  EXPECT_EQ(w.cell(5, 5, 4, 5).p, w.plate);
}

TEST(ReplaceSlope, NeverPlacesThePlaceholdersThemselves) {
  PlacementWorld w;
  w.orientAll(5);
  w.placeholder(5, 5, 4, 5, 4);
  // The plate placeholder's record becomes a one-cell template with its other lists empty.
  // Replacing it with itself must leave its single placement live and print nothing.
  PartDef& rec = w.run.md.define(w.plate);
  rec.pa = testing::fourTurns({pt(0, 0, 0)});
  rec.aa = rec.pv = rec.av = testing::fourTurns({});
  replaceSlope(w.run, w.placement, w.plate, w.grid(5), true);
  EXPECT_EQ(w.run.md.count(w.plate), 1);
  EXPECT_TRUE(w.run.md.placements(w.plate)[0].live());
  EXPECT_EQ(w.out.text, "");
}

}  // namespace
}  // namespace kelvaro
