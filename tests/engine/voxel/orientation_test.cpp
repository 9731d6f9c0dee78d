// Stud orientation of master voxels on small hand-made voxel fixtures.
#include "engine/voxel/orientation.h"

#include <gtest/gtest.h>

#include "engine/import/transforms.h"
#include "engine/voxel/solidity.h"
#include "engine/voxel/subdivision.h"
#include "support/solid_fixture.h"

namespace kelvaro {
namespace {

using solidtest::SolidRun;
using Voxel = std::array<int, 3>;

struct Fixture {
  SolidRun sr;
  explicit Fixture(int dom = 14) { sr.domain(dom, dom, dom); }
  RunState& run() { return sr.run(); }
  pointvT& at(const Voxel& v) { return run().pointv(v[0], v[1], v[2]); }
  void solid(const Voxel& v, bool surface = false, bool full = false) {
    at(v).s = 1;
    at(v).edge = surface ? 1 : 0;
    at(v).full = full;
  }
  void direction(const Voxel& v, int d) { at(v).or_ = static_cast<std::int8_t>(d); }
};

TEST(SumNear, SumsTheOffsetsOfSolidVoxelsWithinTwo) {
  Fixture f;
  f.solid({7, 7, 7});
  f.solid({11, 7, 7});  // +4 on x
  f.solid({7, 5, 9});   // -2 on y, +2 on z
  f.solid({13, 7, 7});  // beyond two voxels: not counted
  EXPECT_EQ(sumNear(f.run(), 7, 7, 7, 2, 2, 2), (std::array<int, 3>{4, -2, 2}));
  EXPECT_EQ(sumNear(f.run(), 7, 7, 7, 1, 1, 1), (std::array<int, 3>{0, -2, 2}));
  // offsets to negative indices are skipped
  Fixture g;
  g.solid({1, 1, 1});
  g.solid({3, 1, 1});
  EXPECT_EQ(sumNear(g.run(), 1, 1, 1, 2, 2, 2), (std::array<int, 3>{2, 0, 0}));
}

TEST(Orient, SurfaceVoxelsFaceAwayFromTheMass) {
  struct Case {
    const char* what;
    std::vector<Voxel> mass;  // solid neighbours of the surface voxel at (7, 7, 7)
    int want;
  } cases[] = {
      {"alone: all sums 0", {}, 3},
      {"[4, -4, 0]: positive side wins the tie, a decides", {{11, 7, 7}, {7, 3, 7}}, 2},
      {"[0, 6, 6]: c wins the tie", {{7, 9, 9}, {7, 11, 11}}, 3},
      {"[0, 2, 0]: mass above", {{7, 9, 7}}, 6},
      {"[0, -2, 0]: mass below", {{7, 5, 7}}, 5},
      {"[0, 0, -2]: mass behind", {{7, 7, 5}}, 1},
      {"[-2, 0, 0]: mass to the left", {{5, 7, 7}}, 4},
      {"[2, 0, 0]: mass to the right", {{9, 7, 7}}, 2},
      {"[-2, 0, -2]: z before x on the negative side", {{5, 7, 5}}, 1},
      {"[-2, -2, 0]: y before x", {{5, 5, 7}}, 5},
      {"[2, 0, -4]: the larger magnitude wins", {{9, 7, 5}, {7, 7, 5}}, 1},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.solid({7, 7, 7}, true);
    for (const Voxel& v : c.mass) f.solid(v);
    orient(f.run().settings, f.run());
    EXPECT_EQ(f.at({7, 7, 7}).or_, c.want) << c.what;
  }
}

TEST(Orient, SlabTopIsUpwardUndersideDownwardInsideUpward) {
  Fixture f(20);
  for (int x = 1; x < 20; x += 2)
    for (int z = 1; z < 20; z += 2)
      for (int y : {3, 5, 7}) f.solid({x, y, z}, y != 5);
  orient(f.run().settings, f.run());
  EXPECT_EQ(f.at({9, 7, 9}).or_, 5);  // top: [0, negative, 0]
  EXPECT_EQ(f.at({9, 3, 9}).or_, 6);  // underside: [0, positive, 0]
  EXPECT_EQ(f.at({9, 5, 9}).or_, 5);  // solid, not a surface voxel
  EXPECT_EQ(f.at({9, 9, 9}).or_, 0);  // empty
}

TEST(Orient, SlabMeshFacesOutwardOnEverySide) {
  SolidRun sr;
  sr.domain(32, 32, 32);
  std::vector<std::vector<face>> mesh(1);
  solidtest::box(mesh[0], {3.3, 3.6, 3.4}, {28.7, 8.6, 28.8});  // voxels 3-29 across, layers 3-9
  solidtest::perturb(mesh);
  sr.mesh(mesh);
  RunState& run = sr.run();
  interpolateFaces(run, run, run.univScale, sr.scratch.interpolationArr);
  edgeGenV(run, sr.scratch.interpolationArr);
  vGen(run, sr.scratch.pointInMesh);
  orient(run.settings, run);
  snotPostprocessInterior(run);
  levelSmooth(run);
  struct Case {
    Voxel at;
    int want;
  } cases[] = {
      {{15, 9, 15}, 5}, {{15, 3, 15}, 6},                     // top, underside
      {{29, 5, 15}, 4}, {{3, 5, 15}, 2},                      // right and left sides
      {{15, 5, 29}, 1}, {{15, 5, 3}, 3},                      // front and back
      {{27, 5, 15}, 4}, {{25, 5, 15}, 5},  {{15, 5, 27}, 1},  // one full voxel deep, no deeper
      {{15, 5, 15}, 5}, {{15, 11, 15}, 5}, {{31, 5, 15}, 5},  // interior, empty above, empty beside
  };
  for (const Case& c : cases)
    EXPECT_EQ(run.pointv(c.at[0], c.at[1], c.at[2]).or_, c.want) << c.at[0] << " " << c.at[1] << " " << c.at[2];
}

TEST(SnotPostprocessInterior, FullUpwardVoxelsTakeTheDirectionOfTheSurfaceInFront) {
  struct Case {
    const char* what;
    std::vector<std::pair<Voxel, int>> around;  // neighbours of the full upward voxel at (7, 7, 7)
    int want;
  } cases[] = {
      {"backward at -z", {{{7, 7, 5}, 3}}, 3},
      {"forward at +z", {{{7, 7, 9}, 1}}, 1},
      {"left at -x", {{{5, 7, 7}, 2}}, 2},
      {"right at +x", {{{9, 7, 7}, 4}}, 4},
      {"downward at -y", {{{7, 5, 7}, 6}}, 6},
      {"backward at -z before left at -x", {{{7, 7, 5}, 3}, {{5, 7, 7}, 2}}, 3},
      {"upward above keeps it upward over a downward one below", {{{7, 9, 7}, 5}, {{7, 5, 7}, 6}}, 5},
      {"studs pointing at it do not count", {{{7, 7, 5}, 1}, {{7, 7, 9}, 3}, {{5, 7, 7}, 4}, {{9, 7, 7}, 2}}, 5},
      {"a temporary code is no direction", {{{7, 7, 5}, 13}}, 5},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.solid({7, 7, 7}, false, true);
    f.direction({7, 7, 7}, 5);
    for (const auto& [v, d] : c.around) {
      f.solid(v, true);
      f.direction(v, d);
    }
    snotPostprocessInterior(f.run());
    EXPECT_EQ(f.at({7, 7, 7}).or_, c.want) << c.what;
  }
}

TEST(SnotPostprocessInterior, ReachesExactlyOneVoxelDeep) {
  Fixture f;
  f.solid({7, 7, 9}, true);
  f.direction({7, 7, 9}, 1);  // forward surface voxel
  for (int z : {7, 5}) {
    f.solid({7, 7, z}, false, true);
    f.direction({7, 7, z}, 5);
  }
  // a voxel that is upward but not full keeps its direction
  f.solid({9, 7, 9}, true);
  f.direction({9, 7, 9}, 1);
  f.solid({9, 7, 7}, true, false);
  f.direction({9, 7, 7}, 5);
  snotPostprocessInterior(f.run());
  EXPECT_EQ(f.at({7, 7, 7}).or_, 1);
  EXPECT_EQ(f.at({7, 7, 5}).or_, 5);
  EXPECT_EQ(f.at({9, 7, 7}).or_, 5);
  // at z = 1 there is no -z neighbour; only the rules that find one apply
  Fixture g;
  g.solid({7, 7, 1}, false, true);
  g.direction({7, 7, 1}, 5);
  snotPostprocessInterior(g.run());
  EXPECT_EQ(g.at({7, 7, 1}).or_, 5);
}

TEST(SnotPostprocessExterior, EmptyVoxelsInFrontOfStudsKeepATemporaryCode) {
  Fixture f;
  f.solid({7, 7, 7}, true);
  f.direction({7, 7, 7}, 3);  // backward: its studs face -z, toward (7, 7, 5)
  f.solid({3, 7, 7}, true);
  f.direction({3, 7, 7}, 5);
  snotPostprocessExterior(f.run());
  EXPECT_EQ(f.at({7, 7, 5}).or_, 13);  // empty, +z neighbour backward
  EXPECT_EQ(f.at({3, 9, 7}).or_, 15);  // above an upward voxel, in front of its studs
  EXPECT_EQ(f.at({3, 5, 7}).or_, 0);   // below it: behind its studs
  EXPECT_EQ(f.at({7, 7, 7}).or_, 3);   // solid voxels keep their direction
  snotPostprocessExterior(f.run());    // the second run leaves coded voxels alone
  EXPECT_EQ(f.at({7, 7, 5}).or_, 13);
  levelSmooth(f.run());
  EXPECT_EQ(f.at({7, 7, 5}).or_, 5);
  EXPECT_EQ(f.at({7, 7, 7}).or_, 3);
}

TEST(ReplacementInterior, MarksDeepInteriorAndClearsLoneDirections) {
  Fixture f;
  for (int x = 3; x <= 9; x += 2)
    for (int y = 3; y <= 9; y += 2)
      for (int z = 3; z <= 9; z += 2) {
        f.solid({x, y, z}, true, true);
        f.direction({x, y, z}, 5);
      }
  f.solid({1, 5, 5}, true);  // index 1: left out of both steps
  f.direction({1, 5, 5}, 2);
  for (int x : {9, 11}) {  // a pair along x, alone
    f.solid({x, 11, 11}, true);
    f.direction({x, 11, 11}, 4);
  }
  replacementInterior(f.run());
  EXPECT_EQ(f.at({5, 5, 5}).edge, 6);  // full, all six neighbours full, -x and +x share its direction
  EXPECT_EQ(f.at({7, 7, 7}).edge, 6);
  EXPECT_EQ(f.at({3, 5, 5}).edge, 0);     // its -x neighbour is not upward
  EXPECT_EQ(f.at({9, 5, 5}).edge, 1);     // beside empty at +x: not deep, but -x and -y share 5
  EXPECT_EQ(f.at({11, 11, 11}).edge, 0);  // -x shares its direction, no other neighbour does
  EXPECT_EQ(f.at({9, 11, 11}).edge, 0);
  EXPECT_EQ(f.at({1, 5, 5}).edge, 1);
  // directions and solidity are untouched
  EXPECT_EQ(f.at({5, 5, 5}).or_, 5);
  EXPECT_EQ(f.at({1, 5, 5}).or_, 2);
}

TEST(LevelSmooth, GivesEveryUndirectedOrEmptyVoxelUpward) {
  Fixture f;
  f.solid({3, 3, 3});
  f.direction({3, 3, 3}, 3);
  f.solid({5, 3, 3});          // solid without direction
  f.direction({7, 3, 3}, 14);  // empty with a temporary code
  f.direction({9, 3, 3}, 2);   // empty with a direction
  levelSmooth(f.run());
  EXPECT_EQ(f.at({3, 3, 3}).or_, 3);
  EXPECT_EQ(f.at({5, 3, 3}).or_, 5);
  EXPECT_EQ(f.at({7, 3, 3}).or_, 5);
  EXPECT_EQ(f.at({9, 3, 3}).or_, 5);
  for (int x = 1; x < 14; x += 2)
    for (int y = 1; y < 14; y += 2)
      for (int z = 1; z < 14; z += 2) ASSERT_GE(f.at({x, y, z}).or_, 1);
}

}  // namespace
}  // namespace kelvaro
