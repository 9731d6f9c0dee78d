// The placers' lookup tables against what they stand for: the master lookup against the grid
// frames, and the near-anchor indices against a brute-force search of the grid.
#include "engine/placement/scratch.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/rng.h"
#include "engine/voxel/grid_mapping.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

using testing::FixtureOptions;
using testing::GridFixture;

TEST(MasterLookup, NamesTheMasterVoxelOfEveryCellOfEveryGrid) {
  GridFixture f(9, 7, 11, FixtureOptions{.snot = true, .upsideDown = true});
  for (int g = 1; g <= 6; ++g) {
    const OrientationGrid& grid = f.run.point(g);
    ASSERT_FALSE(grid.empty()) << g;
    const MasterLookup& master = masterLookup(f.run, f.placement, grid);
    for (int x = 0; x < grid.cells.len0(); ++x)
      for (int y = 0; y < grid.cells.len1(); ++y)
        for (int z = 0; z < grid.cells.len2(); ++z)
          ASSERT_EQ(master.of(x, y, z), masterVoxelOf(f.run, grid, x, y, z)) << g << " " << x << " " << y << " " << z;
  }
}

TEST(MasterLookup, AnUnlinkedGridHasNoMasterVoxelsUntilLinked) {
  GridFixture f(6, 5, 6);
  OrientationGrid& grid = f.run.point(5);
  grid.linked = false;
  EXPECT_EQ(masterLookup(f.run, f.placement, grid).of(1, 1, 1), nullptr);
  grid.linked = true;  // the tables follow the link
  EXPECT_EQ(masterLookup(f.run, f.placement, grid).of(1, 1, 1), masterVoxelOf(f.run, grid, 1, 1, 1));
  EXPECT_NE(masterLookup(f.run, f.placement, grid).of(1, 1, 1), nullptr);
}

// Placeholders, empty, void and air-claimed cells at random, with solid stretches; the master
// voxels solid and built in one of the grids' directions at random.
void fillRandomly(GridFixture& f, int gridId, std::uint64_t seed) {
  MtRandom rng(seed);
  const char kinds[] = "####.v.a";
  const Grid3<pointT>& c = f.run.point(gridId).cells;
  for (int mx = 0; mx < c.len0() - to; ++mx)
    for (int my = 0; my < c.len1() - to; ++my)
      for (int mz = 0; mz < c.len2() - to; ++mz) {
        char k = kinds[rng.uniformInt(sizeof(kinds) - 1)];
        if ((mx / 5 + mz / 4 + my / 6) % 3 == 0) k = '#';
        f.cell(gridId, mx, my, mz, k);
      }
  for (pointvT& v : f.run.pointv.raw()) {
    v.s = rng.uniformInt(5) == 0 ? 0 : 1;
    v.or_ = static_cast<std::int8_t>(rng.uniformInt(3) == 0 ? 1 + rng.uniformInt(6) : gridId);
  }
}

bool marked(RunState& run, const OrientationGrid& grid, NearAnchorIndex::Mark mark, int x, int y, int z) {
  if (mark == NearAnchorIndex::Mark::empty) return grid.cells(x, y, z).s == cellEmpty;
  const pointvT* v = masterVoxelOf(run, grid, x, y, z);
  return v && v->s == 1 && v->or_ != grid.id;
}

// the plate placeholder keys of a layer with a marked cell within `radius`, by search
std::vector<std::uint32_t> nearByHand(RunState& run, const OrientationGrid& grid, NearAnchorIndex::Mark mark,
                                      int radius, int my, PartId plate) {
  const Grid3<pointT>& c = grid.cells;
  std::vector<std::uint32_t> keys;
  for (int mx = 0; mx < c.len0(); ++mx)
    for (int mz = 0; mz < c.len2(); ++mz) {
      if (c(mx, my, mz).p != plate) continue;
      bool near = false;
      for (int x = std::max(0, mx - radius); x <= std::min(c.len0() - 1, mx + radius) && !near; ++x)
        for (int y = std::max(0, my - radius); y <= std::min(c.len1() - 1, my + radius) && !near; ++y)
          for (int z = std::max(0, mz - radius); z <= std::min(c.len2() - 1, mz + radius) && !near; ++z)
            near = marked(run, grid, mark, x, y, z);
      if (near) keys.push_back(static_cast<std::uint32_t>(mx * c.len2() + mz));
    }
  return keys;
}

