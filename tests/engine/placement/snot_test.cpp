// Sideways part placement: the side-stud rule, the fit test, passes and reports.
#include "engine/placement/snot.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/base/colorvalidate.h"
#include "engine/placement/connectivity.h"
#include "support/templates_fixture.h"

namespace kelvaro {
namespace {

using testing::PlacementWorld;
using testing::pt;
using testing::pt4;

// a 1 x 1 brick with one side stud on side 0, pointing into the cell beside its bottom plate
PartId addStudBrick(PlacementWorld& w, PointList air = {}) {
  return w.addSideways("87087", "SNOT", {pt(0, 0, 0), pt(0, 1, 0), pt(0, 2, 0)}, air, {pt4(0, 0, 1, 0)}, 2, {0, 3, 0});
}

TEST(VoxelSNOT, StudDirectionFollowsTheGridTheTurnAndTheSide) {
  struct Case {
    int grid, quad, side, voxelOr;
    bool ok;
  };
  const std::vector<Case> cases = {
      {5, 0, 0, 1, true}, {5, 0, 0, 2, false}, {5, 1, 0, 2, true},  {5, 1, 0, 1, false},
      {5, 3, 2, 2, true}, {6, 1, 1, 3, true},  {6, 1, 1, 4, false}, {1, 0, 0, 5, true},
      {1, 0, 1, 4, true}, {4, 2, 1, 1, true},  {2, 3, 0, 3, true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.grid * 100 + tc.quad * 10 + tc.side);
    PlacementWorld w(10, true, true);
    // plate 2 (grids 1, 4, 5) and plate 22 = 24 - 2 counted from the far end (grids 2, 3, 6)
    w.orientCell(tc.grid, 4, 2, 4, tc.voxelOr);
    EXPECT_EQ(voxelSNOT(w.run, w.grid(tc.grid), 4, 2, 4, tc.quad, 2, tc.side), tc.ok);
  }
}

TEST(VoxelSNOT, PlateLevelWithinTheFivePlateCycle) {
  struct Case {
    int grid, plate, level;
    bool ok;
  };
  // grid 2 in a 16-stud domain has 40 plates in use: plate 35 is plate 4 from the far end, and
  // a part standing there counts the cycle the other way (its level 0 is the world's level 4)
  const std::vector<Case> cases = {
      {5, 7, 2, true},  {5, 8, 2, false},  {5, 5, 0, true},   {5, 9, 4, true},   {5, 6, 1, true},
      {5, 8, 3, true},  {2, 35, 0, true},  {2, 35, 4, false}, {2, 35, 2, false}, {2, 37, 2, true},
      {2, 36, 1, true}, {2, 36, 3, false}, {2, 38, 3, true},  {2, 38, 1, false}, {2, 39, 4, true},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.grid * 1000 + tc.plate * 10 + tc.level);
    PlacementWorld w(16, true);
    const int want = vsArr[static_cast<std::size_t>(tc.grid - 1)][0];
    w.orientCell(tc.grid, 4, tc.plate, 4, want);
    EXPECT_EQ(voxelSNOT(w.run, w.grid(tc.grid), 4, tc.plate, 4, 0, tc.level, 0), tc.ok);
  }
}

TEST(VoxelSNOT, AnEmptyOrUncountedVoxelNeverTakesAStud) {
  for (int variant = 0; variant < 2; ++variant) {
    PlacementWorld w(10, true);
    w.orientCell(5, 4, 2, 4, 1, variant == 0 ? 0 : 20);
    if (variant == 1) w.master(5, 4, 2, 4).s = 0;
    EXPECT_FALSE(voxelSNOT(w.run, w.grid(5), 4, 2, 4, 0, 2, 0));
  }
}

// the stud cell of turn k of the stud brick at anchor (5, 2, 5)
std::array<int, 3> studCell(int k) {
  static const std::array<std::array<int, 3>, 4> c = {{{5, 2, 6}, {4, 2, 5}, {5, 2, 4}, {6, 2, 5}}};
  return c[static_cast<std::size_t>(k)];
}

TEST(ReplaceSNOT, PlacesEachTurnWhereItsStudMeetsTheRightRegionInEveryGrid) {
  for (int g = 1; g <= 6; ++g)
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(10 * g + k);
      PlacementWorld w(10, true, true);
      w.orientAll(g);
      PartId id = addStudBrick(w);
      for (int h = 0; h < 3; ++h) w.placeholder(g, 5, 2 + h, 5, 4);
      const auto s = studCell(k);
      w.orientCell(g, s[0], s[1], s[2], vsArr[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(k)]);
      replaceSNOT(w.run, w.placement, id, w.grid(g), rd[static_cast<std::size_t>(g - 1)], false);
      const Placements& placed = w.run.md.placements(id);
      ASSERT_EQ(placed.size(), 1u);
      EXPECT_EQ(placed[0].anchor.q, 10 * g + k + 1);
      EXPECT_EQ(placed[0].anchor.or_, g);
      EXPECT_EQ(placed[0].loc.t, PartType::snot);
      EXPECT_DOUBLE_EQ(placed[0].loc.y, 4);
      EXPECT_EQ(placed[0].c, 4);
      EXPECT_EQ(w.cellsOf(g, id, 0).size(), 3u);
      EXPECT_TRUE(w.placeholdersConsistent());
    }
}

