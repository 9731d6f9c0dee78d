// Surface tiles, skin, landscape objects and the understructure passes on small fixtures.
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/landscape/objects.h"
#include "engine/landscape/setup.h"
#include "engine/landscape/surface.h"
#include "engine/landscape/understructure.h"
#include "engine/placement/connectivity.h"
#include "support/landscape_fixture.h"

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::LandscapeRun;

// every colour code from 0 to 400 is valid for the two placeholders, but 4 for the tile
void allowColours(LandscapeRun& t) {
  priceData valid;
  valid.valid = true;
  for (int c = 0; c <= 400; ++c) {
    t.run.cValData["3024-" + std::to_string(c)] = valid;
    if (c != 4) t.run.cValData["3070b-" + std::to_string(c)] = valid;
  }
}

// A flat terrain: upright voxels everywhere, a surface of plates at plate 3 over the used
// columns of an 8 x 8 x 8 domain.
class FlatTerrain : public ::testing::Test {
 protected:
  void build(const std::string& rows) {
    t.table(rows);
    t.run.md.intern(platePlaceholder);
    t.run.md.intern(tilePlaceholder);
    lsSetup(t.run);
    allowColours(t);
    t.grids(8, 8, 8);
    for (int x = 1; x < t.run.pointv.len0(); x += 2)
      for (int y = 1; y < t.run.pointv.len1(); y += 2)
        for (int z = 1; z < t.run.pointv.len2(); z += 2) t.run.pointv(x, y, z).or_ = 5;
    ground = t.id("ground");
    for (int x = 0; x < 8; ++x)
      for (int z = 0; z < 8; ++z) t.plate(5, x, 3, z, ground, 2);
  }
  std::uint8_t stud(int x, int y, int z) { return t.run.pointLSD[4](x, y, z); }
  LandscapeRun t;
  std::uint16_t ground = 0;
};

// ---- surface tiles ----

TEST_F(FlatTerrain, SurfaceTilesDrawOncePerExposedPlateWhateverTheProbability) {
  build("ground,2,0,,0,2,,0,,0,0,0,,\n");
  t.plate(5, 0, 4, 0, ground);  // covers (0, 3, 0): not exposed, and itself exposed
  lsTileSurface(t.run, t.run.point(5));
  EXPECT_EQ(t.random.doubleDraws, 64u);  // 63 exposed surface plates and the plate on top
  EXPECT_EQ(t.cell(5, 1, 3, 1).p, placeholderIds(t.run.md).plate);
}

TEST_F(FlatTerrain, SurfaceTilesSkipExcludedAndInvalidColours) {
  build("ground,2,0,,0,2,,0,,1,0,0,,\n");
  t.cell(5, 0, 3, 0).c = 330;  // never a tile
  t.cell(5, 0, 3, 1).c = 308;  // never a tile
  t.cell(5, 0, 3, 2).c = 4;    // not available for the tile
  t.cell(5, 0, 3, 3).s = cellSolid;
  t.cell(5, 0, 4, 3).s = cellAirClaimed;  // a cell above in any other state: not exposed
  t.random.doubles.assign(64, 0.5);
  lsTileSurface(t.run, t.run.point(5));
  const PlaceholderIds ph = placeholderIds(t.run.md);
  EXPECT_EQ(t.random.doubleDraws, 63u);
  for (int z : {0, 1, 2, 3}) EXPECT_EQ(t.cell(5, 0, 3, z).p, ph.plate) << z;
  EXPECT_EQ(t.cell(5, 0, 3, 4).p, ph.tile);
  EXPECT_EQ(t.cell(5, 0, 3, 4).c, 2);
  EXPECT_EQ(stud(0, 3, 4), 0);  // a tile bears no stud
  EXPECT_EQ(stud(0, 3, 0), 1);
}

// ---- skin ----

