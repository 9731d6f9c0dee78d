#include "ldraw_check.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/voxel/grid_mapping.h"
#include "support/fill_fixture.h"
#include "support/programs.h"

namespace kelvaro {
namespace {

using namespace ldrawcheck;
using testing::FillRun;

constexpr const char* kParts = R"({
  "3024": {"technicalCategory": "plate", "d": [1, 1, 1]},
  "3020": {"technicalCategory": "plate", "d": [4, 1, 2]},
  "3004": {"technicalCategory": "brick", "d": [2, 3, 1]},
  "3070b": {"technicalCategory": "tile", "d": [0, 1, 0], "pa": {"default": [[0, 0, 0]]}},
  "9999": {"technicalCategory": "slope", "d": [0.5, 2, 0],
           "pa": {"default": [[0, 0, 0], [1, 0, 0], [0, 1, 0]], "brickMode": [[0, 0, 0]]}}
})";

// The position the writer gives an element whose reference point is (xi, yi, zi) in grid g with
// first-axis length X and second-axis length Y.
std::array<double, 3> writerPosition(int g, int X, int Y, double xi, double yi, double zi) {
  switch (g) {
    case 1: return {20.0 * (X - 17) - 10 - 20 * xi, -10 - 20 * zi, 8 * yi + 8};
    case 2: return {8.0 * (Y - 18) - 8 * yi, -10 - 20 * zi, 20.0 * (X - 16) - 10 - 20 * xi};
    case 3: return {20 * xi + 10, -10 - 20 * zi, 8.0 * (Y - 18) - 8 * yi};
    case 4: return {8 * yi + 8, -10 - 20 * zi, 20 * xi + 10};
    case 5: return {20 * xi + 10, -8 - 8 * yi, 20 * zi + 10};
    default: return {20.0 * (X - 16) - 10 - 20 * xi, 8 * yi - 8.0 * (Y - 18), 20 * zi + 10};
  }
}

int placeholderCode(int g) { return g == 5 ? 53 : 10 * g + 1; }

std::string elementLine(int colour, const std::array<double, 3>& p, int code, const std::string& part) {
  std::ostringstream s;
  s << "\n1 " << colour << " " << p[0] << ".0 " << p[1] << ".0 " << p[2] << ".0";
  for (int v : matrixOfCode(code)) s << " " << v;
  s << " " << part << ".dat";
  return s.str();
}

// the box of grid cell (mx, my, mz) from the engine's own frames: the stud face (in LDU, LDraw y
// down) and the cell's 8 LDU behind it, 20 LDU across
CellBox engineCell(const RunState& run, int g, int mx, int my, int mz) {
  auto s = studFacePosition(run, g, mx, my, mz);
  const std::array<double, 3> ldu{20 * s[0], -20 * s[1], 20 * s[2]};
  const int axis = (g == 1 || g == 3) ? 2 : (g == 2 || g == 4) ? 0 : 1;
  // the studs point toward growing LDU on this axis for grids 1 and 4, toward falling for
  // 2 and 3; grid 5's studs point up, toward falling LDraw y, grid 6's toward growing y
  const bool studsToGrowing = g == 1 || g == 4 || g == 6;
  CellBox b;
  b.grid = g;
  for (int k = 0; k < 3; ++k) {
    const int c = static_cast<int>(std::lround(ldu[k]));
    if (k == axis) {
      b.lo[k] = studsToGrowing ? c - 8 : c;
      b.hi[k] = studsToGrowing ? c : c + 8;
    } else {
      b.lo[k] = c - 10;
      b.hi[k] = c + 10;
    }
  }
  return b;
}

bool sameBox(const CellBox& a, const CellBox& b) { return a.lo == b.lo && a.hi == b.hi && a.grid == b.grid; }

TEST(LDrawCheck, KnowsTheMatricesOfTheTwentyFourCodes) {
  std::set<std::array<int, 9>> seen;
  for (int g = 1; g <= 6; ++g)
    for (int k = 1; k <= 4; ++k) {
      auto m = matrixOfCode(10 * g + k);
      EXPECT_EQ(codeOfMatrix(m), 10 * g + k);
      seen.insert(m);
    }
  EXPECT_EQ(seen.size(), 24u);
  EXPECT_EQ(codeOfMatrix({1, 0, 0, 0, 1, 0, 0, 0, 1}), 53);
  EXPECT_EQ(codeOfMatrix({1, 0, 0, 0, 1, 0, 0, 0, -1}), 0) << "a mirror is no orientation";
}

