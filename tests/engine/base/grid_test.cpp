/*
 * Checks Grid3's storage order and its three ways in: the call operator, find and atUnchecked. The
 * call operator throws std::out_of_range naming the indices and the sizes when any axis is
 * outside. find returns nullptr outside the grid. atUnchecked asserts its bounds and stops a test
 * build.
 */
#include "engine/base/grid.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(Grid3, TheThirdIndexIsTheFastestInStorage) {
  Grid3<int> g(2, 3, 4);
  // With sizes 2 x 3 x 4 the offset of (a, b, c) is a * 12 + b * 4 + c, so (1, 2, 3) lands at 23,
  // the last of the 24 elements.
  EXPECT_EQ(&g(0, 0, 1) - &g(0, 0, 0), 1);
  EXPECT_EQ(&g(0, 1, 0) - &g(0, 0, 0), 4);
  EXPECT_EQ(&g(1, 0, 0) - &g(0, 0, 0), 12);
  EXPECT_EQ(&g(1, 2, 3), &g.raw().back());
}

TEST(Grid3, DefaultAccessIsCheckedOnEveryAxisAndFindGivesNothingOutside) {
  Grid3<int> g(2, 3, 4, 7);
  struct Case {
    long a, b, c;
    bool inside;
  };
  // Each axis is tried one below 0 and one past its size, and 1L << 40 is far beyond every axis;
  // all of these must be refused the same way.
  const Case cases[] = {
      {0, 0, 0, true},  {1, 2, 3, true},  {-1, 0, 0, false}, {0, -1, 0, false},       {0, 0, -1, false},
      {2, 0, 0, false}, {0, 3, 0, false}, {0, 0, 4, false},  {1L << 40, 0, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.a << ", " << k.b << ", " << k.c);
    EXPECT_EQ(g.find(k.a, k.b, k.c) != nullptr, k.inside);
    if (k.inside) {
      EXPECT_EQ(g(k.a, k.b, k.c), 7);
    } else {
      EXPECT_THROW(g(k.a, k.b, k.c), std::out_of_range);
    }
  }
  try {
    g(0, 3, 0);
    ADD_FAILURE() << "no error";
  } catch (const std::out_of_range& e) {
    EXPECT_STREQ(e.what(), "grid index (0, 3, 0) outside a grid of 2 x 3 x 4");
  }
  // A default-constructed grid holds no cells, so even (0, 0, 0) is outside and throws.
  const Grid3<int> empty;
  EXPECT_THROW(empty(0, 0, 0), std::out_of_range);
}

// The test programs are built with assertions on: the unchecked access asserts its bounds.
TEST(Grid3DeathTest, UncheckedAccessOutsideTheGridStopsATestBuild) {
  Grid3<int> g(2, 3, 4);
  EXPECT_EQ(&g.atUnchecked(1, 2, 3), &g(1, 2, 3));
  EXPECT_DEATH(g.atUnchecked(2, 0, 0), "inBounds");
  EXPECT_DEATH(g.atUnchecked(0, 0, -1), "inBounds");
}

}  // namespace
}  // namespace kelvaro
