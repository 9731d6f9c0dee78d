// Terrain preparation, the landscape fills and the material variation passes: their effects on
// small fixtures and the number and order of their draws.
#include "engine/landscape/terrain.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/colorvalidate.h"
#include "engine/landscape/fills.h"
#include "engine/landscape/setup.h"
#include "engine/landscape/variation.h"
#include "engine/voxel/subdivision.h"
#include "support/landscape_fixture.h"

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using testing::LandscapeRun;

// a table with materials and their colours; "3024" is valid in colour 2 only
void setUp(LandscapeRun& t, const std::string& rows) {
  t.table(rows);
  t.run.md.intern(platePlaceholder);
  t.run.md.intern(tilePlaceholder);
  lsSetup(t.run);
  priceData valid;
  valid.valid = true;
  t.run.cValData["3024-2"] = valid;
}

pointT cellOf(LandscapeRun& t, const std::string& material) {
  pointT c;
  c.p = t.run.md.find(platePlaceholder);
  c.lsm = t.id(material);
  return c;
}

TEST(LsColor, DrawsUntilAValidColourAtMostAHundredTimes) {
  LandscapeRun t;
  setUp(t,
        "valid,2;4,0,,0,2,,0,,0,0,0,,\n"
        "never,4;5,0,,0,2,,0,,0,0,0,,\n"
        "minus,-1,0,,0,2,,0,,0,0,0,,\n");
  t.random.ints = {0};
  // the first colour drawn is valid: one draw
  EXPECT_EQ(lsColor(t.run, cellOf(t, "valid")), 2);
  EXPECT_THAT(t.random.log, ElementsAre("i2"));
  // no colour is ever valid: a hundred draws, the last colour drawn
  t.random.reset();
  t.random.ints.assign(100, 0);
  t.random.ints.back() = 1;
  EXPECT_EQ(lsColor(t.run, cellOf(t, "never")), 5);
  EXPECT_EQ(t.random.intDraws, 100u);
  // the material "0" and a material without row have no colours: no draw
  t.random.reset();
  EXPECT_EQ(lsColor(t.run, cellOf(t, "0")), neutralColorPlaceholder);
  EXPECT_EQ(lsColor(t.run, cellOf(t, "unknown")), neutralColorPlaceholder);
  EXPECT_TRUE(t.random.log.empty());
  // a drawn -1 is accepted for a negative code's rule (a landscape colours from its materials)
  // and returned as 2
  t.run.colorsFromModel = true;
  EXPECT_EQ(lsColor(t.run, cellOf(t, "minus")), 2);
  EXPECT_EQ(t.random.intDraws, 1u);
}

TEST(LsMaterial, NearestCentroidFirstOfEqualsAndZeroWithoutFaces) {
  LandscapeRun t;
  EXPECT_EQ(lsMaterial(t.run, t.run, {0, 0, 0}), 0);  // no faces: "0"
  face a, b, c;
  a.g = {1, 0, 0};
  a.m = testing::materialIndex(t.run, "sand");
  b.g = {-1, 0, 0};
  b.m = testing::materialIndex(t.run, "grass");
  c.g = {0, 5, 0};
  c.m = testing::materialIndex(t.run, "rock");
  t.run.faces = {{a}, {b, c}};
  EXPECT_EQ(t.run.lsMaterialNames[lsMaterial(t.run, t.run, {0, 0, 0})], "sand");  // tie: the earlier face
  EXPECT_EQ(t.run.lsMaterialNames[lsMaterial(t.run, t.run, {-0.5, 0, 0})], "grass");
  EXPECT_EQ(t.run.lsMaterialNames[lsMaterial(t.run, t.run, {0, 4, 0})], "rock");
}