// A placeholder written by the writer's table lands exactly on the engine's cell in every grid.
TEST(LDrawCheck, PlaceholderCellsAgreeWithTheEngineFrames) {
  FillRun f(9, 7, 8, FillRun::snotUpsideDown);
  const auto cat = Catalogue::parse(kParts);
  for (int g = 1; g <= 6; ++g) {
    const auto& grid = f.grid(g).cells;
    for (auto c : {std::array<int, 3>{0, 0, 0}, std::array<int, 3>{3, 7, 2}, std::array<int, 3>{5, 12, 6}}) {
      auto p = writerPosition(g, grid.len0(), grid.len1(), c[0], c[1], c[2]);
      for (const char* part : {"3024", "3070b"}) {
        auto cells = elementCells(*cat.find(part), placeholderCode(g), p);
        ASSERT_EQ(cells.size(), 1u);
        const CellBox want = engineCell(f.run, g, c[0], c[1], c[2]);
        EXPECT_TRUE(sameBox(cells[0], want))
            << "grid " << g << " " << part << " cell " << c[0] << " " << c[1] << " " << c[2] << ": " << cells[0].lo[0]
            << " " << cells[0].lo[1] << " " << cells[0].lo[2] << " / " << want.lo[0] << " " << want.lo[1] << " "
            << want.lo[2];
      }
    }
  }
}

// A box part covers exactly the cells of its box, unturned and turned, in every grid.
TEST(LDrawCheck, BoxPartsCoverTheirBoxInEveryGridAndTurn) {
  FillRun f(12, 10, 11, FillRun::snotUpsideDown);
  const auto cat = Catalogue::parse(kParts);
  struct Case {
    const char* part;
    int x, y, z;
  } cases[] = {{"3020", 4, 1, 2}, {"3004", 2, 3, 1}};
  for (const auto& t : cases)
    for (int g = 1; g <= 6; ++g)
      for (bool turned : {false, true}) {
        const auto& grid = f.grid(g).cells;
        const int ex = turned ? t.z : t.x, ez = turned ? t.x : t.z;
        const int mx = 2, my = 4, mz = 3;
        auto p = writerPosition(g, grid.len0(), grid.len1(), mx + (ex - 1) / 2.0, my + t.y - 1, mz + (ez - 1) / 2.0);
        auto cells = elementCells(*cat.find(t.part), 10 * g + (turned ? 2 : 3), p);
        ASSERT_EQ(cells.size(), static_cast<std::size_t>(t.x * t.y * t.z));
        for (int h = 0; h < t.y; ++h)
          for (int b = 0; b < ex; ++b)
            for (int w = 0; w < ez; ++w) {
              const CellBox want = engineCell(f.run, g, mx + b, my + h, mz + w);
              EXPECT_EQ(std::count_if(cells.begin(), cells.end(), [&](const CellBox& c) { return sameBox(c, want); }),
                        1)
                  << t.part << " grid " << g << (turned ? " turned" : "") << " cell " << b << " " << h << " " << w;
            }
      }
}

// An offset-list part covers its turned offsets from the anchor; its position is that of its
// turned reference offset.
TEST(LDrawCheck, OffsetPartsCoverTheirTurnedOffsets) {
  FillRun f(12, 10, 11, FillRun::snotUpsideDown);
  for (bool brick : {false, true}) {
    const auto cat = Catalogue::parse(kParts, brick);
    const PartGeometry& slope = *cat.find("9999");
    for (int g : {1, 2, 5, 6})
      for (int k = 0; k < 4; ++k) {
        const auto& grid = f.grid(g).cells;
        std::array<double, 3> ref{0.5, 2, 0};
        for (int t = 0; t < k; ++t) ref = {-ref[2], ref[1], ref[0]};
        const int mx = 5, my = 3, mz = 5;
        auto p = writerPosition(g, grid.len0(), grid.len1(), mx + ref[0], my + ref[1] - 1, mz + ref[2]);
        auto cells = elementCells(slope, 10 * g + k + 1, p);
        ASSERT_EQ(cells.size(), brick ? 1u : 3u);
        for (std::size_t j = 0; j < slope.pa.size(); ++j) {
          auto o = slope.pa[j];
          for (int t = 0; t < k; ++t) o = {-o[2], o[1], o[0]};
          EXPECT_TRUE(sameBox(cells[j], engineCell(f.run, g, mx + o[0], my + o[1], mz + o[2])))
              << "grid " << g << " turn " << k << " offset " << j;
        }
      }
  }
}

