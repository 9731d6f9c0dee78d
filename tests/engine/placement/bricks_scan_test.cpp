// The placeholder-anchor scan of replaceN checked against a plain scan of every cell.
#include <gtest/gtest.h>

#include "engine/base/rng.h"
#include "engine/placement/bricks.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

using testing::FixtureOptions;
using testing::GridFixture;

// Builds the placement the plain scan expects for a box anchored at (mx, my, mz) with extents ex,
// ey, ez. x and z are the box's centre and y is its top layer, so a 2 x 1 x 4 box at (1, 1, 1)
// gets x = 1.5, y = 1, z = 2.5. The anchor comes from updatePosition, and the placement is
// appended to the part's list.
void placeBoxPlainly(RunState& run, PartId id, OrientationGrid& g, int mx, int my, int mz, int ex, int ey, int ez,
                     int code, int colour) {
  const PartDef& rec = run.md[id];
  Placement placed;
  partInstance& inst = placed.loc;
  inst.top = isTopN(g, mx, my, mz, ex, ey, ez);
  inst.x = mx + (ex - 1) / 2.0;
  inst.y = my + ey - 1;
  inst.z = mz + (ez - 1) / 2.0;
  inst.or_ = code;
  inst.t = rec.type;
  placed.c = colour;
  placed.anchor = updatePosition(run.md, mx, my, mz, id, ex, ey, ez, g, code, g.id);
  run.md.placements(id).push_back(placed);
}

// the scan as written: every cell of every layer, in the layer's direction
void plainReplaceN(RunState& run, PartId id, OrientationGrid& g, bool flip) {
  const PartDef& rec = run.md[id];
  const int x = int(rec.x), y = int(rec.y), z = int(rec.z);
  // The scan stops 17 cells short of each grid length, the same bounds fillRandomly draws in.
  const int dx = g.cells.len0() - 17, dy = g.cells.len1() - 17, dz = g.cells.len2() - 17;
  const PartId plate = run.md.find("3024");
  const bool brick = run.settings.brickMode;
  // In brick mode only layers 0, 3, 6, ... are scanned, and each start must leave two more layers
  // below dy.
  for (int my = 0; my < (brick ? dy - 2 : dy); my += brick ? 3 : 1) {
    // Without flip, odd layers ascend and even ones descend; flip swaps them.
    const bool asc = flip ? my % 2 == 0 : my % 2 == 1;
    auto at = [&](int mx, int mz) {
      // Only cells held by the part 3024 serve as anchors.
      if (g.cells(mx, my, mz).p != plate) return;
      BoxFit f = isFree(run, mx, my, mz, x, y, z, g, id);
      // For grid 5 the unturned box gets code 53 and the quarter-turned one gets 52.
      const int up = 10 * g.id + 3, turned = 10 * g.id + 2;
      // Ascending layers place the unturned box whenever it fits. Descending ones place it only
      // when the turned box does not fit, so they prefer the turned box, which swaps the x and z
      // extents.
      if (asc ? f.freex : (!f.freez && f.freex)) placeBoxPlainly(run, id, g, mx, my, mz, x, y, z, up, f.color);
      else if (asc ? f.freez : f.freez) placeBoxPlainly(run, id, g, mx, my, mz, z, y, x, turned, f.color);
    };
    if (asc) {
      for (int mx = 0; mx <= dx; ++mx)
        for (int mz = 0; mz <= dz; ++mz) at(mx, mz);
    } else {
      // Descending runs from dx and dz down to 1, so cells with mx or mz 0 are visited only on
      // ascending layers.
      for (int mx = dx; mx >= 1; --mx)
        for (int mz = dz; mz >= 1; --mz) at(mx, mz);
    }
  }
}

// a box part of the scanned catalogue: its number, type and size (studs, plates, studs)
struct BoxPart {
  const char* number;
  const char* type;
  int x, y, z;
};
// Both fixtures scan the parts in this order, and the index k of the flip rule is the position
// here.
const BoxPart kParts[] = {{"3001", "brick", 2, 3, 4}, {"3031", "plate", 4, 1, 4}, {"3020", "plate", 2, 1, 4},
                          {"3710", "plate", 1, 1, 4}, {"3003", "brick", 2, 3, 2}, {"3022", "plate", 2, 1, 2},
                          {"3623", "plate", 1, 1, 3}, {"3023", "plate", 1, 1, 2}};