TEST(LsElevation, TheLastCornerOfAColumnWinsAndHalvesRoundUp) {
  LandscapeRun t;
  t.table("");
  lsSetup(t.run);
  t.run.univScale = 1;
  t.run.studOffsetI = t.run.studOffsetJ = t.run.studOffsetK = 0;
  // faces small enough to stay whole (edges below 0.49 studs)
  face f1, f2;
  f1.a = {3.0, 1.0, 1.0};   // column (intRound(2.5) = 3, intRound(0.5) = 1), plate 2
  f1.b = {3.1, 1.4, 1.1};   // the same column one plate higher, visited later
  f1.c = {3.0, 1.2, 0.9};   // column (3, 0)
  f2.a = {0.0, 1.0, -1.0};  // intRound(-0.5) = 0 and intRound(-1.5) = -1: toward zero
  f2.b = {0.1, 1.0, -1.0};
  f2.c = {0.0, 1.0, -0.9};
  f1.m = f2.m = testing::materialIndex(t.run, "x");
  t.run.faces = {{f1, f2}};
  t.run.domx = t.run.domy = t.run.domz = 10;
  InterpolationArr subFaces;
  interpolateFaces(t.run, t.run, t.run.univScale, subFaces);
  lsElevation(t.run, t.run, t.run, subFaces);
  const LandscapeData& st = t.ls();
  EXPECT_EQ(st.lsElevations.size(), 3u);
  EXPECT_EQ(lsElevationAt(t.run, 3, 1), 3);
  EXPECT_TRUE(lsHasElevation(t.run, 3, 0));
  // a column outside the grid is kept and read back
  EXPECT_TRUE(lsHasElevation(t.run, 0, -1));
  EXPECT_EQ(lsElevationAt(t.run, 0, -1), 2);
  EXPECT_FALSE(lsHasElevation(t.run, 0, 1));
  EXPECT_EQ(lsElevationAt(t.run, 0, 1), 0);
}

// a domain of 8 x 8 x 8 studs: master voxels at odd x, y, z
TEST(LsVoxelCascade, FillsDownToLayerThreeAndUprightsTheColumnsBesideAHole) {
  LandscapeRun t;
  t.table("");
  lsSetup(t.run);
  t.grids(8, 8, 8);
  auto v = [&](int x, int y, int z) -> pointvT& { return t.run.pointv(x, y, z); };
  // every column solid at the top layer 7, but (3, 1) only at layer 1 and (5, 5) not at all
  for (int x = 1; x < 8; x += 2)
    for (int z = 1; z < 8; z += 2) v(x, 7, z).s = 1;
  v(3, 7, 1).s = 0;
  v(3, 1, 1).s = 1;
  v(5, 7, 5).s = 0;
  lsVoxelCascade(t.run);
  EXPECT_EQ(v(1, 5, 1).s, 1);
  EXPECT_EQ(v(1, 3, 1).s, 1);
  EXPECT_EQ(v(1, 1, 1).s, 0);  // layer 1 keeps its state
  EXPECT_EQ(v(3, 3, 1).s, 0);  // nothing above it
  // (3, 1) is no hole; (5, 5) is one: its four neighbours turn upright at every height
  for (int y = 1; y < 8; y += 2) {
    EXPECT_EQ(v(3, y, 5).or_, 5) << y;
    EXPECT_EQ(v(7, y, 5).or_, 5) << y;
    EXPECT_EQ(v(5, y, 3).or_, 5) << y;
    EXPECT_EQ(v(5, y, 7).or_, 5) << y;
    EXPECT_EQ(v(5, y, 5).or_, 0) << y;
    EXPECT_EQ(v(3, y, 1).or_, 0) << y;
    EXPECT_EQ(v(3, y, 3).or_, 0) << y;
  }
}

TEST(LsVoxelCascade, AHoleAtTheLowBorderLeavesTheSideBeforeIt) {
  LandscapeRun t;
  t.table("");
  lsSetup(t.run);
  t.grids(4, 4, 4);
  auto v = [&](int x, int y, int z) -> pointvT& { return t.run.pointv(x, y, z); };
  v(3, 3, 1).s = v(1, 3, 3).s = v(3, 3, 3).s = 1;  // (1, 1) is a hole
  lsVoxelCascade(t.run);
  EXPECT_EQ(v(3, 1, 1).or_, 5);
  EXPECT_EQ(v(1, 1, 3).or_, 5);
  EXPECT_EQ(v(3, 1, 3).or_, 0);
}

TEST(LsSNOT, MaterialsWithCodeFiveTurnUpright) {
  LandscapeRun t;
  setUp(t, "water,2,5,,0,2,,0,,0,0,0,,\nrock,2,0,,0,2,,0,,0,0,0,,\n");
  t.grids(6, 6, 6);
  t.run.pointvL(1, 1, 1) = t.id("water");
  t.run.pointvL(3, 1, 1) = t.id("rock");
  t.run.pointvL(5, 1, 1) = 0;                // "0" has code 5 too
  t.run.pointvL(1, 3, 1) = t.id("missing");  // no row: not upright
  for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {5, 1}, {1, 3}}) t.run.pointv(x, y, 1).or_ = 1;
  lsSNOT(t.run, t.run);
  EXPECT_EQ(t.run.pointv(1, 1, 1).or_, 5);
  EXPECT_EQ(t.run.pointv(3, 1, 1).or_, 1);
  EXPECT_EQ(t.run.pointv(5, 1, 1).or_, 5);
  EXPECT_EQ(t.run.pointv(1, 3, 1).or_, 1);
}