TEST(LDrawCheck, ABracketAlsoTakesItsVerticalPlateInTheFacedGrid) {
  // a 2 x 2 bracket at code 53 with its origin on the footprint's top centre faces grid 3 (LDraw
  // -z): its plate rises 20 LDU over the footprint's middle 8 LDU along z, one cell per column
  const auto cat = Catalogue::parse(R"({"41682": {"technicalCategory": "SNOT bracket", "d": [-0.5, 1, 0.5],
      "pa": {"default": [[0, 0, 0], [-1, 0, 0], [0, 0, 1], [-1, 0, 1]]}}})");
  const auto cells = elementCells(*cat.find("41682"), 53, {0, 0, 0});
  ASSERT_EQ(cells.size(), 6u);
  CellBox foot = cells[0];
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(cells[i].grid, 5);
    for (std::size_t a = 0; a < 3; ++a) {
      foot.lo[a] = std::min(foot.lo[a], cells[i].lo[a]);
      foot.hi[a] = std::max(foot.hi[a], cells[i].hi[a]);
    }
  }
  EXPECT_EQ(foot.lo, (std::array<int, 3>{-20, 0, -20}));
  EXPECT_EQ(foot.hi, (std::array<int, 3>{20, 8, 20}));
  EXPECT_EQ(cells[4].grid, 3);
  EXPECT_EQ(cells[4].lo, (std::array<int, 3>{-20, -20, -4}));
  EXPECT_EQ(cells[4].hi, (std::array<int, 3>{0, 0, 4}));
  EXPECT_EQ(cells[5].lo, (std::array<int, 3>{0, -20, -4}));
  EXPECT_EQ(cells[5].hi, (std::array<int, 3>{20, 0, 4}));
  // in the upward grid's other turns the plate turns with the bracket
  const auto turned = elementCells(*cat.find("41682"), 54, {0, 0, 0});
  ASSERT_EQ(turned.size(), 6u);
  EXPECT_EQ(turned[4].grid, 4);
  EXPECT_EQ(turned[4].hi[0] - turned[4].lo[0], 8);
  // outside the upward grid a bracket is just its footprint
  EXPECT_EQ(elementCells(*cat.find("41682"), 13, {0, 0, 0}).size(), 4u);
}

TEST(LDrawCheck, FindsOverlapsWithinAndAcrossGrids) {
  FillRun f(10, 10, 10, FillRun::snotUpsideDown);
  const auto cat = Catalogue::parse(kParts);
  auto line = [&](int g, int mx, int my, int mz, const char* part = "3024") {
    const auto& grid = f.grid(g).cells;
    return elementLine(15, writerPosition(g, grid.len0(), grid.len1(), mx, my, mz), placeholderCode(g), part);
  };
  // a grid-4 cell whose plate spans x 40-48 LDU lies inside the grid-5 cell of stud column 2
  const CellBox c5 = engineCell(f.run, 5, 2, 5, 3);
  std::string header = "0 // Model generated by Kelvaro 2.3 on Sat, Apr 04, 2026 at 14:05:09 UTC ";
  {
    // two placeholders in one cell, a neighbour beside them
    auto r = checkText(header + line(5, 2, 5, 3) + line(5, 2, 5, 3, "3070b") + line(5, 3, 5, 3), cat);
    EXPECT_EQ(r.elements, 3);
    EXPECT_EQ(r.occupiedCells, 3);
    EXPECT_EQ(r.overlappingCells, 2);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_FALSE(r.clean());
  }
  {
    // the grid-4 cell whose plate starts on x where the upright cell starts: grid 4 counts
    // plates along x, studs along z in its first index and along y in its third
    const int my4 = c5.lo[0] / 8;  // the plate of grid 4 that starts where the grid-5 cell starts
    const int mz4 = -c5.hi[1] / 20;
    const int mx4 = c5.lo[2] / 20;
    auto r = checkText(header + line(5, 2, 5, 3) + line(4, mx4, my4, mz4), cat);
    EXPECT_EQ(r.overlappingCells, 2) << "a sideways plate inside an upright cell";
    auto apart = checkText(header + line(5, 2, 5, 3) + line(4, mx4 + 1, my4, mz4), cat);
    EXPECT_EQ(apart.overlappingCells, 0);
    EXPECT_TRUE(apart.clean());
  }
}

