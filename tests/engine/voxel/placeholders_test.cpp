/*
 * Checks how placeholder instances are recorded in the part record and tied to their cells.
 * makePlaceholder appends an instance and makes the cell its solid occupant. convertPlaceholder
 * moves a cell to another part while retiring, not removing, the old instance. retireOccupant does
 * nothing to a cell without an occupant.
 */
#include "engine/voxel/placeholders.h"

#include <gtest/gtest.h>

#include "support/fill_fixture.h"

namespace kelvaro {
namespace {

using testing::FillRun;

TEST(MakePlaceholder, RegistersTheInstanceAndMakesTheCellItsSolidOccupant) {
  FillRun f(6, 6, 6);
  pointT& a = f.cell(5, 1, 2, 3);
  pointT& b = f.cell(5, 2, 2, 3);
  // The colour is set before the call so the check below can show that makePlaceholder keeps it.
  a.c = 15;
  piID first = makePlaceholder(f.run.md, f.plate(), a, 5, 1, 2, 3);
  // Instances are appended in call order, so a gets index 0 and b gets index 1.
  piID second = makePlaceholder(f.run.md, f.plate(), b, 5, 2, 2, 3);

  const Placements& rec = f.placements(f.plate());
  ASSERT_EQ(rec.size(), 2u);
  EXPECT_EQ(first.i, 0);
  EXPECT_EQ(second.i, 1);
  const piID& id = rec[1].anchor;
  EXPECT_EQ(id.p, f.plate());
  EXPECT_EQ(id.x, 2);
  EXPECT_EQ(id.y, 2);
  EXPECT_EQ(id.z, 3);
  EXPECT_EQ(id.q, 1);
  EXPECT_EQ(id.or_, 5);
  const partInstance& inst = rec[1].loc;
  EXPECT_TRUE(inst.v);
  EXPECT_FALSE(inst.top);
  EXPECT_EQ(inst.or_, 0);
  EXPECT_EQ(inst.x, 0);
  EXPECT_EQ(inst.t, PartType::none);
  EXPECT_EQ(rec[1].c, neutralColorPlaceholder) << "a placeholder's colour lives in its cell";

  EXPECT_EQ(b.s, cellSolid);
  EXPECT_EQ(b.p, f.plate());
  EXPECT_EQ(b.i, 1);
  EXPECT_EQ(a.c, 15) << "the colour is the caller's";
  EXPECT_EQ(b.c, neutralColorPlaceholder);
  EXPECT_EQ(f.run.occupant(b).x, 2);
}

TEST(ConvertPlaceholder, RetiresTheOldInstanceAndKeepsStateAndColour) {
  FillRun f(6, 6, 6, FillRun::snot);
  pointT& a = f.cell(1, 0, 4, 2);
  makePlaceholder(f.run.md, f.plate(), a, 1, 0, 4, 2);
  // Colour and lsm are set after creation so the checks can show that the conversion carries them
  // over.
  a.c = 4;
  a.lsm = 3;
  // The tile record starts empty, so the converted cell's new index is 0.
  convertPlaceholder(f.run.md, f.tile(), a, 1, 0, 4, 2);

  EXPECT_FALSE(f.placements(f.plate())[0].loc.v);
  EXPECT_EQ(f.run.md.count(f.plate()), 1) << "a retired instance stays in its record";
  ASSERT_EQ(f.run.md.count(f.tile()), 1);
  EXPECT_TRUE(f.placements(f.tile())[0].loc.v);
  EXPECT_EQ(a.p, f.tile());
  EXPECT_EQ(a.i, 0);
  EXPECT_EQ(a.s, cellSolid);
  EXPECT_EQ(a.c, 4);
  EXPECT_EQ(a.lsm, 3);
  EXPECT_EQ(f.placements(f.tile())[0].anchor.or_, 1);
}

TEST(RetireOccupant, LeavesACellWithoutOccupantAlone) {
  FillRun f(4, 4, 4);
  // A default cell has no occupant, so retiring it adds nothing to the noPartId record.
  pointT empty;
  retireOccupant(f.run.md, empty);
  EXPECT_EQ(f.placements(noPartId).size(), 0u);
}

}  // namespace
}  // namespace kelvaro
