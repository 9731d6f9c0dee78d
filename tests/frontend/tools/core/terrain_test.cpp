/*
 * Tests the terrain tools: the brush that raises or lowers cells with a linear falloff and clamps
 * heights to 0..100, the mapping from canvas pixels to cells, resizing, normalising and the shape
 * generators, the grey hex of a height, and the OBJ and MTL text written for a grid.
 * ScriptedTerrainRandom replays fixed draws and records every request, so the order and ranges of
 * a generator's draws can be checked exactly. changedCells compares two grids of the same size to
 * show which cells a stroke touched.
 */
#include "frontend/tools/core/terrain.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;

using kelvaro::testing::textLines;

// Cells whose height differs between two terrains of the same size.
std::set<std::pair<int, int>> changedCells(const Terrain& before, const Terrain& after) {
  // The grid is walked by before's dx and dz. The set is ordered, so a comparison with an expected
  // set ignores the order in which cells were found.
  std::set<std::pair<int, int>> cells;
  for (int x = 0; x < before.dx; ++x)
    for (int z = 0; z < before.dz; ++z)
      if (before.at(x, z) != after.at(x, z)) cells.insert({x, z});
  return cells;
}

// Every one of the dx * dz heights is set to height.
Terrain filled(int dx, int dz, double height) { return Terrain(dx, dz, std::vector<double>(dx * dz, height)); }

// Replays scripted draws and logs each request.
class ScriptedTerrainRandom final : public TerrainRandom {
 public:
  // Answers for uniform(), in order. Past the end of this list, 0.5 is returned.
  std::vector<double> uniforms;
  // Answers for wholeBetween(), in order. Past the end of this list, the requested low bound is
  // returned.
  std::vector<int> wholes;
  // Each (lo, hi) pair that was asked for, in order, so a test can check which draws a generator
  // made.
  std::vector<std::pair<int, int>> wholeRanges;
  // Counts every call, including calls made after the scripted values run out.
  std::size_t uniformDraws = 0;
  double uniform() override {
    double v = uniformDraws < uniforms.size() ? uniforms[uniformDraws] : 0.5;
    ++uniformDraws;
    return v;
  }
  int wholeBetween(int lo, int hi) override {
    wholeRanges.push_back({lo, hi});
    // The range is recorded first, so size() - 1 is this call's index. With two scripted values,
    // the third call returns lo.
    return wholeRanges.size() <= wholes.size() ? wholes[wholeRanges.size() - 1] : lo;
  }
};

TEST(TerrainBrush, StrengthZeroChangesNothing) {
  Terrain t = filled(30, 30, 40);
  Terrain before = t;
  // A strength of 0 leaves the grid unchanged for both raising and lowering.
  for (int sign : {1, -1}) brushStroke(t, 10, 10, 8, 0, sign);
  EXPECT_EQ(t.heights, before.heights);
}

TEST(TerrainBrush, RadiusOneChangesOnlyTheCellUnderThePointerByThreeTenthsOfTheStrength) {
  for (double strength : {50.0, 37.0, 100.0}) {
    Terrain t = filled(30, 30, 40);
    Terrain before = t;
    // With radius 1, only the centre cell (distance 0) is below the radius. Strength 50 moves it
    // from 40 to 55.
    brushStroke(t, 7, 12, 1, strength, 1);
    EXPECT_EQ(changedCells(before, t), (std::set<std::pair<int, int>>{{7, 12}}));
    EXPECT_DOUBLE_EQ(t.at(7, 12), 40 + 0.3 * strength);
    // Lowering by the same strength brings the cell back to exactly 40.
    brushStroke(t, 7, 12, 1, strength, -1);
    EXPECT_DOUBLE_EQ(t.at(7, 12), 40);
  }
}

TEST(TerrainBrush, FallsOffLinearlyToTheRadius) {
  Terrain t = filled(30, 30, 0);
  // Strength 100 gives 30 at the centre. A cell at distance d gets 30 * (1 - d / 5).
  brushStroke(t, 15, 15, 5, 100, 1);
  EXPECT_DOUBLE_EQ(t.at(15, 15), 30);
  // The cell (18, 15) is at distance 3, so it gets 30 - 18 = 12.
  EXPECT_DOUBLE_EQ(t.at(18, 15), 30 - 30 * 3 / 5.0);
  EXPECT_DOUBLE_EQ(t.at(18, 19), 0) << "distance 5 is not below the radius";
  // The cell (19, 17) is at distance sqrt(4² + 2²) ≈ 4.47, which is still inside the radius. It
  // gets about 3.17.
  EXPECT_DOUBLE_EQ(t.at(19, 17), 30 - 30 * std::sqrt(20.0) / 5);
  // a disc of the lattice points closer than 5: 69 cells
  EXPECT_EQ(changedCells(filled(30, 30, 0), t).size(), 69u);
}