struct NearCase {
  int gridId;
  NearAnchorIndex::Mark mark;
  int radius;
};

class NearAnchors : public ::testing::TestWithParam<NearCase> {};

TEST_P(NearAnchors, HoldExactlyThePlaceholdersNearAMarkedCell) {
  const NearCase c = GetParam();
  GridFixture f(13, 9, 12, FixtureOptions{.snot = true});
  fillRandomly(f, c.gridId, 7 + static_cast<std::uint64_t>(c.gridId));
  const OrientationGrid& grid = f.run.point(c.gridId);
  NearAnchorIndex index(c.mark, c.radius);
  for (int my = 0; my < grid.cells.len1(); ++my)
    ASSERT_EQ(index.layer(f.run.md, f.run, f.placement, grid, my),
              nearByHand(f.run, grid, c.mark, c.radius, my, f.plate))
        << my;
}

INSTANTIATE_TEST_SUITE_P(Grids, NearAnchors,
                         ::testing::Values(NearCase{5, NearAnchorIndex::Mark::empty, 2},
                                           NearCase{5, NearAnchorIndex::Mark::empty, 5},
                                           NearCase{2, NearAnchorIndex::Mark::empty, 1},
                                           NearCase{5, NearAnchorIndex::Mark::foreignMaster, 2},
                                           NearCase{3, NearAnchorIndex::Mark::foreignMaster, 5}));

// The dilation of a bit grid against a search of the box around every cell, for lines of one
// word, exactly one word, and several words (marks next to the word edges and the grid edges).
TEST(CellBitLines, DilationSetsEveryCellWithinTheBoxDistanceOfASetCell) {
  struct Shape {
    int n0, n1, n2, radius;
  };
  for (const Shape sh :
       {Shape{5, 4, 1, 1}, Shape{4, 6, 63, 2}, Shape{3, 5, 64, 5}, Shape{6, 3, 65, 2}, Shape{4, 4, 130, 5},
        Shape{2, 2, 200, 1}, Shape{3, 2, 7, 9}, Shape{24, 12, 66, 3}, Shape{23, 17, 5, 5}, Shape{12, 31, 3, 1}}) {
    Grid3<pointT> cells(sh.n0, sh.n1, sh.n2);
    CellBitLines in;
    in.assign(cells);
    MtRandom rng(static_cast<std::uint64_t>(sh.n2 * 31 + sh.radius));
    for (int x = 0; x < sh.n0; ++x)
      for (int y = 0; y < sh.n1; ++y)
        for (int z = 0; z < sh.n2; ++z)
          if (rng.uniformInt(40) == 0 || (z % 64 == 63 && rng.uniformInt(4) == 0) || (z == sh.n2 - 1 && x == 0))
            in.set(x, y, z);
    CellBitLines out = in;
    std::vector<std::uint64_t> scratch;
    out.dilate(sh.radius, scratch);
    for (int x = 0; x < sh.n0; ++x)
      for (int y = 0; y < sh.n1; ++y)
        for (int z = 0; z < sh.n2; ++z) {
          bool near = false;
          for (int a = std::max(0, x - sh.radius); a <= std::min(sh.n0 - 1, x + sh.radius); ++a)
            for (int b = std::max(0, y - sh.radius); b <= std::min(sh.n1 - 1, y + sh.radius); ++b)
              for (int c = std::max(0, z - sh.radius); c <= std::min(sh.n2 - 1, z + sh.radius); ++c)
                near = near || in.test(a, b, c);
          ASSERT_EQ(out.test(x, y, z), near) << sh.n2 << " r" << sh.radius << " at " << x << " " << y << " " << z;
        }
    // no bit beyond the end of a line
    const int spare = sh.n2 % 64;
    if (spare != 0) {
      for (std::size_t line = 0; line < out.bits.size(); line += static_cast<std::size_t>(out.words))
        ASSERT_EQ(out.bits[line + static_cast<std::size_t>(out.words) - 1] >> spare, 0u) << sh.n2;
    }
  }
}