TEST_F(FlatTerrain, SkinDrawsPartThenColourThenTheProbabilityWhenValid) {
  build("ground,2,0,,0.5,2;4;400,,0,,0,0,0,,\n");
  // the first cell: colour 4 is valid for the plate: three draws, 0.25 places
  // the second: colour 401 is not valid: two draws; the third: 0.75 places nothing
  t.random.ints = {0, 1, 0, 2};
  t.random.doubles = {0.25, 0.75};
  t.run.cValData.erase("3024-400");
  const PlaceholderIds ph = placeholderIds(t.run.md);
  lsSkin(t.run, t.run.point(5));
  ASSERT_GE(t.random.log.size(), 8u);
  EXPECT_THAT(std::vector<std::string>(t.random.log.begin(), t.random.log.begin() + 8),
              ElementsAre("i1", "i3", "d", "i1", "i3", "i1", "i3", "d"));
  // the first candidate is (0, 3, 0): a skin plate above it, in the drawn colour
  EXPECT_EQ(t.cell(5, 0, 4, 0).p, ph.plate);
  EXPECT_EQ(t.cell(5, 0, 4, 0).c, 4);
  EXPECT_EQ(t.cell(5, 0, 4, 0).lsm, ground);
  EXPECT_EQ(stud(0, 3, 0), 0);
  EXPECT_EQ(stud(0, 4, 0), 1);  // the new plate shows its stud
  EXPECT_EQ(t.cell(5, 0, 4, 1).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 0, 4, 2).s, cellEmpty);
}

TEST_F(FlatTerrain, SkinMakesItsDrawsOnACoveredStudAndSkipsMaterialsWithoutSkin) {
  build("ground,2,0,,1,2,,0,,0,0,0,,\nbare,2,0,,1,2,,0,,0,0,0,,\n");
  t.run.pointLSD[4](0, 3, 0) = 0;  // covered by a tile, say
  t.cell(5, 0, 3, 1).lsm = t.id("bare");
  t.ls().rows[t.id("bare")].skinColors.clear();  // an empty colour list: no skin, no draw
  t.cell(5, 0, 3, 2).lsm = 0;                    // "0" has no skin parts
  t.random.doubles.assign(64, 0);
  lsSkin(t.run, t.run.point(5));
  EXPECT_EQ(t.cell(5, 0, 4, 0).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 0, 4, 1).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 0, 4, 2).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 0, 4, 3).s, cellSolid);
  EXPECT_EQ(t.random.intDraws, 2u * 62);
  EXPECT_EQ(t.random.doubleDraws, 62u);
}

// ---- objects ----

const char* const kStone =
    "0 stone\n"
    "1 16 0 0 0 origin\n"
    "1 71 0 -24 0 1 0 0 0 1 0 0 0 1 3005.dat\n"
    "2 0 1 0\n"
    "2 1 1 0\n"
    "5 0 0 0\n"
    "6 1\n";

TEST_F(FlatTerrain, ObjectsScatterOnFreeStudsWithoutOverlap) {
  t.object("stone", kStone);
  build("ground,2,0,,0,2,,0,,0,0,0,stone,\n");
  lsObjectReplace(t.run.rng, t.run, t.run, "stone", "ground");
  const auto& placed = t.ls().lsObjectPartPlacementArr;
  ASSERT_EQ(placed.size(), 32u);  // every other row of columns: each takes its neighbour in x
  std::set<std::array<int, 3>> taken;
  for (const auto& p : placed) {
    EXPECT_EQ(p.x % 2, 0);
    EXPECT_EQ(p.y, 4);
    EXPECT_EQ(p.r, 0);
    EXPECT_EQ(p.o, "stone");
    taken.insert({p.x, p.y, p.z});
  }
  EXPECT_EQ(taken.size(), 32u);
  long marked = 0;
  for (int x = 0; x < 9; ++x)
    for (int z = 0; z < 8; ++z)
      if (t.cell(5, x, 4, z).p == objectCellMarkId) {
        ++marked;
        EXPECT_EQ(stud(x, 4, z), 0);
      }
  EXPECT_EQ(marked, 64);
  // per candidate: a double, then a whole number for the turn
  EXPECT_EQ(t.random.doubleDraws, 32u);
  EXPECT_EQ(t.random.intDraws, 32u);
}

