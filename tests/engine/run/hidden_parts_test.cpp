// Which parts without a colour of their own are hidden (edge cases: enclosed, hollowed and empty
// neighbours, claimed air, neighbours of parts that cut through their cells, parts of several
// cells, real colours, a landscape's base, neighbours in a master voxel of another stud
// direction), and whole runs with the cheapest colours: only
// the colours sent, and the visible surface of the run without them.
#include "engine/run/hidden_parts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/lines.h"
#include "ldraw_check.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

// a block of neutral plate placeholders in grid 5, cells [lo, hi] on every axis
void block(testing::GridFixture& f, std::array<int, 3> lo, std::array<int, 3> hi) {
  for (int x = lo[0]; x <= hi[0]; ++x)
    for (int y = lo[1]; y <= hi[1]; ++y)
      for (int z = lo[2]; z <= hi[2]; ++z) f.cell(5, x, y, z, '#');
}

bool hiddenCell(const testing::GridFixture& f, const HiddenParts& h, int g, int x, int y, int z) {
  const pointT& c = f.at(g, x, y, z);
  return h.hidden(c.p, c.i);
}

TEST(HiddenParts, OnlyCellsCoveredOnEverySideAreHidden) {
  struct Case {
    const char* name;
    char beside;  // the cell at (2, 2, 3), beside the inner cell (2, 2, 2) of a 3 x 3 x 4 block
    bool hidden;
  } cases[] = {
      {"a placeholder", '#', true},
      {"a hollowed cell inside the shell", 'v', true},
      {"an empty cell", '.', false},
      {"air a part claims", 'a', false},
  };
  for (const Case& c : cases) {
    testing::GridFixture f(8, 8, 8);
    block(f, {1, 1, 1}, {3, 3, 4});
    pointT& beside = f.cell(5, 2, 2, 3);
    beside = pointT{};
    f.cell(5, 2, 2, 3, c.beside);
    const HiddenParts h = hiddenParts(f.run);
    EXPECT_EQ(hiddenCell(f, h, 5, 2, 2, 2), c.hidden) << c.name;
    EXPECT_FALSE(hiddenCell(f, h, 5, 1, 2, 2)) << c.name << ": a cell on the outside shows";
  }
}

TEST(HiddenParts, ACellOfAPartThatCutsThroughItsCellsCoversNothing) {
  // the neighbour (2, 2, 3) of the inner cell (2, 2, 2) of a 3 x 3 x 4 block holds a one-cell
  // part of each type: only a part that fills its cells hides the face against it
  struct Case {
    const char* type;
    bool hidden;
  } cases[] = {
      {"plate", true},  {"brick", true},    {"tile", true},     {"SNOT", true},     {"c plate", true},
      {"slope", false}, {"i slope", false}, {"c slope", false}, {"w plate", false}, {"w slope", false},
  };
  for (const Case& c : cases) {
    testing::GridFixture f(8, 8, 8);
    block(f, {1, 1, 1}, {3, 3, 4});
    f.cell(5, 2, 2, 3) = pointT{};
    const PartId part = f.addPart("90001", c.type, 1, 1, 1, 'q');
    f.run.md.define(part).pa = Rotations(4, PointList{Pt{}});
    f.put(part, 5, 2, 2, 3, 51, 4);
    ASSERT_EQ(f.at(5, 2, 2, 3).p, part) << c.type;
    EXPECT_EQ(hiddenCell(f, hiddenParts(f.run), 5, 2, 2, 2), c.hidden) << c.type;
  }
}

TEST(HiddenParts, APartIsHiddenOnlyWhenAllItsCellsAre) {
  for (bool sticksOut : {false, true}) {
    testing::GridFixture f(8, 8, 8);
    const PartId plate = f.addPart("3023", "plate", 1, 1, 2, 'p');
    // the 1 x 2 plate takes (2, 2, 2) and (2, 2, 3): inside a 3 x 3 x 4 block, or with its second
    // cell in the block's outer layer when the block is 3 x 3 x 3
    block(f, {1, 1, 1}, {3, 3, sticksOut ? 3 : 4});
    for (int z : {2, 3}) f.cell(5, 2, 2, z) = pointT{};
    f.put(plate, 5, 2, 2, 2, 51, neutralColorPlaceholder);
    ASSERT_EQ(f.at(5, 2, 2, 3).p, plate);
    const HiddenParts h = hiddenParts(f.run);
    EXPECT_EQ(h.hidden(plate, 0), !sticksOut) << sticksOut;
  }
}

