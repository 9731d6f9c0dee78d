/*
 * Checks the mosaic path from the engine's result line to the saved model: parsing the line into a
 * wall size in studs, plates and bricks, reading the typed width, naming the result from the
 * picture path, and finishMosaic's moving of the working file, its failures and what they leave
 * behind. The last tests run the engine in this process with real catalogues, generate walls from
 * two pictures at many widths, and read each written model back through the LDraw checker's cell
 * geometry to count the elements on every stud and plate cell. MosaicRun and MosaicRoad each hold
 * a temporary folder with an asset folder and a photos folder beside it.
 */
#include "frontend/tools/core/mosaic.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "engine/base/lines.h"
#include "frontend/core/engine_prefs.h"
#include "frontend/core/json_text.h"
#include "ldraw_check.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;
using kelvaro::testing::fileNames;
using kelvaro::testing::readFile;
using kelvaro::testing::TempDir;
using kelvaro::testing::writeFile;

// The size shown is the wall the engine states it wrote, whatever the typed width and the
// picture's ratio would make of it.
TEST(MosaicSize, TheWallTheEngineWroteInStudsAndBricks) {
  // The result line ends in the ratio, a dollar sign and the wall as "studs x plates".
  struct Case {
    const char* last;  // the result line's last field
    long long studs, plates;
    const char* bricks;
  };
  // Bricks are plates over 3, written as a whole number and a third or two thirds: 75 gives 25,
  // 100 gives 33 1/3, 101 gives 33 2/3 and 1 gives 0 1/3, whatever the ratio before the dollar
  // sign.
  for (Case c : {Case{"0.75$40 x 75", 40, 75, "25"}, Case{"1$40 x 100", 40, 100, "33 1/3"},
                 Case{"1.01$40 x 101", 40, 101, "33 2/3"}, Case{"1$40 x 99", 40, 99, "33"},
                 // a 3 x 3 picture at 3 studs: 8 plates of picture on a plate of base
                 Case{"1$3 x 9", 3, 9, "3"}, Case{"1$3 x 8", 3, 8, "2 2/3"}, Case{"0.0001$1 x 1", 1, 1, "0 1/3"}}) {
    SCOPED_TRACE(c.last);
    std::string cause;
    // The fields are split on " (8965429) ": the working file, the count of parts placed, and the
    // ratio with the wall size.
    std::optional<MosaicResultLine> line =
        parseMosaicResultLine(std::string("/a/KelvaroWorking.ldr (8965429) 12 (8965429) ") + c.last, cause);
    ASSERT_TRUE(line) << cause;
    EXPECT_EQ(line->studs, c.studs);
    EXPECT_EQ(line->plates, c.plates);
    MosaicSize size = mosaicSize(line->studs, line->plates);
    EXPECT_EQ(size.width, Num::whole(c.studs));
    EXPECT_EQ(size.plates, c.plates);
    EXPECT_EQ(size.bricks, c.bricks);
  }
  // The summary states the width in studs and the height in whole bricks, with the part count as
  // given.
  EXPECT_EQ(mosaicSummaryText(mosaicSize(40, 75), "1200"),
            "Created a mosaic 40 studs wide and 25 bricks tall using 1200 parts.");
  EXPECT_EQ(mosaicSavedText("photos"),
            "Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file.");
}

TEST(MosaicSize, RatioOfAThreeHundredByTwoHundredPictureReadsBackExactly) {
  std::string cause;
  // This ratio text reads back as the same double as 200.0 / 300.0, so exact equality holds.
  std::optional<MosaicResultLine> line =
      parseMosaicResultLine("/a/KelvaroWorking14.30.00.ldr (8965429) 1200 (8965429) 0.6666666666666666$40 x 67", cause);
  ASSERT_TRUE(line) << cause;
  EXPECT_EQ(line->ratio, 200.0 / 300.0);
  // The working file keeps its full path, and the part count stays text as the engine wrote it.
  EXPECT_EQ(line->workingFile, "/a/KelvaroWorking14.30.00.ldr");
  EXPECT_EQ(line->partsPlaced, "1200");
}

