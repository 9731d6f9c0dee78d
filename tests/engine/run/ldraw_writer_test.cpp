/*
 * Tests the LDraw element-line writer. Placeholder cells of an orientation grid go through
 * place1N, and placed part instances go through placeN and placeS. Both end up as "1 colour x y z
 * a..i part.dat" lines, collected in the run's output buffer when instructions are on and written
 * straight to the working file when they are off. The WriterRun fixture builds such a run, then
 * offers helpers to size a grid, put a placeholder in a cell and add a part instance. Further
 * tests cover the line formatter, coordinate rounding, orientation matrices, colour resolution,
 * cellBox against the model checker, and WorkingFile naming and failure.
 */
#include "engine/run/ldraw_writer.h"

#include <array>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/base/lines.h"
#include "engine/run/steps.h"
#include "engine/voxel/placeholders.h"
#include "ldraw_check.h"
#include "support/core_fixtures.h"

namespace kelvaro {
namespace {

using ::testing::HasSubstr;

// A run whose element text is collected in the output buffer (building steps on).
struct WriterRun : testing::TestRun {
  WriterRun() {
    // With instructions on, element text collects in outputBuffer, which text() returns; with them
    // off the lines go to run.f and the buffer stays empty, as the working-file test shows.
    run.settings.instructions = true;
    // 71 is the colour the resolution cases expect whenever a placeholder code falls back to
    // neutral.
    run.settings.neutralColor = 71;
    // Both placeholders are interned up front so that placeholder() can look them up by name with
    // run.md.find.
    run.md.intern(platePlaceholder);
    run.md.intern(tilePlaceholder);
  }
  // an orientation grid whose used range is n0 x n1 x n2 cells
  OrientationGrid& grid(int id, int n0, int n1, int n2) {
    OrientationGrid& g = run.point(id);
    // Each extent is padded by `to`, so the used range is n0 x n1 x n2; a caller that passes 40 -
    // to gets an allocated extent of exactly 40.
    g.cells.assign(n0 + to, n1 + to, n2 + to);
    return g;
  }
  // a placeholder in a cell, made as the fill passes make it
  void placeholder(OrientationGrid& g, const char* number, int mx, int my, int mz, int color) {
    pointT& cell = g.cells(mx, my, mz);
    // The colour is set after makePlaceholder, so a test can give the cell any code, including
    // negative placeholder codes.
    makePlaceholder(run.md, run.md.find(number), cell, g.id, mx, my, mz);
    cell.c = color;
  }
  // one live instance of a part with an orientation code, reference point and colour
  void instance(const std::string& number, int code, double x, double y, double z, int color, double height = 1,
                bool live = true) {
    run.md.define(number).y = height;
    const PartId id = run.md.find(number);
    // The instance index is the part's current placement count, which is the slot the push_back
    // below fills; code / 10 is the grid digit of the orientation code, so 53 gives grid 5.
    Placement placed{piID{id, run.md.count(id), 0, 0, 0, code, code / 10}, partInstance{}, color};
    placed.loc.x = x;
    placed.loc.y = y;
    placed.loc.z = z;
    placed.loc.or_ = code;
    // A non-live instance counts as retired, and the writer skips it.
    placed.loc.v = live;
    run.md.placements(id).push_back(placed);
  }
  std::string text() const { return run.outputBuffer; }
};

TEST(ElementLine, GridFivePlaceholderPlate) {
  WriterRun w;
  auto& g = w.grid(5, 4, 3, 5);
  w.placeholder(g, platePlaceholder, 1, 0, 2, 15);
  place1N(w.run, g, {});
  // Cell (1,0,2) of grid 5 gives x = 20*1 + 10 = 30 and z = 20*2 + 10 = 50; layer 0 sits one plate
  // up at y = -8, and the upward grid's matrix is the identity.
  EXPECT_EQ(w.text(), "\n1 15 30.0 -8.0 50.0 1 0 0 0 1 0 0 0 1 3024.dat");
  // outputSNOT and outputRelativeY get one entry per written line: the grid, and the height key.
  EXPECT_EQ(w.run.outputSNOT, std::vector<int>{5});
  EXPECT_EQ(w.run.outputRelativeY, std::vector<double>{0});
  EXPECT_EQ(w.run.partsPlaced[0], 1);
  EXPECT_EQ(w.run.md.count(w.run.md.find(platePlaceholder)),
            1);  // the fixture's placeholder only: writing places nothing
}

TEST(ElementLine, GridOnePlaceholderIsMirroredAlongX) {
  WriterRun w;
  auto& g = w.grid(1, 40 - to, 6, 8);  // X = 40
  w.placeholder(g, tilePlaceholder, 0, 3, 5, 4);
  place1N(w.run, g, {});
  // Grid 1's placeholder matrix is code 11's, which turns the part's up toward +z.
  EXPECT_EQ(w.text(), "\n1 4 450.0 -110.0 32.0 1 0 0 0 0 1 0 -1 0 3070b.dat");
  EXPECT_EQ(w.run.outputRelativeY, std::vector<double>{24});
}

TEST(ElementLine, PlateWithCode53AndReferencePoint246) {
  WriterRun w;
  w.grid(5, 10, 10, 10);
  w.instance("3023", 53, 2, 4, 6, 1);
  placeN(w.run, "3023", {});
  // The instance at (2,4,6) lands in the same frame as a placeholder: x = 20*2 + 10, y = -8*(4 +
  // 1), z = 20*6 + 10.
  EXPECT_EQ(w.text(), "\n1 1 50.0 -40.0 130.0 1 0 0 0 1 0 0 0 1 3023.dat");
  EXPECT_EQ(w.run.outputSNOT, std::vector<int>{5});
  EXPECT_EQ(w.run.outputRelativeY, std::vector<double>{32});
  EXPECT_EQ(w.run.partsPlaced[0], 1);
}

// The test programs are built with assertions on: the writer stops at a solid cell whose part was
// retired without its cells, and at a part whose cells are another's.
TEST(ElementLineDeathTest, TheWriterStopsAtCellsAndPartsThatDoNotNameEachOther) {
  WriterRun w;
  auto& g = w.grid(5, 3, 2, 3);
  w.placeholder(g, platePlaceholder, 1, 0, 2, 15);
  // Retiring the placeholder leaves its cell solid, so place1N meets a cell whose part is no
  // longer live and stops at the isLive assertion.
  w.run.md.retire(w.run.md.find(platePlaceholder), 0);
  EXPECT_DEATH(place1N(w.run, g, {}), "isLive");

  WriterRun v;
  v.grid(5, 10, 10, 10);
  v.instance("3023", 53, 2, 4, 6, 1);
  PartDef& plate = v.run.md.define("3023");
  // Swapping in a two-point shape for the plate makes the cells the writer checks disagree with
  // the placed instance, so placeN stops at cellsNameTheirPart.
  plate.pa = Rotations(4, PointList{Pt{{0, 0, 0, 0}, 3}, Pt{{0, 0, 1, 0}, 3}});
  EXPECT_DEATH(placeN(v.run, "3023", {}), "cellsNameTheirPart");
}

// One writer for every element line: placed parts in whole LDraw units, landscape object parts
// in the shortest number form of their file's offsets.
TEST(ElementLine, PartsAndLandscapeObjectsShareOneLineForm) {
  struct Case {
    long long colour;
    std::string position, matrix;
    const char* part;
    const char* want;
  } cases[] = {
      {15, wholePosition(10, -8, 30), std::string(placeholderMatrix(5)), "3024",
       "\n1 15 10.0 -8.0 30.0 1 0 0 0 1 0 0 0 1 3024.dat"},
      {4, roundedPosition(49.5, -24.4, 0), std::string(orientationMatrix(52)), "3040b",
       "\n1 4 50.0 -24.0 0.0 0 0 1 0 1 0 -1 0 0 3040b.dat"},
      {2, exactPosition(10, -8.5, 1e6), matrixText({1, 0, 0, 0, 1, 0, 0, 0, -1}), "3741",
       "\n1 2 10 -8.5 1e+06 1 0 0 0 1 0 0 0 -1 3741.dat"},
      {0, exactPosition(-0.0, 0.25, -30), matrixText({0.5, -0.0, 0, 0, 1, 0, 0, 0, 1}), "4589",
       "\n1 0 -0 0.25 -30 0.5 -0 0 0 1 0 0 0 1 4589.dat"},
  };
  // wholePosition prints integers with ".0", and roundedPosition rounds (49.5 to 50.0, -24.4 to
  // -24.0). exactPosition prints the shortest form, so 1e6 becomes 1e+06 and -0.0 keeps its sign.
  for (const Case& c : cases) {
    std::string line = "before";
    // The line is appended to the existing text, never replacing it, and each line starts with a
    // newline.
    appendElementLine(line, c.colour, c.position, c.matrix, c.part);
    EXPECT_EQ(line, std::string("before") + c.want);
  }
  // upwardCellTop(1,2,3) uses the placeholder frame: x = 20*1 + 10, y = -8*(2 + 1), z = 20*3 + 10.
  EXPECT_EQ(upwardCellTop(1, 2, 3), (std::array<long long, 3>{30, -24, 70}));
}

TEST(ElementLine, FloatCoordinatesUseTheEnginesRounding) {
  struct Case {
    double v;
    const char* want;
  } cases[] = {{-7.5, " -7.0"}, {7.5, " 8.0"}, {7.9999999, " 7.0"}, {-0.4, " 0.0"}, {2.4999, " 2.0"}};
  for (const auto& c : cases) EXPECT_EQ(roundedPosition(c.v, 0, 0), std::string(c.want) + " 0.0 0.0") << c.v;
}

// For a 1x1 part with its reference point on a cell, the instance writer and the placeholder
// writer agree on position and height key in every grid.
TEST(ElementLine, InstanceAndPlaceholderFramesAgreeInEveryGrid) {
  // Only positions, height keys and grids are compared, not matrices, so code 10g + 1 serves for
  // grid 5 as well, even though that grid's placeholder matrix is code 53's.
  const std::array<int, 3> cellsToTry[] = {{0, 0, 0}, {2, 3, 1}, {4, 0, 5}, {1, 6, 3}};
  for (int g = 1; g <= 6; ++g) {
    for (const auto& c : cellsToTry) {
      WriterRun a, b;
      auto& ga = a.grid(g, 5, 7, 6);
      b.grid(g, 5, 7, 6);
      a.placeholder(ga, platePlaceholder, c[0], c[1], c[2], 15);
      place1N(a.run, ga, {});
      b.instance("3024", 10 * g + 1, c[0], c[1], c[2], 15);
      placeN(b.run, "3024", {});
      // position: the three coordinates after the colour
      auto coords = [](const std::string& line) {
        std::istringstream in(line);
        std::string one, color, x, y, z;
        in >> one >> color >> x >> y >> z;
        return x + " " + y + " " + z;
      };
      SCOPED_TRACE("grid " + std::to_string(g));
      EXPECT_EQ(coords(a.text()), coords(b.text()));
      EXPECT_EQ(a.run.outputRelativeY, b.run.outputRelativeY);
      EXPECT_EQ(a.run.outputSNOT, b.run.outputSNOT);
    }
  }
}

// The space cellBox gives a placeholder's cell is the space the model checker reads back from its
// element line, in every grid.
TEST(CellBox, IsTheSpaceTheWrittenPlaceholderTakesInEveryGrid) {
  // A one-part catalogue is enough, since the checker needs only 3024's category and size to turn
  // the line back into cells.
  const auto catalogue = ldrawcheck::Catalogue::parse(R"({"3024": {"technicalCategory": "plate", "d": [1, 1, 1]}})");
  const std::array<int, 3> cellsToTry[] = {{0, 0, 0}, {2, 3, 1}, {4, 0, 5}};
  for (int g = 1; g <= 6; ++g)
    for (const auto& c : cellsToTry) {
      SCOPED_TRACE("grid " + std::to_string(g));
      WriterRun w;
      auto& grid = w.grid(g, 5, 7, 6);
      w.placeholder(grid, platePlaceholder, c[0], c[1], c[2], 15);
      place1N(w.run, grid, {});
      const ldrawcheck::Report report = ldrawcheck::checkText(w.text(), catalogue);
      ASSERT_EQ(report.elementList.size(), 1u);
      const ldrawcheck::Element& e = report.elementList[0];
      const auto cells = ldrawcheck::elementCells(*catalogue.find("3024"), e.code, e.position);
      ASSERT_EQ(cells.size(), 1u);
      // cellBox takes the grid's allocated lengths along its first two axes, and these include the
      // `to` padding.
      const LduBox box = cellBox(g, grid.cells.len0(), grid.cells.len1(), c[0], c[1], c[2]);
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(box.lo[k], cells[0].lo[k]) << k;
        EXPECT_EQ(box.hi[k], cells[0].hi[k]) << k;
      }
    }
}

TEST(ElementLine, InstanceWriterSkipsRetiredAndPlaceholderInstances) {
  WriterRun w;
  w.grid(5, 10, 10, 10);
  w.instance("3023", 53, 1, 0, 1, 15, 1, /*live=*/false);
  w.instance("3023", 0, 0, 0, 0, 15);  // code 0: a placeholder record's blank instance
  placeN(w.run, "3023", {});
  placeS(w.run, "3040", {});  // no instances at all
  EXPECT_EQ(w.text(), "");
  EXPECT_EQ(w.run.partsPlaced[0], 0);
  EXPECT_TRUE(w.run.outputSNOT.empty());
}

TEST(ElementLine, ShellOnlyLeavesOutPlaceholderColours) {
  WriterRun w;
  w.run.settings.shellOnly = true;
  auto& g = w.grid(5, 4, 3, 4);
  // With shellOnly on, cells and instances in placeholder code -1 produce no line, while real
  // colours 15 and 4 are written; partsPlaced counts only the two written lines.
  w.placeholder(g, platePlaceholder, 0, 0, 0, -1);
  w.placeholder(g, platePlaceholder, 1, 0, 0, 15);
  w.instance("3023", 53, 2, 0, 2, -1);
  w.instance("3023", 53, 3, 0, 2, 4);
  place1N(w.run, g, {});
  placeN(w.run, "3023", {});
  EXPECT_EQ(w.run.partsPlaced[0], 2);
  EXPECT_EQ(w.text(),
            "\n1 15 30.0 -8.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat"
            "\n1 4 70.0 -8.0 50.0 1 0 0 0 1 0 0 0 1 3023.dat");
}

TEST(ElementLine, OnlySolidPlaceholderCellsAreWritten) {
  WriterRun w;
  auto& g = w.grid(5, 3, 2, 3);
  w.placeholder(g, platePlaceholder, 0, 0, 0, 15);
  g.cells(0, 0, 0).s = cellVoid;  // culled
  w.placeholder(g, platePlaceholder, 1, 0, 0, 15);
  w.instance("3023", 53, 1, 0, 0, 15);  // covered by a larger part
  // Pointing the cell at the 3023 instance marks it as covered, so no placeholder line is written
  // for it.
  g.cells(1, 0, 0).p = w.run.md.find("3023");
  g.cells(1, 0, 0).i = 0;
  w.placeholder(g, tilePlaceholder, 2, 1, 2, 0);
  // A cell marked cellAirClaimed is not solid, so the tile placeholder in it is not written
  // either.
  g.cells(2, 1, 2).s = cellAirClaimed;
  place1N(w.run, g, {});
  EXPECT_EQ(w.text(), "");
}

TEST(ElementLine, PlaceholderCellsAreWrittenXThenLayerThenZ) {
  WriterRun w;
  auto& g = w.grid(5, 2, 2, 2);
  w.placeholder(g, platePlaceholder, 1, 0, 0, 1);
  w.placeholder(g, platePlaceholder, 0, 1, 0, 2);
  w.placeholder(g, platePlaceholder, 0, 0, 1, 3);
  place1N(w.run, g, {});
  // x is the outermost order, then the layer y, then z, so (0,0,1) comes before (0,1,0), and both
  // come before (1,0,0).
  EXPECT_EQ(w.text(),
            "\n1 3 10.0 -8.0 30.0 1 0 0 0 1 0 0 0 1 3024.dat"
            "\n1 2 10.0 -16.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat"
            "\n1 1 30.0 -8.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat");
  // The height key grows 8 per layer, as layer 3 gave 24 in the grid-1 test.
  EXPECT_EQ(w.run.outputRelativeY, (std::vector<double>{0, 8, 0}));
}

TEST(ColorResolution, PlaceholderCodesBecomeNeutralOrCheapestColours) {
  struct Case {
    const char* name;
    int color;
    const char* part;
    bool validate, cheapest, landscape, hasCheapest, neutralValid, hidden;
    int want;
  } cases[] = {
      {"neutral without validation", -1, "3024", false, false, false, true, false, false, 71},
      {"landscape interior code", -12, "3024", false, false, false, true, false, true, 71},
      {"landscape column code", -13, "3023", false, false, false, true, false, false, 71},
      {"cheapest on without validation: neutral", -1, "3024", false, true, false, true, false, true, 71},
      {"hidden with cheapest on: the cheapest colour sent", -1, "3024", true, true, false, true, true, true, 19},
      {"shown with cheapest on: the neutral colour", -1, "3024", true, true, false, true, true, false, 71},
      {"shown, not made in the neutral colour: the cheapest", -1, "3024", true, true, false, true, false, false, 19},
      {"hidden, no colour sent is valid: neutral", -1, "3024", true, true, false, false, true, true, 71},
      {"hidden with cheapest off: neutral", -1, "3024", true, false, false, true, true, true, 71},
      {"not made in the neutral colour: the cheapest", -1, "3024", true, false, false, true, false, false, 19},
      {"neither neutral nor a colour sent: neutral", -1, "3024", true, false, false, false, false, false, 71},
      {"a real colour stays", 15, "3024", true, true, false, true, true, true, 15},
      {"landscape placeholder in an invalid colour", 15, "3024", false, false, true, true, false, false, 0},
      {"landscape tile placeholder in an invalid colour", 4, "3070b", false, false, true, true, false, false, 0},
      {"landscape real part keeps its colour", 15, "3023", false, false, true, true, false, false, 15},
      {"the connection mark is not resolved", connectColorPlaceholder, "3024", false, false, false, true, false, false,
       connectColorPlaceholder},
  };
  for (const auto& c : cases) {
    WriterRun w;
    Settings& s = w.run.settings;
    w.run.colorsValidated = c.validate;
    s.useCheapest = c.cheapest;
    s.landscape = c.landscape;
    if (c.hasCheapest) {
      // Colour 19 is registered as the cheapest colour for both parts, and it is the colour the
      // cases expect when the cheapest one is chosen.
      w.run.cheapest["3024"] = {19, 0.01};
      w.run.cheapest["3023"] = {19, 0.01};
    }
    // without availability data no pair of a real colour is valid but these
    if (c.neutralValid) w.run.cValData[std::string(c.part) + "-71"].valid = true;
    w.run.cd[0].active = true;  // black was sent
    EXPECT_EQ(resolveColor(w.run, c.color, c.part, c.hidden), c.want) << c.name;
  }
  WriterRun w;
  w.run.settings.landscape = true;
  // With black not sent, a landscape placeholder in an invalid colour falls back to 71 instead of
  // the 0 it got above.
  EXPECT_EQ(resolveColor(w.run, 15, "3024", false), 71) << "black not sent: the neutral colour";
}

// The matrices as LDraw a..i, row by row.
TEST(RotationMatrices, EveryCodeAndPlaceholderGrid) {
  const std::pair<int, const char*> codes[] = {
      {11, " 1 0 0 0 0 1 0 -1 0"},   {12, " 0 0 -1 1 0 0 0 -1 0"}, {13, " -1 0 0 0 0 -1 0 -1 0"},
      {14, " 0 0 1 -1 0 0 0 -1 0"},  {21, " 0 1 0 0 0 1 1 0 0"},   {22, " 0 1 0 1 0 0 0 0 -1"},
      {23, " 0 1 0 0 0 -1 -1 0 0"},  {24, " 0 1 0 -1 0 0 0 0 1"},  {31, " -1 0 0 0 0 1 0 1 0"},
      {32, " 0 0 1 1 0 0 0 1 0"},    {33, " 1 0 0 0 0 -1 0 1 0"},  {34, " 0 0 -1 -1 0 0 0 1 0"},
      {41, " 0 -1 0 0 0 1 -1 0 0"},  {42, " 0 -1 0 1 0 0 0 0 1"},  {43, " 0 -1 0 0 0 -1 1 0 0"},
      {44, " 0 -1 0 -1 0 0 0 0 -1"}, {51, " -1 0 0 0 1 0 0 0 -1"}, {52, " 0 0 1 0 1 0 -1 0 0"},
      {53, " 1 0 0 0 1 0 0 0 1"},    {54, " 0 0 -1 0 1 0 1 0 0"},  {61, " 1 0 0 0 -1 0 0 0 -1"},
      {62, " 0 0 -1 0 -1 0 -1 0 0"}, {63, " -1 0 0 0 -1 0 0 0 1"}, {64, " 0 0 1 0 -1 0 1 0 0"},
  };
  // The tens digit is the grid and the units digit one of four quarter turns.
  for (const auto& [code, want] : codes) EXPECT_EQ(orientationMatrix(code), want) << code;
  const char* grids[] = {" 1 0 0 0 0 1 0 -1 0",  " 0 1 0 0 0 1 1 0 0", " -1 0 0 0 0 1 0 1 0",
                         " 0 -1 0 0 0 1 -1 0 0", " 1 0 0 0 1 0 0 0 1", " 1 0 0 0 -1 0 0 0 -1"};
  for (int g = 1; g <= 6; ++g) {
    EXPECT_EQ(placeholderMatrix(g), grids[g - 1]) << g;
    // the placeholder matrix equals code 10g + 1, and code 53 for the upward grid
    EXPECT_EQ(placeholderMatrix(g), orientationMatrix(g == 5 ? 53 : 10 * g + 1)) << g;
  }
  // Codes whose digits fall outside grids 1..6 or turns 1..4 give empty text rather than a matrix.
  for (int bad : {0, 1, 10, 15, 20, 65, 71, -11}) EXPECT_TRUE(orientationMatrix(bad).empty()) << bad;
  for (int bad : {0, 7, -1}) EXPECT_TRUE(placeholderMatrix(bad).empty()) << bad;
}

// Every orientation code is a proper rotation that turns the part's own up (LDraw -y) toward its
// grid's studs, and the four quarter turns of a grid differ.
TEST(RotationMatrices, TurnThePartsUpTowardTheGridsStuds) {
  const std::array<int, 3> studs[] = {{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}};
  for (int g = 1; g <= 6; ++g) {
    std::vector<std::string> seen;
    for (int k = 1; k <= 4; ++k) {
      const int code = 10 * g + k;
      std::istringstream in{std::string(orientationMatrix(code))};
      std::array<int, 9> m{};
      for (int& v : m) in >> v;
      // The cofactor expansion must equal 1; a reflection would give -1.
      const long det = long(m[0]) * (m[4] * m[8] - m[5] * m[7]) - long(m[1]) * (m[3] * m[8] - m[5] * m[6]) +
                       long(m[2]) * (m[3] * m[7] - m[4] * m[6]);
      EXPECT_EQ(det, 1) << code;
      // world = M * (0, -1, 0): minus the middle column
      const std::array<int, 3> up = {-m[1], -m[4], -m[7]};
      EXPECT_EQ(up, studs[g - 1]) << code;
      seen.emplace_back(orientationMatrix(code));
    }
    std::sort(seen.begin(), seen.end());
    // After sorting, unique leaves the end unchanged only if no two of the four matrices are
    // equal.
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end()) << g;
  }
}