TEST(LsEdgeSNOT, ColumnsWithinTwoOfAMissingColumnTurnUpright) {
  LandscapeRun t;
  t.table("");
  lsSetup(t.run);
  t.grids(16, 4, 16);
  LandscapeData& st = t.ls();
  const int X = t.run.point(5).cells.len0(), Z = t.run.point(5).cells.len2();
  // the terrain covers a wide square around the used range, except column (8, 8)
  for (int x = -4; x < X + 4; ++x)
    for (int z = -4; z < Z + 4; ++z)
      if (!(x == 8 && z == 8)) st.lsElevations[lsCoordKey(x, z)] = 3;
  for (int x = 1; x < t.run.pointv.len0(); x += 2)
    for (int y = 1; y < t.run.pointv.len1(); y += 2)
      for (int z = 1; z < t.run.pointv.len2(); z += 2) t.run.pointv(x, y, z).or_ = 1;
  lsEdgeSNOT(t.run, t.run);
  // columns 6 and 10 are two away from 8: upright from plate 0 up; 11 is not
  for (int y : {0, 7}) {
    EXPECT_EQ(t.master(5, 6, y, 8).or_, 5);
    EXPECT_EQ(t.master(5, 10, y, 10).or_, 5);
    EXPECT_EQ(t.master(5, 12, y, 8).or_, 1);  // the voxel of columns 12-13 holds no edge column
  }
}

TEST(LsSUVoxels, VoxelsWithoutOrientationTurnUprightAboveTheDomainToo) {
  LandscapeRun t;
  t.table("");
  lsSetup(t.run);
  t.grids(4, 4, 4);
  t.run.pointv(1, 1, 1).or_ = 2;
  lsSUVoxels(t.run);
  EXPECT_EQ(t.run.pointv(1, 1, 1).or_, 2);
  EXPECT_EQ(t.run.pointv(3, 3, 3).or_, 5);
  EXPECT_EQ(t.run.pointv(1, 9, 1).or_, 5);  // 9 < intRound(4 x 2.5) = 10
  EXPECT_EQ(t.run.pointv(1, 11, 1).or_, 0);
}

TEST(LsHoldSideways, ASidewaysVoxelStaysOnlyOverTerrainThatCarriesItAndWithItsStudsInTheOpen) {
  // master voxels in one row of x = 5: z and direction before and after; direction 1 shows its
  // studs toward +z, 3 toward -z, 2 toward -x
  struct Voxel {
    int z, before, after;
  };
  struct Case {
    const char* name;
    std::vector<Voxel> row;
    long turned;
  } cases[] = {
      {"an upright voxel behind it, open in front", {{3, 5, 5}, {5, 1, 1}}, 0},
      {"nothing behind it", {{5, 1, 5}}, 1},
      {"its studs against solid terrain", {{3, 5, 5}, {5, 1, 5}, {7, 5, 5}}, 1},
      {"a voxel of another direction behind it", {{3, 2, 2}, {5, 1, 5}}, 1},
      {"a wall of two faces back to back: the first visited turns and carries the other", {{3, 3, 5}, {5, 1, 1}}, 1},
      {"one of its own direction behind it, visited later", {{3, 3, 3}, {5, 3, 5}, {7, 5, 5}}, 1},
  };
  for (const Case& c : cases) {
    LandscapeRun t;
    t.table("");
    lsSetup(t.run);
    t.grids(10, 10, 10);
    for (const Voxel& v : c.row) {
      t.run.pointv(5, 1, v.z).s = 1;
      t.run.pointv(5, 1, v.z).or_ = static_cast<std::int8_t>(v.before);
    }
    // the voxel of direction 2 stands on an upright one behind it (+x) and is open in front
    t.run.pointv(7, 1, 3).s = 1;
    t.run.pointv(7, 1, 3).or_ = 5;
    EXPECT_EQ(lsHoldSideways(t.run), c.turned) << c.name;
    for (const Voxel& v : c.row) EXPECT_EQ(t.run.pointv(5, 1, v.z).or_, v.after) << c.name << ", z " << v.z;
  }
}