TEST(MosaicWidth, IsReadWholeAsAFiniteNumberFromOneToThreeHundredStudsOrRefused) {
  // Every refused text gets this same message, whether it is no number or a number out of range.
  const std::string refusal = "Desired width (studs) must be a number from 1 to 300.";
  struct Case {
    std::string text;
    const char* shown;  // the width's text when it is taken; nullptr: refused
  };
  // A width typed with a point or an exponent is shown with a point ("4e1" and "40." both as
  // "40.0"), while "+7" and padded "40" are shown as plain whole numbers.
  const Case cases[] = {{"40", "40"},
                        {" 40\t", "40"},
                        {"+7", "7"},
                        {"1", "1"},
                        {"300", "300"},
                        {"40.5", "40.5"},
                        {"4e1", "40.0"},
                        {"40.", "40.0"},
                        {"300.0", "300.0"},
                        // text that is no number, an emptied field included, and numbers out of range alike
                        {"", nullptr},
                        {" ", nullptr},
                        {"abc", nullptr},
                        {"1,5", nullptr},
                        {"12abc", nullptr},
                        {"0x10", nullptr},
                        {"nan", nullptr},
                        {"inf", nullptr},
                        {"-Infinity", nullptr},
                        {"1e999", nullptr},
                        {"-0", nullptr},
                        {std::string(5000, '7'), nullptr},
                        {std::string(5000, 'x'), nullptr},
                        {"0", nullptr},
                        {"-1", nullptr},
                        {"0.5", nullptr},
                        {".5", nullptr},
                        {"301", nullptr},
                        {"300.0001", nullptr},
                        {"4 0", nullptr},
                        {"40px", nullptr},
                        {"e5", nullptr},
                        {"5e", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 20));
    // A width and an empty refusal come together, or no width and the refusal.
    MosaicWidth w = readMosaicWidth(c.text);
    EXPECT_EQ(w.width.has_value(), c.shown != nullptr);
    if (c.shown) {
      EXPECT_EQ(w.width->text(), c.shown);
      EXPECT_EQ(w.refusal, "");
    } else {
      EXPECT_EQ(w.refusal, refusal);
    }
  }
}

TEST(MosaicNames, ResultNameAndFolderFromThePicturePath) {
  struct Case {
    const char* path;
    const char* folderPath;
    const char* folderName;
    const char* baseName;
  };
  // The base name drops the extension and every other point in it ("my.photo.jpg" becomes
  // "myphoto"), backslashes separate folders as slashes do, and a picture in the root folder has
  // an empty folder name.
  for (Case c :
       {Case{"/photos/cat.png", "/photos/", "photos", "cat"}, Case{"/home/u/my.photo.jpg", "/home/u/", "u", "myphoto"},
        Case{"/home/u/sunset", "/home/u/", "u", "sunset"},
        Case{"C:\\Pictures\\a.b.png", "C:\\Pictures\\", "Pictures", "ab"}, Case{"/cat.png", "/", "", "cat"}}) {
    SCOPED_TRACE(c.path);
    std::optional<MosaicPictureNames> names = mosaicPictureNames(c.path);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->folderPath, c.folderPath);
    EXPECT_EQ(names->folderName, c.folderName);
    EXPECT_EQ(names->baseName, c.baseName);
  }
  // A name with no folder part gives no names at all.
  EXPECT_FALSE(mosaicPictureNames("cat.png"));
}