class WorkingFileTest : public ::testing::Test {
 protected:
  std::string read(const std::filesystem::path& p) {
    std::string text;
    readWholeFile(p, text);
    return text;
  }
  testing::TempDir dir;
};

TEST_F(WorkingFileTest, HeaderOnAFixedClock) {
  testing::TestRun t;
  t.run.settings.versionID = "2.3";
  auto path = dir.path() / "w.ldr";
  t.run.f = std::make_shared<WorkingFile>(path.string());
  header(t.run.settings, t.run.clock, t.run);
  // Closing flushes the written text before the file is read back.
  t.run.f->close();
  // The run's clock is fixed, so the timestamp never changes; the trailing space is part of the
  // header text.
  EXPECT_EQ(read(path), "0 // Model generated by Kelvaro 2.3 on Sat, Apr 04, 2026 at 14:05:09 UTC ");
}

TEST_F(WorkingFileTest, ElementsGoStraightToTheFileWithoutBuildingSteps) {
  WriterRun w;
  w.run.settings.instructions = false;
  auto path = dir.path() / "w.ldr";
  w.run.f = std::make_shared<WorkingFile>(path.string());
  auto& g = w.grid(5, 4, 3, 5);
  w.placeholder(g, platePlaceholder, 1, 0, 2, 15);
  place1N(w.run, g, {});
  w.run.f->close();
  EXPECT_EQ(read(path), "\n1 15 30.0 -8.0 50.0 1 0 0 0 1 0 0 0 1 3024.dat");
  EXPECT_EQ(w.run.outputBuffer, "");
  EXPECT_EQ(w.run.outputSNOT, std::vector<int>{5});  // recorded in every run
}