// ---- fills ----

class LandscapeFills : public ::testing::Test {
 protected:
  void SetUp() override {
    setUp(t, "grass,2,0,,0,2,,0,,0,0,0,,\n");
    t.grids(8, 8, 8);
    for (int x = 1; x < t.run.pointv.len0(); x += 2)
      for (int y = 1; y < t.run.pointv.len1(); y += 2)
        for (int z = 1; z < t.run.pointv.len2(); z += 2) t.run.pointv(x, y, z).or_ = 5;
    grass = t.id("grass");
  }
  LandscapeRun t;
  std::uint16_t grass = 0;
};

TEST_F(LandscapeFills, Fill5RunsDownEachColumnToPlateOneWithItsOwnDraws) {
  t.plate(5, 2, 9, 2, grass);
  t.plate(5, 2, 6, 2, grass, 4);  // already solid: kept, the fill goes on below it
  t.plate(5, 4, 9, 2, grass);
  t.cell(5, 4, 5, 2).s = cellVoid;  // stops at a void cell
  t.plate(5, 6, 9, 2, grass);
  t.master(5, 6, 4, 2).or_ = 1;  // ... and at a cell of a sideways voxel
  t.plate(5, 0, 9, 0, 0);        // the material "0" passes down and draws nothing
  t.master(5, 0, 7, 0).or_ = 0;  // voxels without orientation fill like upright ones
  lsFill5(t.run);
  for (int y = 1; y <= 8; ++y) {
    EXPECT_EQ(t.cell(5, 2, y, 2).s, cellSolid) << y;
    EXPECT_EQ(t.cell(5, 2, y, 2).lsm, grass) << y;
  }
  EXPECT_EQ(t.cell(5, 2, 6, 2).c, 4);
  EXPECT_EQ(t.cell(5, 2, 0, 2).s, cellEmpty);  // plate 0 is never filled
  EXPECT_EQ(t.cell(5, 4, 6, 2).s, cellSolid);
  EXPECT_EQ(t.cell(5, 4, 4, 2).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 6, 5, 2).s, cellSolid);
  EXPECT_EQ(t.cell(5, 6, 4, 2).s, cellEmpty);
  EXPECT_EQ(t.cell(5, 0, 1, 0).s, cellSolid);
  EXPECT_EQ(t.cell(5, 0, 1, 0).c, neutralColorPlaceholder);
  // one draw per filled grass cell: column (2, 2) 7 cells, (4, 2) 3, (6, 2) 4
  EXPECT_EQ(t.random.intDraws, 14u);
}

TEST_F(LandscapeFills, FillNPutsTilesWhereTheStudsFaceAnotherDirection) {
  // grid 1: the third index counts studs upward, the second plates toward the studs
  OrientationGrid& g1 = t.run.point(1);
  const int M = g1.cells.len1();
  ASSERT_GT(M, 12);
  for (int x = 1; x < t.run.pointv.len0(); x += 2)
    for (int y = 1; y < t.run.pointv.len1(); y += 2)
      for (int z = 1; z < t.run.pointv.len2(); z += 2) t.run.pointv(x, y, z).or_ = 1;
  // first sweep: from (3, 6, 3) toward the low end of the stud axis
  t.plate(1, 3, 6, 3, grass);
  // second sweep: below (5, 4, 7); the stud-side cell (5, 5, 6) lies in a voxel of grid 5
  t.plate(1, 5, 4, 7, grass);
  t.master(1, 5, 5, 6).or_ = 5;
  lsFillN(t.run, g1);
  const PlaceholderIds ph = placeholderIds(t.run.md);
  EXPECT_EQ(t.cell(1, 3, 5, 3).p, ph.plate);
  EXPECT_EQ(t.cell(1, 3, 1, 3).p, ph.plate);
  EXPECT_EQ(t.cell(1, 3, 0, 3).s, cellEmpty);
  EXPECT_EQ(t.cell(1, 5, 4, 6).p, ph.tile);   // filled downward under a foreign stud side
  EXPECT_EQ(t.cell(1, 5, 1, 7).p, ph.plate);  // filled along the stud axis: a plate
}

