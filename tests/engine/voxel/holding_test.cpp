// Which sideways master voxels can be held, on small hand-made voxel fixtures.
#include "engine/voxel/holding.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/colorvalidate.h"
#include "engine/voxel/grid_mapping.h"
#include "support/solid_fixture.h"

namespace kelvaro {
namespace {

using solidtest::SolidRun;
using Voxel = std::array<int, 3>;

constexpr SidewaysHolders kBoth{true, true};
constexpr SidewaysHolders kSideStudsOnly{true, false};
constexpr SidewaysHolders kBracketsOnly{false, true};
constexpr SidewaysHolders kNone{false, false};

TEST(VoxelsHold, OnlyAStudIntoAnUndersideHolds) {
  // grid ids name the directions: 1 +z, 2 -x, 3 -z, 4 +x, 5 +y, 6 -y
  struct Case {
    const char* what;
    int a, b, u;
    SidewaysHolders holders;
    bool holds;
  } cases[] = {
      {"one direction: plates hold each other", 1, 1, 4, kNone, true},
      {"one direction, stacked along the studs", 4, 4, 4, kNone, true},
      {"upright beside a voxel whose underside faces it: a side stud enters", 5, 4, 4, kSideStudsOnly, true},
      {"the same without parts with side studs", 5, 4, 4, kBracketsOnly, false},
      {"upright beside a voxel whose studs face it", 5, 2, 4, kBoth, false},
      {"upright beside a voxel whose side faces it", 5, 1, 4, kBoth, false},
      {"sideways under an upright one: a side stud up into its underside", 1, 5, 5, kSideStudsOnly, true},
      {"the same seen from above", 5, 1, 6, kSideStudsOnly, true},
      {"two undersides face each other", 2, 4, 4, kBoth, false},
      {"two stud faces face each other", 4, 2, 4, kBoth, false},
      {"sideways beside sideways, underside toward it", 1, 4, 4, kSideStudsOnly, true},
      {"a bracket on an upright voxel carries the sideways one above", 5, 3, 5, kBracketsOnly, true},
      {"the same seen from above", 3, 5, 6, kBracketsOnly, true},
      {"no bracket under an upright voxel", 3, 5, 5, kBracketsOnly, false},
      {"a downward voxel under an upright one: undersides face", 6, 5, 5, kBoth, false},
      {"a sideways stud down into a downward voxel's underside", 1, 6, 6, kSideStudsOnly, true},
  };
  for (const auto& c : cases) EXPECT_EQ(voxelsHold(c.a, c.b, c.u, c.holders), c.holds) << c.what;
}

TEST(VoxelsHold, AHolderHoldsFromTheVoxelItStandsIn) {
  // the same joints as above with the holders of one voxel only: a side stud or a bracket lies in
  // the voxel whose part carries the other
  struct Case {
    const char* what;
    int a, b, u;
    bool inFirst, holds;
  } cases[] = {
      {"a side stud from the upright voxel into the underside beside it", 5, 4, 4, true, true},
      {"the same without a holder in the upright voxel", 5, 4, 4, false, false},
      {"a side stud up from the sideways voxel below", 1, 5, 5, true, true},
      {"the same seen from above: the holder lies in the second voxel", 5, 1, 6, false, true},
      {"seen from above without a holder below", 5, 1, 6, true, false},
      {"a bracket on the upright voxel below", 5, 3, 5, true, true},
      {"a bracket seen from above", 3, 5, 6, false, true},
      {"one direction needs no holder", 4, 4, 2, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(voxelsHold(c.a, c.b, c.u, c.inFirst ? kBoth : kNone, c.inFirst ? kNone : kBoth), c.holds) << c.what;
}

// A plate with side studs at plate level 1 and a brick with side studs at level 3, the two rows
// of studs of a sideways plate, in an uncoloured model of neutral colour 7 with colour 15 sent
// too: the holders count as placeable anywhere only where colour 7 has both rows.
TEST(PlaceableHolders, SideStudsHoldAnywhereOnlyWhenTheNeutralColourReachesBothRowsOfStuds) {
  struct Case {
    const char* what;
    bool plateInNeutral, brickInNeutral;
    bool shown;
  } cases[] = {
      {"both in the neutral colour", true, true, true},
      {"only the brick: its row alone", false, true, false},
      {"neither", false, false, false},
  };
  for (const auto& c : cases) {
    SolidRun sr;
    RunState& run = sr.run();
    run.settings.neutralColor = 7;
    run.cd[7].active = run.cd[15].active = true;
    run.mi = {"99206", "87087"};
    for (const auto& [number, level, inNeutral] :
         {std::tuple{"99206", 1, c.plateInNeutral}, std::tuple{"87087", 3, c.brickInNeutral}}) {
      PartDef& part = run.md.define(number);
      part.type = PartType::snot;
      part.a = true;
      part.sl = level;
      run.cValData[std::string(number) + "-7"] = priceData{inNeutral, 0.1, 0.1, 0.1, 0.1, 100, 1000};
      run.cValData[std::string(number) + "-15"] = priceData{true, 0.05, 0.05, 0.05, 0.05, 100, 1000};
    }
    run.colorsValidated = true;
    calculateCheapestColors(run.settings, run);
    const PlaceableHolders holders = placeableHolders(run);
    EXPECT_EQ(holders.shown.sideStuds, c.shown) << c.what;
    EXPECT_TRUE(holders.inside.sideStuds) << c.what << ": hidden inside in colour 15";
    EXPECT_FALSE(holders.inside.brackets) << c.what;
  }
}

struct Fixture {
  SolidRun sr;
  explicit Fixture(int dom = 30) { sr.domain(dom, dom, dom); }
  RunState& run() { return sr.run(); }
  pointvT& at(const Voxel& v) { return run().pointv(v[0], v[1], v[2]); }
  // solid voxels of direction d over the box [lo, hi] of master indices (odd, inclusive)
  void fill(const Voxel& lo, const Voxel& hi, int d) {
    for (int x = lo[0]; x <= hi[0]; x += 2)
      for (int y = lo[1]; y <= hi[1]; y += 2)
        for (int z = lo[2]; z <= hi[2]; z += 2) {
          at({x, y, z}).s = 1;
          at({x, y, z}).or_ = static_cast<std::int8_t>(d);
        }
  }
  void setFull(const Voxel& lo, const Voxel& hi, bool full) {
    for (int x = lo[0]; x <= hi[0]; x += 2)
      for (int y = lo[1]; y <= hi[1]; y += 2)
        for (int z = lo[2]; z <= hi[2]; z += 2) at({x, y, z}).full = full;
  }
  long sideways() {
    long n = 0;
    for (int x = 1; x < run().domx; x += 2)
      for (int y = 1; y < run().domy; y += 2)
        for (int z = 1; z < run().domz; z += 2) n += at({x, y, z}).s == 1 && at({x, y, z}).or_ != 5;
    return n;
  }
};

TEST(HoldSideways, AWallTwoVoxelsDeepOnAnUprightCoreKeepsItsDirection) {
  // an upright core with a forward-facing wall 2 voxels deep and 5 x 5 across on its +z face
  Fixture f;
  f.fill({1, 1, 1}, {9, 9, 9}, 5);
  f.fill({1, 1, 11}, {9, 9, 13}, 1);
  EXPECT_EQ(holdSideways(f.run(), kBoth), 0);
  EXPECT_EQ(f.sideways(), 50);
}

TEST(HoldSideways, ThinSmallOrCutOffSidewaysVoxelsTurnUpright) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::pair<Voxel, Voxel>, int>> boxes;  // [lo, hi] and direction
    SidewaysHolders holders;
    long turned;
    long leftSideways;
  } cases[] = {
      {"a wall one voxel deep: too thin to hold its layers",
       {{{{1, 1, 1}, {9, 9, 9}}, 5}, {{{1, 1, 11}, {9, 9, 11}}, 1}},
       kBoth,
       25,
       0},
      {"a patch of 2 x 2 x 2 voxels: too small",
       {{{{1, 1, 1}, {9, 9, 9}}, 5}, {{{1, 1, 11}, {3, 3, 13}}, 1}},
       kBoth,
       8,
       0},
      // a right-facing block beside a left-facing one: their undersides face, so the smaller one
      // is held by nothing and turns
      {"undersides facing cut a block off", {{{{1, 1, 1}, {7, 7, 5}}, 2}, {{{9, 1, 1}, {11, 7, 5}}, 4}}, kBoth, 24, 48},
      {"with no part that holds sideways plates, only the largest set keeps its direction",
       {{{{1, 1, 1}, {9, 9, 9}}, 5}, {{{1, 1, 11}, {9, 9, 13}}, 1}},
       kNone,
       50,
       0},
  };
  for (const auto& c : cases) {
    Fixture f;
    for (const auto& [box, d] : c.boxes) f.fill(box.first, box.second, d);
    EXPECT_EQ(holdSideways(f.run(), c.holders), c.turned) << c.what;
    EXPECT_EQ(f.sideways(), c.leftSideways) << c.what;
  }
}

TEST(HoldSideways, SeparateObjectsKeepTheirOwnLargestSets) {
  // two objects apart, each a sideways block on its own: both keep their direction
  Fixture f;
  f.fill({1, 1, 1}, {7, 7, 5}, 4);
  f.fill({17, 1, 1}, {23, 7, 5}, 1);
  EXPECT_EQ(holdSideways(f.run(), kBoth), 0);
  EXPECT_EQ(f.sideways(), 96);
}

TEST(HoldSideways, AnUprightRegionCutOffBySidewaysVoxelsTakesTheirPlaceUpright) {
  // an upright bar touches the studs of a right-facing block: nothing holds it there, so the
  // block's voxels that it touches turn upright and join it to the rest
  Fixture f;
  f.fill({1, 1, 1}, {9, 9, 9}, 4);    // the block, 5 x 5 x 5, studs toward +x
  f.fill({11, 5, 5}, {19, 5, 5}, 5);  // an upright bar of 5 against its stud face
  const long turned = holdSideways(f.run(), kBoth);
  EXPECT_GT(turned, 0);
  EXPECT_EQ(f.at({9, 5, 5}).or_, 5) << "the block's voxel at the bar turned upright";
  EXPECT_EQ(f.at({1, 1, 1}).or_, 4) << "the far side of the block kept its direction";
  for (int x = 11; x <= 19; x += 2) EXPECT_EQ(f.at({x, 5, 5}).or_, 5);
}

// The region rule: where the model's colour has no part that holds sideways plates, a holder in
// another colour may stand only deep inside the model, where it is hidden; a sideways region
// that only such a holder could tie keeps its direction where the voxels behind it lie deep
// inside, and turns upright elsewhere.
TEST(HoldSideways, HoldersOfAnotherColourHoldOnlyFromDeepInside) {
  // an upright core of 7 x 7 x 7 voxels with a forward-facing wall 2 voxels deep on its +z face
  struct Case {
    const char* what;
    PlaceableHolders holders;
    bool coreFull;  // every voxel of the core and the wall full (all its corners inside)
    long leftSideways;
  } cases[] = {
      {"holders in the model's colour hold the wall anywhere", {kSideStudsOnly, kNone}, false, 98},
      {"holders only hidden, the core deep inside: the wall holds", {kNone, kSideStudsOnly}, true, 98},
      {"holders only hidden, no voxel deep inside: the wall turns upright", {kNone, kSideStudsOnly}, false, 0},
      {"no holder at all: the wall turns upright", {kNone, kNone}, true, 0},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.fill({1, 1, 1}, {13, 13, 13}, 5);
    f.fill({1, 1, 15}, {13, 13, 17}, 1);
    f.setFull({1, 1, 1}, {13, 13, 17}, c.coreFull);
    holdSideways(f.run(), c.holders);
    EXPECT_EQ(f.sideways(), c.leftSideways) << c.what;
  }
}

TEST(HoldSideways, AWallThatHiddenHoldersTieByFewJointsTurnsUpright) {
  // an upright core of 11 x 11 x 11 voxels with a forward-facing wall 2 voxels deep over its whole
  // +z face; how many of the core's voxels behind the wall lie deep inside sets how many hidden
  // holders could tie it
  struct Case {
    const char* what;
    PlaceableHolders holders;
    bool allFull;  // else only the 3 x 3 x 3 voxels round the face's middle and the wall before them
    long leftSideways;
  } cases[] = {
      {"hidden holders along the whole face: the wall holds", {kNone, kSideStudsOnly}, true, 242},
      {"one voxel deep inside behind it: the wall turns upright", {kNone, kSideStudsOnly}, false, 0},
      {"holders in the model's colour hold it anywhere", {kSideStudsOnly, kNone}, false, 242},
  };
  for (const auto& c : cases) {
    Fixture f;
    f.fill({1, 1, 1}, {21, 21, 21}, 5);
    f.fill({1, 1, 23}, {21, 21, 25}, 1);
    if (c.allFull) f.setFull({1, 1, 1}, {21, 21, 25}, true);
    else f.setFull({9, 9, 19}, {13, 13, 23}, true);
    holdSideways(f.run(), c.holders);
    EXPECT_EQ(f.sideways(), c.leftSideways) << c.what;
  }
}

TEST(HoldSideways, AnUprightVoxelOnASidewaysOneThatCannotHoldItTakesItUpright) {
  // a forward-facing wall on an upright core, an upright column standing on the wall's top; the
  // wall's voxels under the column turn upright unless a side stud from them can hold it
  for (bool holdersInWall : {false, true}) {
    SCOPED_TRACE(holdersInWall);
    Fixture f;
    f.fill({1, 1, 1}, {13, 13, 13}, 5);
    f.fill({1, 1, 15}, {13, 13, 17}, 1);
    f.fill({7, 15, 15}, {7, 19, 15}, 5);
    f.setFull({1, 1, 1}, {13, 13, 17}, true);
    holdSideways(f.run(), holdersInWall ? PlaceableHolders{kSideStudsOnly} : PlaceableHolders{kNone, kSideStudsOnly});
    EXPECT_EQ(f.at({7, 13, 15}).or_, holdersInWall ? 1 : 5) << "the wall's voxel under the column";
    EXPECT_EQ(f.at({3, 13, 15}).or_, 1) << "the rest of the wall's top";
  }
}

TEST(HoldSideways, WithoutAHolderASidewaysVoxelWhoseStudsPointIntoAnUprightOneTurnsUpright) {
  // a right-facing block two voxels deep on the +x face of a full upright core, which holds it by
  // holders hidden inside; an upright block on an upright base stands against the lower part of
  // its stud face. The block's outer voxels there can take no holder: they turn upright. With
  // holders of the model's colour they could be tied, and keep their direction.
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown);
    Fixture f;
    f.fill({1, 1, 1}, {9, 13, 9}, 5);
    f.fill({11, 3, 1}, {13, 13, 9}, 4);
    f.fill({11, 1, 1}, {17, 1, 9}, 5);
    f.fill({15, 3, 1}, {17, 5, 9}, 5);
    f.setFull({1, 1, 1}, {13, 13, 9}, true);
    holdSideways(f.run(), shown ? PlaceableHolders{kSideStudsOnly} : PlaceableHolders{kNone, kSideStudsOnly});
    EXPECT_EQ(f.at({13, 3, 5}).or_, shown ? 4 : 5) << "studs against the upright block";
    EXPECT_EQ(f.at({13, 9, 5}).or_, 4) << "studs facing out";
    EXPECT_EQ(f.at({11, 9, 5}).or_, 4);
  }
}