TEST(HiddenParts, APartWithAColourOfItsOwnIsNeverCounted) {
  testing::GridFixture f(8, 8, 8);
  block(f, {1, 1, 1}, {3, 3, 3});
  f.cell(5, 2, 2, 2).c = 4;  // red, from the model
  EXPECT_FALSE(hiddenCell(f, hiddenParts(f.run), 5, 2, 2, 2));
}

TEST(HiddenParts, ALandscapeStandsOnItsBase) {
  for (bool landscape : {false, true}) {
    testing::GridFixture f(8, 8, 8, {.landscape = landscape});
    block(f, {1, 0, 1}, {3, 1, 3});
    // (2, 0, 2) has nothing below it but the grid's edge
    EXPECT_EQ(hiddenCell(f, hiddenParts(f.run), 5, 2, 0, 2), landscape) << landscape;
  }
}

TEST(HiddenParts, ANeighbourOfAnotherStudDirectionCoversOnlyWhenItsMasterVoxelIsFull) {
  for (int open : {0, 1}) {
    testing::GridFixture f(8, 8, 8, {.snot = true});
    for (pointvT& v : f.run.pointv.raw()) v.or_ = 5;
    // the cell (1, 6, 2) of the upward grid, covered by placeholders of its own grid on five
    // sides; its neighbour (2, 6, 2) lies in a master voxel whose studs face right (grid 4)
    f.cell(5, 1, 6, 2, '#');
    for (auto [x, y, z] : {std::array{0, 6, 2}, {1, 5, 2}, {1, 7, 2}, {1, 6, 1}, {1, 6, 3}}) f.cell(5, x, y, z, '#');
    const auto m = masterIndexOf(f.run, 5, 2, 6, 2);
    f.run.pointv(m[0], m[1], m[2]).or_ = 4;
    // every cell of grid 4 in that master voxel solid, or all but one
    int filled = 0, skipped = 0;
    const Grid3<pointT>& g4 = f.grid(4).cells;
    for (int x = 0; x < g4.len0(); ++x)
      for (int y = 0; y < g4.len1(); ++y)
        for (int z = 0; z < g4.len2(); ++z) {
          if (masterIndexOf(f.run, 4, x, y, z) != m) continue;
          if (skipped < open) {
            ++skipped;
            continue;
          }
          f.cell(4, x, y, z, '#');
          ++filled;
        }
    EXPECT_EQ(filled + skipped, fullVoxelCount);
    EXPECT_EQ(hiddenCell(f, hiddenParts(f.run), 5, 1, 6, 2), open == 0) << open;
  }
}

// ---- whole runs ----

namespace fs = std::filesystem;

