#include "engine/voxel/grid_mapping.h"

#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "engine/run/run.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

struct Fixture : testing::GridRun<> {
  Fixture(int dx, int dy, int dz) {
    run.settings.doSNOT = true;
    run.settings.doUpsideDown = true;
    grids(dx, dy, dz);
  }
};

TEST(MasterIndexForms, MatchTheirWorkedValues) {
  struct Case {
    int n, odd;
  } odd[] = {{0, 1}, {1, 1}, {2, 3}, {3, 3}, {-1, 1}, {-2, -1}, {-3, -1}};
  for (auto c : odd) EXPECT_EQ(oddIndex(c.n), c.odd) << c.n;
  struct PCase {
    int p, master;
  } plates[] = {{0, 1}, {4, 1}, {5, 3}, {9, 3}, {10, 5}, {-1, 1}, {-4, 1}, {-5, -1}, {-9, -1}};
  for (auto c : plates) EXPECT_EQ(plateIndex(c.p), c.master) << c.p;
  for (int p = -2000000; p <= 2000000; ++p)
    if (plateIndex(p) != plateIndexByRemainder(p)) {
      ADD_FAILURE() << "plate " << p << ": " << plateIndex(p) << " vs " << plateIndexByRemainder(p);
      break;
    }
  // the whole-number plate counts against the rounding rule, over every domain length and beyond
  for (int n = -2000000; n <= 2000000; ++n) {
    const int rounded = static_cast<int>(std::round(n * platesPerStud));
    if (platesFor(n) != rounded) {
      ADD_FAILURE() << "studs " << n << ": " << platesFor(n) << " vs " << rounded;
      break;
    }
  }
}

// The centre of a cell in studs of the upright frame: the stud-face position moved half a
// plate back from the stud face.
std::array<double, 3> cellCentre(const RunState& run, int g, int mx, int my, int mz) {
  auto f = studFacePosition(run, g, mx, my, mz);
  static const int studAxis[7] = {0, 2, 0, 2, 0, 1, 1};
  static const bool positive[7] = {false, true, false, false, true, true, false};
  int a = studAxis[g];
  f[a] += positive[g] ? -0.2 : 0.2;
  return f;
}

// every cell maps to the master voxel whose 2 x 2 x 2-stud box holds the cell's centre, and
// every master voxel inside the domain receives exactly 20 cells of every grid
TEST(GridFrames, EveryCellMapsToTheMasterVoxelHoldingItsCentre) {
  for (auto dims : {std::array<int, 3>{7, 6, 9}, std::array<int, 3>{8, 5, 6}}) {
    Fixture f(dims[0], dims[1], dims[2]);
    RunState& run = f.run;
    for (int g = 1; g <= 6; ++g) {
      const OrientationGrid& grid = run.point(g);
      std::map<std::array<int, 3>, int> perVoxel;
      for (int mx = 0; mx < grid.cells.len0(); ++mx)
        for (int my = 0; my < grid.cells.len1(); ++my)
          for (int mz = 0; mz < grid.cells.len2(); ++mz) {
            auto m = masterIndexOf(run, g, mx, my, mz);
            auto c = cellCentre(run, g, mx, my, mz);
            // mirrored headroom cells lie before the domain, where the master index
            // form folds -1 onto 1; the containment holds for every position from 0 on
            bool nonNegative = c[0] >= 0 && c[1] >= 0 && c[2] >= 0;
            for (int a = 0; a < 3 && nonNegative; ++a) {
              ASSERT_GE(c[a], m[a] - 1 - 1e-9) << "grid " << g << " cell " << mx << "," << my << "," << mz;
              ASSERT_LT(c[a], m[a] + 1 + 1e-9) << "grid " << g << " cell " << mx << "," << my << "," << mz;
            }
            if (nonNegative) ++perVoxel[m];
          }
      // a master voxel wholly inside the domain gets all 20 of its cells from every grid
      const int plates[3] = {platesFor(dims[0]), platesFor(dims[1]), platesFor(dims[2])};
      for (const auto& [m, count] : perVoxel) {
        bool inside = true;
        for (int a = 0; a < 3; ++a) {
          if (m[a] < 1) inside = false;
          if (a == 1 ? (m[a] - 1) * 5 / 2 + 5 > plates[1] : m[a] + 1 > dims[a]) inside = false;
          if (a != 1 && (m[a] - 1) * 5 / 2 + 5 > plates[a]) inside = false;  // sideways plate axes
        }
        if (inside) {
          EXPECT_EQ(count, 20) << "grid " << g << " voxel " << m[0] << "," << m[1] << "," << m[2];
        }
      }
    }
  }
}