TEST(HiddenHeldRegions, EachPatchSplitsByColourAndOnlyColoursNoHolderIsMadeInMakeRegions) {
  // holders made in Red (4) and White (15) but not in Light Gray (7); an upright core with two
  // forward-facing walls apart on its +z face, one in 7 and one in 4, and a right-facing wall on
  // its +x face whose lower half is 7 and upper half 4
  SolidRun sr;
  RunState& run = sr.run();
  run.settings.doSNOT = true;
  run.settings.neutralColor = 7;
  sr.domain(30, 30, 30);
  run.snotInUse = true;
  for (int code : {4, 7, 15}) run.cd[code].active = true;
  run.mi = {"99206", "87087"};
  for (const auto& [number, level] : {std::pair{"99206", 1}, std::pair{"87087", 3}}) {
    PartDef& part = run.md.define(number);
    part.type = PartType::snot;
    part.a = true;
    part.sl = level;
    for (int code : {4, 7, 15})
      run.cValData[std::string(number) + "-" + std::to_string(code)] =
          priceData{code != 7, 0.1, 0.1, 0.1, 0.1, 100, 1000};
  }
  run.colorsValidated = true;
  calculateCheapestColors(run.settings, run);

  auto fill = [&](const Voxel& lo, const Voxel& hi, int d) {
    for (int x = lo[0]; x <= hi[0]; x += 2)
      for (int y = lo[1]; y <= hi[1]; y += 2)
        for (int z = lo[2]; z <= hi[2]; z += 2) {
          run.pointv(x, y, z).s = 1;
          run.pointv(x, y, z).or_ = static_cast<std::int8_t>(d);
        }
  };
  fill({5, 5, 5}, {17, 17, 17}, 5);
  fill({5, 5, 19}, {9, 17, 21}, 1);
  fill({13, 5, 19}, {17, 17, 21}, 1);
  fill({19, 5, 5}, {21, 17, 17}, 4);
  // the colour of each sideways voxel's cells; one voxel of the gray wall has most of its cells
  // uncoloured, as cells away from the surface are
  const Voxel mostlyUncoloured{7, 11, 21};
  for (int g : {1, 4}) {
    OrientationGrid& grid = run.point(g);
    voxelStamp(grid);
    int seen = 0;
    for (int a = 0; a < grid.cells.len0(); ++a)
      for (int b = 0; b < grid.cells.len1(); ++b)
        for (int c = 0; c < grid.cells.len2(); ++c) {
          const auto m = masterOf(run, grid, a, b, c);
          if (!m || run.pointv((*m)[0], (*m)[1], (*m)[2]).s != 1 || run.pointv((*m)[0], (*m)[1], (*m)[2]).or_ != g)
            continue;
          pointT& cell = grid.cells(a, b, c);
          cell.s = cellSolid;
          const bool gray = g == 1 ? (*m)[0] <= 9 : (*m)[1] <= 9;
          cell.c = gray ? 7 : 4;
          if (*m == mostlyUncoloured && seen++ % 4 != 0) cell.c = neutralColorPlaceholder;
        }
  }

  const std::vector<HiddenHeldRegion> regions = hiddenHeldRegions(run);
  ASSERT_EQ(regions.size(), 2u);
  for (const HiddenHeldRegion& r : regions) {
    EXPECT_EQ(r.colour, 7);
    EXPECT_EQ(r.voxels.size(), 42u) << "3 x 7 x 2 voxels of the gray wall, 2 x 3 x 7 of the gray half";
    const int d = run.pointv(r.voxels[0][0], r.voxels[0][1], r.voxels[0][2]).or_;
    for (const Voxel& v : r.voxels) {
      EXPECT_EQ(run.pointv(v[0], v[1], v[2]).or_, d) << "one patch";
      EXPECT_TRUE(d == 1 ? v[0] <= 9 : v[1] <= 9) << "the gray voxels only";
    }
  }

  // built upright, the regions leave the walls in Red as they were
  for (const HiddenHeldRegion& r : regions) EXPECT_EQ(buildUpright(run, r.voxels), 42);
  EXPECT_EQ(run.pointv(15, 11, 21).or_, 1);
  EXPECT_EQ(run.pointv(21, 15, 11).or_, 4);
  EXPECT_EQ(run.pointv(21, 5, 11).or_, 5);
  EXPECT_TRUE(hiddenHeldRegions(run).empty());
}

}  // namespace
}  // namespace kelvaro