TEST_F(FlatTerrain, ObjectsNeverStandOnObjectCellsOrOutsideUprightVoxels) {
  t.object("stone", kStone);
  build("ground,2,0,,0,2,,0,,0,0,0,stone,\n");
  // a cell of an earlier object: solid, its stud covered
  pointT& mark = t.cell(5, 2, 3, 2);
  mark.p = objectCellMarkId;
  t.run.pointLSD[4](2, 3, 2) = 0;
  // the anchor cell of column (4, 5) lies in a sideways voxel
  t.master(5, 4, 4, 5).or_ = 1;
  // a ground cell without stud, for the ground test of (6, 0)
  t.random.ints.assign(64, 0);
  lsObjectReplace(t.run.rng, t.run, t.run, "stone", "ground");
  for (const auto& p : t.ls().lsObjectPartPlacementArr) {
    EXPECT_FALSE(p.x == 2 && p.z == 2);
    EXPECT_FALSE(p.x == 4 && (p.z == 4 || p.z == 5));  // the voxel holds both columns
  }
}

TEST_F(FlatTerrain, CellsOfPlacedPartsWithoutAStudOnTopLoseTheirStudFlag) {
  build("ground,2,0,,0,2,,0,,0,0,0,,\n");
  t.run.md.define(platePlaceholder).studs = {{Pt{{0, 1, 0, 0}, 3}}};
  // a part over two cells of which only the first carries a stud, turned once
  const PartId slope = t.run.md.intern("slope");
  t.run.md.define(slope).studs = {{}, {Pt{{0, 1, 0, 0}, 3}}, {}, {}};
  t.run.md.placements(slope).push_back(Placement{piID{slope, 0, 2, 3, 2, 52, 5}, partInstance{}});
  for (int z : {2, 3}) {
    pointT& c = t.cell(5, 2, 3, z);
    c.p = slope;
    c.i = 0;
  }
  // a tile placeholder has no stud
  t.cell(5, 4, 3, 4).p = t.run.md.intern(tilePlaceholder);
  t.cell(5, 4, 3, 4).i = 0;
  t.run.md.placements(t.cell(5, 4, 3, 4).p)
      .push_back(Placement{piID{t.cell(5, 4, 3, 4).p, 0, 4, 3, 4, 1, 5}, partInstance{}});
  lsClearCoveredStuds(t.run, t.run);
  EXPECT_EQ(stud(2, 3, 2), 1);
  EXPECT_EQ(stud(2, 3, 3), 0);
  EXPECT_EQ(stud(4, 3, 4), 0);
  EXPECT_EQ(stud(0, 3, 0), 1);  // a plate placeholder keeps its stud
  EXPECT_EQ(stud(0, 4, 0), 1);  // empty cells are left alone
}

TEST_F(FlatTerrain, AnObjectWithAlternativesDrawsForEveryCellOfItsMaterial) {
  t.object("stone", std::string(kStone) + "7 pebble\n");
  t.object("pebble", "0 pebble\n6 0\n");
  build("ground,2,0,,0,2,,0,,0,0,0,stone,\n");
  // the material of the cells under the air counts too: give one air column the material
  t.cell(5, 7, 10, 7).lsm = ground;
  lsObjectReplace(t.run.rng, t.run, t.run, "stone", "ground");
  // one whole number at the first cell of the material, then the alternative (which has none)
  // stays: a double for each of the 64 candidates, none for the air cell, no placement
  EXPECT_EQ(t.random.intDraws, 1u);
  EXPECT_EQ(t.random.doubleDraws, 64u);
  EXPECT_TRUE(t.ls().lsObjectPartPlacementArr.empty());
}

TEST(LandscapeObjectLines, ArePlacedOnTheSurfaceCellsTopAndTurnWithTheirMatrices) {
  LandscapeRun t;
  t.object("o",
           "1 16 0 0 0 origin\n"
           "1 4 0 -24 0 1 0 0 0 1 0 0 0 1 3005.dat\n"
           "1 15 10 -48 0 1 0 0 0 1 0 0 0 1 3024.dat\n"
           "1 2 0 -56 0 1 0 0 0 1 0 0 0 1 3070b.dat\n"
           "3 3024 1 14\n"
           "3 3070b 1 14\n"
           "4 3070b 0\n"
           "6 1\n");
  t.table("g,2,0,,0,2,,0,,0,0,0,o,\n");
  lsSetup(t.run);
  t.run.settings.instructions = true;
  LandscapeData& st = t.ls();
  st.lsObjectPartPlacementArr = {{3, 10, 4, "o", 0}, {3, 10, 4, "o", 1}};
  t.random.ints = {1, 0};
  t.random.doubles = {0.5, 0.5};
  const std::vector<lsObjectBufferT> objects = lsObjectLines(t.run.rng, t.run, t.run);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].b,
            "\n1 4 70 -104 90 1 0 0 0 1 0 0 0 1 3005.dat"
            "\n1 14 80 -128 90 1 0 0 0 1 0 0 0 1 3024.dat");
  EXPECT_EQ(objects[1].b,
            "\n1 4 70 -104 90 0 0 1 0 1 0 -1 -0 -0 3005.dat"
            "\n1 1 70 -128 80 0 0 1 0 1 0 -1 -0 -0 3024.dat");
  EXPECT_EQ(objects[0].y, -88);
  EXPECT_EQ(t.run.partsPlaced[0], 4);
  // per placement: the keep draw of the tile (never kept, its colour never drawn), the colour
  // of the kept plate
  EXPECT_THAT(t.random.log, ElementsAre("i2", "d", "i2", "d"));
}