TEST(ReplaceSNOT, WhenTwoTurnsFitTheFirstIsPlaced) {
  PlacementWorld w(10, true);
  w.orientAll(5);
  PartId id = addStudBrick(w);
  for (int h = 0; h < 3; ++h) w.placeholder(5, 5, 2 + h, 5, 4);
  w.orientCell(5, 4, 2, 5, 2);  // turn 1
  w.orientCell(5, 6, 2, 5, 4);  // turn 3
  replaceSNOT(w.run, w.placement, id, w.grid(5), rd[4], false);
  ASSERT_EQ(w.run.md.count(id), 1);
  EXPECT_EQ(w.run.md.placements(id)[0].anchor.q, 52);
}

// the stud brick at (5, 2, 5) in grid 5 with its stud toward a forward region
struct OneFit {
  PlacementWorld w{10, true};
  PartId id;
  explicit OneFit(PointList air = {}) {
    w.orientAll(5);
    id = addStudBrick(w, std::move(air));
    for (int h = 0; h < 3; ++h) w.placeholder(5, 5, 2 + h, 5, 4);
    w.orientCell(5, 5, 2, 6, 1);
  }
  bool fits(bool firstPass) { return snotfree(w.run, w.placement, 5, 2, 5, w.run.md[id], w.grid(5), firstPass, id)[0]; }
};

TEST(Snotfree, FirstPassNeedsFullVoxelsUnlessTileSurfacingBypassesIt) {
  for (int count : {20, 19, 77}) {
    for (bool bypass : {false, true}) {
      SCOPED_TRACE(count * 10 + bypass);
      OneFit f;
      f.w.run.settings.bypassSNOTFirstPassRestrictions = bypass;
      f.w.master(5, 5, 4, 5).sPtCt = static_cast<std::uint8_t>(count);
      EXPECT_EQ(f.fits(true), count == 20 || bypass);
      EXPECT_TRUE(f.fits(false));
    }
  }
}