// An asset folder with the engine's working file, and a picture folder beside it.
struct MosaicRun {
  // Members are initialised in declaration order, so the temporary folder must come first for the
  // paths below to be built from it.
  TempDir dir;
  fs::path assets = dir.path() / "Assets";
  fs::path photos = dir.path() / "photos";
  fs::path working = assets / "KelvaroWorking14.30.00.ldr";
  MosaicRun() {
    fs::create_directory(assets);
    fs::create_directory(photos);
    // A one-part model whose text the tests compare after it has been moved.
    writeFile(working, "0 mosaic\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n");
  }
  // Builds the engine's result line for this run's working file.
  std::string line(const std::string& parts, const std::string& ratio) const {
    return working.string() + " (8965429) " + parts + " (8965429) " + ratio;
  }
  // Dereferences the names unchecked; every path here lies in the photos folder, so names are
  // always found.
  MosaicPictureNames picture(const char* name) const { return *mosaicPictureNames((photos / name).string()); }
};

TEST(MosaicFinish, MovesTheWorkingFileBesideThePictureUnderTheNextFreeName) {
  MosaicRun run;
  // cat.ldr and cat1.ldr are taken, so the next free name is cat2.ldr, and both older files are
  // left as they were.
  writeFile(run.photos / "cat.ldr", "older mosaic");
  writeFile(run.photos / "cat1.ldr", "another");
  MosaicOutcome o = finishMosaic(run.line("1200", "0.75$40 x 75"), run.picture("cat.png"), run.assets);
  ASSERT_TRUE(o.ok) << o.cause;
  EXPECT_EQ(o.resultFile, run.photos / "cat2.ldr");
  EXPECT_EQ(readFile(o.resultFile), "0 mosaic\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n");
  EXPECT_EQ(readFile(run.photos / "cat.ldr"), "older mosaic");
  EXPECT_EQ(readFile(run.photos / "cat1.ldr"), "another");
  // The working file is moved, not copied.
  EXPECT_FALSE(fs::exists(run.working));
  EXPECT_EQ(o.summary, "Created a mosaic 40 studs wide and 25 bricks tall using 1200 parts.");
  EXPECT_EQ(o.savedText, "Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file.");
  EXPECT_EQ(o.size.plates, 75);
  EXPECT_EQ(o.partsPlaced, "1200");

  // a picture name without a point keeps its whole name
  writeFile(run.working, "second");
  MosaicOutcome plain = finishMosaic(run.line("7", "1.0$3 x 8"), run.picture("sunset"), run.assets);
  ASSERT_TRUE(plain.ok) << plain.cause;
  EXPECT_EQ(plain.resultFile, run.photos / "sunset.ldr");
}