// ---- understructure ----

class Understructure : public FlatTerrain {
 protected:
  void SetUp() override {
    build("ground,2,0,,0,2,,0,,0,0,0,,\n");
    plate12 = t.run.md.intern("3023");
    PartDef& rec = t.run.md.define(plate12);
    rec.type = PartType::plate;
    rec.pa = {PointList{Pt{{0, 0, 0, 0}, 3}, Pt{{0, 0, 1, 0}, 3}}};
    groove = t.run.md.intern("3069b");
    t.run.md.define(groove).type = PartType::tile;
    t.run.md.define(t.run.md.find(platePlaceholder)).type = PartType::plate;
    t.run.md.define(t.run.md.find(tilePlaceholder)).type = PartType::tile;
    t.run.mi = {"3023", "3069b", "3024", "3070b"};
  }
  // an instance of the 1 x 2 plate at (3, 4, 3)-(3, 4, 4) in colour 4, every examined neighbour
  // a solid placeholder
  void placePlate() {
    t.run.md.placements(plate12).push_back(Placement{piID{plate12, 0, 3, 4, 3, 51, 5}, partInstance{}, 4});
    for (int z : {3, 4}) {
      pointT& c = t.cell(5, 3, 4, z);
      c.p = plate12;
      c.i = 0;
      c.s = cellSolid;
    }
    for (auto [x, y, z] :
         {std::array<int, 3>{2, 4, 3}, {2, 4, 4}, {4, 4, 3}, {4, 4, 4}, {3, 5, 3}, {3, 5, 4}, {3, 4, 2}, {3, 4, 5}})
      t.plate(5, x, y, z, ground);
  }
  PartId plate12 = 0, groove = 0;
};

TEST_F(Understructure, HiddenPartsTurnNeutralAndExposedOnesKeepTheirColour) {
  struct Case {
    const char* what;
    std::array<int, 3> cell;
    int state;  // -1: a landscape object cell; -2: a grooved tile
    bool neutral;
  };
  const Case cases[] = {
      {"covered all round", {3, 5, 3}, cellSolid, true},
      {"a void neighbour covers", {3, 5, 3}, cellVoid, true},
      {"the cell below is not examined", {3, 3, 3}, cellEmpty, true},
      {"an empty neighbour exposes", {3, 5, 4}, cellEmpty, false},
      {"an air-claimed neighbour exposes", {2, 4, 3}, cellAirClaimed, false},
      {"an object cell exposes", {4, 4, 4}, -1, false},
      {"a grooved tile exposes", {3, 4, 5}, -2, false},
  };
  for (const Case& c : cases) {
    LandscapeRun& run = t;
    for (int x = 0; x < 8; ++x)
      for (int y = 4; y < 7; ++y)
        for (int z = 0; z < 8; ++z) run.cell(5, x, y, z) = pointT{};
    run.run.md.placements(plate12).clear();
    placePlate();
    pointT& n = run.cell(5, c.cell[0], c.cell[1], c.cell[2]);
    if (c.state == -1) n.p = objectCellMarkId;
    else if (c.state == -2) n.p = groove;
    else n.s = static_cast<std::uint8_t>(c.state);
    // the cells of a part that does not show turn neutral, so that the repair may lay a part
    // across them and their neighbours, and the part keeps its colour; a part that shows keeps its
    // cells' colours, and so does a neighbour open to the empty cell beside it
    for (int z : {3, 4}) run.cell(5, 3, 4, z).c = 4;
    lsNeutralHiddenCells(run.run.md, run.run.point(5));
    for (int z : {3, 4}) EXPECT_EQ(run.cell(5, 3, 4, z).c, c.neutral ? neutralColorPlaceholder : 4) << c.what;
    EXPECT_EQ(run.run.md.placements(plate12)[0].c, 4) << c.what;
    EXPECT_EQ(run.cell(5, 2, 4, 4).c, 2) << c.what;
    lsRecolorInterior(run.run, run.run);
    EXPECT_EQ(run.run.md.placements(plate12)[0].c == neutralColorPlaceholder, c.neutral) << c.what;
  }
}

