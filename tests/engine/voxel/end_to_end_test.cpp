// Whole generations through the fill stages: the written model is read back by the model checker.
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/run/run.h"
#include "ldraw_check.h"
#include "support/core_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using ldrawcheck::Catalogue;
using ldrawcheck::Domain;
using ldrawcheck::Report;

void writeTriangle(std::ostream& out, std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c) {
  out << "facet normal 0 0 0\nouter loop\n";
  for (const auto& v : {a, b, c}) out << "vertex " << v[0] << " " << v[1] << " " << v[2] << "\n";
  out << "endloop\nendfacet\n";
}

// a cube of side `s` as 12 triangles of a text STL file
void writeCube(const std::filesystem::path& path, double s) {
  std::ofstream out(path);
  out << "solid cube\n";
  const std::array<std::array<double, 3>, 8> v = {
      {{0, 0, 0}, {s, 0, 0}, {s, s, 0}, {0, s, 0}, {0, 0, s}, {s, 0, s}, {s, s, s}, {0, s, s}}};
  const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
  for (const auto& q : quads) {
    writeTriangle(out, v[q[0]], v[q[1]], v[q[2]]);
    writeTriangle(out, v[q[0]], v[q[2]], v[q[3]]);
  }
  out << "endsolid cube\n";
}

// a sphere of radius r as a latitude-longitude mesh
void writeSphere(const std::filesystem::path& path, double r) {
  std::ofstream out(path);
  out << "solid sphere\n";
  const int lat = 24, lon = 48;
  auto at = [&](int i, int j) -> std::array<double, 3> {
    const double t = std::numbers::pi * i / lat, p = 2 * std::numbers::pi * j / lon;
    return {r * std::sin(t) * std::cos(p), r * std::cos(t), r * std::sin(t) * std::sin(p)};
  };
  for (int i = 0; i < lat; ++i)
    for (int j = 0; j < lon; ++j) {
      if (i > 0) writeTriangle(out, at(i, j), at(i + 1, j), at(i, j + 1));
      if (i < lat - 1) writeTriangle(out, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1));
    }
  out << "endsolid sphere\n";
}

struct Generation {
  Report report;
  Domain domain;
  std::string out;
};

// One generation of an STL model with no parts active, so the model is written as placeholders.
Generation generate(const std::filesystem::path& model, double baseSize, bool snot, bool upsideDown,
                    const nlohmann::json& extra = nlohmann::json::object()) {
  // an asset folder of its own: runs of tests in parallel would share one working file name
  testing::TempDir assets;
  testing::copyCatalogueAssets(assets.path());
  nlohmann::json prefs = testing::basePreferences(assets.withSlash(), model.string());
  prefs.update(nlohmann::json::parse(R"({"format": "stl", "c_iterations": 4, "c_v_passes": 2, "v_pricecap": 0.525})"));
  prefs["snot"] = snot;
  prefs["upside_down"] = upsideDown;
  prefs["base_size"] = baseSize;
  prefs.update(extra);

  CaptureConsole out;
  FixedClock clock(std::chrono::system_clock::time_point{}, testing::fixedLocalTime());
  MtRandom random(100);
  RunState run(out, clock, random);
  Generation g;
  try {
    runGeneration(run, {prefs.dump()});
  } catch (const FatalError& e) {
    ADD_FAILURE() << e.what();
    return g;
  }
  g.out = out.text;
  g.domain = {run.domx, run.domy, run.domz};
  const std::filesystem::path ldr = run.settings.tempFileName;
  EXPECT_TRUE(std::filesystem::exists(ldr)) << ldr;
  const Catalogue cat = Catalogue::load(std::filesystem::path(testing::assetDir()) / "parts.json");
  g.report = ldrawcheck::checkFile(ldr, cat, g.domain);
  std::filesystem::remove(ldr);
  return g;
}

// A cube 209.5 units wide (above 200 units the importer keeps the model's size) with a target of
// 11 studs: 10 studs per 209.5 units and an offset of 0.25 + round(41.9) = 42.25 units put its
// faces at 2.0167 and 12.0167 studs on every axis, clear of the cell boundaries. Surface corners
// fall into stud columns 2-12 and plates 5-30 (the plate holding 2.0167 studs is 5, that holding
// 12.0167 is 30); the interior samples (x + 0.5, plate / 2.5 + 0.4, z + 0.5) lie inside for
// columns 2-11 and plates 5-29. Together 11 x 26 x 11 cells, all plates: without SNOT every
// region builds upward and no tile is needed.
TEST(EndToEnd, ATenStudCubeStudsUpIsTheCountWorkedOutByHand) {
  testing::TempDir dir;
  const auto model = dir.path() / "cube.stl";
  writeCube(model, 209.5);
  const Generation g = generate(model, 11, false, false);
  EXPECT_EQ(g.report.elements, 11 * 26 * 11);
  EXPECT_EQ(g.report.partCounts, (std::map<std::string, long>{{"3024", 11 * 26 * 11}}));
  EXPECT_EQ(g.report.overlappingCells, 0);
  EXPECT_EQ(g.report.cellsOutsideDomain, 0);
  EXPECT_TRUE(g.report.clean()) << ldrawcheck::summary(g.report);
}

