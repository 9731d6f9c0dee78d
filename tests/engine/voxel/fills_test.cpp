#include "engine/voxel/fills.h"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "engine/voxel/grid_mapping.h"
#include "support/fill_fixture.h"

namespace kelvaro {
namespace {

using testing::FillRun;

// every cell of a grid's scan range
template <class F>
void forEachScanCell(const OrientationGrid& g, F&& f) {
  for (int a = 0; a < g.cells.len0() - to; ++a)
    for (int b = 0; b < g.cells.len1() - to; ++b)
      for (int c = 0; c < g.cells.len2() - to; ++c) f(a, b, c);
}

InsideTest sphere(double cx, double cy, double cz, double r) {
  return [=](const std::array<double, 3>& p) {
    const double dx = p[0] - cx, dy = p[1] - cy, dz = p[2] - cz;
    return dx * dx + dy * dy + dz * dz < r * r;
  };
}

InsideTest everywhere() {
  return [](const std::array<double, 3>&) { return true; };
}

TEST(MasterLinks, AgreeWithTheGridFramesInEveryGridAndCell) {
  for (auto dom : {std::array<int, 3>{7, 6, 5}, std::array<int, 3>{6, 9, 8}}) {
    FillRun f(dom[0], dom[1], dom[2], FillRun::snotUpsideDown);
    for (int id = 1; id <= 6; ++id) {
      const OrientationGrid& g = f.grid(id);
      const MasterLinks links(f.run, g);
      long linked = 0;
      for (int a = 0; a < g.cells.len0(); ++a)
        for (int b = 0; b <= g.cells.len1(); ++b)
          for (int c = 0; c < g.cells.len2(); ++c) {
            ASSERT_EQ(links.index(a, b, c), masterIndexOf(f.run, id, a, b, c)) << id;
            auto want = masterOf(f.run, g, a, b, c);
            // the storage position of the link, for the cell above the top layer too
            const std::ptrdiff_t at =
                want ? &f.run.pointv((*want)[0], (*want)[1], (*want)[2]) - f.run.pointv.raw().data() : -1;
            ASSERT_EQ(links.offsetAt(a, b, c), at) << "grid " << id << " cell " << a << " " << b << " " << c;
            if (b == g.cells.len1()) continue;
            ASSERT_EQ(links.link(a, b, c), want) << "grid " << id << " cell " << a << " " << b << " " << c;
            linked += want.has_value();
          }
      EXPECT_GT(linked, 0);
    }
  }
}

TEST(MasterLinks, AnUnlinkedGridHasNoLinks) {
  FillRun f(6, 6, 6);
  f.grid(5).linked = false;
  EXPECT_FALSE(MasterLinks(f.run, f.grid(5)).link(2, 2, 2).has_value());
  EXPECT_EQ(MasterLinks(f.run, f.grid(5)).offsetAt(2, 2, 2), -1);
}

// Each pass fills exactly the empty cells of its own master voxels whose stud-face sample point
// is inside, in its own frame; the six frames put the same ball in the same place.
TEST(FillGrid, FillsASphereInEveryFrameAtTheSamePlace) {
  const auto ball = sphere(6.3, 5.8, 6.1, 4.2);
  std::array<long, 6> counts{};
  std::array<std::array<double, 3>, 6> centroids{};
  for (int id = 1; id <= 6; ++id) {
    FillRun f(14, 13, 14, FillRun::snotUpsideDown);
    f.orientAll(id);
    fillGrid(f.run, id, ball);
    const OrientationGrid& g = f.grid(id);
    std::array<double, 3> sum{0, 0, 0};
    forEachScanCell(g, [&](int a, int b, int c) {
      const pointT& cell = g.cells(a, b, c);
      auto m = masterOf(f.run, g, a, b, c);
      const bool own = m && f.voxel((*m)[0], (*m)[1], (*m)[2]).or_ == id;
      const auto p = *getAbsoluteCoordinates(f.run, id, a, b, c);
      const bool want = own && ball(p);
      ASSERT_EQ(cell.s == cellSolid, want) << "grid " << id << " cell " << a << " " << b << " " << c;
      if (!want) return;
      EXPECT_EQ(cell.p, f.plate()) << "no foreign region anywhere: no tiles";
      EXPECT_EQ(f.run.occupant(cell).or_, id);
      EXPECT_EQ(f.run.occupant(cell).x, a);
      EXPECT_EQ(f.run.occupant(cell).y, b);
      EXPECT_EQ(f.run.occupant(cell).z, c);
      EXPECT_EQ(cell.c, neutralColorPlaceholder);
      for (int k = 0; k < 3; ++k) sum[k] += p[k];
      ++counts[id - 1];
    });
    for (int k = 0; k < 3; ++k) centroids[id - 1][k] = sum[k] / counts[id - 1];
    EXPECT_EQ(f.run.md.count(f.plate()), counts[id - 1]);
  }
  for (int id = 1; id <= 6; ++id) {
    EXPECT_NEAR(counts[id - 1], counts[4], counts[4] * 0.05) << "grid " << id;
    // along each grid's plate axis the sample point is a cell face, so allow half a plate there
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(centroids[id - 1][k], centroids[4][k], 0.25) << "grid " << id << " axis " << k;
  }
}

TEST(FillGrid, FillsExactlyTheEmptyCellsOfItsOwnVoxelsAmongMixedDirections) {
  // directions drawn per master voxel, some cells taken beforehand; the mesh says inside
  // everywhere, so a cell is filled exactly when it was empty and its voxel has the grid's direction
  for (int id = 1; id <= 6; ++id) {
    FillRun f(11, 13, 9, FillRun::snotUpsideDown);
    std::mt19937 gen(static_cast<unsigned>(id));
    std::uniform_int_distribution<int> direction(0, 6), coin(0, 9);
    for (int x = 1; x < f.run.domx; x += 2)
      for (int y = 1; y < f.run.domy; y += 2)
        for (int z = 1; z < f.run.domz; z += 2) f.voxel(x, y, z).or_ = static_cast<std::int8_t>(direction(gen));
    OrientationGrid& g = f.grid(id);
    const int L = g.cells.len0() - to, M = g.cells.len1() - to, N = g.cells.len2() - to;
    const int top = id == 5 ? M : M - 1;  // the upright pass also visits the first headroom layer
    Grid3<std::uint8_t> taken;
    taken.assign(g.cells.len0(), g.cells.len1(), g.cells.len2(), 0);
    for (int a = 0; a < L; ++a)
      for (int b = 0; b <= top; ++b)
        for (int c = 0; c < N; ++c)
          if (coin(gen) == 0) {
            g.cells(a, b, c).s = cellSolid;
            taken(a, b, c) = 1;
          }
    fillGrid(f.run, id, everywhere());
    long filled = 0;
    for (int a = 0; a < g.cells.len0(); ++a)
      for (int b = 0; b < g.cells.len1(); ++b)
        for (int c = 0; c < g.cells.len2(); ++c) {
          auto m = masterOf(f.run, g, a, b, c);
          const bool visited = a < L && b <= top && c < N;
          const bool want = taken(a, b, c) || (visited && m && f.voxel((*m)[0], (*m)[1], (*m)[2]).or_ == id);
          ASSERT_EQ(g.cells(a, b, c).s == cellSolid, want) << "grid " << id << " cell " << a << " " << b << " " << c;
          filled += want && !taken(a, b, c);
        }
    EXPECT_GT(filled, 50) << id;
  }
}

TEST(FillGrid, AFullMasterVoxelIsFilledWithoutAskingTheMesh) {
  FillRun f(8, 8, 8, FillRun::snot);
  f.orientAll(0);
  f.voxel(3, 3, 3).or_ = 4;
  f.voxel(3, 3, 3).full = true;
  f.voxel(5, 3, 3).or_ = 4;  // not full, not solid: asks the mesh for every cell
  long asked = 0;
  fillGrid(f.run, 4, [&](const std::array<double, 3>&) {
    ++asked;
    return false;
  });
  EXPECT_EQ(f.solidCells(4), 20) << "all 20 cells of the full voxel";
  EXPECT_EQ(asked, 20) << "only the cells of the voxel that is not full";
}

TEST(FillGrid, AVoxelThatIsNotSolidIsStillFilledWhereInside) {
  FillRun f(8, 8, 8);
  f.voxel(3, 3, 3).or_ = 5;
  ASSERT_EQ(f.voxel(3, 3, 3).s, 0);
  fillGrid(f.run, 5, everywhere());
  EXPECT_EQ(f.solidCells(5), 20);
}

TEST(FillGrid, NeverChangesACellThatIsAlreadySolid) {
  FillRun f(8, 8, 8);
  f.orientAll(5);
  pointT& c = f.cell(5, 2, 6, 2);
  makePlaceholder(f.run.md, f.tile(), c, 5, 2, 6, 2);
  c.c = 14;
  fillGrid(f.run, 5, everywhere());
  EXPECT_EQ(c.p, f.tile());
  EXPECT_EQ(c.c, 14);
  EXPECT_EQ(f.run.md.count(f.tile()), 1);
}

// The master voxel next toward the studs decides plate or tile in the layer nearest the studs.
TEST(FillGrid, TilesOnlyInTheStudSideLayerBelowAForeignRegion) {
  struct Case {
    int grid;
    std::array<int, 3> vox, next;  // the filled voxel and its neighbour toward the studs
    int nextOr;
    bool tiles;
  } cases[] = {
      {5, {3, 3, 3}, {3, 5, 3}, 1, true},  {5, {3, 3, 3}, {3, 5, 3}, 6, true}, {5, {3, 3, 3}, {3, 5, 3}, 0, false},
      {5, {3, 3, 3}, {3, 5, 3}, 5, false}, {4, {3, 3, 3}, {5, 3, 3}, 5, true}, {4, {3, 3, 3}, {5, 3, 3}, 4, false},
      {1, {3, 3, 3}, {3, 3, 5}, 2, true},  {3, {3, 3, 5}, {3, 3, 3}, 5, true}, {3, {3, 3, 5}, {3, 3, 3}, 0, false},
      {2, {5, 3, 3}, {3, 3, 3}, 5, true},  {6, {3, 5, 3}, {3, 3, 3}, 5, true}, {6, {3, 5, 3}, {3, 3, 3}, 6, false},
  };
  for (const auto& t : cases) {
    FillRun f(8, 8, 8, FillRun::snotUpsideDown);
    f.voxel(t.vox[0], t.vox[1], t.vox[2]).or_ = static_cast<std::int8_t>(t.grid);
    f.voxel(t.next[0], t.next[1], t.next[2]).or_ = static_cast<std::int8_t>(t.nextOr);
    fillGrid(f.run, t.grid, everywhere());
    const OrientationGrid& g = f.grid(t.grid);
    long tiles = 0, cells = 0;
    forEachScanCell(g, [&](int a, int b, int c) {
      if (masterOf(f.run, g, a, b, c) != t.vox) return;
      const pointT& cell = g.cells(a, b, c);
      ASSERT_EQ(cell.s, cellSolid);
      ++cells;
      // the stud-side layer is the one whose cell above lies in the next voxel
      const bool studSide = masterOf(f.run, g, a, b + 1, c) == t.next;
      EXPECT_EQ(cell.p == f.tile(), t.tiles && studSide)
          << "grid " << t.grid << " next " << t.nextOr << " cell " << a << " " << b << " " << c;
      tiles += cell.p == f.tile();
    });
    EXPECT_EQ(cells, 20);
    EXPECT_EQ(tiles, t.tiles ? 4 : 0) << "grid " << t.grid;
  }
}

TEST(FillGrid, NoTileWhereTheNextVoxelWouldLieBelowIndexZero) {
  // grid 3 builds toward -z: the voxel at z index 1 has no neighbour toward its studs
  FillRun f(8, 8, 8, FillRun::snot);
  f.voxel(3, 3, 1).or_ = 3;
  fillGrid(f.run, 3, everywhere());
  EXPECT_EQ(f.solidCells(3), 20);
  EXPECT_EQ(f.run.md.count(f.tile()), 0);
}

TEST(FillGrid, TheUprightPassAlsoVisitsTheFirstHeadroomLayer) {
  FillRun f(6, 6, 6, FillRun::snot);
  const int top5 = f.grid(5).cells.len1() - to;  // P(6) = 15 plates: layer 15 is master layer 7
  f.voxel(3, plateIndex(top5), 3).or_ = 5;
  fillGrid(f.run, 5, everywhere());
  EXPECT_EQ(f.cell(5, 2, top5, 2).s, cellSolid);
  EXPECT_EQ(f.solidCells(5), 0) << "nothing in the scan range";

  const int top4 = f.grid(4).cells.len1() - to;
  f.voxel(plateIndex(top4), 3, 3).or_ = 4;
  fillGrid(f.run, 4, everywhere());
  EXPECT_EQ(f.cell(4, 2, top4, 2).s, cellEmpty);
}

TEST(FillGrid, ProgressLinesOfTheUprightPass) {
  {
    FillRun f(4, 4, 4);
    fillGrid(f.run, 5, everywhere());
    EXPECT_EQ(f.out.text, "Assessed 0.00% of points \nAssessed 100.00% of points \n\n");
  }
  {
    FillRun f(4, 4, 4, FillRun::snot);
    fillGrid(f.run, 5, everywhere());
    EXPECT_EQ(f.out.text,
              "Assessed 0.00% of points for upward orientation\n"
              "Assessed 100.00% of points for upward orientation\n\n");
  }
  {
    // P(2) = 5 plates: layers 5 (the first headroom layer) down to 0, each followed by a line
    FillRun f(2, 2, 2, FillRun::studsUp, true);
    fillGrid(f.run, 5, everywhere());
    EXPECT_EQ(f.out.text,
              "Assessed 0.00% of points \n"
              "Assessed 0% of points \nAssessed 20% of points \nAssessed 40% of points \n"
              "Assessed 60% of points \nAssessed 80% of points \nAssessed 100% of points \n"
              "Assessed 100.00% of points \n\n");
  }
}

TEST(FillGrid, ProgressLinesOfTheSidewaysAndDownwardPasses) {
  const char* words[] = {"forward", "left", "backward", "right", "", "downward"};
  for (int id : {1, 2, 3, 4, 6}) {
    FillRun f(4, 4, 4, FillRun::snotUpsideDown);
    fillGrid(f.run, id, everywhere());
    const std::string w = words[id - 1];
    EXPECT_EQ(f.out.text, "Assessed 0.00% of points for " + w + " orientation\nAssessed 100.00% of points for " + w +
                              " orientation\n\n");
  }
  FillRun f(3, 3, 3, FillRun::snot, true);
  fillGrid(f.run, 2, everywhere());  // three slices of the first axis
  EXPECT_EQ(f.out.text,
            "Assessed 0.00% of points for left orientation\n"
            "Assessed 0% of points for left orientation\n"
            "Assessed 33.33% of points for left orientation\n"
            "Assessed 66.66% of points for left orientation\n"
            "Assessed 100.00% of points for left orientation\n\n");
}

TEST(FillGrid, LandscapeFillsBelowSolidCellsWithoutTheMesh) {
  FillRun f(6, 8, 6);
  f.useLandscape();
  f.orientAll(5);
  f.run.lsMaterialNames = {"0", "grass", "rock"};
  // surface cells at plate 7 of columns (0, 0) and (4, 4), both of material "grass"; above the
  // second column's voxel lies a sideways region, so its voxel's own material "rock" applies
  for (int col : {0, 4}) {
    pointT& top = f.cell(5, col, 7, col);
    makePlaceholder(f.run.md, f.plate(), top, 5, col, 7, col);
    top.lsm = 1;
    f.run.pointvL(col + 1, 3, col + 1) = 2;
  }
  f.voxel(5, 5, 5).or_ = 1;
  fillGrid(f.run, 5, [](const std::array<double, 3>&) { return false; });
  for (int my = 0; my < 7; ++my) {
    const pointT& a = f.cell(5, 0, my, 0);
    const pointT& b = f.cell(5, 4, my, 4);
    EXPECT_EQ(a.s, cellSolid) << my;
    EXPECT_EQ(b.s, cellSolid) << my;
    EXPECT_EQ(a.lsm, 1) << "taken from the cell above: " << my;
    EXPECT_EQ(b.lsm, 2) << "the voxel's material, then passed down: " << my;
    EXPECT_EQ(a.c, neutralColorPlaceholder) << "no colour list for the material";
  }
  EXPECT_EQ(f.cell(5, 2, 6, 2).s, cellEmpty) << "a column without a solid cell stays empty";
}

}  // namespace
}  // namespace kelvaro