// At writing, a part that shows takes a colour of its material instead of a placeholder colour,
// and so does one in the terrain edges' colour that shows inside the terrain; the edges' colour
// stays on the sides that meet the next landscape, and hidden parts keep the placeholder colours.
TEST_F(Understructure, ShownPartsTakeTheirMaterialsColourAndTheEdgesKeepTheirsOnlyOutside) {
  t.run.cd[0].active = true;  // black was sent: the edges' colour
  LandscapeData& st = t.ls();
  for (int x = 0; x < 8; ++x)
    for (int z = 0; z < 8; ++z)
      if (!(x == 7 && z == 6)) st.lsElevations[lsCoordKey(x, z)] = 4;
  pointT& neutralShown = t.plate(5, 1, 4, 1, ground, neutralColorPlaceholder);
  pointT& interiorHidden = t.plate(5, 3, 4, 1, ground, lsInteriorColorPlaceholder);
  pointT& edgeToTheSky = t.plate(5, 5, 4, 1, ground, 0);
  pointT& ownColour = t.plate(5, 7, 4, 1, ground, 4);
  // two edge plates under the top, each with the cell beside it at x = 7 empty: over a column
  // of the height map, and over one without (the terrain's side)
  for (int z : {4, 6}) {
    t.cell(5, 6, 3, z).c = 0;
    t.plate(5, 6, 4, z, ground);
    t.cell(5, 7, 3, z) = pointT{};
  }
  // the 1 x 2 plate at (x, 4, 5)-(x, 4, 6) in `colour`, its top open
  auto place = [&](int x, int colour) {
    Placements& placed = t.run.md.placements(plate12);
    const auto i = static_cast<std::int32_t>(placed.size());
    placed.push_back(Placement{piID{plate12, i, x, 4, 5, 51, 5}, partInstance{}, colour});
    for (int z : {5, 6}) {
      pointT& c = t.cell(5, x, 4, z);
      c = pointT{colour, i, plate12, cellSolid, 0, ground};
    }
    return i;
  };
  const std::int32_t black = place(1, 0), hidden = place(3, neutralColorPlaceholder);
  const PartId ph = placeholderIds(t.run.md).plate;
  lsColorShownParts(t.run, [&](PartId p, std::int32_t i) {
    return (p == ph && i == interiorHidden.i) || (p == plate12 && i == hidden);
  });
  EXPECT_EQ(neutralShown.c, 2);
  EXPECT_EQ(interiorHidden.c, lsInteriorColorPlaceholder);
  EXPECT_EQ(edgeToTheSky.c, 2);
  EXPECT_EQ(ownColour.c, 4);
  EXPECT_EQ(t.cell(5, 6, 3, 4).c, 2);
  EXPECT_EQ(t.cell(5, 6, 3, 6).c, 0);
  EXPECT_EQ(t.run.md.placements(plate12)[static_cast<std::size_t>(black)].c, 2);
  EXPECT_EQ(t.run.md.placements(plate12)[static_cast<std::size_t>(hidden)].c, neutralColorPlaceholder);
}

