/*
 * Tests the box placement of bricks.h: how replaceN and its variants choose and record a box over
 * placeholder cells, how isFree settles fit and colour, and how isTopN reads the cells above. It
 * also covers how tieSeams joins loose brick walls and how brickTransform fills brick bands. Each
 * test draws characters into a GridFixture, where layer rows run along mx and columns along mz,
 * then calls one function and reads back placements, cells or the report text. As the cases use
 * them, '#' is a neutral placeholder, 'r', 'y' and 'g' are coloured ones, 't' is a tile
 * placeholder, 'v' is void and '.' is empty.
 */
#include "engine/placement/bricks.h"

#include <gtest/gtest.h>

#include "engine/placement/connectivity.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

using testing::FixtureOptions;
using testing::GridFixture;

// the one instance a fixture expects of a part
const partInstance& onlyInstance(const GridFixture& f, PartId id) {
  // Expects exactly one placement but still reads element 0, so an empty list ends in the
  // std::out_of_range that at() throws.
  const Placements& placed = f.run.md.placements(id);
  EXPECT_EQ(placed.size(), 1u);
  return placed.at(0).loc;
}

// An L of cells where a 2x4 plate fits both ways only at anchor (1, 1).
const std::vector<std::string> kBothWays = {"......", ".####.", ".####.", ".##...", ".##...", "......"};
// Cells where only the turned 2x4 box fits, at anchor (1, 1).
const std::vector<std::string> kTurnedOnly = {"....", ".##.", ".##.", ".##.", ".##.", "...."};