TEST(GridFrames, CellsOfDifferentGridsAtOnePointShareAStudFace) {
  Fixture f(8, 6, 10);
  // grid 2 and grid 4 cells with the same stud-face position lie at the same point in space
  auto p4 = studFacePosition(f.run, 4, 3, 5, 2);
  auto m4 = masterIndexOf(f.run, 4, 3, 5, 2);
  bool found = false;
  const auto& g2 = f.run.point(2).cells;
  for (int mx = 0; mx < g2.len0() && !found; ++mx)
    for (int my = 0; my < g2.len1() && !found; ++my) {
      auto p2 = studFacePosition(f.run, 2, mx, my, 2);
      if (std::abs(p2[0] - p4[0]) < 1e-9 && std::abs(p2[2] - p4[2]) < 1e-9) {
        found = true;
        EXPECT_EQ(p2[1], p4[1]);
        (void)m4;
      }
    }
  EXPECT_TRUE(found);
}

TEST(GridFrames, EdgeCases) {
  Fixture f(8, 6, 10);
  RunState& run = f.run;
  EXPECT_EQ(masterIndexOf(run, 5, 0, 0, 0), (std::array<int, 3>{1, 1, 1}));
  EXPECT_EQ(studFacePosition(run, 5, 0, 0, 0), (std::array<double, 3>{0.5, 0.4, 0.5}));
  EXPECT_EQ(masterIndexOf(run, 5, 1, 4, 1)[1], 1);
  EXPECT_EQ(masterIndexOf(run, 5, 1, 5, 1)[1], 3);
  // grid 2, cell mx = 0 with domz even: master z = domz + 1, stud face at domz + 0.5
  EXPECT_EQ(masterIndexOf(run, 2, 0, 0, 0)[2], run.domz + 1);
  EXPECT_EQ(studFacePosition(run, 2, 0, 0, 0)[2], run.domz + 0.5);
  // grid 1, cell mx = 0: stud column domx - 1
  EXPECT_EQ(masterIndexOf(run, 1, 0, 0, 0)[0], oddIndex(run.domx - 1));
  // grid 6, cell my = 0: the top plate of the domain, stud face on its lower face
  int py = platesFor(run.domy);
  EXPECT_EQ(studFacePosition(run, 6, 0, 0, 0)[1], (py - 1) / 2.5);
  // headroom cells mirrored to -1 link to master index 1; index 0 or below stays unlinked
  EXPECT_EQ(masterIndexOf(run, 2, run.domz + 1, 0, 0)[2], 1);
  EXPECT_TRUE(masterOf(run, run.point(2), run.domz + 1, 0, 0).has_value());
  EXPECT_FALSE(masterOf(run, run.point(2), run.domz + 3, 0, 0).has_value());
  EXPECT_FALSE(masterOf(run, run.point(5), run.point(5).cells.len0() - 1, 0, 0).has_value());
  // an unlinked grid has no links
  run.point(5).linked = false;
  EXPECT_FALSE(masterOf(run, run.point(5), 0, 0, 0).has_value());
  EXPECT_FALSE(getAbsoluteCoordinates(run, 0, 0, 0, 0).has_value());
  EXPECT_FALSE(getAbsoluteCoordinates(run, 7, 0, 0, 0).has_value());
  run.univScale = 2;
  run.studOffsetI = 1;
  auto w = getAbsoluteCoordinates(run, 5, 1, 0, 0);
  ASSERT_TRUE(w.has_value());
  EXPECT_EQ((*w)[0], 1.5 / 2 - 1);
}

}  // namespace
}  // namespace kelvaro
