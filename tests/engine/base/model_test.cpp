// The run's grids in use, in the orders its stages visit them.
#include "engine/base/model.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvaro {
namespace {

std::vector<int> listed(std::span<const int> grids) { return {grids.begin(), grids.end()}; }

TEST(GridsInUse, TheUpwardGridAloneWithoutSidewaysGridsAndTheDownwardOneOnlyWithThem) {
  struct Case {
    bool sideways, upsideDown;
    std::vector<int> passes, upwardFirst;
  };
  const Case cases[] = {
      {false, false, {5}, {5}},
      {false, true, {5}, {5}},
      {true, false, {1, 2, 3, 4, 5}, {5, 1, 2, 3, 4}},
      {true, true, {1, 2, 3, 4, 5, 6}, {5, 1, 2, 3, 4, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "sideways " << c.sideways << ", upside down " << c.upsideDown);
    EXPECT_EQ(listed(gridsInUse(c.sideways, c.upsideDown)), c.passes);
    EXPECT_EQ(listed(gridsInUse(c.sideways, c.upsideDown, GridOrder::upwardFirst)), c.upwardFirst);
    // the run's: the sideways grids in use, not the setting that made them
    DomainAndGrids domain;
    domain.snotInUse = c.sideways;
    Settings s;
    s.doSNOT = true;
    s.doUpsideDown = c.upsideDown;
    EXPECT_EQ(listed(gridsInUse(domain, s)), c.passes);
  }
}

}  // namespace
}  // namespace kelvaro
