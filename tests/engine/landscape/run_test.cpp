// Whole landscape runs through the engine's driver on terrains written by the terrain writer.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/landscape/objects.h"
#include "engine/landscape/setup.h"
#include "engine/run/completion.h"
#include "ldraw_check.h"
#include "ldraw_shape.h"
#include "support/landscape_fixture.h"
#include "support/terrain_run.h"
#include "terrain_check.h"

namespace kelvaro {
namespace {

using terrainshapes::Shape;
using testing::parseElement;

TEST(LandscapeDriver, AOneMaterialTerrainIsSurfacedInTheColoursOfItsMaterial) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "KVL");
  testing::writeFile(dir.path() / "KVL" / ls::kDataTableName,
                     std::string(testing::kTableHeader) + "meadow,2;10,0,lsBP+lsWP+lsSS,0,2,,0,,0,0,0,,\n");
  const auto run = testing::runTerrain(dir, Shape::flat, "meadow", 12, 12, 4, true);
  const testing::TerrainRun& r = *run;
  ASSERT_EQ(r.status, 0) << r.error;
  EXPECT_THAT(r.out.text, ::testing::HasSubstr("FINISHED\n"));
  ASSERT_FALSE(r.lines.empty());
  // the top layer of a flat terrain: every element there is in a colour of the material
  double top = 1e9;
  for (const std::string& line : r.lines) top = std::min(top, parseElement(line).y);
  std::set<int> topColours;
  long onTop = 0;
  for (const std::string& line : r.lines) {
    const auto e = parseElement(line);
    if (e.y != top) continue;
    ++onTop;
    topColours.insert(e.colour);
  }
  EXPECT_GT(onTop, 0);
  for (int c : topColours) EXPECT_TRUE(c == 2 || c == 10) << "colour " << c << " on the surface";
}

struct StyleCase {
  const char* name;
  Shape shape;
  const char* code;
  bool objects;  // the style scatters objects
};
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

class LandscapeStyles : public ::testing::TestWithParam<StyleCase> {};