TEST(TerrainBrush, StrokesAtTheEdgesSkipCellsOutsideTheGrid) {
  Terrain t = filled(30, 20, 50);
  // Pixel (0, 0) on a 350 x 233 canvas is cell (0, 0), the grid's corner.
  auto [mx, mz] = cellUnderPointer(t, 0, 0, 350, 233);
  ASSERT_EQ(mx, 0);
  ASSERT_EQ(mz, 0);
  Terrain before = t;
  brushStroke(t, mx, mz, 5, 100, 1);
  std::set<std::pair<int, int>> expected;
  // Only the quarter disc with i and j at least 0 lies inside the grid. The other three quarters
  // are skipped.
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      if (i * i + j * j < 25) expected.insert({i, j});
  EXPECT_EQ(changedCells(before, t), expected);
  // the far corner, and a centre outside the grid whose neighbours inside still change
  before = t;
  // With radius 2 at the far corner, (27, 19) is at distance 2 and is not below the radius. Only
  // the three neighbours within distance 1.42 and the corner itself change.
  brushStroke(t, 29, 19, 2, 100, -1);
  EXPECT_EQ(changedCells(before, t), (std::set<std::pair<int, int>>{{28, 18}, {28, 19}, {29, 18}, {29, 19}}));
  before = t;
  // The centre x = 30 is one column past the grid. Column 29 at z from 4 to 6 is within distance
  // sqrt 2. The cell (29, 3) is at sqrt 5 and stays.
  brushStroke(t, 30, 5, 2, 100, 1);
  EXPECT_EQ(changedCells(before, t), (std::set<std::pair<int, int>>{{29, 4}, {29, 5}, {29, 6}}));
}

TEST(TerrainBrush, RaisingStopsAtOneHundredAndLoweringAtZero) {
  Terrain t = filled(10, 10, 50);
  // Ten raises of up to 30 each, starting from 50, would pass 100 without the clamp.
  for (int k = 0; k < 10; ++k) brushStroke(t, 5, 5, 3, 100, 1);
  EXPECT_EQ(t.at(5, 5), 100);
  EXPECT_EQ(*std::max_element(t.heights.begin(), t.heights.end()), 100);
  for (int k = 0; k < 10; ++k) brushStroke(t, 5, 5, 3, 100, -1);
  EXPECT_EQ(t.at(5, 5), 0);
  EXPECT_EQ(*std::min_element(t.heights.begin(), t.heights.end()), 0);
}

TEST(TerrainPointer, MapsCanvasPixelsToCellsRoundingHalvesToEven) {
  struct Case {
    double px, py;
    int mx, mz;
  };
  // This two-argument constructor gives a 30 x 20 grid.
  Terrain t(30, 20);
  // 350 x 233 canvas: cell width 11.67 pixels across, 11.65 down
  for (Case c : {Case{0, 0, 0, 0}, Case{175, 0, 14, 0}, Case{349, 232, 29, 19}, Case{350, 233, 30, 20},
                 Case{17.5, 5.825, 1, 0}, Case{29.1666, 11.65, 2, 0}}) {
    // The expected cells agree with px / (350 / 30) - 0.5 rounded half to even. For example, 175
    // gives 14.5, so 14, and 350 gives 29.5, so 30. The same holds for py with 233 / 20.
    auto [mx, mz] = cellUnderPointer(t, c.px, c.py, 350, 233);
    EXPECT_EQ(mx, c.mx) << c.px;
    EXPECT_EQ(mz, c.mz) << c.py;
  }
  // a canvas without size puts the pointer far outside: a stroke there changes nothing
  auto [mx, mz] = cellUnderPointer(t, 0, 0, 0, 0);
  Terrain before = t;
  // Radius 8 from that far-off cell reaches no cell of the grid.
  brushStroke(t, mx, mz, 8, 100, 1);
  EXPECT_EQ(t.heights, before.heights);
}

