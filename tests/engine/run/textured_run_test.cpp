// Whole runs of the engine in this process: a cube coloured from its MTL picture, hollowed
// cubes, and a mosaic.
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/lines.h"
#include "support/core_fixtures.h"
#include "support/picture_fixtures.h"

namespace kelvaro {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::Rgba8;

using Cell = std::tuple<int, int, int>;

struct Written {
  std::map<Cell, int> colour;  // grid 5 cell -> colour of its element line
  std::set<std::string> parts;
};

// the element lines of the working file named by the result line
Written readWorkingFile(const std::string& out) {
  Written w;
  auto lines = splitLines(out);
  EXPECT_GE(lines.size(), 2u);
  if (lines.size() < 2) return w;
  const std::string file = lines.back().substr(0, lines.back().find(" (8965429) "));
  std::string text;
  EXPECT_TRUE(readWholeFile(file, text)) << file;
  for (const auto& line : splitLines(text)) {
    if (line.rfind("1 ", 0) != 0) continue;
    std::istringstream in(line);
    int type, colour;
    double x, y, z, m[9];
    std::string part;
    in >> type >> colour >> x >> y >> z;
    for (double& v : m) in >> v;
    in >> part;
    // grid 5 placeholders stand at (20 mx + 10, -8 my - 8, 20 mz + 10)
    w.colour[{static_cast<int>(x - 10) / 20, static_cast<int>(-y - 8) / 8, static_cast<int>(z - 10) / 20}] = colour;
    w.parts.insert(part);
  }
  return w;
}

// a cube of side s; every face takes its texture coordinate from one of the picture's quarters
std::string texturedCube(double s) {
  std::ostringstream o;
  o << "mtllib cube.mtl\n";
  for (int i = 0; i < 8; ++i) o << "v " << (i & 1 ? s : 0) << " " << (i & 2 ? s : 0) << " " << (i & 4 ? s : 0) << "\n";
  // quarters: top left, top right, bottom left, bottom right
  // (u and v times the picture size avoid 0.5 + k, and products such as 1.8, which intRound
  // takes down to 1)
  o << "vt 0.125 0.75\nvt 0.75 0.75\nvt 0.125 0.125\nvt 0.75 0.125\n";
  o << "usemtl skin\n";
  const int faces[6][4] = {{1, 3, 7, 5}, {2, 4, 8, 6}, {1, 2, 6, 5}, {3, 4, 8, 7}, {1, 2, 4, 3}, {5, 6, 8, 7}};
  const int quarter[6] = {1, 2, 3, 4, 1, 3};
  for (int f = 0; f < 6; ++f) {
    o << "f";
    for (int c : faces[f]) o << " " << c << "/" << quarter[f];
    o << "\n";
  }
  return o.str();
}

struct EngineRun : ::testing::Test {
  testing::TempDir dir;
  nlohmann::json prefs;
  void SetUp() override {
    testing::writeFixtureCatalogue(dir.path());
    prefs = testing::basePreferences(dir.withSlash(), (dir.path() / "cube.obj").string());
    prefs["colors"] = {15, 0, 71, 1, 36};
  }
  testing::EngineResult run() {
    auto r = testing::runEngineInProcess({prefs.dump()});
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  }
};

TEST_F(EngineRun, CubeTexturedFromItsMaterialPictureIsWrittenInThePicturesFourColours) {
  // White, Black, Blue and Trans-Red of the catalogue; after the contrast boost they are
  // pure white, black, blue and red, nearest to the same catalogue colours
  testing::writePng8(
      dir.path() / "faces.png", 2, 2,
      {Rgba8{255, 255, 255, 255}, Rgba8{27, 42, 52, 255}, Rgba8{0, 85, 191, 255}, Rgba8{201, 26, 9, 255}});
  testing::writeText(dir.path() / "cube.mtl", "newmtl skin\nKd 0.5 0.5 0.5\nmap_Kd faces.png\n");
  testing::writeText(dir.path() / "cube.obj", texturedCube(10));
  prefs["material"] = true;
  prefs["color"] = true;
  prefs["shell"] = true;  // only the coloured shell is written
  prefs["base_size"] = 12;
  prefs["image_map"] = {{"faces.png", (dir.path() / "faces.png").string()}};
  auto r = run();
  EXPECT_THAT(r.out, HasSubstr("\nUsing 1 material and 1 image\n\nCollecting image textures\nLocated 1 image\n\n"));
  Written w = readWorkingFile(r.out);
  std::set<int> colours;
  for (const auto& [cell, c] : w.colour) colours.insert(c);
  EXPECT_EQ(colours, (std::set<int>{0, 1, 15, 36}));
  EXPECT_GT(w.colour.size(), 100u);
}

TEST_F(EngineRun, MaterialPictureNamedOnlyByTheMtlFileIsFoundBesideTheModel) {
  testing::writePng8(dir.path() / "faces.png", 2, 2, std::vector<Rgba8>(4, Rgba8{0, 85, 191, 255}));
  testing::writeText(dir.path() / "cube.mtl", "newmtl skin\nmap_Kd some\\other\\folder\\faces.png\n");
  testing::writeText(dir.path() / "cube.obj", texturedCube(10));
  prefs["material"] = true;
  prefs["color"] = true;
  prefs["shell"] = true;
  prefs["base_size"] = 12;
  auto r = run();
  EXPECT_THAT(r.out, HasSubstr("Located 1 image\n"));
  Written w = readWorkingFile(r.out);
  std::set<int> colours;
  for (const auto& [cell, c] : w.colour) colours.insert(c);
  EXPECT_EQ(colours, (std::set<int>{1}));
}

// the cells the box test hollows: every cell of the box around it (walls on x and z, floor
// and roof in plates) is written
std::set<Cell> expectedShell(const std::set<Cell>& solid, int wall, int floor, int interval) {
  std::set<Cell> shell;
  for (const auto& c : solid) {
    auto [x, y, z] = c;
    bool hollow = true;
    for (int dx = -wall; dx <= wall && hollow; ++dx)
      for (int dy = -floor; dy <= floor && hollow; ++dy)
        for (int dz = -wall; dz <= wall && hollow; ++dz) hollow = solid.count({x + dx, y + dy, z + dz}) > 0;
    if (hollow && interval > 0 && (x % interval < 2 || z % interval < 2)) hollow = false;
    if (!hollow) shell.insert(c);
  }
  return shell;
}

TEST_F(EngineRun, HollowedCubeWritesExactlyTheShellOfTheSolidCube) {
  testing::writeText(dir.path() / "cube.obj",
                     "v 0 0 0\nv 20 0 0\nv 20 20 0\nv 0 20 0\nv 0 0 20\nv 20 0 20\nv 20 20 20\nv 0 20 20\n"
                     "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
  prefs["base_size"] = 21;  // a cube of 20 studs
  auto solidRun = run();
  std::set<Cell> solid;
  for (const auto& [cell, c] : readWorkingFile(solidRun.out).colour) solid.insert(cell);
  // a full box of cells
  std::set<int> xs, ys, zs;
  for (const auto& [x, y, z] : solid) {
    xs.insert(x);
    ys.insert(y);
    zs.insert(z);
  }
  ASSERT_GE(xs.size(), 20u);
  ASSERT_EQ(solid.size(), xs.size() * ys.size() * zs.size());

  prefs["hollow"] = true;
  prefs["wall"] = 2;
  prefs["floor"] = 2;
  auto hollowRun = run();
  EXPECT_THAT(hollowRun.out, HasSubstr("Eliminating collisions\nHollowing interior\n"));
  std::set<Cell> written;
  for (const auto& [cell, c] : readWorkingFile(hollowRun.out).colour) written.insert(cell);
  // by hand: walls of 2 studs and floor and roof of 2 plates leave the box less 4 on every
  // axis hollow
  EXPECT_EQ(written.size(), solid.size() - (xs.size() - 4) * (ys.size() - 4) * (zs.size() - 4));
  EXPECT_EQ(written, expectedShell(solid, 2, 2, 0));

  prefs["support"] = true;
  prefs["grid"] = 6;
  auto gridRun = run();
  std::set<Cell> withGrid;
  for (const auto& [cell, c] : readWorkingFile(gridRun.out).colour) withGrid.insert(cell);
  EXPECT_EQ(withGrid, expectedShell(solid, 2, 2, 6));
  // inner walls stand at 0 and 1 past every multiple of 6 (grid index), through the hollow
  auto [x0, y0, z0] = *solid.begin();
  int inner = 0;
  for (int x = x0 + 2; x < x0 + 18; ++x)
    if (withGrid.count({x, y0 + 25, z0 + 9}) && x % 6 < 2) ++inner;
  EXPECT_GT(inner, 0);
  for (int x = x0 + 2; x < x0 + 18; ++x) {
    if (x % 6 >= 2 && (z0 + 9) % 6 >= 2) {
      EXPECT_FALSE(withGrid.count({x, y0 + 25, z0 + 9})) << x;
    }
  }
}

TEST_F(EngineRun, MosaicReturnsThePicturesRatioAndRemovesItsTemporaryModel) {
  auto picture = dir.path() / "wall.png";
  std::vector<Rgba8> px(300 * 200, Rgba8{255, 255, 255, 255});
  for (int i = 0; i < 300 * 100; ++i) px[static_cast<std::size_t>(i)] = Rgba8{0, 85, 191, 255};  // top half blue
  testing::writePng8(picture, 300, 200, px);
  prefs["mosaic"] = true;
  prefs["parts"] = {"3023"};
  prefs["image"] = picture.string();
  prefs["base_size"] = 40;
  prefs["snot"] = true;
  prefs["hollow"] = true;
  auto r = run();
  auto lines = splitLines(r.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "FINISHED");
  EXPECT_THAT(lines.back(), ::testing::EndsWith(" (8965429) 0.6666666666666666$40 x 67"));
  EXPECT_THAT(r.out, HasSubstr("3D model: /proc/self/fd/"));
  EXPECT_THAT(r.out, HasSubstr("Boosting\n"));
  for (const char* absent : {"Hollowing interior", "Processing voxel orientations", "Analyzing SNOT connections"})
    EXPECT_THAT(r.out, Not(HasSubstr(absent)));
  for (const std::string& name : testing::fileNames(dir.path()))
    EXPECT_EQ(name.find("KelvaroTempObj"), std::string::npos);
  Written w = readWorkingFile(r.out);
  std::set<int> colours;
  for (const auto& [cell, c] : w.colour) colours.insert(c);
  EXPECT_EQ(colours, (std::set<int>{1, 15}));
}

TEST_F(EngineRun, AMosaicRunThatFailsLeavesNoTemporaryModel) {
  auto picture = dir.path() / "wall.png";
  testing::writePng8(picture, 4, 2, std::vector<Rgba8>(8, Rgba8{255, 255, 255, 255}));
  prefs["mosaic"] = true;
  prefs["parts"] = {"3023"};
  prefs["image"] = picture.string();
  prefs["base_size"] = 8;
  // landscape data the asset folder lacks ends the run after the model was written
  prefs["kvl"] = true;
  const auto before = testing::fileNames(dir.path());
  auto r = testing::runEngineInProcess({prefs.dump()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.out, Not(HasSubstr("FINISHED")));
  EXPECT_THAT(r.out, HasSubstr("3D model: /proc/self/fd/"));
  EXPECT_EQ(testing::fileNames(dir.path()), before);
}

TEST_F(EngineRun, UnreadablePicturesEndTheRunWithAMessageAndNoResultLine) {
  testing::writeText(dir.path() / "cube.obj", texturedCube(10));
  testing::writeText(dir.path() / "broken.png", "\x89PNG\r\n\x1a\nnot really");
  struct Case {
    bool mosaic;
    const char* image;
    const char* message;
  } cases[] = {
      {true, "broken.png", "Failed to read the mosaic picture "},
      {false, "broken.png", "Failed to read the image texture "},
      {false, "missing.png", "Failed to read the image texture "},
  };
  prefs["parts"] = {"3023"};
  for (const auto& c : cases) {
    prefs["mosaic"] = c.mosaic;
    prefs["color"] = true;
    prefs["image"] = (dir.path() / c.image).string();
    auto r = testing::runEngineInProcess({prefs.dump()});
    EXPECT_EQ(r.status, 1);
    EXPECT_THAT(r.err, HasSubstr(c.message + (dir.path() / c.image).string() + ": the file "));
    EXPECT_THAT(r.out, Not(HasSubstr("(8965429)")));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "KelvaroTempObj14.05.09.obj"));
  }
}

}  // namespace
}  // namespace kelvaro