// Whole landscapes: the same input gives the same model, every element is a real part in a
// real colour, the grid parts never overlap, and the objects stand on the terrain's surface.
TEST_P(LandscapeStyles, AreRepeatableSoundAndCarryTheirObjects) {
  const StyleCase& c = GetParam();
  testing::TempDir first, second;
  const auto a = testing::runTerrain(first, c.shape, c.code, 20);
  const auto b = testing::runTerrain(second, c.shape, c.code, 20);
  ASSERT_EQ(a->status, 0) << a->error;
  ASSERT_EQ(b->status, 0) << b->error;
  ASSERT_FALSE(a->lines.empty());
  EXPECT_TRUE(a->lines == b->lines) << "two runs of the same terrain differ";

  const auto catalogue = ldrawcheck::Catalogue::load(first.path() / "parts.json");
  std::string gridText = "0 grid parts\n";
  std::set<std::string> objectParts;
  long objectLines = 0;
  for (const std::string& line : a->lines) {
    const auto e = parseElement(line);
    EXPECT_GE(e.colour, 0) << line;
    if (catalogue.find(e.part)) {
      gridText += line + "\n";
    } else {
      ++objectLines;
      objectParts.insert(e.part);
    }
  }
  for (const std::string& part : objectParts)
    EXPECT_TRUE(std::filesystem::exists(testing::ldrawDir() / "parts" / (part + ".dat"))) << part;
  const RunState& run = a->run;
  const ldrawcheck::Report report =
      ldrawcheck::checkText(gridText, catalogue, ldrawcheck::Domain{run.domx, run.domy, run.domz});
  EXPECT_TRUE(report.clean()) << ldrawcheck::summary(report);

  // every object stands on a solid cell of the terrain that is no object's, under its own cells
  const LandscapeData& st = run;
  ASSERT_TRUE(st.lsLoaded);
  const Grid3<pointT>& g = run.point(5).cells;
  for (const lsObjectPlacementT& p : st.lsObjectPartPlacementArr) {
    const pointT& surface = g(p.x, p.y - 1, p.z);
    EXPECT_EQ(surface.s, cellSolid) << p.o << " at " << p.x << " " << p.y << " " << p.z;
    EXPECT_NE(surface.p, objectCellMarkId) << p.o << " stands on another object";
    for (const LsCell& o : st.lsObjectDataDict.at(p.o).col[static_cast<std::size_t>(p.r)])
      EXPECT_EQ(g(p.x + o[0], p.y - 1 + o[1], p.z + o[2]).p, objectCellMarkId) << p.o;
  }
  if (c.objects) {
    EXPECT_FALSE(st.lsObjectPartPlacementArr.empty());
    EXPECT_GT(objectLines, 0);
  } else {
    EXPECT_EQ(objectLines, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Terrains, LandscapeStyles,
                         ::testing::Values(StyleCase{"FlatLushPlain", Shape::flat, "lushplain1", true},
                                           StyleCase{"SnowySlope", Shape::slope, "snow1", true},
                                           StyleCase{"PineForestHill", Shape::hill, "forest1", true},
                                           StyleCase{"TiledWaterHill", Shape::hill, "water1", false},
                                           StyleCase{"ArmyOnAFlatField", Shape::flat, "pelennorurukhai", true}),
                         [](const auto& row) { return std::string(row.param.name); });

struct MaterialCase {
  const char* name;
  const char* code;       // the terrain's material
  bool headerOnlyTable;   // the landscape data table has no rows
  bool dropMaterialLine;  // the terrain names no material
  const char* message;    // what the run ends with
};
void PrintTo(const MaterialCase& c, std::ostream* os) { *os << c.name; }

class LandscapeMaterials : public ::testing::TestWithParam<MaterialCase> {};

// A terrain material the table has no row for ends the run before any model work, naming the
// material and the table; there is no result line.
TEST_P(LandscapeMaterials, WithoutATableRowEndTheRunNamingMaterialAndTable) {
  const MaterialCase& c = GetParam();
  testing::TempDir dir;
  const auto kvl = dir.path() / "KVL";
  std::filesystem::copy(testing::sourceDir() / "assets" / "KVL", kvl, std::filesystem::copy_options::recursive);
  if (c.headerOnlyTable) testing::writeFile(kvl / ls::kDataTableName, testing::kTableHeader);
  auto edit = [&] {
    if (!c.dropMaterialLine) return;
    const auto obj = dir.path() / "KelvaroTerrain.obj";
    std::string text = testing::readFile(obj);
    const auto at = text.find("usemtl");
    text.erase(at, text.find('\n', at) - at + 1);
    testing::writeFile(obj, text);
  };
  const auto r = testing::runTerrain(dir, Shape::flat, c.code, 12, 12, 4, true, "{}", edit);
  EXPECT_EQ(r->status, 1);
  EXPECT_THAT(r->error, ::testing::HasSubstr(c.message));
  EXPECT_THAT(r->error, ::testing::HasSubstr((kvl / ls::kDataTableName).string()));
  EXPECT_EQ(r->out.text.find("FINISHED"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LandscapeMaterials,
    ::testing::Values(MaterialCase{"UnknownCode", "marsh", false, false, "material \"marsh\" has no row"},
                      MaterialCase{"WrongCase", "Forest1", false, false, "material \"Forest1\" has no row"},
                      MaterialCase{"BuiltInZero", "0", false, false, "material \"0\" has no row"},
                      MaterialCase{"TableWithOnlyItsHeader", "forest1", true, false, "material \"forest1\" has no row"},
                      MaterialCase{"NoMaterialLine", "forest1", false, true, "faces without a material"}),
    [](const auto& row) { return std::string(row.param.name); });

// The bounds of a written landscape in LDraw units: the cells of its catalogue parts and the
// bodies of its object parts, from the LDraw parts library.
ldrawshape::Box writtenBounds(const std::string& ldr, const ldrawcheck::Catalogue& catalogue) {
  ldrawshape::Library library(testing::ldrawDir());
  ldrawshape::Box box;
  const ldrawcheck::Report report = ldrawcheck::checkText(ldr, catalogue);
  for (const ldrawcheck::Element& e : report.elementList)
    if (const ldrawcheck::PartGeometry* g = catalogue.find(e.part))
      for (const ldrawcheck::CellBox& b : ldrawcheck::elementCells(*g, e.code, e.position)) {
        box.add({double(b.lo[0]), double(b.lo[1]), double(b.lo[2])});
        box.add({double(b.hi[0]), double(b.hi[1]), double(b.hi[2])});
      }
  std::istringstream in(ldr);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("1 ", 0) != 0) continue;
    std::istringstream fields(line);
    int type = 0, colour = 0;
    ldrawshape::Placement at;
    std::string file;
    fields >> type >> colour >> at.position[0] >> at.position[1] >> at.position[2];
    for (double& m : at.matrix) fields >> m;
    fields >> file;
    if (catalogue.find(file.substr(0, file.size() - 4))) continue;
    const ldrawshape::Shape* shape = library.find(file);
    if (!shape) {
      ADD_FAILURE() << "no part " << file;
      continue;
    }
    const ldrawshape::Box b = ldrawshape::bodyBox(*shape, at);
    box.add(b.lo);
    box.add(b.hi);
  }
  return box;
}

// The space the summary counts for an object part holds the part's body as the parts library
// models it, and is no larger, in every turn the shipped objects write it: its outline turns with
// the part, whether by quarter turns or by other angles.
TEST(LandscapeObjectBodies, HoldEachWrittenPartsLibraryBodyClosely) {
  testing::LandscapeRun t;
  t.run.settings.lsDirectory = (testing::sourceDir() / "assets" / "KVL").string();
  lsSetup(t.run);
  const LandscapeData& st = t.run;
  ASSERT_FALSE(st.lsObjectDataDict.empty());
  ldrawshape::Library library(testing::ldrawDir());
  long parts = 0;
  for (const auto& [name, rec] : st.lsObjectDataDict)
    for (std::size_t k = 0; k < 4; ++k)
      for (std::size_t i = 0; i < rec.id.size() && i < rec.l[k].size(); ++i) {
        const ldrawshape::Shape* shape = library.find(rec.id[i] + ".dat");
        ASSERT_NE(shape, nullptr) << rec.id[i];
        ldrawshape::Placement at;
        at.position = rec.l[k][i];
        at.matrix = rec.r[k][i];
        const ldrawshape::Box body = ldrawshape::bodyBox(*shape, at);
        LduBounds ours;
        lsAddPartBody(ours, rec.id[i], rec.l[k][i], rec.r[k][i]);
        for (std::size_t a = 0; a < 3; ++a) {
          EXPECT_NEAR(ours.lo[a], body.lo[a], 0.05) << name << " part " << rec.id[i] << " turn " << k << " axis " << a;
          EXPECT_NEAR(ours.hi[a], body.hi[a], 0.05) << name << " part " << rec.id[i] << " turn " << k << " axis " << a;
        }
        ++parts;
      }
  EXPECT_GT(parts, 100);
}

// The summary's words for the size of a box: whole studs and bricks with thirds, each span rounded
// up, less than kSpanTolerance beyond a whole stud or plate not counted.
std::string sizeText(const ldrawshape::Box& b) {
  auto whole = [&](std::size_t k, double unit) {
    return std::lround(std::max(0.0, std::ceil((b.hi[k] - b.lo[k] - kSpanTolerance) / unit)));
  };
  const long plates = whole(1, lduPerPlate);
  const std::string height = std::to_string(plates / 3) + (plates % 3 ? " " + std::to_string(plates % 3) + "/3" : "");
  return std::to_string(whole(0, lduPerStud)) + " x " + height + " x " + std::to_string(whole(2, lduPerStud)) +
         " studs";
}

// The size the summary states: "X x H x Z studs", or empty without a summary.
std::string statedSize(const std::string& out) {
  const std::string lead = "Created a model with dimensions ";
  const std::size_t at = out.rfind(lead);
  if (at == std::string::npos) return "";
  const std::size_t end = out.find(" studs", at);
  return end == std::string::npos ? "" : out.substr(at + lead.size(), end + 6 - at - lead.size());
}

// The summary's dimensions are those of the written model, objects included (trees on the rim
// reach over it); a flat terrain without objects is as wide and deep as the size asked for.
TEST(LandscapeSummary, GivesTheSizeOfTheWrittenModel) {
  for (const char* code : {"water1", "forest1"}) {
    SCOPED_TRACE(code);
    const bool objects = std::string(code) == "forest1";
    testing::TempDir dir;
    const auto r = testing::runTerrain(dir, Shape::flat, code, 48, 30);
    ASSERT_EQ(r->status, 0) << r->error;
    const ldrawshape::Box b = writtenBounds(r->ldr, ldrawcheck::Catalogue::load(dir.path() / "parts.json"));
    if (!objects) {
      EXPECT_EQ(std::lround(b.hi[0] - b.lo[0]), 48 * lduPerStud);
      EXPECT_EQ(std::lround(b.hi[2] - b.lo[2]), 48 * lduPerStud);
    }
    EXPECT_EQ(statedSize(r->out.text), sizeText(b));
  }
}

struct TopCase {
  const char* name;
  Shape shape;
  const char* code;
  int size;
};
void PrintTo(const TopCase& c, std::ostream* os) { *os << c.name; }

class LandscapeTops : public ::testing::TestWithParam<TopCase> {};

// What a builder meets on the sculptor's terrains: the top shows its studs, the model holds
// together, objects grow over the whole top, not only on the rim, and every object stands.
TEST_P(LandscapeTops, AreStudsUpInOnePieceWithObjectsOverTheWholeTop) {
  const TopCase& c = GetParam();
  testing::TempDir dir;
  const auto r = testing::runTerrain(dir, c.shape, c.code, c.size, 30);
  ASSERT_EQ(r->status, 0) << r->error;
  const RunState& run = r->run;

  if (c.shape == Shape::flat) {
    // a plain is one layer of master voxels: every one of them builds studs up
    for (int x = 1; x < run.domx; x += 2)
      for (int z = 1; z < run.domz; z += 2)
        for (int y = 1; y < run.domy; y += 2) {
          const pointvT* v = run.pointv.find(x, y, z);
          if (v && v->s == 1) {
            EXPECT_EQ(v->or_, 5) << x << " " << y << " " << z;
          }
        }
  }

  const auto catalogue = ldrawcheck::Catalogue::load(dir.path() / "parts.json");
  ldrawshape::Library library(testing::ldrawDir());
  const terraincheck::Measures m = terraincheck::measure(r->ldr, catalogue, library);
  EXPECT_LE(m.sidewaysColumns * 10, m.columns) << terraincheck::report(m);
  EXPECT_GE(m.largestPiece * 10, m.elements * 9) << terraincheck::report(m);
  EXPECT_EQ(m.floatingObjectParts, 0) << terraincheck::report(m);
  EXPECT_EQ(m.objectTerrainOverlaps, 0) << terraincheck::report(m);
  EXPECT_EQ(m.objectObjectOverlaps, 0) << terraincheck::report(m);

  // objects off the rim: anchors whose columns are at least three columns from the terrain's edge
  const LandscapeData& st = run;
  ASSERT_TRUE(st.lsLoaded);
  long inside = 0;
  for (const lsObjectPlacementT& p : st.lsObjectPartPlacementArr) {
    bool rim = false;
    for (int i = -3; i <= 3; ++i)
      for (int j = -3; j <= 3; ++j) rim = rim || !lsHasElevation(run, p.x + i, p.z + j);
    if (!rim) ++inside;
  }
  const auto placed = static_cast<long>(st.lsObjectPartPlacementArr.size());
  EXPECT_GT(placed, 0);
  EXPECT_GE(inside * 2, placed) << inside << " of " << placed << " objects inside the rim";
}

INSTANTIATE_TEST_SUITE_P(SculptorShapes, LandscapeTops,
                         ::testing::Values(TopCase{"PineForestPlain48", Shape::flat, "forest1", 48},
                                           TopCase{"SnowyPlain100", Shape::flat, "snow1", 100},
                                           TopCase{"PineForestHill100", Shape::hill, "forest1", 100},
                                           TopCase{"LushHills48", Shape::hills, "lushplain1", 48},
                                           TopCase{"SnowySlope48", Shape::slope, "snow1", 48}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

TEST(LandscapeWithoutSnot, KeepsTheUpwardStudGridAndScattersObjects) {
  testing::TempDir dir;
  const auto r =
      testing::runTerrain(dir, terrainshapes::Shape::flat, "pelennorurukhai", 16, 12, 4, false, R"({"snot": false})");
  ASSERT_EQ(r->status, 0) << r->error;
  EXPECT_FALSE(r->run.pointLSD[4].empty());
  for (int g = 0; g < 4; ++g) EXPECT_TRUE(r->run.pointLSD[static_cast<std::size_t>(g)].empty());
  EXPECT_EQ(lsStudGrid(r->run, 6), nullptr);  // grid 6 never has one
  EXPECT_FALSE(r->run.lsObjectPartPlacementArr.empty());
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// The parts of catalogue preset 2 ("Bricks & plates only"), with the parts of category "snot"
// when `sideways`, as the terrain sculptor sends them with SNOT on.
nlohmann::json bricksAndPlates(const std::filesystem::path& catalogueFile, bool sideways) {
  const auto catalogue = nlohmann::ordered_json::parse(testing::readFile(catalogueFile));
  nlohmann::json parts = nlohmann::json::array();
  for (const auto& [number, entry] : catalogue.items()) {
    if (entry.value("hide", false)) continue;
    bool listed = false;
    for (const auto& code : entry.value("presets", nlohmann::json::array())) listed = listed || code == 2;
    if (listed || (sideways && entry.value("category", "") == "snot")) parts.push_back(number);
  }
  return parts;
}

TEST(LandscapeCliff, HoldsTogetherWithTheSideStudPartsAndIsBuiltUprightWithout) {
  const std::filesystem::path catalogue = std::filesystem::path(testing::assetDir()) / "parts.json";
  for (bool sideways : {true, false}) {
    SCOPED_TRACE(sideways ? "with the side-stud parts" : "without them");
    testing::TempDir dir;
    const nlohmann::json changes = {{"parts", bricksAndPlates(catalogue, sideways)}};
    const auto r = testing::runTerrain(dir, Shape::cliff, "forest1", 48, 20, 1, false, changes.dump());
    ASSERT_EQ(r->status, 0) << r->error;
    const auto parts = ldrawcheck::Catalogue::load(dir.path() / "parts.json");
    ldrawshape::Library library(testing::ldrawDir());
    const terraincheck::Measures m = terraincheck::measure(r->ldr, parts, library);
    EXPECT_GE(m.largestPiece * 10, m.elements * 9) << terraincheck::report(m);
    const bool said = r->out.text.find(kSnotWithoutHoldersText) != std::string::npos;
    if (sideways) {
      EXPECT_GT(m.sidewaysColumns, 0) << "the cliff face is built sideways";
      EXPECT_FALSE(said);
    } else {
      EXPECT_EQ(m.sidewaysColumns, 0) << terraincheck::report(m);
      EXPECT_TRUE(said);
    }
  }
}

// a sculptor's terrain of `shape` in the style `code`, run at `size`
struct TerrainCase {
  Shape shape;
  const char* code;
  int size;
};
void PrintTo(const TerrainCase& c, std::ostream* os) { *os << c.code << " " << c.size; }

class LandscapeHolding : public ::testing::TestWithParam<TerrainCase> {};

// Steep and terraced terrains as the sculptor sends them (its parts, no tiles, no repair): no
// element is left that nothing holds, nine in ten elements or more hold together, and the summary
// states the size of what is written, objects included.
TEST_P(LandscapeHolding, SteepAndTerracedTerrainsHoldAndStateTheirWrittenSize) {
  const TerrainCase& c = GetParam();
  testing::TempDir dir;
  nlohmann::json changes = nlohmann::json::parse(
      R"({"tile": false, "cheapest": false, "connectivity": false, "c_void": false, "c_v_passes": 3, "neutral": 1})");
  changes["parts"] = bricksAndPlates(std::filesystem::path(testing::assetDir()) / "parts.json", true);
  const auto r = testing::runTerrain(dir, c.shape, c.code, c.size, 30, 4, false, changes.dump());
  ASSERT_EQ(r->status, 0) << r->error;
  const auto parts = ldrawcheck::Catalogue::load(dir.path() / "parts.json");
  ldrawshape::Library library(testing::ldrawDir());
  const terraincheck::Measures m = terraincheck::measure(r->ldr, parts, library);
  EXPECT_EQ(m.loneElements, 0) << terraincheck::report(m);
  EXPECT_GE(m.largestPiece * 10, m.elements * 9) << terraincheck::report(m);
  EXPECT_EQ(m.floatingObjectParts, 0) << terraincheck::report(m);
  EXPECT_EQ(statedSize(r->out.text), sizeText(writtenBounds(r->ldr, parts)));
}

std::vector<TerrainCase> holdingCases() {
  std::vector<TerrainCase> cases;
  for (Shape shape : {Shape::wall, Shape::terraces})
    for (const char* code : {"forest1", "meMountains", "lushplain1"})
      for (int size : {24, 40, 48}) cases.push_back({shape, code, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Sculptor, LandscapeHolding, ::testing::ValuesIn(holdingCases()), [](const auto& row) {
  return std::string(row.param.shape == Shape::wall ? "Wall" : "Terraces") + row.param.code +
         std::to_string(row.param.size);
});

class LandscapeFeatures : public ::testing::TestWithParam<TerrainCase> {};

// Terrains of one-point holes, needles and pits on the sculptor's largest map, at sizes where the
// grid keeps some of them and loses others: the landscape checker finds nothing a landscape must
// not do. Nine in ten elements or more hold together, nothing is written that nothing holds, and
// each top and side a builder sees is in a colour of the style.
TEST_P(LandscapeFeatures, HoldTogetherAndShowOnlyTheirStylesColours) {
  const TerrainCase& c = GetParam();
  testing::TempDir dir;
  const auto r = testing::runTerrain(dir, c.shape, c.code, c.size, 30);
  ASSERT_EQ(r->status, 0) << r->error;
  const auto parts = ldrawcheck::Catalogue::load(dir.path() / "parts.json");
  ldrawshape::Library library(testing::ldrawDir());
  const terraincheck::Style style = terraincheck::readStyle(dir.path() / "KVL", c.code);
  const terraincheck::Measures m = terraincheck::measure(r->ldr, parts, library, &style);
  std::string found;
  for (const std::string& p : terraincheck::problems(m)) found += p + "\n";
  EXPECT_TRUE(found.empty()) << found << terraincheck::report(m);
}

std::vector<TerrainCase> featureCases() {
  std::vector<TerrainCase> cases;
  for (const char* code : {"meMountains", "water1", "ajgrass"})
    for (int size : {24, 40, 48}) cases.push_back({Shape::holes, code, size});
  for (Shape shape : {Shape::needles, Shape::pits})
    for (const char* code : {"meMountains", "ajgrass"})
      for (int size : {24, 48}) cases.push_back({shape, code, size});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(OnePoint, LandscapeFeatures, ::testing::ValuesIn(featureCases()), [](const auto& row) {
  const Shape shape = row.param.shape;
  return std::string(shape == Shape::holes     ? "Holes"
                     : shape == Shape::needles ? "Needles"
                                               : "Pits") +
         row.param.code + std::to_string(row.param.size);
});

}  // namespace
}  // namespace kelvaro
