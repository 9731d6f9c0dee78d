// Tile placement: surface tiling of exposed plate placeholders and tile parts over tile
// placeholders.
#include "engine/placement/tiles.h"

#include <gtest/gtest.h>

#include "support/templates_fixture.h"

namespace kelvaro {
namespace {

using testing::PlacementWorld;
using testing::pt;

// A colour 15 plate placeholder at (5, 4, 5) becomes a tile placeholder only when the cell above
// is empty and holds nothing. A voided, air-claimed, held or placeholder cell above keeps it a
// plate.
TEST(TileOver, ConvertsExposedPlatePlaceholdersOnly) {
  struct Case {
    const char* name;
    void (*above)(PlacementWorld&);  // what lies above cell (5, 4, 5)
    bool converted;
  };
  const std::vector<Case> cases = {
      {"empty above", [](PlacementWorld&) {}, true},
      {"voided above", [](PlacementWorld& w) { w.setState(5, 5, 5, 5, cellVoid); }, false},
      {"air-claimed above", [](PlacementWorld& w) { w.setState(5, 5, 5, 5, cellAirClaimed); }, false},
      {"larger part above", [](PlacementWorld& w) { w.heldByOther(5, 5, 5, 5); }, false},
      {"placeholder above", [](PlacementWorld& w) { w.placeholder(5, 5, 5, 5, 4); }, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    PlacementWorld w;
    w.placeholder(5, 5, 4, 5, 15);
    tc.above(w);
    tileOver(w.run.md, w.grid(5));
    const pointT& c = w.cell(5, 5, 4, 5);
    // Conversion keeps colour 15 and the solid state and changes only which record owns the cell.
    EXPECT_EQ(c.p, tc.converted ? w.tile : w.plate);
    EXPECT_EQ(c.c, 15);
    EXPECT_EQ(c.s, cellSolid);
    // The plate record is retired exactly when its cell was converted.
    EXPECT_EQ(w.run.md.placements(w.plate)[0].loc.v, !tc.converted);
    if (tc.converted) {
      const Placements& tiles = w.run.md.placements(w.tile);
      ASSERT_EQ(tiles.size(), 1u);
      EXPECT_EQ(tiles[0].anchor.x, 5);
      EXPECT_EQ(tiles[0].anchor.y, 4);
      EXPECT_EQ(tiles[0].anchor.z, 5);
      EXPECT_EQ(tiles[0].anchor.q, 1);
      EXPECT_EQ(tiles[0].anchor.or_, 5);
      EXPECT_TRUE(tiles[0].loc.v);
      EXPECT_EQ(tiles[0].loc.t, PartType::none);
    }
    EXPECT_TRUE(w.placeholdersConsistent());
  }
}

TEST(TileOver, LeavesTilePlaceholdersAndTheTopUsedLayerAlone) {
  PlacementWorld w;
  // The plate placeholder on layer top (len1 - to - 1) stays a plate though nothing lies above it.
  // The tile placeholder at (3, 4, 3) gains no second record, so the tile count stays 1.
  const int top = w.grid(5).cells.len1() - to - 1;
  w.placeholder(5, 3, 4, 3, 15, true);
  w.placeholder(5, 6, top, 6, 15);
  tileOver(w.run.md, w.grid(5));
  EXPECT_EQ(w.run.md.count(w.tile), 1);
  EXPECT_EQ(w.cell(5, 6, top, 6).p, w.plate);
}

TEST(TileOver, NumbersNewTilePlaceholdersInScanOrder) {
  PlacementWorld w;
  // Laid down out of scan order so the indices follow the scan, not the order of these calls.
  w.placeholder(5, 2, 7, 1, 4);
  w.placeholder(5, 1, 3, 8, 4);
  w.placeholder(5, 1, 3, 2, 4);
  tileOver(w.run.md, w.grid(5));
  // x outermost, then the plate layer, then z
  EXPECT_EQ(w.cell(5, 1, 3, 2).i, 0);
  EXPECT_EQ(w.cell(5, 1, 3, 8).i, 1);
  EXPECT_EQ(w.cell(5, 2, 7, 1).i, 2);
}

// a 1 x 2 tile: two occupied cells, an empty cell over each
PartId addTile12(PlacementWorld& w) {
  // In turn 0 at anchor (5, 4, 5) the tile covers (5, 4, 5) and (6, 4, 5) and needs (5, 5, 5) and
  // (6, 5, 5) empty.
  return w.addTemplate("3069b", "tile", {pt(0, 0, 0), pt(1, 0, 0)}, {}, {}, {pt(0, 1, 0), pt(1, 1, 0)}, {0.5, 1, 0});
}

TEST(Tfree, OccupiedCellsMustBeTilePlaceholdersOfTheAnchorColour) {
  struct Case {
    const char* name;
    void (*second)(PlacementWorld&);
    bool fits;
  };
  const std::vector<Case> cases = {
      {"tile placeholder of colour 15", [](PlacementWorld& w) { w.placeholder(5, 6, 4, 5, 15, true); }, true},
      {"tile placeholder of colour 0", [](PlacementWorld& w) { w.placeholder(5, 6, 4, 5, 0, true); }, false},
      {"plate placeholder of colour 15", [](PlacementWorld& w) { w.placeholder(5, 6, 4, 5, 15); }, false},
      {"empty", [](PlacementWorld&) {}, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    PlacementWorld w;
    w.orientAll(5);
    PartId id = addTile12(w);
    // The anchor is a colour 15 tile placeholder. Only the second occupied cell (6, 4, 5) varies,
    // and it fits only as a tile placeholder of that same colour.
    w.placeholder(5, 5, 4, 5, 15, true);
    tc.second(w);
    EXPECT_EQ(tfree(w.run, w.placement, 5, 4, 5, w.run.md[id], w.grid(5), id)[0], tc.fits);
  }
}

TEST(Tfree, OccupiedCellsSkipTheOrientationTestAirAndVerifyCellsDoNot) {
  PlacementWorld w;
  w.orientAll(5);
  PartId id = w.addTemplate("flat", "tile", {pt(0, 0, 0), pt(1, 0, 0)}, {}, {}, {pt(0, 1, 0)});
  // the second occupied cell lies in a sideways region (voxel x 7 covers x 6-7)
  w.placeholder(5, 5, 4, 5, 15, true);
  w.placeholder(5, 6, 4, 5, 15, true);
  w.orientCell(5, 6, 4, 5, 1);
  // Fits although (6, 4, 5) is oriented to grid 1, since occupied cells are not checked for
  // orientation.
  EXPECT_TRUE(tfree(w.run, w.placement, 5, 4, 5, w.run.md[id], w.grid(5), id)[0]);
  // the verify-empty cell above the anchor in another orientation refuses
  w.orientCell(5, 5, 5, 5, 2);
  EXPECT_FALSE(tfree(w.run, w.placement, 5, 4, 5, w.run.md[id], w.grid(5), id)[0]);
}

TEST(ReplaceT, TakesTheFirstFittingTurnInOrder) {
  PlacementWorld w;
  w.orientAll(5);
  PartId id = addTile12(w);
  // turns 1 (+z) and 2 (-x) fit, turn 0 (+x) does not
  w.placeholder(5, 5, 4, 5, 15, true);
  w.placeholder(5, 5, 4, 6, 15, true);
  w.placeholder(5, 4, 4, 5, 15, true);
  replaceT(w.run, w.placement, id, w.grid(5), true);
  const Placements& placed = w.run.md.placements(id);
  ASSERT_GE(placed.size(), 1u);
  EXPECT_EQ(placed[0].anchor.x, 4);  // the scan meets x 4 first: turn 0 fits there over (5, 4, 5)
  EXPECT_EQ(placed[0].anchor.q, 51);
  PlacementWorld w2;
  w2.orientAll(5);
  PartId id2 = addTile12(w2);
  w2.placeholder(5, 5, 4, 5, 15, true);
  w2.placeholder(5, 5, 4, 6, 15, true);
  w2.placeholder(5, 4, 4, 5, 15, true);  // turn 2 fits too
  // Colour 7 at (6, 4, 5) refuses turn 0 at (5, 4, 5), which leaves turns 1 and 2 both fitting
  // there.
  w2.placeholder(5, 6, 4, 5, 7, true);
  replaceTi(w2.run, w2.placement, id2, w2.grid(5), 5, 4, 5);
  const Placements& placed2 = w2.run.md.placements(id2);
  ASSERT_EQ(placed2.size(), 1u);
  // q 52 is turn 1. Tiles try turns in plain order 0, 1, 2, 3, so +z wins over -x, unlike the
  // slope placer's 0, 2, 1, 3.
  EXPECT_EQ(placed2[0].anchor.q, 52);
  EXPECT_EQ(w2.cell(5, 5, 4, 6).p, id2);
  // The tile placeholders at (5, 4, 5) and (5, 4, 6), indices 0 and 1, retire; index 2 at (4, 4,
  // 5) stays live.
  EXPECT_FALSE(w2.run.md.placements(w2.tile)[0].loc.v);
  EXPECT_FALSE(w2.run.md.placements(w2.tile)[1].loc.v);
  EXPECT_TRUE(w2.run.md.placements(w2.tile)[2].loc.v);
  EXPECT_DOUBLE_EQ(placed2[0].loc.x, 5);
  EXPECT_DOUBLE_EQ(placed2[0].loc.z, 5.5);
  EXPECT_DOUBLE_EQ(placed2[0].loc.y, 4);
  // top holds because both cells above the tile are empty.
  EXPECT_TRUE(placed2[0].loc.top);
  EXPECT_TRUE(w2.placeholdersConsistent());
}

TEST(ReplaceTi, ActsOnAnyLayerAndNeverReports) {
  PlacementWorld w;
  w.orientAll(5);
  PartId id = addTile12(w);
  w.placeholder(5, 5, 7, 5, 15, true);
  w.placeholder(5, 6, 7, 5, 15, true);
  // Layer 7 is not a multiple of three, yet the single anchor (5, 7, 5) takes the tile.
  replaceTi(w.run, w.placement, id, w.grid(5), 5, 7, 5);
  EXPECT_EQ(w.run.md.count(id), 1);
  EXPECT_EQ(w.out.text, "");
}

TEST(ReplaceT, ScansEveryLayerDrawsNothingAndReports) {
  PlacementWorld w;
  w.orientAll(5);
  w.run.settings.landscape = true;
  w.run.settings.brickMode = true;  // tiles keep step 1
  PartId id = addTile12(w);
  for (int my : {1, 2}) {
    w.placeholder(5, 5, my, 5, 15, true);
    w.placeholder(5, 6, my, 5, 15, true);
  }
  // With the must-be-empty list cleared, the tile placeholders on layer 2 no longer refuse the
  // tile under them on layer 1, so both layers take one.
  w.run.md.define(id).av = testing::fourTurns({});
  replaceT(w.run, w.placement, id, w.grid(5), true);
  EXPECT_EQ(w.run.md.count(id), 2);
  // Landscape mode draws no random numbers for tiles.
  EXPECT_EQ(w.random.doubleDraws, 0u);
  EXPECT_EQ(w.out.text, "Placed 2 of part 3069b Test 3069b\n");
}

TEST(ReplaceT, PlateAnchorsAreNotTileAnchors) {
  PlacementWorld w;
  w.orientAll(5);
  PartId id = addTile12(w);
  // Plate placeholders of the right colour give a tile record no anchor, so nothing is placed and
  // no report is written.
  w.placeholder(5, 5, 4, 5, 15);
  w.placeholder(5, 6, 4, 5, 15);
  replaceT(w.run, w.placement, id, w.grid(5), true);
  EXPECT_EQ(w.run.md.count(id), 0);
  EXPECT_EQ(w.out.text, "");
}

}  // namespace
}  // namespace kelvaro
