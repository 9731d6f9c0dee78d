// The landscape checker on small written models: which elements hold together, which top columns
// are sideways, which object parts float and which overlap; and every object of our landscape
// data holds together by its rule.
#include "terrain_check.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/ldraw_text.h"
#include "engine/landscape/setup.h"
#include "support/landscape_fixture.h"

namespace kelvaro {
namespace {

const ldrawcheck::Catalogue& catalogue() {
  static const auto loaded = ldrawcheck::Catalogue::load(testing::sourceDir() / "assets" / "parts.json");
  return loaded;
}
ldrawshape::Library& library() {
  static ldrawshape::Library read(testing::ldrawDir());
  return read;
}

terraincheck::Measures measured(const std::string& ldr) { return terraincheck::measure(ldr, catalogue(), library()); }

// a 1x1 plate of the upward grid in cell (x, y, z), and one of the backward grid
std::string plate(int x, int y, int z, int colour = 2) {
  return "1 " + std::to_string(colour) + " " + std::to_string(20 * x + 10) + " " + std::to_string(-8 * y - 8) + " " +
         std::to_string(20 * z + 10) + " 1 0 0 0 1 0 0 0 1 3024.dat\n";
}
const char* const kSidewaysPlateOverColumn0 = "1 2 10 -30 10 -1 0 0 0 0 1 0 1 0 3024.dat\n";

TEST(TerrainCheck, StackedPlatesHoldTogetherAndPlatesSideBySideDoNot) {
  const auto m = measured(plate(0, 0, 0) + plate(0, 1, 0) + plate(1, 0, 0));
  EXPECT_EQ(m.elements, 3);
  EXPECT_EQ(m.terrainElements, 3);
  EXPECT_EQ(m.pieces, 2);
  EXPECT_EQ(m.largestPiece, 2);
  EXPECT_EQ(m.columns, 2);
  EXPECT_EQ(m.sidewaysColumns, 0);
}

TEST(TerrainCheck, ElementsThatNothingHoldsAreLoneAndEveryElementOutsideTheLargestPieceLoose) {
  // lines 1-3 a stack, 4 and 5 a stack of two, 6 a plate alone, 7 a sideways plate nothing holds
  const auto m = measured(plate(0, 0, 0) + plate(0, 1, 0) + plate(0, 2, 0) + plate(2, 0, 0) + plate(2, 1, 0) +
                          plate(4, 0, 0) + "1 2 90 -30 90 -1 0 0 0 0 1 0 1 0 3024.dat\n");
  EXPECT_EQ(m.pieces, 4);
  EXPECT_EQ(m.loneElements, 2);
  EXPECT_EQ(m.loneLines, (std::vector<long>{6, 7}));
  EXPECT_EQ(m.looseLines, (std::vector<long>{4, 5, 6, 7}));
  EXPECT_NE(terraincheck::report(m).find("\nlone elements 2\n"), std::string::npos);
}

TEST(TerrainCheck, AColumnTopsOutSidewaysUnderASidewaysPlate) {
  const auto m = measured(plate(0, 0, 0) + plate(1, 0, 0) + kSidewaysPlateOverColumn0);
  EXPECT_EQ(m.columns, 2);
  EXPECT_EQ(m.sidewaysColumns, 1);
}

TEST(TerrainCheck, ASideStudHoldsTheSidewaysPlateItPointsInto) {
  // a brick with a stud on its -z side at (10, -30, 0), a plate of the backward grid on that stud,
  // the same plate one plate further on, and a plate of the right grid with its side on the stud
  const std::string brick = "1 2 10 -40 10 1 0 0 0 1 0 0 0 1 87087.dat\n";
  EXPECT_EQ(measured(brick + "1 2 10 -30 -8 -1 0 0 0 0 1 0 1 0 3024.dat\n").pieces, 1);
  EXPECT_EQ(measured(brick + "1 2 10 -30 -16 -1 0 0 0 0 1 0 1 0 3024.dat\n").pieces, 2);
  EXPECT_EQ(measured(brick + "1 2 14 -30 -10 0 -1 0 0 0 1 -1 0 0 3024.dat\n").pieces, 2);
}

TEST(TerrainCheck, ObjectPartsStandOnStudsOrOnEachOtherElseTheyFloat) {
  // a round brick on the plate of column 2, a cone on the brick, and a cone in the air
  const std::string ldr = plate(0, 0, 2) + "1 2 10 -32 50 1 0 0 0 1 0 0 0 1 3062b.dat\n" +
                          "1 2 10 -56 50 1 0 0 0 1 0 0 0 1 4589.dat\n" + "1 2 10 -120 50 1 0 0 0 1 0 0 0 1 4589.dat\n";
  const auto m = measured(ldr);
  EXPECT_EQ(m.objectParts, 3);
  EXPECT_EQ(m.floatingObjectParts, 1);
  EXPECT_EQ(m.pieces, 2);
  EXPECT_EQ(m.objectObjectOverlaps, 0);
  EXPECT_EQ(m.objectTerrainOverlaps, 0);
}

// An object part holds only where a stud enters its underside along its own up axis: a part
// that only touches another, stands between two studs or upside down on one floats.
TEST(TerrainCheck, ObjectPartsHoldOnlyByAStudInTheirUnderside) {
  const std::string ground = plate(0, 0, 2) + plate(1, 0, 2);
  const std::string onStud = "1 2 10 -32 50 1 0 0 0 1 0 0 0 1 3062b.dat\n";
  struct Case {
    const char* what;
    std::string model;
    long floating;
  } cases[] = {
      {"a round brick on a stud", ground + onStud, 0},
      {"a round brick between two studs", ground + "1 2 20 -32 50 1 0 0 0 1 0 0 0 1 3062b.dat\n", 1},
      {"a round brick against the side of one on a stud",
       plate(0, 0, 2) + onStud + "1 2 30 -32 50 1 0 0 0 1 0 0 0 1 3062b.dat\n", 1},
      {"a round brick upside down on a stud", ground + "1 2 10 -8 50 1 0 0 0 -1 0 0 0 -1 3062b.dat\n", 1},
      {"a cone on the stud of a round brick on a stud", ground + onStud + "1 2 10 -56 50 1 0 0 0 1 0 0 0 1 4589.dat\n",
       0},
  };
  for (const Case& c : cases) EXPECT_EQ(measured(c.model).floatingObjectParts, c.floating) << c.what;
}

TEST(TerrainCheck, PartsInsideOneAnotherOverlap) {
  // a round brick halfway into the one under it, and one sunk into a plate
  const std::string ldr = plate(0, 0, 0) + "1 2 10 -32 10 1 0 0 0 1 0 0 0 1 3062b.dat\n" +
                          "1 2 10 -44 10 1 0 0 0 1 0 0 0 1 3062b.dat\n" + plate(3, 0, 0) +
                          "1 2 70 -28 10 1 0 0 0 1 0 0 0 1 3062b.dat\n";
  const auto m = measured(ldr);
  EXPECT_EQ(m.objectObjectOverlaps, 1);
  EXPECT_GT(m.objectObjectCubes, 1000);
  EXPECT_EQ(m.objectTerrainOverlaps, 1);
}

// Which elements a builder sees, on a block of 3 x 3 columns two plates high in colour 2 (the
// style's only colour), one element of which is in colour 1: the tops, the sides toward a hole
// through the block, never the sides that face the block's outside or a cavity closed above.
TEST(TerrainCheck, AColourOutsideTheStyleCountsWhereATopOrASideOpenToTheSkyShowsIt) {
  terraincheck::Style style;
  style.colours = {2};
  // an object that writes a 1x1 plate in colour 4 or 14, standing on the plate it is set on
  style.objectParts.push_back({"3024", {4, 14}, ldrawshape::Matrix{1, 0, 0, 0, 1, 0, 0, 0, 1}, {0, -8, 0}});
  enum class Centre { hole, filled, closedAbove };
  struct Case {
    const char* what;
    Centre centre;
    std::array<int, 3> marked;  // the cell of the element in colour 1
    int colour;
    long foreign;
  } cases[] = {
      {"a side toward the hole", Centre::hole, {1, 0, 0}, 1, 1},
      {"a top", Centre::hole, {0, 1, 0}, 1, 1},
      {"a corner under the top, its sides outer ones", Centre::hole, {0, 0, 0}, 1, 0},
      {"a side toward the filled centre", Centre::filled, {1, 0, 0}, 1, 0},
      {"a side toward a cavity closed above", Centre::closedAbove, {1, 0, 0}, 1, 0},
      {"a plate an object writes, on the top", Centre::filled, {1, 2, 1}, 4, 0},
      {"a plate in no colour of the object, on the top", Centre::filled, {1, 2, 1}, 15, 1},
  };
  for (const Case& c : cases) {
    std::string ldr;
    for (int x = 0; x < 3; ++x)
      for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 2; ++y) {
          const bool centre = x == 1 && z == 1;
          if (centre && (c.centre == Centre::hole || (c.centre == Centre::closedAbove && y == 0))) continue;
          const bool marked = std::array<int, 3>{x, y, z} == c.marked;
          ldr += plate(x, y, z, marked ? c.colour : 2);
        }
    if (c.marked[1] == 2) ldr += plate(c.marked[0], 2, c.marked[2], c.colour);
    const auto m = terraincheck::measure(ldr, catalogue(), library(), &style);
    EXPECT_TRUE(m.coloursChecked) << c.what;
    EXPECT_EQ(m.foreignColourElements, c.foreign) << c.what << "\n" << terraincheck::report(m);
    if (c.foreign > 0) {
      EXPECT_EQ(m.foreignColours, std::set<int>{c.colour}) << c.what;
    }
    // the eight tops and the four sides round the hole
    if (c.centre == Centre::hole) {
      EXPECT_EQ(m.seenElements, 12) << c.what;
    }
  }
  // without the style's colours nothing of it is measured
  EXPECT_FALSE(terraincheck::measure(plate(0, 0, 0, 1), catalogue(), library()).coloursChecked);
}

TEST(TerrainCheck, AStyleHasItsTerrainsColoursAndItsObjectsParts) {
  const auto kvl = testing::sourceDir() / "assets" / "KVL";
  const terraincheck::Style snow = terraincheck::readStyle(kvl, "snow1");
  // the row's plate and skin colours, and those of its patch material
  for (int c : {15, 71}) EXPECT_TRUE(snow.colours.count(c)) << c;
  EXPECT_FALSE(snow.colours.count(1));
  EXPECT_GT(snow.colours.size(), 2u);
  EXPECT_FALSE(snow.objectParts.empty());
  EXPECT_TRUE(terraincheck::readStyle(kvl, "water1").objectParts.empty());
  EXPECT_THROW(terraincheck::readStyle(kvl, "no such style"), std::runtime_error);
}

TEST(TerrainCheck, ALandscapeFailsOnTooSmallAShareOnWhatNothingHoldsAndOnColoursSeen) {
  auto with = [](auto change) {
    terraincheck::Measures m;
    m.elements = 100;
    m.largestPiece = 100;
    change(m);
    return m;
  };
  struct Case {
    const char* what;
    terraincheck::Measures m;
    const char* problem;  // nullptr: it passes
  } cases[] = {
      {"all in one piece", with([](auto&) {}), nullptr},
      {"nine in ten in one piece", with([](auto& m) { m.largestPiece = 90; }), nullptr},
      {"less", with([](auto& m) { m.largestPiece = 89; }), "only 89.0 % of the elements in the largest piece"},
      {"no elements", with([](auto& m) { m.elements = m.largestPiece = 0; }), "only 0.0 %"},
      {"a lone element", with([](auto& m) { m.loneElements = 1; }), "1 terrain elements that nothing holds"},
      {"floating object parts", with([](auto& m) { m.floatingObjectParts = 2; }),
       "2 object parts that hold to no terrain"},
      {"colours seen", with([](auto& m) { m.foreignColourElements = 3; }),
       "3 terrain elements seen in colours outside the style"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> found = terraincheck::problems(c.m);
    if (!c.problem) {
      EXPECT_TRUE(found.empty()) << c.what << ": " << found.front();
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_NE(found[0].find(c.problem), std::string::npos) << c.what << ": " << found[0];
  }
}

// The lines of an object standing in quarter turn k on a floor that shows studs only at its ground
// cells: a 16 x 16 plate one plate down, and a 1 x 1 plate on it under every ground cell, so a part
// that stands anywhere else stands a plate above the nearest stud. `kept` says which part lines are
// written, as the keep draws would.
std::string onItsGround(const lsObjectDataT& d, std::size_t k, const std::vector<bool>& kept) {
  std::string ldr = "1 7 0 -8 0 1 0 0 0 1 0 0 0 1 91405.dat\n";
  for (const LsCell& g : d.gnd[k])
    ldr += "1 7 " + std::to_string(20 * g[0] + 10) + " -16 " + std::to_string(20 * g[2] + 10) +
           " 1 0 0 0 1 0 0 0 1 3024.dat\n";
  // set on the surface cell under anchor (0, 2, 0), as the engine writes a placed object
  const auto [ox, oy, oz] = upwardCellTop(0, 2, 0);
  std::string parts;
  for (std::size_t i = 0; i < d.id.size(); ++i) {
    if (!kept[i]) continue;
    const LsVec3& at = d.l[k][i];
    appendElementLine(parts, d.c[i],
                      exactPosition(double(ox) + at[0], double(oy + lduPerPlate) + at[1], double(oz) + at[2]),
                      matrixText(d.r[k][i]), d.id[i]);
  }
  return ldr + parts + "\n";
}

// Every object of our landscape data, alone on the studs of its ground cells, is one piece with
// them in each quarter turn, whatever its keep draws leave out: the parts that are always kept hold
// together and to the ground, and each part that may be left out holds to them by itself (holding
// only grows with parts, so every other choice of kept parts holds too).
TEST(TerrainCheck, EveryLandscapeObjectIsOnePieceOnItsGroundWhateverItsKeepDrawsLeaveOut) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(testing::sourceDir() / "assets" / "KVL"))
    if (entry.path().extension() == ls::kObjectExtension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    const lsObjectDataT d = readLandscapeObject(file.string());
    const std::string name = file.stem().string();
    ASSERT_FALSE(d.id.empty()) << name;
    std::vector<bool> always(d.id.size(), true), sometimes(d.id.size(), false);
    for (std::size_t i = 0; i < d.id.size(); ++i)
      if (auto keep = d.sp.find(d.id[i]); keep != d.sp.end() && keep->second < 1) {
        always[i] = false;
        sometimes[i] = keep->second > 0;
      }
    for (std::size_t k = 0; k < 4; ++k) {
      const auto m = terraincheck::measure(onItsGround(d, k, always), catalogue(), library());
      EXPECT_EQ(m.pieces, 1) << name << ", quarter turn " << k << ", the parts always kept\n"
                             << terraincheck::report(m);
      for (std::size_t i = 0; i < d.id.size(); ++i) {
        if (!sometimes[i]) continue;
        std::vector<bool> kept = always;
        kept[i] = true;
        const auto with = terraincheck::measure(onItsGround(d, k, kept), catalogue(), library());
        EXPECT_EQ(with.pieces, 1) << name << ", quarter turn " << k << ", with part " << d.id[i] << " (part line "
                                  << i + 1 << ")\n"
                                  << terraincheck::report(with);
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