TEST(MosaicFinish, FailedRunsMoveNothingAndSayWhatBecameOfTheModel) {
  struct Case {
    const char* name;
    std::string line;
    const char* title;
    const char* cause;
  };
  MosaicRun run;
  const std::string working = run.working.string();
  // A real LDraw file outside the asset folder, so that refusal comes from where the file is and
  // not from its absence.
  writeFile(run.dir.path() / "elsewhere.ldr", "not the engine's");
  for (const Case& c : {
           // The cause is checked by substring, since each message quotes the part of the line
           // that failed.
           Case{"no result line", "", "Mosaic generation failed", "without a result line"},
           Case{"two fields", working + " (8965429) 12", "Mosaic generation failed", "2 fields"},
           Case{"four fields", run.line("12", "0.75$40 x 75") + " (8965429) x", "Mosaic generation failed", "4 fields"},
           Case{"count not a number", run.line("many", "0.75$40 x 75"), "Mosaic generation failed", "\"many\""},
           Case{"ratio not a number", run.line("12", "tall$40 x 75"), "Mosaic generation failed", "\"tall\""},
           Case{"ratio nan", run.line("12", "nan$40 x 75"), "Mosaic generation failed", "\"nan\""},
           // the wall written, which the result page states
           Case{"no wall size", run.line("12", "0.75"), "Mosaic generation failed", "wall size \"\""},
           Case{"a size that is no number", run.line("12", "0.75$forty x 75"), "Mosaic generation failed",
                "\"forty x 75\""},
           Case{"a size without plates", run.line("12", "0.75$40 x "), "Mosaic generation failed", "\"40 x \""},
           Case{"a size of no plates", run.line("12", "0.75$40 x 0"), "Mosaic generation failed", "of no size"},
           Case{"file outside the asset folder",
                (run.dir.path() / "elsewhere.ldr").string() + " (8965429) 12 (8965429) 0.75$40 x 75",
                "Mosaic generation failed", "not an LDraw file in the asset folder"},
           Case{"missing file", (run.assets / "gone.ldr").string() + " (8965429) 12 (8965429) 0.75$40 x 75",
                "Mosaic generation failed", "gone.ldr"},
       }) {
    SCOPED_TRACE(c.name);
    MosaicOutcome o = finishMosaic(c.line, run.picture("cat.png"), run.assets);
    // After any of these failures nothing is moved or deleted: the photos folder stays empty and
    // the working file stays in the asset folder.
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.title, c.title);
    EXPECT_NE(o.cause.find(c.cause), std::string::npos) << o.cause;
    EXPECT_EQ(o.reason, "");
    EXPECT_TRUE(o.resultFile.empty());
    EXPECT_TRUE(fileNames(run.photos).empty());
    EXPECT_EQ(fileNames(run.assets), std::set<std::string>{"KelvaroWorking14.30.00.ldr"});
  }
  // a finished wall that cannot be saved beside its picture stays in the asset folder, and the
  // page says why and where it is
  const fs::path gone = run.dir.path() / "gone" / "cat.png";
  MosaicOutcome o = finishMosaic(run.line("12", "0.75$40 x 75"), *mosaicPictureNames(gone.string()), run.assets);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.title, "Mosaic generation failed");
  // The cause carries the system's text for a missing file.
  EXPECT_NE(o.cause.find("No such file or directory"), std::string::npos) << o.cause;
  EXPECT_EQ(o.reason, "The mosaic could not be saved beside its picture: " + o.cause +
                          ". The finished model is kept as \"" + working + "\".");
  // The working file is kept, as the reason says.
  EXPECT_TRUE(fs::exists(run.working));
  // a wall of no parts is nothing to keep: it leaves nothing behind
  MosaicOutcome empty = finishMosaic(run.line("0", "0.75$0 x 0"), run.picture("cat.png"), run.assets);
  EXPECT_EQ(empty.title, "Mosaic generation failed: no parts were placed");
  EXPECT_NE(empty.cause.find("placed no elements"), std::string::npos);
  EXPECT_TRUE(fileNames(run.assets).empty());
  EXPECT_TRUE(fileNames(run.photos).empty());
}

TEST(MosaicFinish, APictureFolderTheMosaicCannotBeSavedInIsSaidBeforeTheRun) {
  TempDir dir;
  fs::create_directory(dir.path() / "photos");
  // A folder that exists gives no message.
  EXPECT_EQ(unwritablePictureFolder(*mosaicPictureNames((dir.path() / "photos" / "cat.png").string())), std::nullopt);
  // The folder path ends in a slash, as the message quotes it.
  const std::string gone = (dir.path() / "gone").string() + "/";
  EXPECT_EQ(unwritablePictureFolder(*mosaicPictureNames(gone + "cat.png")),
            "The mosaic cannot be saved beside its picture: the folder \"" + gone +
                "\" is not there any more (No such file or directory).");
}

// The wall a written mosaic reads back as: the cells of its elements, by stud column of depth
// and by stud across and plate up on its face.
struct WallReadBack {
  // Stud columns along LDraw x that hold any element; a flat wall has exactly one.
  std::set<int> depths;
  std::map<std::pair<int, int>, int> cover;  // (stud across, plate up) -> elements on it
  long sideways = 0;                         // cells outside the upward grid
  long long width() const { return extent(true); }
  long long height() const { return extent(false); }
  // The bounding rectangle of covered cells minus the covered cells: a 40-stud, 75-plate wall has
  // 3000 cells and needs 3000 entries in cover.
  long emptyCells() const { return static_cast<long>(width() * height()) - static_cast<long>(cover.size()); }
  long doubledCells() const {
    long n = 0;
    // Each cell with more than one element adds 1.
    for (const auto& [cell, count] : cover) n += count > 1;
    return n;
  }