TEST(NearAnchors, HoldExactlyThePlaceholdersNearAMarkedCellOnLinesOfSeveralWords) {
  for (const NearAnchorIndex::Mark mark : {NearAnchorIndex::Mark::empty, NearAnchorIndex::Mark::foreignMaster}) {
    GridFixture f(6, 3, 150, FixtureOptions{.snot = true});
    fillRandomly(f, 5, 11);
    const OrientationGrid& grid = f.run.point(5);
    ASSERT_GT(grid.cells.len2(), 128);
    NearAnchorIndex index(mark, kFarRadius);
    for (int my = 0; my < grid.cells.len1(); ++my)
      ASSERT_EQ(index.layer(f.run.md, f.run, f.placement, grid, my),
                nearByHand(f.run, grid, mark, kFarRadius, my, f.plate))
          << my;
  }
}

// a solid block of plate placeholders, 10 x 6 x 10, with one empty cell at (5, 2, 5)
void fillBlockAroundOneHole(GridFixture& f) {
  for (int mx = 0; mx < 10; ++mx)
    for (int my = 0; my < 6; ++my)
      for (int mz = 0; mz < 10; ++mz)
        if (!(mx == 5 && my == 2 && mz == 5)) f.cell(5, mx, my, mz, '#');
}

TEST(NearAnchors, PickUpPlaceholdersMadeLaterWhereAMarkWasNear) {
  GridFixture f(12, 6, 12);
  fillBlockAroundOneHole(f);
  const OrientationGrid& grid = f.run.point(5);
  const std::uint32_t len2 = static_cast<std::uint32_t>(grid.cells.len2());
  NearAnchorIndex index(NearAnchorIndex::Mark::empty, 2);
  std::vector<std::uint32_t> before = nearByHand(f.run, grid, NearAnchorIndex::Mark::empty, 2, 2, f.plate);
  ASSERT_EQ(index.layer(f.run.md, f.run, f.placement, grid, 2), before);
  ASSERT_EQ(std::count(before.begin(), before.end(), 4 * len2 + 4), 1);
  ASSERT_EQ(std::count(before.begin(), before.end(), 0u), 0);
  // the empty cell is filled, and a far cell gets a new placeholder: the one is near, the other not
  f.cell(5, 5, 2, 5, '#');
  f.cell(5, 0, 2, 0, '#');
  before.push_back(5 * len2 + 5);
  std::sort(before.begin(), before.end());
  EXPECT_EQ(index.layer(f.run.md, f.run, f.placement, grid, 2), before);
}

