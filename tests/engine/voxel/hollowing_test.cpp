#include "engine/voxel/hollowing.h"

#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "engine/voxel/placeholders.h"
#include "support/picture_fixtures.h"

namespace kelvaro {
namespace {

// a point5 grid with solid cells and their placeholders
struct HollowGrid {
  testing::TestRun t;
  RunState& run = t.run;
  PartId plate = run.md.intern(platePlaceholder);

  void grid(int n0, int n1, int n2) { run.point(5).cells.assign(n0, n1, n2); }
  pointT& cell(int x, int y, int z) { return run.point(5).cells(x, y, z); }
  // solid cells with live plate placeholders, colour 7
  void solidBox(int x0, int x1, int y0, int y1, int z0, int z1) {
    for (int x = x0; x <= x1; ++x)
      for (int y = y0; y <= y1; ++y)
        for (int z = z0; z <= z1; ++z) {
          pointT& c = cell(x, y, z);
          makePlaceholder(run.md, plate, c, 5, x, y, z);
          c.c = 7;
        }
  }
  void hollow(int wall, int floor) {
    run.settings.voidX = run.settings.voidZ = wall;
    run.settings.voidY = floor;
    voidInterior(run);
  }
  // every solid cell names a live instance of its own, and every live instance has its cell
  void expectOneLiveOccupantPerSolidCell() {
    const auto& cells = run.point(5).cells;
    std::set<std::pair<PartId, int>> seen;
    for (int x = 0; x < cells.len0(); ++x)
      for (int y = 0; y < cells.len1(); ++y)
        for (int z = 0; z < cells.len2(); ++z) {
          const pointT& c = cells(x, y, z);
          if (c.s != cellSolid) continue;
          ASSERT_EQ(c.p, plate) << x << "," << y << "," << z;
          ASSERT_TRUE(run.md.placements(plate)[static_cast<std::size_t>(c.i)].loc.v) << x << "," << y << "," << z;
          ASSERT_TRUE(seen.insert({c.p, c.i}).second) << x << "," << y << "," << z;
          const piID& id = run.md.placements(plate)[static_cast<std::size_t>(c.i)].anchor;
          EXPECT_EQ((std::array<int, 3>{id.x, id.y, id.z}), (std::array<int, 3>{x, y, z}));
        }
    long live = 0;
    for (const Placement& placed : run.md.placements(plate)) live += placed.live();
    EXPECT_EQ(live, static_cast<long>(seen.size()));
  }
};

struct Hollow : ::testing::Test, HollowGrid {};

TEST_F(Hollow, TwentyStudCubeKeepsWallsOfTwoStudsAndFloorAndRoofOfTwoPlates) {
  // a cube of 20 studs: x 2..21, plates 0..49, z 2..21 (headroom of 17 beyond)
  grid(24 + to, 50 + to, 24 + to);
  solidBox(2, 21, 0, 49, 2, 21);
  hollow(2, 2);
  // by hand: the box of a voided cell needs 2 solid cells on every side, so the hollow is
  // x 4..19, plates 2..47, z 4..19
  long voided = 0;
  for (int x = 0; x < 24 + to; ++x)
    for (int y = 0; y < 50 + to; ++y)
      for (int z = 0; z < 24 + to; ++z) {
        bool inCube = x >= 2 && x <= 21 && y <= 49 && z >= 2 && z <= 21;
        bool hollowCell = x >= 4 && x <= 19 && y >= 2 && y <= 47 && z >= 4 && z <= 19;
        const pointT& c = cell(x, y, z);
        if (hollowCell) {
          ASSERT_EQ(c.s, cellVoid) << x << "," << y << "," << z;
          EXPECT_EQ(c.p, noPartId);
          ++voided;
        } else {
          ASSERT_EQ(c.s, inCube ? cellSolid : cellEmpty) << x << "," << y << "," << z;
        }
      }
  EXPECT_EQ(voided, 16L * 46 * 16);
  expectOneLiveOccupantPerSolidCell();
  EXPECT_EQ(run.md.count(plate), 20 * 50 * 20);  // no instance is made, none is lost
}

TEST_F(Hollow, WallsAlongOneAxisFollowTheBoxTest) {
  // a box of length n along x (deep enough on z and y), walls 3, floor 3
  struct Case {
    int length;
    std::vector<int> voidedX;  // counted from the box's first cell
  } cases[] = {{10, {3, 4, 5, 6}}, {7, {3}}, {6, {}}, {1, {}}};
  for (const auto& c : cases) {
    HollowGrid h;
    h.grid(3 + c.length + 3 + to, 30 + to, 20 + to);
    h.solidBox(3, 3 + c.length - 1, 0, 29, 0, 19);
    h.hollow(3, 3);
    std::vector<int> got;
    for (int x = 0; x < c.length; ++x)
      if (h.cell(3 + x, 15, 10).s == cellVoid) got.push_back(x);
    EXPECT_EQ(got, c.voidedX) << "length " << c.length;
    // plates 3 from the bottom and the top stay, at every x
    for (int x = 3; x < 3 + c.length; ++x)
      for (int y : {0, 1, 2, 27, 28, 29}) EXPECT_EQ(h.cell(x, y, 10).s, cellSolid) << x << "," << y;
    // the box's cells at z 0..2 reach out of the grid below index 0: never voided
    for (int z = 0; z < 3; ++z) EXPECT_EQ(h.cell(3 + c.length / 2, 15, z).s, cellSolid);
  }
}

TEST_F(Hollow, SupportGridKeepsInnerWallsAtEveryMultipleOfItsInterval) {
  struct Case {
    int interval;
    bool (*stays)(int x, int z);
  } cases[] = {
      {5, [](int x, int z) { return x % 5 < 2 || z % 5 < 2; }},
      {8, [](int x, int z) { return x % 8 < 2 || z % 8 < 2; }},
      {-5, [](int x, int z) { return x % 5 < 2 || z % 5 < 2; }},
      {1, [](int, int) { return true; }},
      {2, [](int, int) { return true; }},
      {0, [](int x, int z) { return x < 2 || z < 2; }},
  };
  for (const auto& c : cases) {
    HollowGrid h;
    h.grid(30 + to, 20 + to, 30 + to);
    h.solidBox(0, 29, 0, 19, 0, 29);
    h.run.settings.doSupportGrid = true;
    h.run.settings.supportGrid = c.interval;
    h.hollow(1, 1);
    for (int x = 1; x <= 28; ++x)
      for (int z = 1; z <= 28; ++z)
        ASSERT_EQ(h.cell(x, 10, z).s, c.stays(x, z) ? cellSolid : cellVoid)
            << "interval " << c.interval << " at " << x << "," << z;
    h.expectOneLiveOccupantPerSolidCell();
  }
}

TEST_F(Hollow, FindsTheSameCellsAsThePlainBoxTest) {
  std::mt19937 gen(2024);
  for (int round = 0; round < 12; ++round) {
    HollowGrid h;
    const int n0 = 12 + static_cast<int>(gen() % 10), n1 = 14 + static_cast<int>(gen() % 10),
              n2 = 12 + static_cast<int>(gen() % 10);
    h.grid(n0 + to, n1 + to, n2 + to);
    // a few overlapping solid boxes, some reaching into the headroom
    for (int b = 0; b < 6; ++b) {
      int x0 = static_cast<int>(gen() % n0), y0 = static_cast<int>(gen() % n1), z0 = static_cast<int>(gen() % n2);
      int x1 = std::min(n0 + to - 1, x0 + 4 + static_cast<int>(gen() % 12));
      int y1 = std::min(n1 + to - 1, y0 + 4 + static_cast<int>(gen() % 12));
      int z1 = std::min(n2 + to - 1, z0 + 4 + static_cast<int>(gen() % 12));
      for (int x = x0; x <= x1; ++x)
        for (int y = y0; y <= y1; ++y)
          for (int z = z0; z <= z1; ++z)
            if (h.cell(x, y, z).s != cellSolid) h.solidBox(x, x, y, y, z, z);
    }
    const int wall = static_cast<int>(gen() % 4), floor = static_cast<int>(gen() % 4);
    const OrientationGrid before = h.run.point(5);
    h.hollow(wall, floor);
    const auto& after = h.run.point(5).cells;
    for (int x = 0; x < after.len0(); ++x)
      for (int y = 0; y < after.len1(); ++y)
        for (int z = 0; z < after.len2(); ++z) {
          bool scanned = x < n0 && y < n1 && z < n2;
          bool want = scanned && isFreeVoid(before, x, y, z, wall, floor, wall, floor);
          ASSERT_EQ(after(x, y, z).s == cellVoid, want)
              << "round " << round << " wall " << wall << " floor " << floor << " at " << x << "," << y << "," << z;
        }
    h.expectOneLiveOccupantPerSolidCell();
  }
}

TEST_F(Hollow, NegativeThicknessesHollowOnlySolidCells) {
  grid(6 + to, 6 + to, 6 + to);
  solidBox(1, 4, 1, 4, 1, 4);
  hollow(-2, -1);
  for (int x = 0; x < 6; ++x)
    for (int y = 0; y < 6; ++y)
      for (int z = 0; z < 6; ++z) {
        bool inBox = x >= 1 && x <= 4 && y >= 1 && y <= 4 && z >= 1 && z <= 4;
        EXPECT_EQ(cell(x, y, z).s, inBox ? cellVoid : cellEmpty);
      }
  for (const Placement& placed : run.md.placements(plate)) EXPECT_FALSE(placed.live());
}

TEST_F(Hollow, IsFreeVoidNeedsEveryBoxCellInsideTheGridAndSolid) {
  grid(5, 5, 5);
  solidBox(0, 4, 0, 4, 0, 4);
  const auto& g = run.point(5);
  EXPECT_TRUE(isFreeVoid(g, 2, 2, 2, 2, 2, 2, 2));
  EXPECT_FALSE(isFreeVoid(g, 1, 2, 2, 2, 2, 2, 2));  // x - 2 < 0
  EXPECT_FALSE(isFreeVoid(g, 2, 3, 2, 2, 2, 2, 0));  // y + 2 beyond the grid
  EXPECT_TRUE(isFreeVoid(g, 2, 2, 2, 2, 2, 2, 0));
  cell(4, 0, 0).s = cellVoid;
  EXPECT_FALSE(isFreeVoid(g, 2, 2, 2, 2, 2, 2, 2));
  EXPECT_TRUE(isFreeVoid(g, 2, 2, 2, 1, 1, 1, 1));
}

// a flat terrain slab x, z 0..29 with solid plates 0..T, its surface height H in every column
struct LandscapeHollow : Hollow {
  static constexpr int T = 12, H = T - 1;
  bool blackSent = true;
  void SetUp() override {
    run.settings.landscape = true;
    run.settings.neutralColor = 71;
    run.cd[0].active = blackSent;
    grid(30 + to, 20 + to, 30 + to);
    solidBox(0, 29, 0, T, 0, 29);
    voidInteriorWith(run.settings, run, run, [](int x, int z) -> std::optional<int> {
      if (x < 0 || z < 0 || x > 29 || z > 29) return std::nullopt;
      return H;
    });
  }
};

TEST_F(LandscapeHollow, KeepsTheTopThreePlatesAndRebuildsSupportColumns) {
  const int original = 30 * (T + 1) * 30;
  // away from the edges and the columns
  for (int y = 0; y <= T; ++y) {
    const pointT& c = cell(13, y, 13);
    if (y <= T - 3) {
      EXPECT_EQ(c.s, cellVoid) << y;
      EXPECT_EQ(c.p, noPartId);
    } else {
      EXPECT_EQ(c.s, cellSolid) << y;
      // buried below the surface of its own and its four side columns
      EXPECT_EQ(c.c, y < H ? lsInteriorColorPlaceholder : 7) << y;
    }
  }
  // a support column cell (x mod 8 < 2, z mod 8 < 2) comes back with a new placeholder
  for (int y = 0; y <= T - 3; ++y) {
    const pointT& c = cell(9, y, 16);
    EXPECT_EQ(c.s, cellSolid) << y;
    EXPECT_EQ(c.c, lsColumnColorPlaceholder) << y;
    EXPECT_GE(c.i, original);
    const piID& id = run.md.placements(plate)[static_cast<std::size_t>(c.i)].anchor;
    EXPECT_EQ((std::array<int, 5>{id.x, id.y, id.z, id.q, id.or_}), (std::array<int, 5>{9, y, 16, 1, 5}));
  }
  // the column cells' former instances stay retired
  int formerIndex = (9 * (T + 1) + 0) * 30 + 16;
  EXPECT_FALSE(run.md.placements(plate)[static_cast<std::size_t>(formerIndex)].loc.v);
  EXPECT_EQ(cell(10, 0, 16).s, cellVoid);
  expectOneLiveOccupantPerSolidCell();
}

TEST_F(LandscapeHollow, OuterEdgesTurnBlackAndVoidCellsUnderSolidOnesAreRefilled) {
  // edge columns (within 2 of a column without terrain) below the surface: colour 0
  for (int y = 0; y < H; ++y) {
    EXPECT_EQ(cell(1, y, 13).c, 0) << y;
    EXPECT_EQ(cell(1, y, 13).s, cellSolid) << y;
    EXPECT_EQ(cell(13, y, 28).c, 0) << y;
  }
  EXPECT_EQ(cell(1, H, 13).c, 7);
  // beside them, the void cell just under the kept plates is solid again in colour 0; the void
  // cell below it (with a void cell above) stays void
  for (auto [x, z] : {std::pair{2, 13}, std::pair{27, 13}, std::pair{13, 2}, std::pair{13, 27}}) {
    EXPECT_EQ(cell(x, T - 3, z).s, cellSolid) << x << "," << z;
    EXPECT_EQ(cell(x, T - 3, z).c, 0) << x << "," << z;
    EXPECT_EQ(cell(x, T - 4, z).s, cellVoid) << x << "," << z;
  }
  EXPECT_EQ(cell(13, T - 3, 13).s, cellVoid);
  expectOneLiveOccupantPerSolidCell();
}

struct LandscapeHollowWithoutBlack : LandscapeHollow {
  void SetUp() override {
    blackSent = false;
    LandscapeHollow::SetUp();
  }
};

TEST_F(LandscapeHollowWithoutBlack, OuterEdgesTakeTheNeutralColourWhenBlackWasNotSent) {
  for (int y = 0; y < H; ++y) EXPECT_EQ(cell(1, y, 13).c, 71) << y;
  EXPECT_EQ(cell(2, T - 3, 13).c, 71);
}

TEST_F(Hollow, WithoutTerrainDataALandscapeRunLeavesNoBuriedOrColumnMarks) {
  // landscape services are not there yet: every column reads as not covered
  run.settings.landscape = true;
  grid(20 + to, 12 + to, 20 + to);
  solidBox(0, 19, 0, 11, 0, 19);
  voidInterior(run);
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 12; ++y)
      for (int z = 0; z < 20; ++z) EXPECT_NE(cell(x, y, z).c, lsInteriorColorPlaceholder);
  expectOneLiveOccupantPerSolidCell();
}

}  // namespace
}  // namespace kelvaro