TEST(TerrainSize, ResizingKeepsTheOverlappingHeights) {
  Terrain t(30, 30);
  for (int x = 0; x < 30; ++x)
    for (int z = 0; z < 30; ++z) t.at(x, z) = x * 0.5 + z;
  Terrain original = t;
  // Narrowing to 20 keeps columns 0..19 with their heights.
  resizeTerrain(t, 20, 30);
  ASSERT_EQ(t.dx, 20);
  // 20 x 30 = 600 heights.
  ASSERT_EQ(t.heights.size(), 600u);
  for (int x = 0; x < 20; ++x)
    for (int z = 0; z < 30; ++z) EXPECT_EQ(t.at(x, z), original.at(x, z));
  // Widening to 25 fills the new columns with 0. Cutting dz to 10 drops the rows from 10 to 29.
  resizeTerrain(t, 25, 10);
  for (int x = 0; x < 25; ++x)
    for (int z = 0; z < 10; ++z) EXPECT_EQ(t.at(x, z), x < 20 ? original.at(x, z) : 0.0) << x << "," << z;
  // At scale 1 the longer side gets 350 pixels and the shorter side gets 350 * 20 / 30 = 233.33,
  // so 233. The pair follows dx, dz order. At 0.75, 262.5 becomes 262.
  EXPECT_EQ(mapCanvasSize(20, 30, 1.0), std::make_pair(233, 350));
  EXPECT_EQ(mapCanvasSize(30, 20, 1.0), std::make_pair(350, 233));
  EXPECT_EQ(mapCanvasSize(30, 30, 0.75), std::make_pair(262, 262));
}

TEST(TerrainShapes, NormalizeStretchesToTheFullRangeAndLeavesAFlatGridAlone) {
  Terrain flat = filled(5, 5, 42);
  // When every height is equal there is no range to stretch, so the heights stay at 42.
  normalizeTerrain(flat);
  EXPECT_EQ(flat.heights, filled(5, 5, 42).heights);
  Terrain t(2, 2, {-3, 1, 5, 2});
  normalizeTerrain(t);
  // The span from -3 to 5 is 8. Height 1 maps to 4 / 8 * 100 = 50, and height 2 maps to 62.5.
  EXPECT_EQ(t.heights, (std::vector<double>{0, 50, 100, 62.5}));
}

TEST(TerrainShapes, PlainsAndSlopesFromScriptedDraws) {
  Terrain t = filled(6, 4, 33);
  // The earlier heights of 33 play no part.
  tFlatHigh(t);
  EXPECT_EQ(t.heights, filled(6, 4, 100).heights);
  tFlatLow(t);
  EXPECT_EQ(t.heights, filled(6, 4, 0).heights);

  // a = 0 becomes 1, b = -2: height z - x / 2, stretched to 0..100 (lowest at x 5, z 0)
  ScriptedTerrainRandom r;
  r.wholes = {0, -2};
  tSlope1(t, r);
  // Both whole draws come from -4..3, and no uniform draw is made.
  EXPECT_EQ(r.wholeRanges, (std::vector<std::pair<int, int>>{{-4, 3}, {-4, 3}}));
  EXPECT_EQ(r.uniformDraws, 0u);
  EXPECT_DOUBLE_EQ(t.at(5, 0), 0);
  EXPECT_DOUBLE_EQ(t.at(0, 3), 100);
  // The heights run from -2.5 at (5, 0) to 3 at (0, 3), a span of 5.5. The cell (0, 0), raw height
  // 0, lands at 2.5 / 5.5 * 100.
  EXPECT_DOUBLE_EQ(t.at(0, 0), 2.5 * 100 / 5.5);
}