TEST_F(Understructure, EnclosedPlateholdersTurnNeutralButNotBesideTilesOrAtIndexZero) {
  const PlaceholderIds ph = placeholderIds(t.run.md);
  // a block of plates 3 high over the surface at plate 3
  for (int x = 0; x < 8; ++x)
    for (int z = 0; z < 8; ++z)
      for (int y = 4; y < 6; ++y) t.plate(5, x, y, z, ground, 2);
  pointT& tileNext = t.cell(5, 5, 4, 6);
  convertPlaceholder(t.run.md, ph.tile, tileNext, 5, 5, 4, 6);
  lsRecolorPlates(t.run.md, t.run.point(5));
  EXPECT_EQ(t.cell(5, 3, 4, 3).c, neutralColorPlaceholder);
  EXPECT_EQ(t.cell(5, 0, 4, 3).c, 2);  // index 0: its neighbour at -1 is outside the grid
  EXPECT_EQ(t.cell(5, 3, 5, 3).c, 2);  // the top layer is exposed
  EXPECT_EQ(t.cell(5, 5, 4, 5).c, 2);  // next to the tile
  EXPECT_EQ(t.cell(5, 5, 4, 6).c, 2);  // the tile itself
}

TEST_F(Understructure, SurfaceGapsCloseOverHiddenColoursOnly) {
  const PlaceholderIds ph = placeholderIds(t.run.md);
  t.cell(5, 1, 3, 1).c = lsInteriorColorPlaceholder;
  t.cell(5, 2, 3, 2).c = neutralColorPlaceholder;
  t.cell(5, 5, 3, 5).c = lsColumnColorPlaceholder;
  t.master(5, 5, 5, 5).or_ = 1;  // above the gap a sideways voxel
  t.cell(5, 7, 3, 7).c = lsInteriorColorPlaceholder;
  t.cell(5, 7, 3, 7).p = objectCellMarkId;  // a landscape object's cell is no surface
  t.random.ints = {0, 0};
  lsFixSurfaceGaps(t.run);
  EXPECT_EQ(t.cell(5, 1, 4, 1).p, ph.plate);
  EXPECT_EQ(t.cell(5, 1, 4, 1).lsm, ground);
  EXPECT_EQ(t.cell(5, 1, 4, 1).c, 2);
  EXPECT_EQ(t.cell(5, 2, 4, 2).p, ph.plate);
  EXPECT_EQ(t.cell(5, 5, 4, 5).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 7, 4, 7).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 0, 4, 0).s, cellEmpty);  // colour 2 is visible: left open
  EXPECT_EQ(t.cell(5, 1, 5, 1).s, cellEmpty);  // a gap plate is never the cell below a gap
  EXPECT_EQ(t.random.intDraws, 2u);
}

// An object stays where a live part shows a stud at each of its ground cells: not on a tile, nor
// on a part taken out, nor half on one.
TEST_F(FlatTerrain, AnObjectStaysOnlyWhereEachOfItsGroundCellsShowsTheStudOfALivePart) {
  build("ground,2,0,,0,2,,0,,0,0,0,,\n");
  t.run.md.define(platePlaceholder).studs = {{Pt{{0, 1, 0, 0}, 3}}};
  const PartId tile = t.run.md.intern(tilePlaceholder);
  for (int x : {4, 3}) convertPlaceholder(t.run.md, tile, t.cell(5, x, 3, 4), 5, x, 3, 4);
  const pointT& gone = t.cell(5, 6, 3, 6);
  t.run.md.retire(gone.p, gone.i);
  LandscapeData& st = t.ls();
  st.lsObjectDataDict["stone"].col[0] = {LsCell{0, 1, 0}};
  st.lsObjectDataDict["pair"].gnd[0] = {LsCell{0, 0, 0}, LsCell{1, 0, 0}};
  st.lsObjectDataDict["pair"].col[0] = {LsCell{0, 1, 0}, LsCell{1, 1, 0}};
  st.lsObjectPartPlacementArr = {
      {1, 4, 1, "stone", 0}, {4, 4, 4, "stone", 0}, {6, 4, 6, "stone", 0}, {2, 4, 4, "pair", 0}, {1, 4, 6, "pair", 0}};
  for (const lsObjectPlacementT& p : st.lsObjectPartPlacementArr)
    for (const LsCell& d : st.lsObjectDataDict[p.o].col[0])
      t.cell(5, p.x + d[0], p.y - 1 + d[1], p.z + d[2]).p = objectCellMarkId;
  EXPECT_EQ(lsDropUnsupportedObjects(t.run, t.run, st), 3);
  ASSERT_EQ(st.lsObjectPartPlacementArr.size(), 2u);
  EXPECT_EQ(st.lsObjectPartPlacementArr[0].x, 1);
  EXPECT_EQ(st.lsObjectPartPlacementArr[1].o, "pair");
  EXPECT_EQ(st.lsObjectPartPlacementArr[1].z, 6);
  // the cells of the objects taken out are free again
  for (auto [x, z] : {std::array<int, 2>{4, 4}, {6, 6}, {2, 4}, {3, 4}}) EXPECT_EQ(t.cell(5, x, 4, z).p, noPartId) << x;
  EXPECT_EQ(t.cell(5, 1, 4, 1).p, objectCellMarkId);
}