 private:
  // The span of covered cells along one axis, hi - lo + 1, or 0 for a wall with no cells.
  long long extent(bool across) const {
    if (cover.empty()) return 0;
    int lo = 1 << 30, hi = -(1 << 30);
    for (const auto& [cell, count] : cover) {
      int v = across ? cell.first : cell.second;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    return hi - lo + 1;
  }
};

WallReadBack readWall(const fs::path& ldr, const ldrawcheck::Catalogue& catalogue) {
  ldrawcheck::Report report = ldrawcheck::checkFile(ldr, catalogue);
  // The written model must check clean: no unknown parts and no problems.
  EXPECT_TRUE(report.unknownParts.empty() && report.problems.empty()) << ldrawcheck::summary(report);
  // Rounds toward minus infinity, unlike integer division: floorDiv(-1, 8) is -1 where -1 / 8 is
  // 0, so cells just above y = 0 fall in plate 1.
  auto floorDiv = [](int v, int d) { return v >= 0 ? v / d : -((-v + d - 1) / d); };
  WallReadBack wall;
  for (const ldrawcheck::Element& e : report.elementList) {
    const ldrawcheck::PartGeometry* geometry = catalogue.find(e.part);
    // Parts the catalogue does not know have no cells; the check above already reports them.
    if (!geometry) continue;
    for (const ldrawcheck::CellBox& c : ldrawcheck::elementCells(*geometry, e.code, e.position)) {
      // Cells of any grid other than 5 are counted as sideways and kept out of the face.
      if (c.grid != 5) {
        ++wall.sideways;
        continue;
      }
      // the wall stands across LDraw z; LDraw y counts down
      wall.depths.insert(floorDiv(c.lo[0], 20));
      // Plate up is the negated floor of y over 8: y from -8 to -1 is plate 1, y from 0 to 7 plate
      // 0.
      ++wall.cover[{floorDiv(c.lo[2], 20), -floorDiv(c.lo[1], 8)}];
    }
  }
  return wall;
}

// Writes a w x h RGB PNG row by row from the top, with a row stride of w * 3 bytes, taking each
// pixel's colour from at(x, y).
void writePicture(const fs::path& path, int w, int h, const std::function<std::array<unsigned char, 3>(int, int)>& at) {
  std::vector<unsigned char> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (unsigned char v : at(x, y)) rgb.push_back(v);
  ASSERT_TRUE(stbi_write_png(path.string().c_str(), w, h, 3, rgb.data(), w * 3));
}

// The mosaic road of the settings page without its widgets: the page's engine argument, the
// engine run in this process, and the page's end of the run, for real catalogues and pictures
// of the photos folder.
struct MosaicRoad {
  // Declared first, so the paths and catalogues below are built from a folder that already exists.
  TempDir dir;
  fs::path assets = dir.path() / "Assets";
  fs::path photos = dir.path() / "photos";
  Catalogs catalogs = loadCatalogs(testing::assetDir());
  ldrawcheck::Catalogue partGeometry = ldrawcheck::Catalogue::load(fs::path(testing::assetDir()) / "parts.json");
  MosaicRoad() {
    fs::create_directory(assets);
    fs::create_directory(photos);
    // The engine is given this asset folder, so it must hold the catalogue files the run needs.
    testing::copyCatalogueAssets(assets);
    // a photo-like picture: a sky darkening upward, a sun and green hills, 4:3
    writePicture(photos / "photo.png", 32, 24, [](int x, int y) -> std::array<unsigned char, 3> {
      // A sun: the pixels whose squared distance from (21, 10) is under 12.
      if ((x - 21) * (x - 21) + (y - 10) * (y - 10) < 12) return {255, 230, 80};
      // Hills below a wave that rises and falls by 2 pixels around row 15.
      if (y > 15 + 2 * std::sin(x * 0.5)) return {static_cast<unsigned char>(40 + 3 * x), 120, 40};
      return {static_cast<unsigned char>(70 + 7 * y), static_cast<unsigned char>(50 + 5 * y), 200};
    });
    // One pixel, so the whole wall is built from a single colour.
    writePicture(photos / "one.png", 1, 1, [](int, int) -> std::array<unsigned char, 3> { return {51, 102, 204}; });
  }