// The indices of every radius share the marks taken by the first one made: one made later
// holds every anchor an exact search finds then, and may hold anchors near cells that were
// empty when the marks were taken. After cells are emptied again the marks are taken anew.
TEST(NearAnchors, RadiiShareTheFirstMarksUntilCellsAreEmptiedAgain) {
  GridFixture f(12, 6, 12);
  fillBlockAroundOneHole(f);
  const OrientationGrid& grid = f.run.point(5);
  const std::uint32_t len2 = static_cast<std::uint32_t>(grid.cells.len2());
  PlacementScratch& scratch = f.placement;
  const auto empty = NearAnchorIndex::Mark::empty;
  ASSERT_EQ(scratch.nearAnchors(empty, 1)->layer(f.run.md, f.run, scratch, grid, 2),
            nearByHand(f.run, grid, empty, 1, 2, f.plate));
  const std::vector<std::uint32_t> marksThen = nearByHand(f.run, grid, empty, 3, 2, f.plate);
  ASSERT_TRUE(std::count(marksThen.begin(), marksThen.end(), 3 * len2 + 3));
  // the empty cell is filled: no anchor of the inside is near an empty cell any more, but the
  // radius-3 index made now keeps the anchors near where it was
  f.cell(5, 5, 2, 5, '#');
  const std::vector<std::uint32_t> now = nearByHand(f.run, grid, empty, 3, 2, f.plate);
  ASSERT_FALSE(std::count(now.begin(), now.end(), 3 * len2 + 3));
  std::vector<std::uint32_t> expected = marksThen;
  expected.push_back(5 * len2 + 5);  // the new placeholder, near the cell as it was
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(scratch.nearAnchors(empty, 3)->layer(f.run.md, f.run, scratch, grid, 2), expected);
  // cells emptied again: every radius measures the grid as it is
  f.run.point(5).cells(5, 2, 5) = pointT{};
  f.run.point(5).cells(2, 2, 2) = pointT{};
  scratch.cellsEmptiedAgain();
  for (int r : {1, 3})
    EXPECT_EQ(scratch.nearAnchors(empty, r)->layer(f.run.md, f.run, scratch, grid, 2),
              nearByHand(f.run, grid, empty, r, 2, f.plate))
        << r;
  EXPECT_EQ(scratch.nearAnchors(empty, kFarRadius + 1), nullptr);
}

// The tile placeholder index against a search of every layer, on lines of one and of several
// words, with tile placeholders made later picked up.
TEST(TileAnchors, HoldEveryTilePlaceholderOfALayerInScanOrder) {
  for (int domz : {9, 140}) {
    GridFixture f(7, 4, domz);
    MtRandom rng(static_cast<std::uint64_t>(domz));
    const OrientationGrid& grid = f.run.point(5);
    const Grid3<pointT>& c = grid.cells;
    for (int mx = 0; mx < c.len0() - to; ++mx)
      for (int my = 0; my < c.len1() - to; ++my)
        for (int mz = 0; mz < c.len2() - to; ++mz) f.cell(5, mx, my, mz, ".#tt"[rng.uniformInt(4)]);
    auto byHand = [&](int my) {
      std::vector<std::uint32_t> keys;
      for (int mx = 0; mx < c.len0(); ++mx)
        for (int mz = 0; mz < c.len2(); ++mz)
          if (c(mx, my, mz).p == f.tile) keys.push_back(static_cast<std::uint32_t>(mx * c.len2() + mz));
      return keys;
    };
    TileAnchorIndex& index = f.placement.tiles;
    for (int my = 0; my < c.len1(); ++my)
      ASSERT_EQ(index.layer(f.run.md, f.run, f.placement, grid, my), byHand(my)) << domz << " " << my;
    f.cell(5, 1, 2, 0, 't');
    f.cell(5, 2, 2, c.len2() - to - 1, 't');
    EXPECT_EQ(index.layer(f.run.md, f.run, f.placement, grid, 2), byHand(2)) << domz;
  }
}

TEST(NearAnchors, ReachOfAPartIsTheFarthestTurnsNearestCell) {
  PartDef rec;
  EXPECT_GT(emptyReachOf(rec), kFarRadius);  // no turns
  rec.aa = Rotations(4, PointList{Pt{{0, 1, 1, 0}, 3}});
  rec.av = Rotations(4, PointList{});
  rec.av[2] = PointList{Pt{{0, 3, 0, 0}, 3}};
  rec.aa[2] = PointList{Pt{{0, -4, 2, 0}, 3}};
  EXPECT_EQ(emptyReachOf(rec), 3);
  rec.aa[1].clear();  // a turn that needs no empty cell
  EXPECT_GT(emptyReachOf(rec), kFarRadius);
  rec.sv = Rotations(4, PointList{Pt{{-1, 1, 1, 0}, 4}, Pt{{0, 2, 0, 1}, 4}});
  EXPECT_EQ(sideStudReachOf(rec), 1);
}

}  // namespace
}  // namespace kelvaro