// A random grid of placeholders in a few colours, tiles, voids and gaps, headroom column included.
void fillRandomly(GridFixture& f, std::uint64_t seed) {
  MtRandom rng(seed);
  // Repeated letters weight the draw: of the 15 characters, '#' takes 3, 'r' 4 and '.' 3.
  // Subtracting one from sizeof leaves out the terminating null.
  const char kinds[] = "###rrrryyg.t..v";
  const Grid3<pointT>& c = f.run.point(5).cells;
  for (int mx = 0; mx <= c.len0() - 17; ++mx)
    for (int my = 0; my < c.len1() - 17; ++my)
      for (int mz = 0; mz <= c.len2() - 17; ++mz) {
        char k = kinds[rng.uniformInt(sizeof(kinds) - 1)];
        // large solid stretches so that large boxes fit now and then
        if ((mx / 4 + mz / 5 + my / 3) % 3 == 0) k = rng.uniformInt(4) == 0 ? 'r' : '#';
        f.cell(5, mx, my, mz, k);
      }
}

// Asserts identical cells (occupant part and instance) over the whole of grid 5, then the same
// placements per part in the same order. The first differing count stops the test.
void expectSameModel(const GridFixture& a, const GridFixture& b) {
  const auto& ca = a.run.point(5).cells.raw();
  const auto& cb = b.run.point(5).cells.raw();
  ASSERT_EQ(ca.size(), cb.size());
  for (std::size_t k = 0; k < ca.size(); ++k) {
    ASSERT_EQ(ca[k].p, cb[k].p) << k;
    ASSERT_EQ(ca[k].i, cb[k].i) << k;
  }
  for (std::size_t p = 0; p < a.run.md.size(); ++p) {
    const std::string& number = a.run.md.name(PartId(p));
    const Placements& ra = a.run.md.placements(PartId(p));
    const Placements& rb = b.run.md.placements(PartId(p));
    ASSERT_EQ(ra.size(), rb.size()) << number;
    for (std::size_t i = 0; i < ra.size(); ++i) {
      EXPECT_EQ(ra[i].c, rb[i].c) << number;
      EXPECT_EQ(ra[i].anchor.x, rb[i].anchor.x);
      EXPECT_EQ(ra[i].anchor.y, rb[i].anchor.y);
      EXPECT_EQ(ra[i].anchor.z, rb[i].anchor.z);
      EXPECT_EQ(ra[i].anchor.q, rb[i].anchor.q);
      EXPECT_EQ(ra[i].loc.v, rb[i].loc.v);
      EXPECT_EQ(ra[i].loc.top, rb[i].loc.top);
    }
  }
}

// Two fixtures get the same parts and the same random grid. fast runs replaceN and plain runs the
// scan above, one part at a time in catalogue order, and the two models must agree. Flip is set
// when (k + seed) % 3 == 0, so seed 1 flips parts 2 and 5.
TEST(ReplaceNScan, MatchesAPlainScanOfEveryCell) {
  for (std::uint64_t seed : {1u, 2u, 3u, 4u}) {
    for (bool brickMode : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (brickMode ? " brick mode" : ""));
      GridFixture fast(14, 5, 12, {.brickMode = brickMode}), plain(14, 5, 12, {.brickMode = brickMode});
      std::vector<PartId> ids;
      for (const BoxPart& p : kParts) {
        ids.push_back(fast.addPart(p.number, p.type, p.x, p.y, p.z, 'P'));
        plain.addPart(p.number, p.type, p.x, p.y, p.z, 'P');
      }
      fillRandomly(fast, seed);
      fillRandomly(plain, seed);
      if (brickMode) {
        brickTransform(fast.run.md, fast.run.point(5));
        brickTransform(plain.run.md, plain.run.point(5));
      }
      for (std::size_t k = 0; k < ids.size(); ++k) {
        const bool flip = (k + seed) % 3 == 0;
        replaceN(fast.run, fast.placement, ids[k], fast.run.point(5), false, flip);
        plainReplaceN(plain.run, ids[k], plain.run.point(5), flip);
        if (k == 3) {
          // placeholders made between two scans (as the repair does) are anchors too
          for (int mz = 1; mz < 9; ++mz) {
            fast.cell(5, 2, 0, mz, '#');
            plain.cell(5, 2, 0, mz, '#');
          }
        }
      }
      long placed = 0;
      for (PartId id : ids) placed += fast.run.md.count(id);
      // Keeps the comparison from passing on near-empty models.
      EXPECT_GT(placed, 40);
      expectSameModel(fast, plain);
    }
  }
}

}  // namespace
}  // namespace kelvaro