TEST(ReplaceN, ChoosesTheQuarterTurnByLayerDirection) {
  struct Case {
    const char* name;
    const std::vector<std::string>* cells;
    int my;
    bool flip;
    int code;
    double x, z;
  } cases[] = {
      {"only turned fits, ascending", &kTurnedOnly, 1, false, 52, 2.5, 1.5},
      {"only turned fits, descending", &kTurnedOnly, 2, false, 52, 2.5, 1.5},
      {"both fit, ascending prefers unturned", &kBothWays, 1, false, 53, 1.5, 2.5},
      {"both fit, descending prefers turned", &kBothWays, 2, false, 52, 2.5, 1.5},
      {"flip makes odd layers descending", &kBothWays, 1, true, 52, 2.5, 1.5},
      {"flip makes even layers ascending", &kBothWays, 2, true, 53, 1.5, 2.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(8, 4, 8);
    PartId p = f.addPart("3020", "plate", 2, 1, 4, 'B');
    f.layer(5, c.my, *c.cells);
    replaceN(f.run, f.placement, p, f.run.point(5), true, c.flip);
    const partInstance& inst = onlyInstance(f, p);
    EXPECT_EQ(inst.or_, c.code);
    EXPECT_DOUBLE_EQ(inst.x, c.x);
    EXPECT_DOUBLE_EQ(inst.y, c.my);
    EXPECT_DOUBLE_EQ(inst.z, c.z);
    // The anchor records the orientation code in q, grid 5 in or_, and the anchor cell in x and z.
    const piID& id = f.run.md.placements(p).at(0).anchor;
    EXPECT_EQ(id.q, c.code);
    EXPECT_EQ(id.or_, 5);
    EXPECT_EQ(id.x, 1);
    EXPECT_EQ(id.z, 1);
  }
}

// A 2 x 2 plate over four placeholders on layer 1, with one more placeholder above its first cell.
TEST(ReplaceN, RecordsTheBoxInItsCellsAndRetiresThePlaceholders) {
  GridFixture f(6, 4, 6);
  PartId p = f.addPart("3022", "plate", 2, 1, 2, 'A');
  f.layer(5, 1, {"......", ".##...", ".##..."});
  f.layer(5, 2, {"......", ".#....", "......"});
  replaceN(f.run, f.placement, p, f.run.point(5), false, false);
  EXPECT_EQ(f.occupants(5, 1, 3, 4), "....\n.AA.\n.AA.\n");
  for (int mx = 1; mx <= 2; ++mx)
    for (int mz = 1; mz <= 2; ++mz) {
      const pointT& c = f.at(5, mx, 1, mz);
      // Every covered cell names instance 0 of the box and is marked solid.
      EXPECT_EQ(c.i, 0);
      EXPECT_EQ(c.s, cellSolid);
    }
  // the four covered placeholders are retired, the one above stays live
  EXPECT_EQ(f.liveCount(f.plate), 1);
  // Retired placeholders keep their entries, so the count still includes all five.
  EXPECT_EQ(f.run.md.count(f.plate), 5);
  const Placements& placed = f.run.md.placements(p);
  ASSERT_EQ(placed.size(), 1u);
  // Neutral cells leave the box uncoloured, -1.
  EXPECT_EQ(placed[0].c, -1);
  EXPECT_TRUE(placed[0].loc.top);  // three of the cells above are empty
  EXPECT_EQ(placed[0].loc.t, PartType::plate);
}

// With the placeholder above cell (1, 1, 1), the outcome turns on the cell above (1, 1, 2) alone.
// Only an empty cell there makes the box a top; a void cell, 'a', a placeholder or a tile do not.
TEST(IsTopN, ReadsOnlyEmptyCellsAboveTheBoxAsOpen) {
  struct Case {
    char above;
    bool top;
  } cases[] = {{'.', true}, {'v', false}, {'a', false}, {'#', false}, {'t', false}};
  for (const Case& c : cases) {
    GridFixture f(6, 4, 6);
    f.layer(5, 1, {"......", ".##..."});
    f.layer(5, 2, {"......", ".#...."});
    f.cell(5, 1, 2, 2, c.above);
    EXPECT_EQ(isTopN(f.run.point(5), 1, 1, 1, 1, 1, 2), c.top) << c.above;
  }
}

// The unturned box of a 1 x 1 x len part runs along the first row and the turned one down the
// first column, both from the anchor. freex and freez report each box, and colour is the one
// settled for the box, with 'r' reading as 4 and neutral as -1. In the first case, the turned box
// over two neutral cells keeps the red that the unturned one settled.
TEST(IsFree, SettlesOneColourForTheBox) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;  // drawn from anchor (1, 1) of layer 1
    bool shellOnly;
    bool freex, freez;
    int colour;
  } cases[] = {
      {"neutral and red cells take red", {"#r", "#."}, false, true, true, 4},
      {"red and yellow cells do not fit", {"ry", "y."}, false, false, false, 4},
      {"a tile placeholder does not fit", {"#t", "t."}, false, false, false, -1},
      {"a void cell does not fit", {"#v", "v."}, false, false, false, -1},
      {"shell only keeps a neutral anchor neutral unturned", {"#r", "r."}, true, false, true, 4},
      {"shell only over neutral cells", {"##", "#."}, true, true, true, -1},
      {"a coloured anchor binds every cell", {"r#", "y."}, false, true, false, 4},
      // the unturned box adopts red from a cell outside the turned box, then fails on the tile
      {"adopted colour binds the turned box", {"#rt", "y..", "#.."}, false, false, false, 4},
      {"adopted colour fits a neutral turned box", {"#rt", "#..", "#.."}, false, false, true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(8, 4, 8);
    const int len = static_cast<int>(c.rows[0].size());
    PartId p = f.addPart("part", "plate", 1, 1, len, 'P');
    f.run.settings.shellOnly = c.shellOnly;
    // An empty first row and a '.' before each row shift the drawing to anchor (1, 1), leaving mx
    // 0 and mz 0 empty.
    std::vector<std::string> rows{""};
    for (const auto& r : c.rows) rows.push_back("." + r);
    f.layer(5, 1, rows);
    BoxFit fit = isFree(f.run, 1, 1, 1, 1, 1, len, f.run.point(5), p);
    EXPECT_EQ(fit.freex, c.freex);
    EXPECT_EQ(fit.freez, c.freez);
    EXPECT_EQ(fit.color, c.colour);
  }
}