void writeSphere(const fs::path& path, double r, int n, int m) {
  std::ofstream o(path);
  o.precision(9);
  for (int i = 0; i <= n; ++i) {
    const double th = std::numbers::pi * i / n;
    for (int j = 0; j < m; ++j) {
      const double ph = 2 * std::numbers::pi * j / m;
      o << "v " << r * std::sin(th) * std::cos(ph) << " " << r * std::cos(th) << " " << r * std::sin(th) * std::sin(ph)
        << "\n";
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j)
      o << "f " << i * m + j + 1 << " " << i * m + (j + 1) % m + 1 << " " << (i + 1) * m + (j + 1) % m + 1 << " "
        << (i + 1) * m + j + 1 << "\n";
}

// The cells of the written model (LDU boxes) with the colour of the element that takes them, and
// the cells of its surface: those with a face on a point that no cell takes.
struct WrittenCells {
  std::map<std::array<int, 6>, int> colour;
  std::set<std::array<int, 6>> surface;
  std::set<int> colours;
};

WrittenCells readModel(const std::string& out) {
  WrittenCells w;
  const auto lines = splitLines(out);
  EXPECT_GE(lines.size(), 2u);
  if (lines.size() < 2) return w;
  const std::string file = lines.back().substr(0, lines.back().find(" (8965429) "));
  const auto catalogue = ldrawcheck::Catalogue::load(fs::path(testing::assetDir()) / "parts.json");
  const ldrawcheck::Report report = ldrawcheck::checkFile(file, catalogue);
  EXPECT_TRUE(report.clean()) << ldrawcheck::summary(report);
  // cells by the 40 LDU cube their low corner lies in, for the point look-ups
  std::map<std::array<int, 3>, std::vector<ldrawcheck::CellBox>> near;
  std::vector<std::pair<ldrawcheck::CellBox, int>> all;
  auto cube = [](const std::array<int, 3>& p) {
    return std::array<int, 3>{int(std::floor(p[0] / 40.0)), int(std::floor(p[1] / 40.0)), int(std::floor(p[2] / 40.0))};
  };
  for (const ldrawcheck::Element& e : report.elementList) {
    w.colours.insert(e.colour);
    const ldrawcheck::PartGeometry* g = catalogue.find(e.part);
    if (!g) continue;
    for (const ldrawcheck::CellBox& b : ldrawcheck::elementCells(*g, e.code, e.position)) {
      all.push_back({b, e.colour});
      near[cube(b.lo)].push_back(b);
      w.colour[{b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]}] = e.colour;
    }
  }
  auto taken = [&](const std::array<int, 3>& p) {
    const auto c = cube(p);
    for (int dx = -1; dx <= 0; ++dx)
      for (int dy = -1; dy <= 0; ++dy)
        for (int dz = -1; dz <= 0; ++dz) {
          auto it = near.find({c[0] + dx, c[1] + dy, c[2] + dz});
          if (it == near.end()) continue;
          for (const ldrawcheck::CellBox& b : it->second)
            if (b.lo[0] <= p[0] && p[0] < b.hi[0] && b.lo[1] <= p[1] && p[1] < b.hi[1] && b.lo[2] <= p[2] &&
                p[2] < b.hi[2])
              return true;
        }
    return false;
  };
  for (const auto& [b, colour] : all) {
    const std::array<int, 3> mid{(b.lo[0] + b.hi[0]) / 2, (b.lo[1] + b.hi[1]) / 2, (b.lo[2] + b.hi[2]) / 2};
    for (int axis = 0; axis < 3; ++axis)
      for (int side : {b.lo[axis] - 1, b.hi[axis]}) {
        std::array<int, 3> p = mid;
        p[axis] = side;
        if (!taken(p)) w.surface.insert({b.lo[0], b.lo[1], b.lo[2], b.hi[0], b.hi[1], b.hi[2]});
      }
  }
  return w;
}

TEST(CheapestColours, OnlyTheColoursSentAndTheSurfaceOfTheRunWithout) {
  for (bool snot : {false, true}) {
    SCOPED_TRACE(snot ? "SNOT" : "studs up");
    testing::TempDir dir;
    testing::copyCatalogueAssets(dir.path());
    writeSphere(dir.path() / "sphere.obj", 50, 24, 48);
    std::ifstream in(fs::path(testing::assetDir()) / "tst.json");
    nlohmann::json prefs = nlohmann::json::parse(in);
    prefs.update({{"ap", dir.withSlash()},
                  {"filepath", (dir.path() / "sphere.obj").string()},
                  {"format", "obj"},
                  {"material", false},
                  {"color", false},
                  {"image_map", nlohmann::json::object()},
                  {"base_size", 16},
                  {"snot", snot},
                  {"validate", true},
                  {"neutral", 71},
                  // the connectivity repair and the cull would take the two runs apart
                  {"connectivity", false},
                  {"c_void", false}});
    // light bluish grey, red and yellow: the neutral colour is not the cheapest for most parts
    prefs["colors"] = {71, 4, 14};
    WrittenCells with, without;
    for (bool cheapest : {true, false}) {
      prefs["cheapest"] = cheapest;
      const testing::EngineResult r = testing::runEngineInProcess({prefs.dump()});
      ASSERT_EQ(r.status, 0) << r.err;
      (cheapest ? with : without) = readModel(r.out);
    }
    const std::set<int> sent{4, 14, 71};
    EXPECT_TRUE(std::includes(sent.begin(), sent.end(), with.colours.begin(), with.colours.end()));
    EXPECT_GT(with.colours.size(), 1u) << "hidden parts take their cheapest colours";
    ASSERT_EQ(with.colour.size(), without.colour.size()) << "the cheapest colours change no part";
    ASSERT_FALSE(with.surface.empty());
    EXPECT_EQ(with.surface, without.surface);
    long differ = 0;
    for (const auto& box : with.surface) differ += with.colour.at(box) != without.colour.at(box) ? 1 : 0;
    EXPECT_EQ(differ, 0) << "of " << with.surface.size() << " surface cells";
    long inside = 0;
    for (const auto& [box, colour] : with.colour) inside += !with.surface.count(box) && colour != 71 ? 1 : 0;
    EXPECT_GT(inside, 0) << "cells inside in a colour cheaper than the neutral one";
  }
}

}  // namespace
}  // namespace kelvaro
