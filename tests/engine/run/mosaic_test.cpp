#include "engine/run/mosaic.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <limits>
#include <map>
#include <set>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/lines.h"
#include "engine/import/texture_color.h"
#include "ldraw_check.h"
#include "support/core_fixtures.h"
#include "support/picture_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::Rgba8;

std::vector<std::string> linesOf(const std::filesystem::path& path) { return splitLines(testing::readBytes(path)); }

std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

struct Mosaic : ::testing::Test {
  testing::TempDir dir;
  testing::TestRun t;
  RunState& run = t.run;
  void SetUp() override {
    auto picture = dir.path() / "wall.png";
    testing::writePng8(picture, 300, 200, std::vector<Rgba8>(300 * 200, Rgba8{10, 20, 30, 255}));
    Settings& s = run.settings;
    s.mosaic = true;
    s.textureFile = picture.string();
    s.assetPath = dir.withSlash();
    s.desiredMaxDimension = 40;
    s.filePath = "/somewhere/model.obj";
    // everything the mode rules switch off starts on
    s.doSupportGrid = s.doSNOT = s.doVoid = s.brickMode = s.doKVVS = s.doMTL = true;
    s.tileSurface = s.useCheapest = s.connectivity = s.cullVoid = s.maxHeightMode = true;
    s.objScale = s.instructions = s.doColorPreSmooth = true;
    s.rx = s.ry = s.rz = 1;
    s.fileFormat = "stl";
    s.validateColors = s.shellOnly = true;
  }
};

TEST_F(Mosaic, TheModeRulesMakeAFlatColouredWallStudsUp) {
  mosaicModeRules(run.settings);
  const Settings& s = run.settings;
  EXPECT_EQ(s.fileFormat, "obj");
  for (bool off : {s.doSupportGrid, s.doSNOT, s.doVoid, s.brickMode, s.doKVVS, s.doMTL, s.tileSurface, s.useCheapest,
                   s.connectivity, s.cullVoid, s.maxHeightMode, s.objScale, s.instructions, s.doColorPreSmooth})
    EXPECT_FALSE(off);
  EXPECT_TRUE(s.doColor);
  EXPECT_EQ((std::array<double, 3>{s.rx, s.ry, s.rz}), (std::array<double, 3>{0, 0, 0}));
  EXPECT_TRUE(s.validateColors);  // kept from the preferences
  EXPECT_TRUE(s.shellOnly);
}

TEST_F(Mosaic, APictureOfThreeHundredByTwoHundredBecomesAWallOf40By67Cells) {
  const auto before = testing::fileNames(dir.path());
  mosaicSetup(run.settings, run.clock, run);
  EXPECT_EQ(run.mAspectRatio, 0.6666666666666666);
  // the model is in memory, read through the process's entry for it: no name in any folder
  EXPECT_EQ(run.tempMosaicObjPath.rfind("/proc/self/fd/", 0), 0u) << run.tempMosaicObjPath;
  EXPECT_EQ(std::filesystem::read_symlink(run.tempMosaicObjPath).string(),
            "/memfd:KelvaroTempObj14.05.09.obj (deleted)");  // named for the run's time
  EXPECT_EQ(testing::fileNames(dir.path()), before);
  EXPECT_EQ(modelFile(run.settings, run), run.tempMosaicObjPath) << "the model the run imports";
  EXPECT_EQ(run.settings.filePath, "/somewhere/model.obj") << "the setting stays as sent";
  EXPECT_EQ(t.out.text, "");

  // 40 x 0.666... x 2.5 = 66.67 plates: one quad of four corners and one texture coordinate per cell
  auto lines = linesOf(run.tempMosaicObjPath);
  auto v = withPrefix(lines, "v "), vt = withPrefix(lines, "vt "), f = withPrefix(lines, "f ");
  EXPECT_EQ(v.size(), 4u * 40 * 67);
  EXPECT_EQ(vt.size(), 40u * 67);
  EXPECT_EQ(f.size(), 40u * 67);
  EXPECT_EQ(lines.size(), v.size() + vt.size() + f.size());
  // cell (0, 0) and the cell above it, in LDraw units, inset from the cells' edges
  EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 8),
            (std::vector<std::string>{"v 6 2 0", "v 14 2 0", "v 14 6 0", "v 6 6 0", "v 6 10 0", "v 14 10 0",
                                      "v 14 14 0", "v 6 14 0"}));
  EXPECT_EQ(v.back(), "v 786 534 0");  // the top right cell: column 39, plate 66
  EXPECT_EQ(f.front(), "f 1/1/0 2/1/0 3/1/0 4/1/0");
  EXPECT_EQ(f.back(), "f 10717/2680/0 10718/2680/0 10719/2680/0 10720/2680/0");
  EXPECT_EQ(testing::readBytes(run.tempMosaicObjPath).back(), '\n');
}