  // Runs a mosaic as the settings page would: the width is read from its text, the page's engine
  // argument is filled, the engine runs, and its last output line is passed to finishMosaic.
  MosaicOutcome generate(const char* picture, const std::string& widthText) {
    MosaicWidth typed = readMosaicWidth(widthText);
    EXPECT_TRUE(typed.width) << typed.refusal;
    // A refused width is reported above and gives an empty outcome, so no engine runs.
    if (!typed.width) return {};
    Store store;
    store.mwidth = *typed.width;
    OrderedJson ep = epTemplate();
    // The asset folder is given with a trailing slash.
    fillEp(ep, store, catalogs, assets.string() + "/", true, RunPictures{(photos / picture).string(), {}, false});
    testing::EngineResult r = testing::runEngineInProcess({jsonText(ep)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = splitLines(r.out);
    // The result line is the last line of output; no output passes "", which finishMosaic refuses
    // for having no result line.
    return finishMosaic(lines.empty() ? "" : lines.back(), *mosaicPictureNames((photos / picture).string()), assets);
  }
};

// Every width builds a wall one stud deep whose face has exactly one element on every stud x
// plate cell, as wide and as tall as the result page says, from a photo and from a single pixel.
void expectFlatWholeWalls(MosaicRoad& road, int width) {
  // Both a photo-like picture and a single pixel must give a whole wall at the same width.
  for (const char* picture : {"photo.png", "one.png"}) {
    SCOPED_TRACE(std::string(picture) + " at " + std::to_string(width) + " studs");
    MosaicOutcome o = road.generate(picture, std::to_string(width));
    ASSERT_TRUE(o.ok) << o.cause;
    WallReadBack wall = readWall(o.resultFile, road.partGeometry);
    // A flat wall: every element in one stud column of depth, none sideways, and every face cell
    // covered exactly once.
    EXPECT_EQ(wall.depths.size(), 1u);
    EXPECT_EQ(wall.sideways, 0);
    EXPECT_EQ(wall.emptyCells(), 0);
    EXPECT_EQ(wall.doubledCells(), 0);
    // The wall read back must be as wide and as tall as the outcome says the engine wrote.
    EXPECT_EQ(Num::whole(wall.width()), o.size.width);
    EXPECT_EQ(wall.height(), o.size.plates);
    // Removing the result keeps the photos folder from filling, so each width saves under the
    // picture's plain name.
    fs::remove(o.resultFile);
  }
}

TEST(MosaicWalls, EveryWidthFromOneTo64IsFlatWholeAndAsBigAsThePageSays) {
  MosaicRoad road;
  // One road is shared by all 64 widths, so the catalogues are loaded once.
  for (int width = 1; width <= 64; ++width) expectFlatWholeWalls(road, width);
}

class WideMosaic : public ::testing::TestWithParam<int> {};
TEST_P(WideMosaic, IsFlatWholeAndAsBigAsThePageSays) {
  MosaicRoad road;
  expectFlatWholeWalls(road, GetParam());
}
// 300 is the widest width readMosaicWidth accepts, and 299 is one below it; each of these widths
// builds its own road.
INSTANTIATE_TEST_SUITE_P(Widths, WideMosaic, ::testing::Values(100, 299, 300));

}  // namespace
}  // namespace kelvaro::frontend