void expectSnotMatchesStudsUp(const std::filesystem::path& model, double baseSize) {
  const Generation up = generate(model, baseSize, false, false);
  ASSERT_GT(up.report.occupiedCells, 0);
  EXPECT_TRUE(up.report.clean()) << ldrawcheck::summary(up.report);
  for (bool upsideDown : {false, true}) {
    // the bracket is the one part sent: a run needs a part that holds sideways plates to build
    // sideways at all
    const Generation s = generate(model, baseSize, true, upsideDown, {{"parts", {"41682"}}});
    EXPECT_TRUE(s.report.clean()) << (upsideDown ? "upside-down " : "") << ldrawcheck::summary(s.report);
    EXPECT_EQ(s.report.overlappingCells, 0);
    EXPECT_NEAR(static_cast<double>(s.report.occupiedCells), static_cast<double>(up.report.occupiedCells),
                0.05 * up.report.occupiedCells)
        << (upsideDown ? "SNOT and upside-down" : "SNOT");
    for (const auto& [part, n] : s.report.partCounts)
      EXPECT_TRUE(part == "3024" || part == "3070b" || part == "41682") << part;
    EXPECT_NE(s.out.find("in forward orientation"), std::string::npos) << "the sideways grids are filled";
  }
}

TEST(EndToEnd, ASphereWithSnotHasNoOverlapAndTheVolumeOfTheStudsUpRun) {
  testing::TempDir dir;
  const auto model = dir.path() / "sphere.stl";
  writeSphere(model, 10);
  expectSnotMatchesStudsUp(model, 16);
}

TEST(EndToEnd, TheBunnyWithSnotHasNoOverlapAndTheVolumeOfTheStudsUpRun) {
  ASSERT_TRUE(std::filesystem::exists(testing::bunnyAscii())) << testing::bunnyAscii();
  expectSnotMatchesStudsUp(testing::bunnyAscii(), 24);
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// every part of the shipped catalogue, and tiles on exposed tops
nlohmann::json allPartsWithTiles() {
  std::ifstream in(std::filesystem::path(testing::assetDir()) / "parts.json");
  nlohmann::json parts = nlohmann::json::parse(in);
  nlohmann::json numbers = nlohmann::json::array();
  for (const auto& [number, info] : parts.items()) numbers.push_back(number);
  return {{"parts", numbers}, {"tile", true}};
}

long countOfType(const Report& report, const std::string& type) {
  std::ifstream in(std::filesystem::path(testing::assetDir()) / "parts.json");
  nlohmann::json parts = nlohmann::json::parse(in);
  long n = 0;
  for (const auto& [part, count] : report.partCounts)
    if (parts.contains(part) && parts[part].value("technicalCategory", "") == type) n += count;
  return n;
}

// Studs up with the whole catalogue: slopes and tiles dress the surface, and no two elements share
// a cell.
TEST(EndToEndWithParts, SlopesAndTilesCoverTheSurfaceWithoutOverlap) {
  testing::TempDir dir;
  const auto sphere = dir.path() / "sphere.stl";
  writeSphere(sphere, 10);
  std::vector<std::pair<std::string, std::filesystem::path>> models = {{"sphere", sphere}};
  if (std::filesystem::exists(testing::bunnyAscii())) models.emplace_back("bunny", testing::bunnyAscii());
  for (const auto& [name, model] : models) {
    const Generation g = generate(model, 60, false, false, allPartsWithTiles());
    EXPECT_TRUE(g.report.clean()) << name << ": " << ldrawcheck::summary(g.report);
    EXPECT_GT(countOfType(g.report, "slope") + countOfType(g.report, "c slope") + countOfType(g.report, "i slope"), 100)
        << name;
    EXPECT_GT(
        countOfType(g.report, "tile") + (g.report.partCounts.count("3070b") ? g.report.partCounts.at("3070b") : 0), 100)
        << name;
    EXPECT_GT(countOfType(g.report, "plate") + countOfType(g.report, "brick"), 100) << name;
  }
}

}  // namespace
}  // namespace kelvaro
