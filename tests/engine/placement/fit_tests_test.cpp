// The compiled fit tests of the offset-list placers agree with their checked forms at every
// anchor of scrambled grids, grid edges included, however often they are asked.
#include <random>

#include <gtest/gtest.h>

#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "support/templates_fixture.h"

namespace kelvaro {
namespace {

using testing::PlacementWorld;
using testing::pt;

// Grid 5 as uneven terrain: columns of plate placeholders of random heights, each 2 x 2 block in
// one colour (4, 14 or neutral), empty cells over them, and a share `noisePercent` of cells
// changed at random to tile placeholders, other parts, void or claimed cells, or placeholders
// of another colour; master voxels mostly solid in the grid's own orientation.
void scramble(PlacementWorld& w, std::mt19937& rng, int noisePercent, int gridId = 5) {
  std::uniform_int_distribution<int> pick(0, 99);
  for (auto& v : w.run.pointv.raw()) {
    v.s = pick(rng) < 95 ? 1 : 0;
    // mostly the grid's own orientation; the rest any of the five sideways and upward ones
    v.or_ = static_cast<std::int8_t>(pick(rng) < 70 ? gridId : 1 + pick(rng) % 5);
    v.sPtCt = static_cast<std::uint8_t>(pick(rng) < 70 ? fullVoxelCount : 3);
  }
  const OrientationGrid& g = w.grid(gridId);
  const int colours[] = {4, 14, neutralColorPlaceholder};
  const int len1 = g.cells.len1();
  for (int x = 0; x < g.cells.len0(); ++x)
    for (int z = 0; z < g.cells.len2(); ++z) {
      std::mt19937 block(static_cast<unsigned>((x / 2) * 131 + z / 2));
      const int height = static_cast<int>(block() % static_cast<unsigned>(len1 + 1));
      const int colour = colours[block() % 3];
      for (int y = 0; y < len1; ++y) {
        if (y < height) w.placeholder(gridId, x, y, z, colour);
        if (pick(rng) >= noisePercent) continue;
        switch (pick(rng) % 5) {
          case 0: w.placeholder(gridId, x, y, z, 4, true); break;
          case 1: w.heldByOther(gridId, x, y, z); break;
          case 2: w.setState(gridId, x, y, z, cellVoid); break;
          case 3: w.setState(gridId, x, y, z, cellAirClaimed); break;
          default: w.placeholder(gridId, x, y, z, colours[pick(rng) % 3]); break;
        }
      }
    }
}

TEST(TemplateFit, AgreesWithSfreeAtEveryAnchorOfScrambledGrids) {
  struct Shape {
    const char* name;
    PointList pa, aa, pv, av;
  };
  // a slope (shared column over the anchor), a tall inverted slope reaching 8 plates up, a
  // wedge plate with negative offsets, a record whose turns share nothing, one with empty lists
  const std::vector<Shape> shapes = {
      {"slope", {pt(0, 0, 0), pt(0, 1, 0), pt(0, 2, 0), pt(0, 0, 1), pt(0, 1, 1)}, {pt(0, 2, 1)}, {}, {pt(0, 3, 1)}},
      {"tall", {pt(0, 0, 0), pt(0, 4, 0), pt(0, 8, 0), pt(0, 0, 1)}, {pt(0, 5, 1), pt(0, 7, 1)}, {}, {pt(0, 9, 0)}},
      {"wedge",
       {pt(-1, 0, -1), pt(0, 0, 0), pt(0, 0, -1), pt(-1, 0, 0)},
       {pt(1, 0, 0)},
       {pt(0, -1, 0)},
       {pt(-1, 1, 0)}},
      {"nothing shared", {pt(1, 0, 0)}, {}, {}, {pt(2, 0, 1)}},
      {"verify only", {}, {}, {pt(0, -1, 0)}, {pt(0, 1, 0)}},
  };
  for (int noisePercent : {3, 20}) {
    for (const Shape& shape : shapes) {
      SCOPED_TRACE(std::string(shape.name) + ", " + std::to_string(noisePercent) + "% noise");
      PlacementWorld w(4);
      std::mt19937 rng(7 + noisePercent);
      scramble(w, rng, noisePercent);
      const PartId id = w.addTemplate("probe", "slope", shape.pa, shape.aa, shape.pv, shape.av);
      const PartDef& rec = w.run.md[id];
      const OrientationGrid& g = w.grid(5);
      const MasterLookup& master = masterLookup(w.run, w.placement, g);
      const PlaceholderIds ph = placeholderIds(w.run.md);
      TemplateFit fit(rec, g, ph.plate);
      int fits = 0;
      // twice over, so that the tests run in the order the first pass left them
      for (int pass = 0; pass < 2; ++pass)
        for (int x = 0; x < g.cells.len0(); ++x)
          for (int y = 0; y < g.cells.len1(); ++y)
            for (int z = 0; z < g.cells.len2(); ++z) {
              const QuadFlags want = sfreeAt(w.run, ph, master, x, y, z, rec, g, id);
              const QuadFlags got = fit.test(master, x, y, z, g.cells(x, y, z).c);
              ASSERT_EQ(got, want) << "anchor " << x << " " << y << " " << z;
              for (bool f : got) fits += f;
            }
      EXPECT_GT(fits, 0);  // the scramble lets some turns fit
    }
  }
}

TEST(SideFit, AgreesWithSnotfreeAtEveryAnchorOfScrambledGrids) {
  struct Shape {
    const char* name;
    PointList pa, aa, sv;
    int sl;
  };
  // a 1 x 1 brick with one side stud, a 1 x 2 with two, a plate with a stud off its own column
  // and an air cell, a part whose studs sit on two layers (no layer has every stud at its level)
  const std::vector<Shape> shapes = {
      {"one stud", {pt(0, 0, 0), pt(0, 1, 0), pt(0, 2, 0)}, {}, {testing::pt4(0, 1, 1, 0)}, 3},
      {"two studs",
       {pt(0, 0, 0), pt(0, 1, 0), pt(0, 2, 0), pt(-1, 0, 0), pt(-1, 1, 0), pt(-1, 2, 0)},
       {},
       {testing::pt4(0, 1, 1, 0), testing::pt4(-1, 1, 1, 0)},
       1},
      {"air cell", {pt(0, 0, 0), pt(-1, 0, 0)}, {pt(0, 1, 0)}, {testing::pt4(1, 0, 0, 3)}, 0},
      {"two layers", {pt(0, 0, 0), pt(0, 1, 0)}, {}, {testing::pt4(0, 0, 1, 0), testing::pt4(0, 1, 1, 0)}, 2},
  };
  for (int gridId : {5, 2}) {
    for (bool needFull : {false, true}) {
      for (const Shape& shape : shapes) {
        SCOPED_TRACE(std::string(shape.name) + " in grid " + std::to_string(gridId) +
                     (needFull ? ", full voxels" : ""));
        PlacementWorld w(4, true);
        std::mt19937 rng(11 + gridId);
        scramble(w, rng, 3, gridId);
        const PartId id = w.addSideways("side", "SNOT", shape.pa, shape.aa, shape.sv, shape.sl);
        const PartDef& rec = w.run.md[id];
        const OrientationGrid& g = w.grid(gridId);
        const MasterLookup& master = masterLookup(w.run, w.placement, g);
        SideFit fit(rec, g, w.plate, needFull);
        int fits = 0;
        for (int pass = 0; pass < 2; ++pass)
          for (int y = 0; y < g.cells.len1(); ++y) {
            const QuadFlags level = fit.levelTurns(y);
            for (int x = 0; x < g.cells.len0(); ++x)
              for (int z = 0; z < g.cells.len2(); ++z) {
                const QuadFlags want = snotfree(w.run, w.placement, x, y, z, rec, g, needFull, id);
                const QuadFlags got = fit.test(master, x, y, z, g.cells(x, y, z).c, level);
                ASSERT_EQ(got, want) << "anchor " << x << " " << y << " " << z;
                for (bool f : got) fits += f;
              }
          }
        if (std::string(shape.name) != "two layers") EXPECT_GT(fits, 0);
        else EXPECT_EQ(fits, 0);
      }
    }
  }
}

// The box fit test as a plain walk: unturned box then turned box, height outermost, each cell
// adopting its colour while the colour is neutral, a cell outside the grid never fitting.
BoxFit boxOracle(const OrientationGrid& g, PartId plate, int mx, int my, int mz, int x, int y, int z, bool adoptX) {
  BoxFit fit;
  int colour = g.cells(mx, my, mz).c;
  auto walk = [&](int nb, int nw, bool adopt) {
    for (int h = 0; h < y; ++h)
      for (int b = 0; b < nb; ++b)
        for (int w = 0; w < nw; ++w) {
          const pointT* c = g.cells.find(mx + b, my + h, mz + w);
          if (!c) return false;
          if (adopt && colour == neutralColorPlaceholder && c->c != neutralColorPlaceholder) colour = c->c;
          if (!(c->p == plate && (c->c == neutralColorPlaceholder || c->c == colour))) return false;
        }
    return true;
  };
  fit.freex = walk(x, z, adoptX);
  fit.freez = walk(z, x, true);
  fit.color = colour;
  return fit;
}

TEST(BoxFit, AgreesWithAPlainWalkAtEveryAnchorOfScrambledGrids) {
  const std::vector<std::array<int, 3>> boxes = {{1, 1, 1}, {2, 1, 4}, {4, 3, 2}, {1, 3, 6}, {3, 1, 3}};
  for (bool shellOnly : {false, true}) {
    PlacementWorld w(4);
    std::mt19937 rng(5);
    scramble(w, rng, 6);
    w.run.settings.shellOnly = shellOnly;
    const OrientationGrid& g = w.grid(5);
    int fits = 0;
    for (const auto& box : boxes)
      for (int x = 0; x < g.cells.len0(); ++x)
        for (int y = 0; y < g.cells.len1(); ++y)
          for (int z = 0; z < g.cells.len2(); ++z) {
            SCOPED_TRACE("box " + std::to_string(box[0]) + "x" + std::to_string(box[1]) + "x" + std::to_string(box[2]) +
                         " at " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) +
                         (shellOnly ? ", shell only" : ""));
            const BoxFit want = boxOracle(g, w.plate, x, y, z, box[0], box[1], box[2], !shellOnly);
            const BoxFit got = isFree(w.run, x, y, z, box[0], box[1], box[2], g, w.plate);
            ASSERT_EQ(got.freex, want.freex);
            ASSERT_EQ(got.freez, want.freez);
            ASSERT_EQ(got.color, want.color);
            fits += got.freex + got.freez;
          }
    EXPECT_GT(fits, 0);
  }
}

}  // namespace
}  // namespace kelvaro
