// Which sideways master voxels can be held, on small hand-made voxel fixtures.
#include "engine/voxel/holding.h"

#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace kelvaro