TEST(IsFree, RefusesAColourThatIsNotValidForThePart) {
  GridFixture f(6, 4, 6);
  PartId p = f.addPart("3023", "plate", 1, 1, 2, 'B');
  f.layer(5, 1, {"......", ".rr...", ".rr..."});
  f.run.colorsValidated = true;  // no availability data: no pair is valid
  BoxFit fit = isFree(f.run, 1, 1, 1, 1, 1, 2, f.run.point(5), p);
  EXPECT_FALSE(fit.freex);
  EXPECT_FALSE(fit.freez);
  // Given the same cells, replaceN places nothing either.
  replaceN(f.run, f.placement, p, f.run.point(5), true, false);
  EXPECT_EQ(f.run.md.count(p), 0);
}

TEST(IsFree, FollowsTheLandscapeRules) {
  struct Case {
    const char* name;
    const char* number;
    const char* type;
    char anchor;
    bool fits;
  } cases[] = {
      {"interior colour refuses a brick", "3004", "brick", 'i', false},
      {"column colour ignores the terrain height", "3004", "brick", 'c', true},
      // columns without terrain read as height 0: a brick may start no higher than -7
      {"a brick above the terrain limit", "3004", "brick", 'r', false},
      {"plates ignore the terrain", "3023", "plate", 'r', true},
      {"the excluded plate is never placed", "30145", "plate", 'r', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The anchor and the next cell in z hold the case character on layers 0 to 2, enough height
    // for a three-plate brick.
    GridFixture f(6, 6, 6, {.landscape = true});
    const bool brick = std::string(c.type) == "brick";
    PartId p = f.addPart(c.number, c.type, 1, brick ? 3 : 1, 2, 'B');
    for (int my = 0; my < 3; ++my) {
      f.cell(5, 1, my, 1, c.anchor);
      f.cell(5, 1, my, 2, c.anchor);
    }
    BoxFit fit = isFree(f.run, 1, 0, 1, 1, brick ? 3 : 1, 2, f.run.point(5), p);
    EXPECT_EQ(fit.freex, c.fits);
  }
}

// Placeholders in grids 1 and 3 give the 1 x 2 plate two boxes across the pass. The report comes
// only after grid 5, and the 1 x 4 plate, which fits nowhere, prints no line.
TEST(ReplaceN, ReportsOnceAfterTheLastGridOfThePass) {
  GridFixture f(6, 6, 6, {.snot = true});
  PartId p = f.addPart("3023", "plate", 1, 1, 2, 'B');
  PartId none = f.addPart("3710", "plate", 1, 1, 4, 'C');
  f.layer(1, 1, {"......", ".##..."});
  f.layer(3, 1, {"......", ".##..."});
  for (int g = 1; g <= 5; ++g) {
    replaceN(f.run, f.placement, p, f.run.point(g), true, false);
    replaceN(f.run, f.placement, none, f.run.point(g), true, false);
    if (g < 5) {
      EXPECT_EQ(f.out.text, "") << g;
    }
  }
  EXPECT_EQ(f.out.text, "Placed 2 of part 3023 Name 3023\n");
  EXPECT_EQ(f.run.partsPlaced[1], 1);
  // A further scan passing false leaves partsPlaced as it was.
  replaceN(f.run, f.placement, p, f.run.point(5), false, false);
  EXPECT_EQ(f.run.partsPlaced[1], 1);
}

TEST(ReplaceN, NeverReportsInLandscapesWhileTheSkinScanDoes) {
  GridFixture f(6, 6, 6, {.landscape = true});
  PartId p = f.addPart("3023", "plate", 1, 1, 2, 'B');
  f.layer(5, 1, {"......", ".##..."});
  replaceN(f.run, f.placement, p, f.run.point(5), true, false);
  EXPECT_EQ(f.run.md.count(p), 1);
  EXPECT_EQ(f.out.text, "");
  // Placeholders drawn at mx 3 were never seen by the first scan. The skin scan places there and
  // prints the total of both scans.
  f.layer(5, 1, {"......", "......", "......", ".##..."});  // placeholders made after the first scan
  replaceNSkin(f.run, f.placement, p, rd[4]);
  EXPECT_EQ(f.run.md.count(p), 2);
  EXPECT_EQ(f.out.text, "Placed 2 of part 3023 Name 3023\n");
}

TEST(ReplaceN, NeverPlacesThePlaceholdersThemselves) {
  GridFixture f(6, 4, 6);
  f.layer(5, 1, {"......", ".##..."});
  // Scanning with the placeholder part itself as the box part leaves both placeholders live and
  // the count at two, with no report.
  replaceN(f.run, f.placement, f.plate, f.run.point(5), true, false);
  replaceNi(f.run, f.plate, f.run.point(5), 1, 0, 1);
  EXPECT_EQ(f.run.md.count(f.plate), 2);
  EXPECT_EQ(f.liveCount(f.plate), 2);
  EXPECT_EQ(f.out.text, "");
}

// replaceNi tries the single anchor (1, my, 1): layers 0 and 6 place, while 4 and 5 do not.
TEST(ReplaceNi, PlacesOnlyOnLayersThatAreMultiplesOfThree) {
  struct Case {
    int my;
    int placed;
  } cases[] = {{4, 0}, {6, 1}, {0, 1}, {5, 0}};
  for (const Case& c : cases) {
    GridFixture f(6, 6, 6);
    PartId p = f.addPart("3023", "plate", 1, 1, 2, 'B');
    f.layer(5, c.my, {"......", ".##...", ".##..."});
    replaceNi(f.run, p, f.run.point(5), 1, c.my, 1);
    ASSERT_EQ(f.run.md.count(p), c.placed) << c.my;
    if (c.placed) {
      EXPECT_EQ(f.run.md.placements(p)[0].anchor.q, 53) << "both fit: unturned first";
    }
  }
}

TEST(ReplaceNAt, PlacesOnEveryLayerOnlyAtTheListedCellsInTheScansTurnOrder) {
  // a 2 x 4 plate where both turns fit at (1, 1), on an odd and an even layer, and a listed cell
  // on a third layer that holds no placeholder
  GridFixture f(8, 6, 8);
  PartId p = f.addPart("3020", "plate", 2, 1, 4, 'B');
  for (int my : {1, 2, 4}) f.layer(5, my, kBothWays);
  // Listed cells are (x, y, z) triples; (3, 3, 3) lies on layer 3, which holds no placeholders.
  const std::vector<std::array<int, 3>> cells = {{1, 1, 1}, {1, 2, 1}, {3, 3, 3}, {2, 4, 2}};
  replaceNAt(f.run, p, f.run.point(5), cells);
  const Placements& placed = f.run.md.placements(p);
  ASSERT_EQ(placed.size(), 2u) << "layer 4's placeholders were not listed at (1, 1), and (2, 2) has no room";
  EXPECT_EQ(placed[0].anchor.y, 1);
  EXPECT_EQ(placed[0].anchor.q, 53) << "odd layers ascend: the unturned box first";
  EXPECT_EQ(placed[1].anchor.y, 2);
  EXPECT_EQ(placed[1].anchor.q, 52) << "even layers descend: the turned box first";
  EXPECT_EQ(f.out.text, "") << "no placement report";
}

// The 1-wide bricks of the tie fixtures, longest first.
std::vector<PartId> oneWideBricks(GridFixture& f) {
  std::vector<PartId> bricks;
  for (int length : {10, 8, 6, 4, 3, 2, 1})
    bricks.push_back(f.addPart("b" + std::to_string(length), "brick", length, 3, 1, char('0' + length % 10)));
  return bricks;
}

// The loose instances of a fresh analysis of the fixture's parts, as the tie step takes them.
InstanceSet looseOf(GridFixture& f) {
  ConnectivityState st;
  processConnectivity(f.run, f.run, st);
  analyzeConnectivity(f.run.settings, f.run.out, st, false);
  InstanceSet loose;
  for (const piID& id : disconnectedParts(f.run, st)) loose.insert(instanceKey(id.p, id.i));
  return loose;
}

// A block of solid placeholders of the upward grid, `rows` x `cols` studs from cell (x0, 0, z0),
// `plates` high.
void fillBlock(GridFixture& f, int x0, int z0, int rows, int plates, int cols) {
  // Plates count layers from 0; rows run along mx and cols along mz.
  for (int my = 0; my < plates; ++my)
    for (int mx = x0; mx < x0 + rows; ++mx)
      for (int mz = z0; mz < z0 + cols; ++mz) f.cell(5, mx, my, mz, '#');
}

TEST(TieSeams, ABlockOfOneWideBricksHoldsOnceItsCoursesCross) {
  // with 1-wide bricks only, the longest brick fits one way along every row of every course: the
  // block stands as walls side by side until seams are tied
  struct Case {
    int rows, plates, cols;
  } cases[] = {{10, 12, 4}, {8, 9, 3}, {6, 9, 4}, {10, 15, 3}, {5, 12, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " x " + std::to_string(c.cols) + " studs, " + std::to_string(c.plates) +
                 " plates");
    // One cell of margin on each side in x and z, since the block starts at (1, 1).
    GridFixture f(c.rows + 2, 7, c.cols + 2);
    const std::vector<PartId> bricks = oneWideBricks(f);
    fillBlock(f, 1, 1, c.rows, c.plates, c.cols);
    f.layBoxes();
    const InstanceSet loose = looseOf(f);
    ASSERT_FALSE(loose.empty()) << "the scan alone leaves walls";

    // The loose set comes from the analysis before the repair; afterwards a fresh analysis must
    // find nothing loose.
    tieSeams(f.run, f.placement, bricks, f.run.point(5), loose);
    EXPECT_TRUE(looseOf(f).empty());
    // every cell of the block is still built, by a brick
    for (int my = 0; my < c.plates; ++my)
      for (int mx = 1; mx <= c.rows; ++mx)
        for (int mz = 1; mz <= c.cols; ++mz) {
          const pointT& cell = f.cell(5, mx, my, mz);
          ASSERT_TRUE(f.run.md.isLive(cell.p, cell.i)) << mx << " " << my << " " << mz;
          ASSERT_EQ(f.run.md[cell.p].type, PartType::brick) << mx << " " << my << " " << mz;
        }
  }
}

TEST(TieSeams, LeavesWhatHoldsAsItIs) {
  // a wall one stud thick holds as the scan lays it (its courses are staggered); the block beside
  // it, apart, does not. The two largest chunks are kept: the wall and the block once tied.
  GridFixture f(18, 7, 7);
  f.run.settings.connectivityChunks = 2;
  const std::vector<PartId> bricks = oneWideBricks(f);
  fillBlock(f, 1, 1, 16, 12, 1);
  fillBlock(f, 1, 3, 8, 9, 3);
  f.layBoxes();
  auto wall = [&] {
    std::vector<std::pair<PartId, std::int32_t>> occupants;
    for (int my = 0; my < 12; ++my)
      for (int mx = 1; mx <= 16; ++mx) occupants.emplace_back(f.cell(5, mx, my, 1).p, f.cell(5, mx, my, 1).i);
    return occupants;
  };
  // Snapshot of the occupant part and instance of each wall cell, compared after tieSeams to show
  // the wall was not rebuilt.
  const auto before = wall();
  const InstanceSet loose = looseOf(f);
  ASSERT_FALSE(loose.empty());
  // No instance of the wall's bottom course is loose before the repair.
  for (int mx = 1; mx <= 16; ++mx) ASSERT_FALSE(loose.count(instanceKey(f.cell(5, mx, 0, 1).p, f.cell(5, mx, 0, 1).i)));

  tieSeams(f.run, f.placement, bricks, f.run.point(5), loose);
  EXPECT_EQ(wall(), before);
  for (int mx = 1; mx <= 16; ++mx) EXPECT_TRUE(f.run.md.isLive(f.cell(5, mx, 0, 1).p, f.cell(5, mx, 0, 1).i));
  EXPECT_TRUE(looseOf(f).empty()) << "the block is tied";
}

// A column of three cells at (2, 2) on the band of layers 3 to 5. Each case gives the colour all
// three cells end up with and how many placeholders brickTransform adds. For example, 'g..'
// already holds one placeholder, so only the two empty cells are added.
TEST(BrickTransform, FillsAndColoursEveryBandColumnWithASolidCell) {
  struct Case {
    const char* name;
    std::string column;  // bottom to top, three cells
    int colour;
    int madePlaceholders;
  } cases[] = {
      {"solid bottom only", "g..", 2, 2},
      {"highest coloured cell wins", "gr.", 4, 1},
      {"neutral cells do not count", "g#.", 2, 1},
      {"a void cell becomes a placeholder", "vg.", 2, 2},
      {"all neutral", "#.#", -1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(6, 6, 6, {.brickMode = true});
    for (int i = 0; i < 3; ++i) f.cell(5, 2, 3 + i, 2, c.column[std::size_t(i)]);
    const int before = f.run.md.count(f.plate);
    brickTransform(f.run.md, f.run.point(5));
    // Only placeholders made by the transform count, since the drawn ones are already in the count
    // before it.
    EXPECT_EQ(f.run.md.count(f.plate) - before, c.madePlaceholders);
    for (int i = 0; i < 3; ++i) {
      const pointT& cell = f.at(5, 2, 3 + i, 2);
      EXPECT_EQ(cell.s, cellSolid);
      EXPECT_EQ(cell.c, c.colour);
      EXPECT_EQ(cell.p, f.plate);
      const piID& id = f.run.md.placements(f.plate).at(std::size_t(cell.i)).anchor;
      EXPECT_EQ(id.x, 2);
      EXPECT_EQ(id.y, 3 + i);
      EXPECT_EQ(id.z, 2);
      // Made and existing placeholders alike carry q 1 and grid 5 in their anchors, each at its
      // own cell.
      EXPECT_EQ(id.q, 1);
      EXPECT_EQ(id.or_, 5);
    }
  }
  // a band without a solid cell stays as it is
  GridFixture f(6, 6, 6, {.brickMode = true});
  f.cell(5, 2, 0, 2, 'v');
  brickTransform(f.run.md, f.run.point(5));
  EXPECT_EQ(f.at(5, 2, 0, 2).s, cellVoid);
  EXPECT_EQ(f.run.md.count(f.plate), 0);
}

// A brick three plates high is drawn on three layers from each bottom; only the bottoms on band
// starts 0 and 3 get one.
TEST(BrickMode, PlacesBricksOnlyOnTheBands) {
  struct Case {
    int bottom;
    int placed;
  } cases[] = {{0, 1}, {1, 0}, {3, 1}};
  for (const Case& c : cases) {
    GridFixture f(6, 6, 6, {.brickMode = true});
    PartId p = f.addPart("3004", "brick", 1, 3, 2, 'B');
    for (int h = 0; h < 3; ++h) f.layer(5, c.bottom + h, {"......", ".rr..."});
    replaceN(f.run, f.placement, p, f.run.point(5), true, false);
    EXPECT_EQ(f.run.md.count(p), c.placed) << c.bottom;
  }
}

}  // namespace
}  // namespace kelvaro
