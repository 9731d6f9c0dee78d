#include "engine/voxel/gap_fill.h"

#include <gtest/gtest.h>

#include "engine/voxel/grid_mapping.h"
#include "support/fill_fixture.h"

namespace kelvaro {
namespace {

using testing::FillRun;

void solidAt(FillRun& f, int id, int mx, int my, int mz, int colour, bool tile = false) {
  pointT& c = f.cell(id, mx, my, mz);
  makePlaceholder(f.run.md, tile ? f.tile() : f.plate(), c, id, mx, my, mz);
  c.c = colour;
}

// every occupied cell names a live instance of its own part whose id names the cell
void expectConsistentPlaceholders(FillRun& f) {
  for (int g = 1; g <= 6; ++g) {
    const OrientationGrid& grid = f.grid(g);
    if (grid.empty()) continue;
    for (int a = 0; a < grid.cells.len0(); ++a)
      for (int b = 0; b < grid.cells.len1(); ++b)
        for (int c = 0; c < grid.cells.len2(); ++c) {
          const pointT& cell = grid.cells(a, b, c);
          if (cell.p == noPartId) continue;
          const Placements& r = f.placements(cell.p);
          ASSERT_LT(static_cast<std::size_t>(cell.i), r.size());
          EXPECT_TRUE(r[static_cast<std::size_t>(cell.i)].loc.v);
          const piID& id = r[static_cast<std::size_t>(cell.i)].anchor;
          EXPECT_EQ(id.x, a);
          EXPECT_EQ(id.y, b);
          EXPECT_EQ(id.z, c);
          EXPECT_EQ(id.or_, g);
        }
  }
}

TEST(EdgeFill, ClosesGapsOfOnePlateWithTheColourAbove) {
  FillRun f(8, 8, 8, FillRun::snot);
  // column (1, 1): gap of one at 3; column (2, 2): gap of two at 3-4; column (3, 3): layer 0 open
  solidAt(f, 5, 1, 2, 1, 4);
  solidAt(f, 5, 1, 4, 1, 14);
  solidAt(f, 5, 2, 2, 2, 4);
  solidAt(f, 5, 2, 5, 2, 14);
  solidAt(f, 5, 3, 1, 3, 4);
  edgeFill(f.run.md, f.grid(5));
  const pointT& filled = f.cell(5, 1, 3, 1);
  EXPECT_EQ(filled.s, cellSolid);
  EXPECT_EQ(filled.p, f.plate());
  EXPECT_EQ(filled.c, 14);
  EXPECT_EQ(f.run.occupant(filled).or_, 5);
  EXPECT_EQ(f.cell(5, 2, 3, 2).s, cellEmpty);
  EXPECT_EQ(f.cell(5, 2, 4, 2).s, cellEmpty);
  EXPECT_EQ(f.cell(5, 3, 0, 3).s, cellEmpty);
  EXPECT_EQ(f.run.md.count(f.plate()), 6);
  expectConsistentPlaceholders(f);
}

TEST(EdgeFill, WorksAlongTheStudAxisOfAMirroredGridAndIgnoresOrientation) {
  FillRun f(8, 8, 8, FillRun::snot);
  f.orientAll(0);
  solidAt(f, 3, 4, 10, 5, 1, true);  // a tile above also closes a gap
  solidAt(f, 3, 4, 8, 5, 2);
  edgeFill(f.run.md, f.grid(3));
  EXPECT_EQ(f.cell(3, 4, 9, 5).p, f.plate());
  EXPECT_EQ(f.cell(3, 4, 9, 5).c, 1);
}

TEST(EdgeFill, ACellBetweenSolidAndVoidStaysOpen) {
  FillRun f(8, 8, 8);
  solidAt(f, 5, 1, 2, 1, 4);
  f.cell(5, 1, 4, 1).s = cellVoid;
  edgeFill(f.run.md, f.grid(5));
  EXPECT_EQ(f.cell(5, 1, 3, 1).s, cellEmpty);
}

// Grid 5, cell C = (2, 9, 2) in the stud-side layer of master voxel (3, 3, 3); the cell above,
// (2, 10, 2), lies in master voxel (3, 5, 3).
TEST(FixTiles, SettlesPlateOrTileByWhatLiesBeyondTheStuds) {
  enum Kind { plate, tile };
  struct Case {
    const char* name;
    Kind kind;
    int aboveState;  // cellEmpty, cellSolid, cellVoid, cellAirClaimed
    int aboveOr, aboveCount;
    Kind want;
  } cases[] = {
      {"tile under a solid cell", tile, cellSolid, 5, 20, plate},
      {"tile under a voided cell", tile, cellVoid, 5, 20, tile},
      {"tile under a claimed cell", tile, cellAirClaimed, 2, 0, tile},
      {"tile under a foreign region", tile, cellEmpty, 2, 12, tile},
      {"tile under the outer surface", tile, cellEmpty, 2, 0, plate},
      {"tile under its own region", tile, cellEmpty, 5, 12, plate},
      {"tile under an undecided voxel", tile, cellEmpty, 0, 12, plate},
      {"plate under a foreign region", plate, cellEmpty, 4, 3, tile},
      {"plate under an empty foreign voxel", plate, cellEmpty, 4, 0, plate},
      {"plate under its own region", plate, cellEmpty, 5, 3, plate},
  };
  for (const auto& t : cases) {
    FillRun f(8, 8, 8, FillRun::snot);
    f.orientAll(5);
    f.voxel(3, 3, 3).sPtCt = 20;
    f.voxel(3, 5, 3).or_ = static_cast<std::int8_t>(t.aboveOr);
    f.voxel(3, 5, 3).sPtCt = static_cast<std::uint8_t>(t.aboveCount);
    solidAt(f, 5, 2, 9, 2, 7, t.kind == tile);
    if (t.aboveState == cellSolid) solidAt(f, 5, 2, 10, 2, 3);
    else f.cell(5, 2, 10, 2).s = static_cast<std::uint8_t>(t.aboveState);
    fixTiles(f.run.md, f.run, f.grid(5));
    const pointT& c = f.cell(5, 2, 9, 2);
    EXPECT_EQ(c.p, t.want == tile ? f.tile() : f.plate()) << t.name;
    EXPECT_EQ(c.s, cellSolid) << t.name;
    EXPECT_EQ(c.c, 7) << t.name;
    const bool converted = t.want != t.kind;
    EXPECT_EQ(f.placements(t.kind == tile ? f.tile() : f.plate())[0].loc.v, !converted) << t.name;
    expectConsistentPlaceholders(f);
  }
}

TEST(FixTiles, APlateOutsideTheStudSideLayerNeverBecomesATile) {
  FillRun f(8, 8, 8, FillRun::snot);
  f.orientAll(5);
  // the plate's own voxel and the one above are foreign; plate 8 is not the stud-side layer
  for (auto v : {std::array<int, 3>{3, 3, 3}, std::array<int, 3>{3, 5, 3}}) {
    f.voxel(v[0], v[1], v[2]).or_ = 3;
    f.voxel(v[0], v[1], v[2]).sPtCt = 10;
  }
  solidAt(f, 5, 2, 8, 2, 1);
  solidAt(f, 5, 2, 7, 2, 1, true);  // a tile below a solid cell becomes a plate in any layer
  fixTiles(f.run.md, f.run, f.grid(5));
  EXPECT_EQ(f.cell(5, 2, 8, 2).p, f.plate());
  EXPECT_EQ(f.cell(5, 2, 7, 2).p, f.plate());
  expectConsistentPlaceholders(f);
}

TEST(FixTiles, LeavesTheTopWorkingLayerAndLayerZeroAlone) {
  FillRun f(8, 8, 8);
  f.orientAll(5);
  const int top = f.grid(5).cells.len1() - to - 1;
  solidAt(f, 5, 1, 0, 1, 1, true);
  solidAt(f, 5, 1, 1, 1, 1);
  solidAt(f, 5, 1, top, 1, 1, true);
  fixTiles(f.run.md, f.run, f.grid(5));
  EXPECT_EQ(f.cell(5, 1, 0, 1).p, f.tile());
  EXPECT_EQ(f.cell(5, 1, top, 1).p, f.tile());
}

// In the grids that count plates against their world axis the stud-side layer is found from the
// mirrored index, as in their fill passes.
TEST(FixTiles, FindsTheStudSideLayerOfMirroredGrids) {
  for (int id : {2, 3, 6}) {
    FillRun f(9, 9, 9, FillRun::snotUpsideDown);
    f.orientAll(id);
    const OrientationGrid& g = f.grid(id);
    const int M = g.cells.len1() - to;
    long tiles = 0, plates = 0;
    for (int my = 1; my < M - 1; ++my) {
      solidAt(f, id, 3, my, 3, 1);
      auto above = masterOf(f.run, g, 3, my + 1, 3);
      ASSERT_TRUE(above.has_value());
      if (*above != *masterOf(f.run, g, 3, my, 3)) {
        f.voxel((*above)[0], (*above)[1], (*above)[2]).or_ = 5;
        f.voxel((*above)[0], (*above)[1], (*above)[2]).sPtCt = 20;
      }
    }
    // every such voxel is now foreign for the cells below it: those in the stud-side layer turn
    fixTiles(f.run.md, f.run, f.grid(id));
    for (int my = 1; my < M - 1; ++my) {
      const bool studSide = *masterOf(f.run, g, 3, my + 1, 3) != *masterOf(f.run, g, 3, my, 3);
      EXPECT_EQ(studSideLayer(id, M, my), studSide) << id << " " << my;
      EXPECT_EQ(f.cell(id, 3, my, 3).p, studSide ? f.tile() : f.plate()) << id << " " << my;
      (studSide ? tiles : plates)++;
    }
    EXPECT_GT(tiles, 0) << id;
    expectConsistentPlaceholders(f);
  }
}

}  // namespace
}  // namespace kelvaro