TEST_F(LandscapeFills, FixTilesOnlyUnderAVoxelOfAnotherDirection) {
  const PlaceholderIds ph = placeholderIds(t.run.md);
  // plate 4 is the top plate of voxel layer 1; the voxel above (layer 3) decides
  pointT& a = t.plate(5, 2, 4, 2, grass, 15);
  pointT& b = t.plate(5, 4, 4, 4, grass);
  pointT& c = t.plate(5, 6, 4, 6, grass);
  pointT& d = t.plate(5, 6, 3, 6, grass);  // not a top plate
  t.master(5, 2, 5, 2).or_ = 1;
  t.master(5, 4, 5, 4).or_ = 0;
  t.master(5, 6, 5, 6).or_ = 5;
  t.master(5, 6, 4, 6).or_ = 1;  // d's own layer: not what is tested
  const PartId plateBefore = a.p;
  const std::int32_t index = a.i;
  lsFixTiles(t.run.md, t.run, t.run.point(5));
  EXPECT_EQ(a.p, ph.tile);
  EXPECT_EQ(a.c, 15);
  EXPECT_EQ(a.lsm, grass);
  EXPECT_FALSE(t.run.md.placements(plateBefore)[static_cast<std::size_t>(index)].loc.v);  // retired, kept
  EXPECT_EQ(b.p, ph.plate);
  EXPECT_EQ(c.p, ph.plate);
  EXPECT_EQ(d.p, ph.plate);
  EXPECT_TRUE(t.random.log.empty());
}

// ---- material variation ----

TEST(LandscapeVariation, FeatheringDrawsFourPerCellExceptNeverFeatheredMaterials) {
  LandscapeRun t;
  setUp(t, "grass,2,0,,0,2,,0,,0,0,0,,\nwater,1,5,,0,1,,0,,0,1,0,,\n");
  t.grids(2, 2, 2, false);
  const Grid3<pointT>& g = t.run.point(5).cells;
  const long visited = long(g.len1() - to) * (g.len0() - to) * (g.len2() - to);
  t.cell(5, 0, 1, 0).lsm = t.id("water");
  t.cell(5, 1, 1, 0).lsm = t.id("grass");
  lsMaterialEdgeFeather(t.run.rng, t.run, t.run.point(5));
  EXPECT_EQ(long(t.random.doubleDraws), 4 * (visited - 1));
  EXPECT_EQ(t.cell(5, 1, 1, 0).lsm, t.id("grass"));
}

TEST(LandscapeVariation, PatchSeedsDrawOncePerColumnAndGrowthOnlyBesideAPatch) {
  LandscapeRun t;
  setUp(t, "");
  t.run.domx = 3;
  t.run.domz = 2;
  // no seed: (16 + 3) x (16 + 2) draws and no growth draw
  lsPatch(t.run.rng, t.run, t.run);
  EXPECT_EQ(t.random.doubleDraws, 19u * 18u);
  // one seed from the first draw: it sets entry [0][1]; growth draws for its unset neighbours
  t.random.reset();
  t.random.doubles = {0.001};
  lsPatch(t.run.rng, t.run, t.run);
  LandscapeData& st = t.ls();
  EXPECT_EQ(st.patchArr[0 * 19 + 1], 1);
  // its neighbours [1][1] and [0][2] lie outside the growth sweep's range: nothing grows
  EXPECT_EQ(t.random.doubleDraws, 19u * 18u);
  // a seed inside the swept range grows: draws for its neighbours, and a set entry counts for
  // the entries after it in the same sweep
  t.random.reset();
  t.random.doubles.assign(19 * 18, 0.99);
  t.random.doubles[5 * 18 + 4] = 0.001;  // seeds [5][5]
  t.random.doubles.push_back(0.05);      // first growth draw: [4][5] grows
  lsPatch(t.run.rng, t.run, t.run);
  EXPECT_EQ(st.patchArr[5 * 19 + 5], 1);
  EXPECT_EQ(st.patchArr[4 * 19 + 5], 1);
  // sweep 1 in visiting order: [4][5] (drawn, grows), [4][6] (next to [4][5], drawn), ...
  EXPECT_GT(t.random.doubleDraws, 19u * 18u + 4);
}