TEST(LDrawCheck, CountsCellsOutsideTheDomainAndUnknownPartsAndBadLines) {
  FillRun f(6, 6, 6, FillRun::snot);
  const auto cat = Catalogue::parse(kParts);
  const Domain dom{6, 6, 6};
  auto line = [&](int g, int mx, int my, int mz, const char* part = "3024") {
    const auto& grid = f.grid(g).cells;
    return elementLine(15, writerPosition(g, grid.len0(), grid.len1(), mx, my, mz), placeholderCode(g), part);
  };
  const int plates = 15;  // P(6)
  std::string text = "0 // header" + line(5, 0, 0, 0) + line(5, 5, plates - 1, 5) + line(5, 6, 0, 0) +
                     line(5, 0, plates, 0) + line(2, 0, 0, 0) + line(2, 6, 0, 0) + line(1, 2, 2, 2, "4711") +
                     "\r\n1 15 10.0 -8.0 10.0 1 0 0 0 1 0 0 0 -1 3024.dat" + "\n1 15 10.0 3024.dat" +
                     "\n2 24 0 0 0 1 1 1";
  auto r = checkText(text, cat, dom);
  EXPECT_TRUE(r.domainChecked);
  EXPECT_EQ(r.elements, 7);
  EXPECT_EQ(r.cellsOutsideDomain, 3) << "grid 5 column 6, grid 5 plate 15, grid 2 column 6";
  EXPECT_EQ(r.unknownParts, (std::set<std::string>{"4711"}));
  EXPECT_EQ(r.partCounts["3024"], 6);
  ASSERT_EQ(r.problems.size(), 3u);
  EXPECT_EQ(r.problems[0], "line 9: the matrix is none of the 24 orientation codes");
  EXPECT_EQ(r.problems[1], "line 10: an element line has 15 fields, this one 4");
  EXPECT_EQ(r.problems[2], "line 11: not an element line");
  EXPECT_FALSE(checkText(text, cat).domainChecked);
}

TEST(LDrawCheck, TheProgramReportsAndExitsByTheResult) {
  testing::TempDir dir;
  const auto parts = dir.path() / "parts.json";
  std::ofstream(parts) << kParts;
  const auto clean = dir.path() / "clean.ldr", bad = dir.path() / "bad.ldr";
  std::ofstream(clean) << "0 // x " << elementLine(1, {10, -8, 10}, 53, "3024");
  std::ofstream(bad) << "0 // x " << elementLine(1, {10, -8, 10}, 53, "3024")
                     << elementLine(1, {10, -8, 10}, 53, "3024");
  const std::string exe = std::string(KELVARO_BIN_DIR) + "/ldraw-check";
  const testing::ProgramRun good =
      testing::runProgram({exe, "--parts", parts.string(), clean.string()}, dir.path(), "good");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.stdoutText(),
            "elements 1\npart 3024 1\noccupied cells 1\noverlapping cells 0\n"
            "cells outside the domain not checked (no domain given)\npieces 1\nlargest piece 1\n"
            "largest piece share 100.0\n");
  // two plates stacked and one beside them: two pieces, which is a measure and no fault; the
  // share is rounded down
  const auto apart = dir.path() / "apart.ldr";
  std::ofstream(apart) << "0 // x " << elementLine(1, {10, -8, 10}, 53, "3024")
                       << elementLine(1, {30, -8, 10}, 53, "3024") << elementLine(1, {10, -16, 10}, 53, "3024");
  const testing::ProgramRun pieces =
      testing::runProgram({exe, "--parts", parts.string(), "--loose", apart.string()}, dir.path(), "apart");
  EXPECT_EQ(pieces.status, 0);
  EXPECT_EQ(pieces.stdoutText(),
            "elements 3\npart 3024 3\noccupied cells 3\noverlapping cells 0\n"
            "cells outside the domain not checked (no domain given)\npieces 2\nlargest piece 2\n"
            "largest piece share 66.6\nloose line 3\n");
  const testing::ProgramRun overlapping =
      testing::runProgram({exe, "--parts", parts.string(), "--domain", "4", "4", "4", bad.string()}, dir.path(), "bad");
  EXPECT_EQ(overlapping.status, 1);
  const testing::ProgramRun noModel = testing::runProgram({exe, "--parts", parts.string()}, dir.path(), "none");
  EXPECT_EQ(noModel.status, 2);
}

}  // namespace
}  // namespace kelvaro