TEST_F(WorkingFileTest, LargeOutputArrivesWholeUnderTheFirstFreeName) {
  auto path = dir.path() / "w.ldr";
  testing::writeText(path, std::string(5000, 'x'));  // another run's file keeps its text
  std::string expected;
  WorkingFile f(path.string());
  for (int i = 0; i < 200000; ++i) {
    std::string line = "\n1 15 " + std::to_string(i) + ".0 0.0 0.0 1 0 0 0 1 0 0 0 1 3024.dat";
    f.write(line);
    expected += line;
  }
  // The output is more than three buffers' worth, so it reaches the file over several flushes and
  // must still arrive whole and in order.
  ASSERT_GT(expected.size(), 3 * WorkingFile::kBufferBytes);
  f.close();
  // w.ldr is already taken, so the writer uses the first free name, w-1.ldr, and leaves the
  // existing file untouched.
  EXPECT_EQ(f.path(), (dir.path() / "w-1.ldr").string());
  EXPECT_EQ(read(f.path()), expected);
  EXPECT_EQ(read(path), std::string(5000, 'x'));
}

TEST_F(WorkingFileTest, AFolderThatTakesNoFileIsFatal) {
  auto path = dir.path() / "missing" / "w.ldr";
  try {
    WorkingFile f(path.string());
    // This line is reached only if the constructor did not throw.
    ADD_FAILURE() << "opened " << path;
  } catch (const FatalError& e) {
    // A folder that does not exist ends the run with status 1 and the system's error text.
    EXPECT_EQ(e.status, 1);
    EXPECT_THAT(e.what(), HasSubstr("Could not create the working file in " + path.parent_path().string() +
                                    ": No such file or directory"));
  }
}

}  // namespace
}  // namespace kelvaro
