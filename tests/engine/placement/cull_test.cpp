/*
 * Tests the cull pass, which retires live part instances that have fewer than two links and either
 * have every stud cell void or have every tube cell void, then sets those cells to void. Each test
 * builds a small grid with GridFixture, places parts, runs processConnectivity once to find links,
 * calls cull, and checks the instance's live flag, the cell states and the returned count. The
 * last test compares cull on a hollow sphere with plainlyCulled, a plain statement of the rule
 * evaluated before the call.
 */
#include "engine/placement/cull.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "engine/placement/connectivity.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

using testing::FixtureOptions;
using testing::GridFixture;

// A 1x2 plate anchored at (2, 2, 2) of grid 5 (cells mz 2 and 3), with the two cells above it
// (its studs) and the two below it (under its tubes) drawn by the case. Placeholders drawn there
// have empty cells beyond them and stay.
struct Case {
  // Each of the next two strings draws two cells, one character per cell: 'v' void, '#' a
  // placeholder part, '.' empty, 'a' claimed air.
  const char* name;
  const char* above;  // cells (2, 2, 2) and (2, 2, 3)
  const char* below;  // cells (2, 0, 2) and (2, 0, 3)
  // The expected outcome; the test also expects cull to return 1 when this is true and 0 when it
  // is false.
  bool removed;
};