TEST(TerrainShapes, SinusoidalHillsDrawInOrderAndSpanZeroToOneHundred) {
  struct Case {
    const char* name;
    void (*shape)(Terrain&, TerrainRandom&);
    std::vector<std::pair<int, int>> ranges;
  };
  for (const Case& c :
       {Case{"hill", tSinu1, {{8, 49}, {8, 49}}}, Case{"small hills", tSinu2, {{6, 14}, {6, 14}, {8, 49}, {8, 49}}}}) {
    SCOPED_TRACE(c.name);
    Terrain t(30, 20);
    ScriptedTerrainRandom r;
    // The two uniforms become the two phase shifts. The wholes are the scales: the hill uses the
    // first two, and the small hills draw all four.
    r.uniforms = {0.25, 0.5};
    r.wholes = {20, 30, 40, 10};
    c.shape(t, r);
    EXPECT_EQ(r.wholeRanges, c.ranges);
    // A 30 x 20 grid makes 600 jitter draws after the two shift draws. All 600 fall past the
    // script and so return 0.5.
    EXPECT_EQ(r.uniformDraws, 2u + 600u) << "two shifts, then one jitter per cell";
    EXPECT_NEAR(*std::min_element(t.heights.begin(), t.heights.end()), 0, 1e-9);
    EXPECT_NEAR(*std::max_element(t.heights.begin(), t.heights.end()), 100, 1e-9);
  }
  // one cell of the hill by hand: shifts pi/4 and pi/2, scales 20 and 30, jitter 0 (0.5 - 0.5)
  Terrain t(4, 4);
  ScriptedTerrainRandom r;
  // The uniforms 0.25 and 0.5 give shifts of pi/4 and pi/2 in raw below.
  r.uniforms = {0.25, 0.5};
  r.wholes = {20, 30};
  tSinu1(t, r);
  auto raw = [](int x, int z) {
    return 20 * std::sin(std::numbers::pi * x / 4 - std::numbers::pi / 4) +
           30 * std::sin(std::numbers::pi * z / 4 - std::numbers::pi / 2);
  };
  double lo = 1e9, hi = -1e9;
  for (int x = 0; x < 4; ++x)
    for (int z = 0; z < 4; ++z) lo = std::min(lo, raw(x, z)), hi = std::max(hi, raw(x, z));
  // The value is stretched to 0..100 by the raw minimum and maximum over the 4 x 4 grid, as
  // normalizeTerrain does.
  EXPECT_DOUBLE_EQ(t.at(2, 1), (raw(2, 1) - lo) * 100 / (hi - lo));
}

TEST(TerrainShapes, UnseededGeneratorStaysInItsRanges) {
  UnseededTerrainRandom r;
  std::set<int> seen;
  for (int k = 0; k < 2000; ++k) {
    double u = r.uniform();
    EXPECT_GE(u, 0.0);
    EXPECT_LT(u, 1.0);
    // Both bounds are inclusive: -4..3 holds eight values.
    int w = r.wholeBetween(-4, 3);
    EXPECT_GE(w, -4);
    EXPECT_LE(w, 3);
    seen.insert(w);
  }
  // Across 2000 draws, all eight values turn up.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(TerrainGrey, KvlHexOfHeights) {
  struct Case {
    double height;
    const char* hex;
  };
  // The hex is the height * 255 / 100 rounded, in two uppercase digits. For example, 50 gives
  // 127.5, so 80. The value 6.2745 gives 15.99997, so 10. The value 99.9 gives 254.7, so FF.
  for (Case c : {Case{0, "00"}, Case{50, "80"}, Case{100, "FF"}, Case{25, "40"}, Case{0.2, "01"}, Case{99.9, "FF"},
                 Case{6.2745, "10"}}) {
    EXPECT_EQ(kvlHex(c.height), c.hex) << c.height;
  }
}

TEST(TerrainFiles, HighPlainAtThirtyByThirtyAndFactorFour) {
  Terrain t(30, 30);
  tFlatHigh(t);
  // A 30 x 30 grid gives 900 vertices and 29 * 29 squares of two triangles each.
  TerrainFiles files = terrainFiles(t, 4, "lushplain1");
  std::vector<std::string> obj = textLines(files.obj);
  int vertices = 0, triangles = 0, materials = 0;
  for (const std::string& line : obj) {
    if (line.rfind("v ", 0) == 0) {
      ++vertices;
      std::istringstream in(line.substr(2));
      std::string x, y, z;
      in >> x >> y >> z;
      EXPECT_EQ(y, "7.5") << line;
    }
    if (line.rfind("f ", 0) == 0) ++triangles;
    if (line.rfind("usemtl ", 0) == 0) ++materials;
  }
  EXPECT_EQ(vertices, 900);
  EXPECT_EQ(triangles, 1682);
  EXPECT_EQ(materials, 1);
  // The lines are the vertices, then one vn line, one vt line and the usemtl line, then the faces.
  EXPECT_EQ(obj.size(), 900u + 2 + 1 + 1682);
  EXPECT_EQ(obj[0], "v 0 7.5 0");
  // Vertices run x by x, 30 per x, so index 31 is x 1, z 1.
  EXPECT_EQ(obj[31], "v 1 7.5 1");
  EXPECT_EQ(obj[900], "vn 0 1 0");
  EXPECT_EQ(obj[901], "vt 0 0");
  EXPECT_EQ(obj[902], "usemtl lushplain1");
  // Faces use 1-based vertex numbers. Vertex 31 is (1, 0) and vertex 2 is (0, 1).
  EXPECT_EQ(obj[903], "f 1/1/1 31/1/1 2/1/1");
  EXPECT_EQ(obj[904], "f 32/1/1 2/1/1 31/1/1");
  EXPECT_EQ(obj.back(), "f 900/1/1 870/1/1 899/1/1");
  // The MTL text holds only the newmtl line and a blank line.
  EXPECT_EQ(files.mtl, "newmtl lushplain1\n\n");
}

