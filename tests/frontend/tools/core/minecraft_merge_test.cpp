/*
 * Tests how single 1x1 plates placed in WorldPieces are merged into larger parts from the table
 * md. Each test places plates, then calls replaceNMC once for every table entry in table order, so
 * an earlier entry takes plates before a later one. It then checks the text lines written by
 * appendConnectedModel, or the cells and merged parts left behind. Plates are 20 units apart in x
 * and z, and each layer lies 8 units below the one above it.
 */
#include "frontend/tools/core/minecraft_merge.h"

#include <map>
#include <random>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "frontend/tools/core/minecraft_blocks.h"
#include "frontend/tools/core/minecraft_writer.h"

namespace kelvaro::frontend {
namespace {

// One plate's position in model units and its colour as text.
struct Plate {
  int x, y, z;
  const char* colour;
};

// The connected model of a set of 1x1 plates after every merge pass, without a height shift.
std::string merged(const std::vector<Plate>& plates) {
  TextIds parts, colours;
  const std::uint32_t plate = parts.id(platePart);
  WorldPieces pieces;
  for (const Plate& p : plates) pieces.place(p.x, p.y, p.z, plate, colours.id(p.colour));
  // Table order matters here. With plates at y 0 and -8 only, no three-high entry fits, and the
  // plates are written one by one.
  for (const MergePart& m : md) replaceNMC(pieces, parts.id(m.part), m, plate);
  std::string out;
  // A height shift of 0 leaves the written y values as placed.
  appendConnectedModel(out, pieces, 0, parts, colours);
  return out;
}

// Layers go downward, so box(1, 3, 1, "4") gives plates at y 0, -8 and -16. nx counts columns
// along x and nz counts columns along z, starting from x0, y0 and z0.
std::vector<Plate> box(int nx, int ny, int nz, const char* colour, int x0 = 0, int y0 = 0, int z0 = 0) {
  std::vector<Plate> p;
  for (int h = 0; h < ny; ++h)
    for (int b = 0; b < nx; ++b)
      for (int w = 0; w < nz; ++w) p.push_back({x0 + 20 * b, y0 - 8 * h, z0 + 20 * w, colour});
  return p;
}

TEST(MinecraftMerge, RunsOfOneColourBecomeTheFirstPartOfTheTableThatFits) {
  // This is the tail of a line for a plate left unmerged. Each line starts with "1", the colour
  // and x y z.
  const std::string plateTurned = " 0 0 -1 0 1 0 1 0 0 3024.dat\n";
  struct Case {
    const char* what;
    std::vector<Plate> plates;
    std::string model;
  };
  std::vector<Plate> lShape{{0, 0, 0, "4"}, {20, 0, 0, "4"}, {0, 0, 20, "4"}};
  std::vector<Plate> lShapeHigher{{0, 8, 0, "4"}, {20, 8, 0, "4"}, {0, 8, 20, "4"}};
  const std::vector<Case> cases{
      {"three stacked plates", box(1, 3, 1, "4"), "1 4 0.0 -16 0.0 1 0 0 0 1 0 0 0 1 3005.dat\n"},
      {"three stacked plates of mixed colours",
       {{0, 0, 0, "4"}, {0, -8, 0, "1"}, {0, -16, 0, "4"}},
       "1 4 0 0 0" + plateTurned + "1 1 0 -8 0" + plateTurned + "1 4 0 -16 0" + plateTurned},
      {"two colours side by side",
       {{0, 0, 0, "4"}, {20, 0, 0, "15"}},
       "1 4 0 0 0" + plateTurned + "1 15 20 0 0" + plateTurned},
      {"a stack with a plate beside it",
       [] {
         auto p = box(1, 3, 1, "4");
         p.push_back({20, 0, 0, "4"});
         return p;
       }(),
       "1 4 20 0 0" + plateTurned + "1 4 0.0 -16 0.0 1 0 0 0 1 0 0 0 1 3005.dat\n"},
      {"a 2 x 2 x 3 block", box(2, 3, 2, "71"), "1 71 10.0 -16 10.0 1 0 0 0 1 0 0 0 1 3003.dat\n"},
      {"a 2 x 1 x 3 wall along z", box(1, 3, 2, "71"), "1 71 0.0 -16 10.0 0 0 -1 0 1 0 1 0 0 3004.dat\n"},
      {"a 4 x 4 layer", box(4, 1, 4, "2"), "1 2 30.0 0 30.0 1 0 0 0 1 0 0 0 1 3031.dat\n"},
      {"three in a row", box(3, 1, 1, "19"), "1 19 20.0 0 0.0 1 0 0 0 1 0 0 0 1 3623.dat\n"},
      {"seven in a row", box(7, 1, 1, "19"),
       "1 19 120 0 0" + plateTurned + "1 19 50.0 0 0.0 1 0 0 0 1 0 0 0 1 3666.dat\n"},
      // both boxes fit: a y divisible by 16 tries the unturned one first, any other the turned one
      {"both boxes free at y 0", lShape, "1 4 0 0 20" + plateTurned + "1 4 10.0 0 0.0 1 0 0 0 1 0 0 0 1 3023.dat\n"},
      {"both boxes free at y 8", lShapeHigher,
       "1 4 20 8 0" + plateTurned + "1 4 0.0 8 10.0 0 0 -1 0 1 0 1 0 0 3023.dat\n"},
      {"a 24 x 3 x 12 block", box(24, 3, 12, "72"), "1 72 230.0 -16 110.0 1 0 0 0 1 0 0 0 1 30072.dat\n"},
      {"the same block at y 8, turned", box(12, 3, 24, "72", 0, 8, 0),
       "1 72 110.0 -8 230.0 0 0 -1 0 1 0 1 0 0 30072.dat\n"},
  };
  // The message names the failing case.
  for (const Case& c : cases) EXPECT_EQ(merged(c.plates), c.model) << c.what;
}

// Parts other than the plate are never merged. 33291 is placed on the cell of 3070b and is the
// only one written there, and the two plates left cannot form a three-high part.
TEST(MinecraftMerge, OtherPiecesStayAndAPieceAtTheSamePositionReplacesTheEarlierOne) {
  TextIds parts, colours;
  const std::uint32_t plate = parts.id(platePart);
  WorldPieces pieces;
  pieces.place(0, 0, 0, parts.id("3070b"), colours.id("4"));
  pieces.place(0, -8, 0, plate, colours.id("4"));
  pieces.place(0, -16, 0, plate, colours.id("4"));
  pieces.place(0, 0, 0, parts.id("33291"), colours.id("2"));
  for (const MergePart& m : md) replaceNMC(pieces, parts.id(m.part), m, plate);
  std::string out;
  // The return value counts the lines written. The shift 1024 is added to every y, so -8 is
  // written as 1016.
  EXPECT_EQ(appendConnectedModel(out, pieces, 1024, parts, colours), 3);
  EXPECT_EQ(out,
            "1 2 0 1024 0 -0.707107 0.000000 -0.707107 0.000000 1.000000 0.000000 0.707107 0.000000 -0.707107 "
            "33291.dat\n"
            "1 4 0 1016 0 0 0 -1 0 1 0 1 0 0 3024.dat\n"
            "1 4 0 1008 0 0 0 -1 0 1 0 1 0 0 3024.dat\n");
}

// Merged parts cover exactly the plates they take: every plate of a random field ends in one
// part of its own colour, and no two parts share a cell.
TEST(MinecraftMerge, MergedPartsTileTheirPlatesWithoutOverlap) {
  // Parts are keyed by name so each merged part's size can be looked up.
  std::map<std::string_view, MergePart> sizes;
  for (const MergePart& m : md) sizes.emplace(m.part, m);
  // Fixed seeds make the random fields the same on every run.
  for (const unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    TextIds parts, colours;
    const std::uint32_t plate = parts.id(platePart);
    const std::uint32_t red = colours.id("4"), blue = colours.id("1");
    WorldPieces pieces;
    std::map<std::tuple<int, int, int>, std::uint32_t> field;
    for (int y = 0; y > -8 * 12; y -= 8)
      for (int x = 0; x < 20 * 30; x += 20)
        for (int z = 0; z < 20 * 30; z += 20) {
          // 0 leaves a hole, 1 to 7 give red and 8 or 9 give blue, so about 70% red, 20% blue and
          // 10% empty.
          const unsigned r = rng() % 10;
          if (r == 0) continue;  // a hole
          const std::uint32_t c = r < 8 ? red : blue;
          pieces.place(x, y, z, plate, c);
          field[{x, y, z}] = c;
        }
    for (const MergePart& m : md) replaceNMC(pieces, parts.id(m.part), m, plate);

    std::map<std::tuple<int, int, int>, std::uint32_t> covered;
    // Plates still in place start the coverage map. The merged parts are added below.
    for (const PieceCell& c : pieces.cells())
      if (!c.emptied) covered[{c.x, c.y, c.z}] = c.colour;
    // More than 100 merges make sure the overlap check runs on many parts.
    ASSERT_GT(pieces.merged().size(), 100u);
    for (const MergedPart& m : pieces.merged()) {
      const MergePart& s = sizes.at(parts.text(m.part));
      // A turned part swaps its x and z lengths.
      const int along = m.unturned ? s.x : s.z;
      const int across = m.unturned ? s.z : s.x;
      // back from the top centre to the anchor
      const int ax = m.x - 10 * (along - 1), ay = m.y + 8 * (s.y - 1), az = m.z - 10 * (across - 1);
      for (int h = 0; h < s.y; ++h)
        for (int b = 0; b < along; ++b)
          for (int w = 0; w < across; ++w) {
            const std::tuple<int, int, int> cell{ax + 20 * b, ay - 8 * h, az + 20 * w};
            // emplace fails when a plate left in place or an earlier part already holds the cell.
            ASSERT_TRUE(covered.emplace(cell, m.colour).second) << parts.text(m.part) << " overlaps";
          }
    }
    // Equality shows that every plate is covered once with its own colour, and that no part
    // reaches outside the field.
    EXPECT_EQ(covered, field);
  }
}

TEST(MinecraftMerge, TheTableListsSixtyFivePartsBiggestFirstWithinEachKind) {
  // The plate itself must not be in the table, or it would be merged into itself.
  ASSERT_EQ(md.size(), 65u);
  EXPECT_EQ(md.front().part, "30072");
  EXPECT_EQ(md[30].part, "3005");
  EXPECT_EQ(md[31].part, "91405");
  EXPECT_EQ(md.back().part, "3023");
  std::set<std::string_view> unique;
  for (const MergePart& m : md) {
    EXPECT_TRUE(unique.insert(m.part).second) << m.part;
    EXPECT_NE(m.part, platePart);
  }
}

}  // namespace
}  // namespace kelvaro::frontend