// First case: the lone '#' below gives one link, fewer than two, and both stud cells are void, so
// the plate goes. With '##' it has two links and stays, even though its studs are void.
TEST(Cull, RemovesWeaklyLinkedPartsFacingTheHollow) {
  const Case cases[] = {
      {"one link, every stud void", "vv", "#.", true},
      {"two links, every stud void", "vv", "##", false},
      {"a stud on a part, every tube void", "v#", "vv", true},
      {"a stud on a part, one tube over an empty cell", "v#", "v.", false},
      {"studs over empty cells, tubes over empty cells", "..", "..", false},
      {"studs over claimed air, tubes over empty cells", "aa", "..", false},
      {"studs over empty cells, every tube void", "..", "vv", true},
      {"no links at all, every stud void", "vv", "..", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(6, 4, 6);
    ConnectivityState connectivity;
    PartId p = f.addPart("3023", "plate", 1, 1, 2, 'D');
    const piID plate = f.put(p, 5, 2, 2, 2, 53);
    for (int k = 0; k < 2; ++k) {
      // The stud cells are drawn one row above the plate at y 3, and the tube cells one row below
      // at y 1, both at z 2 and 3.
      f.cell(5, 2, 3, 2 + k, c.above[k]);
      f.cell(5, 2, 1, 2 + k, c.below[k]);
    }
    // Links are found once here; cull reads this state and does not compute them again.
    processConnectivity(f.run, f.run, connectivity);
    const long removed = cull(f.run.settings, f.run, f.run, connectivity);
    // loc.v is the instance's live flag, which cull clears.
    EXPECT_EQ(f.run.md.placements(p)[std::size_t(plate.i)].loc.v, !c.removed);
    const bool voided = f.at(5, 2, 2, 2).s == cellVoid && f.at(5, 2, 2, 3).s == cellVoid;
    EXPECT_EQ(voided, c.removed);
    EXPECT_EQ(removed, c.removed ? 1 : 0);
    // Only the tested plate can go, so the live placeholders are exactly the '#' cells drawn.
    EXPECT_EQ(f.liveCount(f.plate),
              long(std::count(c.above, c.above + 2, '#') + std::count(c.below, c.below + 2, '#')));
    // the occupant and colour of a culled cell stay
    EXPECT_EQ(f.at(5, 2, 2, 2).p, p);
    EXPECT_EQ(f.at(5, 2, 2, 2).c, 4);
  }
}

// The plate sits at y 0, so its tubes look at y -1, outside the grid, and count as void. One solid
// stud and one link still leave it culled.
TEST(Cull, CountsCellsOutsideTheGridAsVoid) {
  // a plate on the floor of the grid: its tubes reach below index 0
  GridFixture f(6, 4, 6);
  ConnectivityState connectivity;
  PartId p = f.addPart("3023", "plate", 1, 1, 2, 'D');
  const piID plate = f.put(p, 5, 2, 0, 2, 53);
  f.cell(5, 2, 1, 3, '#');  // one stud on a part
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(cull(f.run.settings, f.run, f.run, connectivity), 1);
  EXPECT_FALSE(f.run.md.placements(p)[std::size_t(plate.i)].loc.v);
  // The placeholder under the stud stays live.
  EXPECT_EQ(f.liveCount(f.plate), 1);
}

TEST(Cull, NeverRemovesPartsWithoutStudsAndAlwaysThoseWithoutTubes) {
  GridFixture f(6, 4, 6);
  ConnectivityState connectivity;
  PartId bare = f.addPart("tile2", "tile", 1, 1, 2, 'T');
  PartId noTubes = f.addPart("cone", "other", 1, 1, 2, 'K');
  for (PartId id : {bare, noTubes}) {
    PartDef& rec = f.run.md.define(id);
    // The bare tile has tubes over its own cells and no studs; the cone has no tubes and studs one
    // row up.
    rec.pa = Rotations(4, PointList{Pt{{0, 0, 0, 0}, 3}, Pt{{0, 0, 1, 0}, 3}});
    rec.tubes = id == bare ? rec.pa : Rotations(4, PointList{});
    rec.studs =
        id == bare ? Rotations(4, PointList{}) : Rotations(4, PointList{Pt{{0, 1, 0, 0}, 3}, Pt{{0, 1, 1, 0}, 3}});
  }
  const piID t = f.put(bare, 5, 1, 1, 1, 51);
  const piID k = f.put(noTubes, 5, 3, 1, 1, 51);
  f.layer(5, 0, {"......", ".vv...", "......", ".vv..."});
  f.layer(5, 2, {"......", ".vv...", "......", ".v#..."});  // one stud of the cone is not void
  processConnectivity(f.run, f.run, connectivity);
  // Only the cone goes: an empty tube list leaves the all-void test true, while a part with no
  // studs is never considered.
  EXPECT_EQ(cull(f.run.settings, f.run, f.run, connectivity), 1);
  EXPECT_TRUE(f.run.md.placements(bare)[std::size_t(t.i)].loc.v);
  EXPECT_FALSE(f.run.md.placements(noTubes)[std::size_t(k.i)].loc.v);
}

TEST(Cull, DecidesOnTheGridAsTheCallFoundIt) {
  // the placeholder on the plate's right stud faces the hollow and goes first; the plate,
  // whose only solid stud cell it was, follows in the next call
  GridFixture f(6, 5, 6);
  ConnectivityState connectivity;
  PartId p = f.addPart("3023", "plate", 1, 1, 2, 'D');
  const piID plate = f.put(p, 5, 2, 1, 2, 53);
  f.cell(5, 2, 2, 2, 'v');
  f.cell(5, 2, 2, 3, '#');
  f.cell(5, 2, 3, 3, 'v');
  processConnectivity(f.run, f.run, connectivity);
  // The plate's right stud cell was solid when this call began, so the plate stays even though
  // that placeholder is voided in the same call.
  EXPECT_EQ(cull(f.run.settings, f.run, f.run, connectivity), 1);
  EXPECT_TRUE(f.run.md.placements(p)[std::size_t(plate.i)].loc.v);
  EXPECT_EQ(f.at(5, 2, 2, 3).s, cellVoid);
  EXPECT_EQ(cull(f.run.settings, f.run, f.run, connectivity), 1);  // links are not recomputed between calls
  EXPECT_FALSE(f.run.md.placements(p)[std::size_t(plate.i)].loc.v);
  EXPECT_EQ(cull(f.run.settings, f.run, f.run, connectivity), 0);
}

TEST(Cull, FollowsTheLandscapeRules) {
  struct LsCase {
    const char* name;
    int anchorY;
    // In landscape mode a void stud cell counts only with the mark, and a plate anchored low stays
    // even when its marked stud cells are void.
    bool markedVoid;  // the void stud cells carry the hollowing's mark (index -1, colour -12)
    bool removed;
  } cases[] = {
      {"low parts stay", 2, true, false},
      {"marked void above", 5, true, true},
      {"unmarked void above", 5, false, false},
  };
  for (const LsCase& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(6, 6, 6, {.landscape = true});
    ConnectivityState connectivity;
    PartId p = f.addPart("3023", "plate", 1, 1, 2, 'D');
    const piID plate = f.put(p, 5, 2, c.anchorY, 2, 53);
    for (int k = 0; k < 2; ++k) {
      // The cells are written directly so that their index and colour can be set.
      pointT& cell = f.run.point(5).cells(2, c.anchorY + 1, 2 + k);
      cell.s = cellVoid;
      if (c.markedVoid) {
        cell.i = -1;
        cell.c = lsInteriorColorPlaceholder;
      }
    }
    processConnectivity(f.run, f.run, connectivity);
    cull(f.run.settings, f.run, f.run, connectivity);
    EXPECT_EQ(f.run.md.placements(p)[std::size_t(plate.i)].loc.v, !c.removed);
  }
}

// The cull rule written out plainly for every live instance, on the grid before the call.
std::set<std::pair<PartId, int>> plainlyCulled(RunState& run, const ConnectivityState& connectivity) {
  std::set<std::pair<PartId, int>> out;
  // Each part number in run.mi is resolved to its id and record.
  for (const std::string& number : run.mi) {
    const PartId p = run.md.find(number);
    const PartDef& rec = run.md[p];
    for (const Placement& placed : run.md.placements(p)) {
      const piID& s = placed.anchor;
      // Dead instances and those with two or more links are never culled.
      if (!placed.live() || linksOf(run, connectivity, s).size() >= 2) continue;
      const Grid3<pointT>& g = run.point(s.or_).cells;
      // The last digit of q selects the rotation list: 53 gives list 2, 51 gives list 0.
      const int k = s.q % 10 - 1;
      // A cell missing from the grid counts as void, just like a void cell.
      auto voidAt = [&](long x, long y, long z) {
        const pointT* c = g.find(x, y, z);
        return !c || c->s == cellVoid;
      };
      const PointList& studs = rec.studs[std::size_t(k)];
      // A part without studs is skipped, even if its tubes are all void.
      if (studs.empty()) continue;
      bool studsVoid = true, tubesVoid = true;
      for (const Pt& o : studs) studsVoid = studsVoid && voidAt(s.x + o.x(), s.y + o.y(), s.z + o.z());
      // Tube cells are checked one row below each tube offset. An empty tube list leaves tubesVoid
      // true.
      for (const Pt& o : rec.tubes[std::size_t(k)])
        tubesVoid = tubesVoid && voidAt(s.x + o.x(), s.y + o.y() - 1, s.z + o.z());
      if (studsVoid || tubesVoid) out.insert({p, s.i});
    }
  }
  return out;
}

TEST(Cull, TakesExactlyTheRuleSPartsOfAHollowSphere) {
  GridFixture f(14, 14, 14);
  ConnectivityState connectivity;
  f.addPart("3020", "plate", 2, 1, 4, 'B');
  f.addPart("3022", "plate", 2, 1, 2, 'C');
  f.addPart("3023", "plate", 1, 1, 2, 'D');
  // a shell between radius 3.5 and 6 studs around (7, 7, 7); the inside is void
  int shell = 0, inside = 0;
  for (int mx = 0; mx < 15; ++mx)
    for (int my = 0; my < 36; ++my)
      for (int mz = 0; mz < 15; ++mz) {
        // Rows are scaled by 1/2.5 so the shell is round in stud units. For example, my 17 gives
        // dy = 17.5 / 2.5 - 7 = 0.
        const double dx = mx + 0.5 - 7, dy = (my + 0.5) / 2.5 - 7, dz = mz + 0.5 - 7;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (r < 3.5) {
          f.cell(5, mx, my, mz, 'v');
          ++inside;
        } else if (r < 6) {
          f.cell(5, mx, my, mz, '#');
          ++shell;
        }
      }
  ASSERT_GT(inside, 100);
  // Parts are laid over the shell before links are found, so the rule sees real parts and not only
  // placeholders.
  f.layBoxes();
  processConnectivity(f.run, f.run, connectivity);
  analyzeConnectivity(f.run.settings, f.run.out, connectivity, false);
  // The rule is evaluated before cull, on the grid and links as cull will find them.
  const auto expected = plainlyCulled(f.run, connectivity);
  ASSERT_FALSE(expected.empty());
  auto live = [&] {
    std::set<std::pair<PartId, int>> out;
    for (std::size_t p = 0; p < f.run.md.size(); ++p)
      for (const Placement& placed : f.run.md.placements(PartId(p)))
        if (placed.live()) out.insert({PartId(p), placed.anchor.i});
    return out;
  };
  const auto before = live();
  const long removed = cull(f.run.settings, f.run, f.run, connectivity);
  const auto after = live();
  EXPECT_EQ(removed, long(expected.size()));
  std::set<std::pair<PartId, int>> gone;
  for (const auto& inst : before)
    if (!after.count(inst)) gone.insert(inst);
  // every cell of a removed part is void
  for (const auto& [p, i] : gone) {
    const piID& s = f.run.md.placements(p)[std::size_t(i)].anchor;
    for (const Pt& o : f.run.md[p].pa[std::size_t(s.q % 10 - 1)])
      EXPECT_EQ(f.at(5, s.x + o.x(), s.y + o.y(), s.z + o.z()).s, cellVoid);
  }
  // The removed set must match the rule's set exactly, with nothing extra and nothing missing.
  EXPECT_EQ(gone, expected);
}

}  // namespace
}  // namespace kelvaro
