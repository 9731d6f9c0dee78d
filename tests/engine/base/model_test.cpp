// The run's grids: their ids, the grids in use in the orders the stages visit them, and the
// occupant a cell names.
#include "engine/base/model.h"

#include <vector>

#include <gtest/gtest.h>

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

// The test programs are built with assertions on: a grid is only reached by its own id, and a
// cell's occupant names a placement of its part.
TEST(GridsDeathTest, AGridIsReachedByItsOwnIdOnly) {
  DomainAndGrids domain;
  for (int g = 1; g <= 6; ++g) EXPECT_EQ(domain.point(g).id, g);
  EXPECT_DEATH(domain.point(0), "gridId >= 1");
  EXPECT_DEATH(domain.point(7), "gridId <= 6");
  domain.grids[2].id = 4;
  EXPECT_DEATH(domain.point(3), "id == gridId");
}

TEST(GridsDeathTest, ACellNamesAPlacementOfItsPart) {
  RunCatalogue catalogue;
  const PartId plate = catalogue.md.intern(platePlaceholder);
  pointT cell;
  EXPECT_EQ(catalogue.occupant(cell).p, noPartId);  // no part: nothing to name
  cell.p = plate;
  cell.i = 0;
  EXPECT_DEATH(catalogue.occupant(cell), "placed.size");
}

}  // namespace
}  // namespace kelvaro