TEST(TerrainFiles, WholeTextOfASmallTerrain) {
  // The heights are stored x by x, at index x * dz + z, so 50 is cell (0, 1). Its y of 0.75 is 50
  // / (100 * 2) * 3.
  Terrain t(3, 2, {0, 50, 100, 25, 12.5, 1});
  EXPECT_EQ(terrainFiles(t, 2, "snow1").obj,
            "v 0 0.0 0\n"
            "v 0 0.75 1\n"
            "v 1 1.5 0\n"
            "v 1 0.375 1\n"
            "v 2 0.1875 0\n"
            "v 2 0.015 1\n"
            "vn 0 1 0\n"
            "vt 0 0\n"
            "usemtl snow1\n"
            "f 1/1/1 3/1/1 2/1/1\n"
            "f 4/1/1 2/1/1 3/1/1\n"
            "f 3/1/1 5/1/1 4/1/1\n"
            "f 6/1/1 4/1/1 5/1/1\n");
}

TEST(TerrainFiles, HeightsInTheShortestRoundTripFormWithAPointOrAnExponent) {
  struct Case {
    double height, har;
    const char* y;
  };
  // a single data point: y = height / (100 x har)
  for (Case c : {Case{0, 4, "0.0"}, Case{100, 4, "0.25"}, Case{100, 0.2, "5.0"}, Case{100, 3, "0.3333333333333333"},
                 Case{1, 100, "0.0001"}, Case{1, 1e3, "1e-05"}, Case{1, 1e5, "1e-07"}, Case{70, 0.25, "2.8"},
                 Case{1e18, 1, "1e+16"}, Case{1.5e17, 0.1, "1.5e+16"}, Case{9.99e17, 1, "9990000000000000.0"}}) {
    // The cases show whole values getting ".0" and the exponent form being used from 1e16 up and
    // below 1e-4. The exponent has at least two digits.
    std::string obj = terrainFiles(Terrain(1, 1, {c.height}), c.har, "rock1").obj;
    EXPECT_EQ(textLines(obj)[0], std::string("v 0 ") + c.y + " 0") << c.height << " / " << c.har;
  }
}

TEST(TerrainFiles, WritesBothFilesIntoTheFolderReplacingTheLastOnes) {
  kelvaro::testing::TempDir dir;
  {
    // The older, longer file shows that the write replaces the whole file rather than overwriting
    // only its start.
    std::ofstream old(dir.path() / "KelvaroTerrain.obj");
    old << "an older terrain with more text than the new one\n";
  }
  Terrain t(5, 5);
  ASSERT_TRUE(writeTerrainFiles(dir.path(), t, 4, "grass1").ok());
  TerrainFiles expected = terrainFiles(t, 4, "grass1");
  EXPECT_EQ(kelvaro::testing::readFile(dir.path() / "KelvaroTerrain.obj"), expected.obj);
  EXPECT_EQ(kelvaro::testing::readFile(dir.path() / "KelvaroTerrain.mtl"), expected.mtl);
  // For a missing folder, the result is not ok and the error carries the system's text.
  FileStatus s = writeTerrainFiles(dir.path() / "missing", t, 4, "grass1");
  EXPECT_FALSE(s.ok());
  EXPECT_NE(s.error.find("No such file or directory"), std::string::npos) << s.error;
}

}  // namespace
}  // namespace kelvaro::frontend