TEST(LandscapeHolding, FragmentsNothingHoldsGoWithTheObjectsOnThemAndLargerPiecesStay) {
  testing::GridFixture f(8, 8, 8, {.landscape = true});
  // the landscape: a stack of six plates; a stack of five apart from it, larger than a fragment;
  // a stack of two and a plate alone
  for (int y = 0; y < 6; ++y) f.cell(5, 1, y, 1, '#');
  for (int y = 0; y < 5; ++y) f.cell(5, 3, y, 5, '#');
  f.cell(5, 5, 0, 1, '#');
  f.cell(5, 5, 1, 1, '#');
  f.cell(5, 5, 0, 5, '#');
  // a one-cell object on the landscape and one on the stack of two
  LandscapeData& st = f.run;
  st.lsObjectDataDict["stone"].col[0] = {LsCell{0, 1, 0}};
  for (auto [x, y, z] : {std::array<int, 3>{1, 6, 1}, {5, 2, 1}}) {
    st.lsObjectPartPlacementArr.push_back({x, y, z, "stone", 0});
    f.cell(5, x, y, z) = {0, 0, objectCellMarkId, cellSolid, 0, 0};
  }
  EXPECT_EQ(lsDropUnheld(f.run.settings, f.run, f.run, st, f.placement), 3);
  for (auto [x, y, z] : {std::array<int, 3>{5, 0, 1}, {5, 1, 1}, {5, 0, 5}, {5, 2, 1}})
    EXPECT_EQ(f.cell(5, x, y, z).s, cellEmpty) << x << " " << y << " " << z;
  long live = 0;
  for (const Placement& p : f.run.md.placements(f.plate)) live += p.loc.v;
  EXPECT_EQ(live, 11);
  EXPECT_EQ(f.cell(5, 3, 4, 5).s, cellSolid);
  ASSERT_EQ(st.lsObjectPartPlacementArr.size(), 1u);
  EXPECT_EQ(st.lsObjectPartPlacementArr[0].y, 6);
  EXPECT_EQ(f.cell(5, 1, 6, 1).p, objectCellMarkId);
  // nothing more to take out
  EXPECT_EQ(lsDropUnheld(f.run.settings, f.run, f.run, st, f.placement), 0);
}

// The share said counts each object's elements with the part it stands on: held on the kept
// piece, loose on a piece not kept or on nothing.
TEST(LandscapeHolding, AnObjectsElementsHoldAsThePartItStandsOn) {
  testing::GridFixture f(8, 8, 8, {.landscape = true});
  for (int y = 0; y < 6; ++y) f.cell(5, 1, y, 1, '#');
  f.cell(5, 5, 0, 5, '#');
  ConnectivityState scan;
  processConnectivity(f.run, f.run, scan);
  CaptureConsole out;
  analyzeConnectivity(1, out, scan, false);
  const HeldCount terrain = heldCount(f.run, scan);
  ASSERT_EQ(terrain.parts, 7);
  ASSERT_EQ(terrain.loose, 1);
  LandscapeData& st = f.run;
  st.lsObjectDataDict["stone"];
  // on the stack, on the plate alone, over an empty cell
  st.lsObjectPartPlacementArr = {{1, 6, 1, "stone", 0}, {5, 1, 5, "stone", 0}, {3, 1, 3, "stone", 0}};
  const HeldCount all = lsHeldWithObjects(terrain, f.run, st, scan, {3, 2, 1});
  EXPECT_EQ(all.parts, 13);
  EXPECT_EQ(all.loose, 4);
  // counts that are not one per object change nothing
  EXPECT_EQ(lsHeldWithObjects(terrain, f.run, st, scan, {3}).parts, 7);
}

}  // namespace
}  // namespace kelvaro