TEST_F(Mosaic, TheFractionOfTheWidthIsDroppedAndAFileOfTheSameNameIsLeftAlone) {
  // another run's model (or one left over) under the name this run's model carries
  const std::string other(3000000, 'x');
  testing::writeBytes(dir.path() / "KelvaroTempObj14.05.09.obj", other);
  run.settings.desiredMaxDimension = 40.9;
  mosaicSetup(run.settings, run.clock, run);
  auto lines = linesOf(run.tempMosaicObjPath);
  EXPECT_EQ(withPrefix(lines, "vt ").size(), 40u * 67);
  EXPECT_EQ(lines.size(), 6u * 40 * 67);
  EXPECT_EQ(testing::readBytes(dir.path() / "KelvaroTempObj14.05.09.obj"), other);
  EXPECT_EQ(testing::fileNames(dir.path()), (std::set<std::string>{"KelvaroTempObj14.05.09.obj", "wall.png"}));
  // dropping the model frees it: its path reads nothing any more
  const std::string path = run.tempMosaicObjPath;
  run.tempMosaicObj.reset();
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(MosaicWall, WholeStudsAcrossAndAtLeastOnePlateUp) {
  struct Case {
    double width, ratio;
    long long studs, plates;
  };
  for (Case c : {Case{40, 0.75, 40, 75}, Case{40.9, 1.0, 40, 100}, Case{5, 1.0, 5, 12},  // 12.5: the even neighbour
                 Case{7, 1.0, 7, 18}, Case{1, 1.0, 1, 2}, Case{1, 0.0001, 1, 1}, Case{300, 8, 300, 6000}}) {
    MosaicWall wall = mosaicWall(c.width, c.ratio);
    EXPECT_EQ(wall.studs, c.studs) << c.width << " x " << c.ratio;
    EXPECT_EQ(wall.plates, c.plates) << c.width << " x " << c.ratio;
  }
}

// Every corner of a cell carries the texture coordinate of the picture under the cell's middle,
// so the texel lookup reads that pixel whatever the picture's and the wall's sizes.
TEST(MosaicObj, EveryCellReadsThePixelUnderItsMiddle) {
  struct Case {
    int pictureWidth, pictureHeight;
    MosaicWall wall;
  };
  for (Case c : {Case{1, 1, {3, 2}}, Case{2, 2, {3, 5}}, Case{8, 6, {8, 6}}, Case{640, 480, {46, 86}},
                 Case{5, 40, {7, 140}}, Case{100, 7, {1, 1}}}) {
    SCOPED_TRACE(std::to_string(c.pictureWidth) + " x " + std::to_string(c.pictureHeight) + " pixels");
    Picture picture;
    picture.width = c.pictureWidth;
    picture.height = c.pictureHeight;
    picture.px.resize(static_cast<std::size_t>(c.pictureWidth) * c.pictureHeight);
    for (int x = 0; x < c.pictureWidth; ++x)
      for (int y = 0; y < c.pictureHeight; ++y)
        picture.at(x, y) = {static_cast<std::uint8_t>(x % 256), static_cast<std::uint8_t>(y % 256),
                            static_cast<std::uint8_t>(x / 256 * 16 + y / 256)};
    testing::TempDir dir;
    auto path = dir.path() / "wall.obj";
    std::FILE* f = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(writeMosaicObj(f, c.wall, c.pictureWidth, c.pictureHeight));
    std::fclose(f);
    auto vt = withPrefix(linesOf(path), "vt ");
    ASSERT_EQ(vt.size(), static_cast<std::size_t>(c.wall.studs * c.wall.plates));
    int wrong = 0;
    for (long long col = 0; col < c.wall.studs; ++col)
      for (long long plate = 0; plate < c.wall.plates; ++plate) {
        double u = 0, v = 0;
        std::sscanf(vt[static_cast<std::size_t>(col * c.wall.plates + plate)].c_str(), "vt %lf %lf", &u, &v);
        auto rgb = getPixelRGB(picture, u, v);
        const int x = static_cast<int>(std::floor((col + 0.5) * c.pictureWidth / c.wall.studs));
        const int y =
            c.pictureHeight - 1 - static_cast<int>(std::floor((plate + 0.5) * c.pictureHeight / c.wall.plates));
        const auto& want = picture.at(x, y);
        if (std::lround(rgb[0] * 255) != want[0] || std::lround(rgb[1] * 255) != want[1] ||
            std::lround(rgb[2] * 255) != want[2])
          ++wrong;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(MosaicObj, ATwoStudWallOfOnePlate) {
  testing::TempDir dir;
  auto path = dir.path() / "wall.obj";
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(writeMosaicObj(f, MosaicWall{2, 1}, 4, 1));
  std::fclose(f);
  EXPECT_EQ(linesOf(path), (std::vector<std::string>{"v 6 2 0", "v 14 2 0", "v 14 6 0", "v 6 6 0",    //
                                                     "v 26 2 0", "v 34 2 0", "v 34 6 0", "v 26 6 0",  //
                                                     "vt 0.312500 1.250000", "vt 0.812500 1.250000",  //
                                                     "f 1/1/0 2/1/0 3/1/0 4/1/0", "f 5/2/0 6/2/0 7/2/0 8/2/0"}));
}

TEST_F(Mosaic, APictureThatCannotBeReadEndsTheRunBeforeAnyFileIsWritten) {
  testing::writeBytes(dir.path() / "bad.png", "not a picture");
  struct Case {
    std::string file, message;
  } cases[] = {
      {(dir.path() / "missing.png").string(), "the file cannot be opened"},
      {(dir.path() / "bad.png").string(), "the file is not a GIF, JPEG or PNG picture"},
  };
  for (const auto& c : cases) {
    run.settings.textureFile = c.file;
    try {
      mosaicSetup(run.settings, run.clock, run);
      ADD_FAILURE() << c.file;
    } catch (const FatalError& e) {
      std::string want = "Failed to read the mosaic picture " + c.file + ": " + c.message;
      EXPECT_EQ(std::string(e.what()).substr(0, want.size()), want);
    }
    EXPECT_EQ(testing::fileNames(dir.path()), (std::set<std::string>{"bad.png", "wall.png"}));
  }
}

// The grid model needs no room in any folder; one that cannot be written in memory ends the run.
TEST_F(Mosaic, ATemporaryModelThatCannotBeWrittenEndsTheRun) {
  run.settings.assetPath = (dir.path() / "no such folder").string() + "/";
  mosaicSetup(run.settings, run.clock, run);
  EXPECT_EQ(withPrefix(linesOf(run.tempMosaicObjPath), "f ").size(), 40u * 67);

  // files of at most 1000 bytes: the write fails (with the signal such a write raises ignored)
  testing::TestRun other;
  other.run.settings = run.settings;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* was = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = before;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    mosaicSetup(other.run.settings, other.run.clock, other.run);
  } catch (const FatalError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, was);
  EXPECT_EQ(message, "Could not write the temporary mosaic model in memory: File too large");
}

// A picture too tall for a wall is refused before anything is written.
TEST_F(Mosaic, TooTallWallsAreRefusedBeforeAnyFileIsWritten) {
  // 1 x 3001 pixels at one stud: 7502.5 plates, more than a wall of 3000 studs
  auto tall = dir.path() / "tall.png";
  testing::writePng8(tall, 1, 3001, std::vector<Rgba8>(3001, Rgba8{10, 20, 30, 255}));
  run.settings.textureFile = tall.string();
  run.settings.desiredMaxDimension = 1;
  try {
    mosaicSetup(run.settings, run.clock, run);
    ADD_FAILURE() << "a wall of 7502 plates";
  } catch (const FatalError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The mosaic would be 7502 plates tall; a mosaic is at most 7500 plates (3000 studs) tall.");
  }
  EXPECT_EQ(testing::fileNames(dir.path()), (std::set<std::string>{"tall.png", "wall.png"}));
}

// The front end never sends a width outside 1 to 300 studs; a run asked for one ends at once,
// before the banner, the temporary model or the working file.
TEST(MosaicRun, WidthsOutsideOneTo300StudsEndTheRunBeforeItWritesAnything) {
  testing::TempDir dir;
  testing::writeFixtureCatalogue(dir.path());
  auto picture = dir.path() / "wall.png";
  testing::writePng8(picture, 4, 3, std::vector<Rgba8>(12, Rgba8{10, 20, 30, 255}));
  struct Case {
    double width;
    const char* says;
  } cases[] = {
      {0.5, "must be at least 1, not 0.5"},      {0.999, "must be at least 1, not 0.999"},
      {300.5, "must be at most 300, not 300.5"}, {10000, "must be at most 300, not 10000"},
      {1e9, "must be at most 300, not 1e+09"},
  };
  for (const Case& c : cases) {
    nlohmann::json prefs = testing::basePreferences(dir.withSlash(), "");
    prefs["mosaic"] = true;
    prefs["image"] = picture.string();
    prefs["base_size"] = c.width;
    testing::EngineResult r = testing::runEngineInProcess({prefs.dump()});
    EXPECT_EQ(r.status, 2) << c.width;
    EXPECT_EQ(r.out, "") << c.width;
    EXPECT_NE(r.err.find(std::string("the key \"base_size\" ") + c.says + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(testing::fileNames(dir.path()),
              (std::set<std::string>{"colorPriority.tsv", "colors.json", "parts.json", "priority.tsv", "wall.png"}));
  }
}

// Whole mosaic runs with the shipped catalogue and the parts and colours of the mosaic set, as
// the desktop program sends them.
struct MosaicWallRun {
  int pieces = 0;
  long elements = 0;
  int bottom = std::numeric_limits<int>::min();  // the bottom of the lowest cell in LDraw units (y down)
  int top = std::numeric_limits<int>::max();     // the top of the highest cell
  int left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();  // across, along z
  std::map<std::pair<double, double>, int> colourAt;  // (height, across) of each element -> colour
  std::set<int> lowestRow;                            // the colours of the elements in the lowest plate row
  // every cell by (plate row counted from the bottom, column counted from the left), and each
  // element's cells
  std::map<std::pair<int, int>, int> cellColour;
  struct Placed {
    int colour;
    std::vector<std::pair<int, int>> cells;
  };
  std::vector<Placed> placed;
  std::string stated;  // the result line's last field
  bool clean = false;
  // the wall as it reads back, "<studs wide> x <plates tall>"
  std::string written() const {
    return std::to_string((right - left) / 20) + " x " + std::to_string((bottom - top) / 8);
  }
};

MosaicWallRun runMosaic(const testing::TempDir& dir, int width, int pictureWidth, int pictureHeight,
                        const std::function<Rgba8(int x, int y)>& pixel) {
  testing::copyCatalogueAssets(dir.path());
  std::vector<Rgba8> px;
  for (int y = 0; y < pictureHeight; ++y)
    for (int x = 0; x < pictureWidth; ++x) px.push_back(pixel(x, y));
  testing::writePng8(dir.path() / "picture.png", pictureWidth, pictureHeight, px);
  nlohmann::json prefs = testing::basePreferences(dir.withSlash(), "");
  // the members of the set "mosaic" of a catalogue
  auto mosaicSet = [](const nlohmann::json& catalogue) {
    std::vector<std::string> keys;
    for (const auto& [key, rec] : catalogue.items())
      if (rec.contains("sets") && std::find(rec["sets"].begin(), rec["sets"].end(), "mosaic") != rec["sets"].end())
        keys.push_back(key);
    return keys;
  };
  const nlohmann::json partCatalogue = nlohmann::json::parse(testing::readBytes(dir.path() / "parts.json"));
  const nlohmann::json colourCatalogue = nlohmann::json::parse(testing::readBytes(dir.path() / "colors.json"));
  nlohmann::json parts = mosaicSet(partCatalogue), colours = nlohmann::json::array();
  for (const std::string& code : mosaicSet(colourCatalogue)) colours.push_back(std::stoi(code));
  prefs.update({{"mosaic", true},
                {"image", (dir.path() / "picture.png").string()},
                {"base_size", width},
                {"color", true},
                {"parts", parts},
                {"colors", colours},
                {"validate", true},
                {"v_pricecap", 0.85},
                {"v_limit", true},
                {"v_pvcap", 0.12},
                {"v_ppv_threshold", 7}});
  const testing::EngineResult r = testing::runEngineInProcess({prefs.dump()});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto lines = splitLines(r.out);
  MosaicWallRun w;
  if (lines.size() < 2) return w;
  const std::string file = lines.back().substr(0, lines.back().find(" (8965429) "));
  w.stated = lines.back().substr(lines.back().rfind(" (8965429) ") + 11);
  const auto catalogue = ldrawcheck::Catalogue::load(dir.path() / "parts.json");
  const ldrawcheck::Report report = ldrawcheck::checkFile(file, catalogue);
  w.clean = report.clean();
  w.pieces = static_cast<int>(report.pieces);
  w.elements = report.elements;
  for (const ldrawcheck::Element& e : report.elementList) {
    if (const ldrawcheck::PartGeometry* g = catalogue.find(e.part))
      for (const ldrawcheck::CellBox& b : ldrawcheck::elementCells(*g, e.code, e.position)) {
        w.bottom = std::max(w.bottom, b.hi[1]);
        w.top = std::min(w.top, b.lo[1]);
        w.left = std::min(w.left, b.lo[2]);
        w.right = std::max(w.right, b.hi[2]);
      }
    w.colourAt[{e.position[1], e.position[2]}] = e.colour;
  }
  for (const ldrawcheck::Element& e : report.elementList)
    if (const ldrawcheck::PartGeometry* g = catalogue.find(e.part)) {
      MosaicWallRun::Placed element{e.colour, {}};
      for (const ldrawcheck::CellBox& b : ldrawcheck::elementCells(*g, e.code, e.position)) {
        if (b.hi[1] == w.bottom) w.lowestRow.insert(e.colour);
        const std::pair<int, int> cell{(w.bottom - b.hi[1]) / 8, (b.lo[2] - w.left) / 20};
        w.cellColour[cell] = e.colour;
        element.cells.push_back(cell);
      }
      w.placed.push_back(std::move(element));
    }
  return w;
}

// The base continues the picture's colours (never the neutral colour, light bluish grey, which
// these pictures do not hold), and the result line states the wall written, base included.
TEST(MosaicBase, AWallWhoseColumnsDifferInEveryRowStandsOnABaseInOnePiece) {
  const Rgba8 black{0, 0, 0, 255}, white{255, 255, 255, 255}, red{180, 0, 0, 255};
  struct Case {
    const char* name;
    int width;
    int pictureWidth, pictureHeight;
    std::function<Rgba8(int, int)> pixel;
    std::set<int> colours;  // the picture's, which every element and the lowest row keep
    const char* stated;     // nullptr: as the wall reads back
  } cases[] = {
      {"two studs, one colour each", 2, 2, 20, [&](int x, int) { return x % 2 ? white : black; }, {0, 15}, nullptr},
      {"30 studs of stripes: joints under the longest plates are bridged",
       30,
       30,
       20,
       [&](int x, int) { return x % 2 ? white : black; },
       {0, 15},
       nullptr},
      // 3 x 1 x 2.5 = 7.5, so 8 plates of picture and a plate of base
      {"a 3 x 3 picture at 3 studs",
       3,
       3,
       3,
       [&](int x, int) { return x == 0   ? red
                                : x == 1 ? white
                                         : black; },
       {0, 4, 15},
       "1$3 x 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const MosaicWallRun w = runMosaic(dir, c.width, c.pictureWidth, c.pictureHeight, c.pixel);
    EXPECT_TRUE(w.clean);
    EXPECT_EQ(w.pieces, 1);
    std::set<int> colours;
    for (const auto& [at, colour] : w.colourAt) colours.insert(colour);
    EXPECT_EQ(colours, c.colours);
    for (int colour : w.lowestRow) EXPECT_TRUE(c.colours.count(colour)) << colour;
    EXPECT_EQ(w.stated.substr(w.stated.find('$') + 1), w.written());
    EXPECT_GT(w.bottom - w.top, c.pictureHeight * c.width / c.pictureWidth * 20) << "a base under the picture";
    if (c.stated) {
      EXPECT_EQ(w.stated, c.stated);
    }
  }
  // a plate takes the colour most of the cells above it have: a bottom row of red, white, red
  // and black stands on red
  testing::TempDir dir;
  const Rgba8 bottom[] = {red, white, red, black};
  const MosaicWallRun w = runMosaic(dir, 4, 4, 20, [&](int x, int y) {
    return y == 19 ? bottom[x] : x % 2 ? white : black;
  });
  EXPECT_EQ(w.pieces, 1);
  EXPECT_EQ(w.lowestRow, std::set<int>{4});
}

// The rows under a wall lie under its whole width, so that it stands flat, and each of their
// plates takes a colour of the cells right above it (every colour here has every 1 x n plate),
// ending at the picture's colour boundaries where the joints allow: a band of one colour holds
// its columns together, so a single row crosses each boundary between bands with a plate that
// differs from the cell above in one cell at most. One-pixel stripes hold no two columns
// together: two rows, each joint of one crossed by the other.
TEST(MosaicBase, TheBaseLiesUnderTheWholeWidthInTheColoursAboveIt) {
  const Rgba8 bands[] = {{180, 0, 0, 255},  {244, 244, 244, 255}, {30, 90, 168, 255}, {250, 200, 10, 255},
                         {0, 133, 43, 255}, {27, 42, 52, 255},    {214, 121, 35, 255}};
  struct Case {
    const char* name;
    int width;
    int pictureWidth;
    std::function<Rgba8(int, int)> pixel;
    int baseRows;
    int otherThanAbove;  // the most base cells in another colour than the cell above
  } cases[] = {
      {"one-pixel stripes at 7 studs", 7, 7, [&](int x, int) { return bands[x % 2]; }, 2, 7},
      {"one-pixel stripes at 16 studs", 16, 16, [&](int x, int) { return bands[x % 2]; }, 2, 16},
      {"one-pixel stripes at 48 studs", 48, 48, [&](int x, int) { return bands[x % 2]; }, 2, 48},
      {"seven stripes of colours at 7 studs", 7, 7, [&](int x, int) { return bands[x]; }, 2, 7},
      {"seven bands of colours at 16 studs", 16, 70, [&](int x, int) { return bands[x / 10]; }, 1, 6},
      {"seven bands of colours at 48 studs", 48, 70, [&](int x, int) { return bands[x / 10]; }, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const MosaicWallRun w = runMosaic(dir, c.width, c.pictureWidth, 10, c.pixel);
    EXPECT_TRUE(w.clean);
    EXPECT_EQ(w.pieces, 1);
    EXPECT_EQ(w.stated.substr(w.stated.find('$') + 1), w.written());
    const MosaicWall picture = mosaicWall(c.width, 10.0 / c.pictureWidth);
    ASSERT_EQ((w.bottom - w.top) / 8, picture.plates + c.baseRows);
    int other = 0;
    for (int row = 0; row < c.baseRows; ++row)
      for (int column = 0; column < c.width; ++column) {
        ASSERT_TRUE(w.cellColour.count({row, column})) << "a hole under column " << column << " in row " << row;
        other += w.cellColour.at({row, column}) != w.cellColour.at({row + 1, column});
      }
    EXPECT_LE(other, c.otherThanAbove);
    for (const MosaicWallRun::Placed& e : w.placed) {
      if (e.cells.front().first >= c.baseRows) continue;
      std::set<int> above;
      for (const auto& [row, column] : e.cells) above.insert(w.cellColour.at({row + 1, column}));
      EXPECT_TRUE(above.count(e.colour)) << "a plate under column " << e.cells.front().second << " in row "
                                         << e.cells.front().first << " takes " << e.colour;
    }
  }
}

TEST(MosaicBase, AWallWhoseColumnsShareAColourInSomeRowIsJoinedWithoutABase) {
  const auto white = Rgba8{255, 255, 255, 255}, black = Rgba8{0, 0, 0, 255};
  // columns of two colours: nothing joins them but a base a plate below the wall
  testing::TempDir splitDir;
  const auto split = runMosaic(splitDir, 2, 2, 20, [&](int x, int) { return x % 2 ? white : black; });
  struct Case {
    const char* name;
    int width, height;  // the picture's, in pixels
    std::function<Rgba8(int, int)> pixel;
  } cases[] = {
      {"rows of one colour", 2, 20, [&](int, int y) { return y % 2 ? white : black; }},
      {"two columns sharing a colour in one row", 2, 20, [&](int x, int y) { return y == 7 || x % 2 ? white : black; }},
      // the placement passes line up the joints of its longest bricks row above row
      {"one colour 48 studs wide and as tall", 48, 48, [&](int, int) { return black; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    const auto w = runMosaic(dir, c.width, c.width, c.height, c.pixel);
    EXPECT_TRUE(w.clean);
    EXPECT_EQ(w.pieces, 1);
    EXPECT_EQ(w.bottom + 8, split.bottom) << "no base under the wall";
  }
}

}  // namespace
}  // namespace kelvaro