TEST(Snotfree, OccupiedCellsMustBePlatePlaceholdersOfTheAnchorColour) {
  struct Case {
    const char* name;
    void (*change)(OneFit&);
    bool fits;
  };
  const std::vector<Case> cases = {
      {"as laid", [](OneFit&) {}, true},
      {"other colour", [](OneFit& f) { f.w.cell(5, 5, 3, 5).c = 14; }, false},
      {"neutral cell under a coloured anchor", [](OneFit& f) { f.w.cell(5, 5, 4, 5).c = -1; }, false},
      {"tile placeholder", [](OneFit& f) { f.w.cell(5, 5, 4, 5).p = f.w.tile; }, false},
      {"empty", [](OneFit& f) { f.w.cell(5, 5, 4, 5) = pointT{}; }, false},
      {"stud voxel of another direction", [](OneFit& f) { f.w.orientCell(5, 5, 2, 6, 3); }, false},
      {"stud cell below index 0", [](OneFit& f) { f.w.run.md.define(f.id).sv[0][0].v[1] = -5; }, false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    OneFit f;
    tc.change(f);
    EXPECT_EQ(f.fits(false), tc.fits);
  }
}

// An uncoloured model whose neutral colour (7) the stud brick is not made in: the brick is made
// in colour 15, which is sent, and may stand there only where it is hidden inside the model (the
// writer gives such a part its cheapest colour sent).
TEST(ReplaceSNOT, AHolderNotMadeInTheNeutralColourStandsOnlyWhereItIsHidden) {
  struct Case {
    const char* name;
    bool madeInNeutral, madeInSent;
    int beside;  // the filled cells of the master voxel beside the brick's cells (+x)
    bool placed;
  } cases[] = {
      {"made in the neutral colour", true, true, 12, true},
      {"made only in another colour sent, hidden", false, true, fullVoxelCount, true},
      {"the same beside a full voxel at the border", false, true, fullVoxelBorderMark, true},
      {"made only in another colour sent, beside a voxel with a face open", false, true, 12, false},
      {"made in no colour sent", false, false, fullVoxelCount, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlacementWorld w(10, true);
    w.orientAll(5);
    PartId id = addStudBrick(w);
    for (int h = 0; h < 3; ++h) w.placeholder(5, 5, 2 + h, 5, neutralColorPlaceholder);
    w.orientCell(5, 5, 2, 6, 1);
    w.master(5, 6, 2, 5).sPtCt = static_cast<std::uint8_t>(c.beside);
    RunState& run = w.run;
    run.settings.neutralColor = 7;
    run.cd[7].active = run.cd[15].active = true;
    run.mi = {"87087"};
    run.cValData["87087-7"] = priceData{c.madeInNeutral, 0.1, 0.1, 0.1, 0.1, 100, 1000};
    run.cValData["87087-15"] = priceData{c.madeInSent, 0.05, 0.05, 0.05, 0.05, 100, 1000};
    run.colorsValidated = true;
    calculateCheapestColors(run.settings, run);
    replaceSNOT(run, w.placement, id, w.grid(5), rd[4], false);
    EXPECT_EQ(run.md.count(id), c.placed ? 1 : 0);
  }
}

TEST(Snotfree, AirCellsAreTestedBeforeTheyAreClaimed) {
  // an air cell above the brick: empty, it is claimed; held by a placeholder, the turn fails
  for (bool held : {false, true}) {
    SCOPED_TRACE(held);
    OneFit f({pt(0, 3, 0)});
    if (held) f.w.placeholder(5, 5, 5, 5, 4);
    EXPECT_EQ(f.fits(false), !held);
    replaceSNOT(f.w.run, f.w.placement, f.id, f.w.grid(5), rd[4], false);
    const pointT& c = f.w.cell(5, 5, 5, 5);
    if (held) {
      EXPECT_EQ(c.p, f.w.plate);
      EXPECT_EQ(c.s, cellSolid);
    } else {
      EXPECT_EQ(c.p, f.id);
      EXPECT_EQ(c.s, cellAirClaimed);
    }
    EXPECT_TRUE(f.w.placeholdersConsistent());
  }
}

TEST(ReplaceSNOT, ReportsAfterTheSecondPassOnTheLastGridOnly) {
  struct Case {
    bool firstPass, tileSurface, upsideDown;
    int grid;
    const char* text;
  };
  const std::vector<Case> cases = {
      {true, false, false, 5, ""},
      {false, false, false, 5, "Placed 1 of part 87087 Test 87087\n"},
      {false, true, false, 5, ""},
      {false, false, true, 5, ""},
      {false, false, true, 6, "Placed 1 of part 87087 Test 87087\n"},
      {false, false, false, 1, ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.grid * 1000 + tc.firstPass * 100 + tc.tileSurface * 10 + tc.upsideDown);
    PlacementWorld w(10, true, tc.upsideDown);
    w.run.settings.tileSurface = tc.tileSurface;
    w.run.settings.bypassSNOTFirstPassRestrictions = tc.tileSurface;
    w.orientAll(tc.grid);
    PartId id = addStudBrick(w);
    for (int h = 0; h < 3; ++h) w.placeholder(tc.grid, 5, 2 + h, 5, 4);
    w.orientCell(tc.grid, 5, 2, 6, vsArr[static_cast<std::size_t>(tc.grid - 1)][0]);
    replaceSNOT(w.run, w.placement, id, w.grid(tc.grid), rd[static_cast<std::size_t>(tc.grid - 1)], tc.firstPass);
    EXPECT_EQ(w.run.md.count(id), 1);
    EXPECT_EQ(w.out.text, tc.text);
    EXPECT_EQ(w.run.partsPlaced[1], std::string(tc.text).empty() ? 0 : 1);
  }
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// The stud brick placed at (5, 2, 5) of the upward grid with its side stud toward +z, into a
// master voxel whose forward-grid cells all hold plate placeholders: the stud enters the
// underside of the forward plate in front of it.
struct StudIntoForward {
  testing::PlacementWorld w{10, true};
  PartId id;
  std::array<int, 3> voxel;
  StudIntoForward() {
    w.orientAll(5);
    id = addStudBrick(w);
    // the cell each side stud faces, as the catalogue lists it beside the stud; the scan walks
    // the priority list
    w.run.md.define(id).av = w.run.md[id].sv;
    w.run.mi = {"87087", platePlaceholder, tilePlaceholder};
    for (int h = 0; h < 3; ++h) w.placeholder(5, 5, 2 + h, 5, 4);
    w.orientCell(5, 5, 2, 6, 1);
    voxel = masterIndexOf(w.run, 5, 5, 2, 6);
    const Grid3<pointT>& forward = w.grid(1).cells;
    for (int x = 0; x < forward.len0(); ++x)
      for (int y = 0; y < forward.len1(); ++y)
        for (int z = 0; z < forward.len2(); ++z)
          if (masterIndexOf(w.run, 1, x, y, z) == voxel) w.placeholder(1, x, y, z, 4);
    replaceSNOT(w.run, w.placement, id, w.grid(5), rd[4], false);
  }
  // the grid ids of the brick's links
  std::vector<int> linkedGrids() {
    ConnectivityState st;
    processConnectivity(w.run, w.run, st);
    std::vector<int> grids;
    for (const piID& o : linksOf(w.run, st, w.run.md.placements(id).at(0).anchor)) grids.push_back(o.or_);
    return grids;
  }
};

TEST(SideStudLinks, AStudGripsOnlyARegionBuiltTheWayItPoints) {
  StudIntoForward s;
  ASSERT_EQ(s.w.run.md.count(s.id), 1);
  const auto before = s.linkedGrids();
  EXPECT_EQ(std::count(before.begin(), before.end(), 1), 1) << "the forward plate in front of the stud";
  // the voxel in front turns upright after the brick was placed, with upright placeholders in
  // its cells: the stud now meets their sides, which hold nothing
  s.w.master(5, 5, 2, 6).or_ = 5;
  const Grid3<pointT>& up = s.w.grid(5).cells;
  for (int x = 0; x < up.len0(); ++x)
    for (int y = 0; y < up.len1(); ++y)
      for (int z = 0; z < up.len2(); ++z)
        if (masterIndexOf(s.w.run, 5, x, y, z) == s.voxel && up(x, y, z).s == cellEmpty) s.w.placeholder(5, x, y, z, 4);
  EXPECT_EQ(s.linkedGrids(), std::vector<int>{}) << "the brick holds to nothing";
}

}  // namespace
}  // namespace kelvaro