TEST(LandscapeVariation, PatchApplyDrawsOnlyForMaterialsWithPatches) {
  LandscapeRun t;
  setUp(t,
        "grass,2,0,,0,2,,0,,0,0,0,,moss;dirt\nrock,2,0,,0,2,,0,,0,0,0,,\nmoss,2,0,,0,2,,0,,0,0,0,,\ndirt,2,0,,0,2,,0,,"
        "0,0,0,,\n");
  t.grids(4, 2, 4, false);
  LandscapeData& st = t.ls();
  st.patchX = 21;
  st.patchZ = 21;
  st.patchArr.assign(21 * 21, 1);  // every column patched
  t.cell(5, 1, 1, 1).lsm = t.id("grass");
  t.cell(5, 1, 2, 1).lsm = t.id("grass");
  t.cell(5, 2, 1, 1).lsm = t.id("rock");
  t.random.ints = {1, 0};
  lsPatchApply(t.run.rng, t.run, t.run, t.run.point(5));
  EXPECT_THAT(t.random.log, ElementsAre("i2", "i2"));  // the rock, "0" and the rest draw nothing
  EXPECT_EQ(t.cell(5, 1, 2, 1).lsm, t.id("dirt"));     // the higher cell is visited first
  EXPECT_EQ(t.cell(5, 1, 1, 1).lsm, t.id("moss"));
  EXPECT_EQ(t.cell(5, 2, 1, 1).lsm, t.id("rock"));
}

TEST(LandscapeVariation, GapFillTakesTheNearestMaterialInOffsetOrder) {
  const auto& pts = lsTestPts();
  ASSERT_EQ(pts.size(), 1331u);
  EXPECT_EQ(pts[0], (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(pts[1], (std::array<int, 3>{-1, 0, 0}));
  EXPECT_EQ(pts[6], (std::array<int, 3>{1, 0, 0}));
  EXPECT_EQ(pts[7], (std::array<int, 3>{-1, -1, 0}));
  EXPECT_EQ(pts[11], (std::array<int, 3>{0, -1, -1}));
  EXPECT_EQ(pts[1323], (std::array<int, 3>{-5, -5, -5}));
  EXPECT_EQ(pts[1330], (std::array<int, 3>{5, 5, 5}));

  LandscapeRun t;
  setUp(t, "a,2,0,,0,2,,0,,0,0,0,,\nb,2,0,,0,2,,0,,0,0,0,,\n");
  t.grids(12, 2, 12, false);
  const std::uint16_t a = t.id("a"), b = t.id("b");
  // every cell but a small block is filled; within it the tie (-1, 0, 0) before (1, 0, 0)
  for (int x = 0; x < 12; ++x)
    for (int y = 1; y < t.run.point(5).cells.len1() - to + 1; ++y)
      for (int z = 0; z < 12; ++z) t.cell(5, x, y, z).lsm = x < 5 ? a : b;
  t.cell(5, 5, 2, 5).lsm = 0;  // (4, 2, 5) is a, (6, 2, 5) is b
  t.cell(5, 0, 1, 0).lsm = 0;  // at the low corner offsets below 0 are skipped: (0, 1, 1)
  lsFixMaterialGaps(t.run.rng, t.run, t.run.point(5));
  EXPECT_EQ(t.cell(5, 5, 2, 5).lsm, a);
  EXPECT_EQ(t.cell(5, 0, 1, 0).lsm, a);
  EXPECT_TRUE(t.random.log.empty());
}

TEST(LandscapeVariation, GapFillDrawsATableMaterialWhenNothingIsNearAndNothingWithoutOne) {
  LandscapeRun t;
  setUp(t, "a,2,0,,0,2,,0,,0,0,0,,\nb,2,0,,0,2,,0,,0,0,0,,\n");
  t.grids(1, 1, 1, false);
  t.random.ints = {1};
  lsFixMaterialGaps(t.run.rng, t.run, t.run.point(5));
  // the first cell visited draws; every later one copies a neighbour filled before it
  EXPECT_THAT(t.random.log, ElementsAre("i2"));
  EXPECT_EQ(t.cell(5, 0, 1, 0).lsm, t.id("b"));

  LandscapeRun empty;
  setUp(empty, "");
  empty.grids(1, 1, 1, false);
  lsFixMaterialGaps(empty.run.rng, empty.run, empty.run.point(5));
  EXPECT_TRUE(empty.random.log.empty());
  EXPECT_EQ(empty.cell(5, 0, 1, 0).lsm, 0);
}

}  // namespace
}  // namespace kelvaro
