/*
 * Tests the mosaic helpers: reading and checking the width, deriving the height in plates and
 * bricks from width and aspect ratio, naming the result from the picture path, parsing the
 * engine's result line, and finishing a run. The MosaicRun fixture builds an asset folder holding
 * a working file, with a picture folder beside it. The finish tests pass its result lines and
 * picture names to finishMosaic, then check where the working file ended up. The failure cases
 * also check that nothing reaches the picture folder and that the working file stays where it was.
 */
#include "frontend/tools/core/mosaic.h"

#include <gtest/gtest.h>

#include <set>

#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;
using kelvaro::testing::fileNames;
using kelvaro::testing::readFile;
using kelvaro::testing::TempDir;
using kelvaro::testing::writeFile;

// Reads a width text for the size tests; a text that does not read is reported as a test failure,
// but a default Num is still returned so the loop can go on to the remaining cases.
Num width(std::string_view text) {
  std::optional<Num> w = readMosaicWidth(text);
  EXPECT_TRUE(w) << text;
  return w.value_or(Num{});
}

TEST(MosaicSize, PlatesAndBricksFromTheWidthAndTheAspectRatio) {
  struct Case {
    const char* width;
    double ratio;
    long long plates;
    const char* bricks;
  };
  // The expectations give 2.5 plates per stud of height, with bricks as plates over three, written
  // as a whole number and thirds: 40 x 0.75 is 30 studs tall, so 75 plates and 25 bricks; 40 x 1.0
  // gives 100 plates, so 33 1/3 bricks.
  for (Case c : {Case{"40", 0.75, 75, "25"}, Case{"40", 1.0, 100, "33 1/3"}, Case{"40", 1.01, 101, "33 2/3"},
                 Case{"5", 1.0, 12, "4"},  // 12.5 plates: the half goes to the even neighbour
                 Case{"7", 1.0, 18, "6"},  // 17.5 likewise
                 Case{"3", 1.0, 8, "2 2/3"}, Case{"40", 0.6666666666666666, 67, "22 1/3"},
                 Case{"300", 0.6666666666666666, 500, "166 2/3"}, Case{"40.5", 0.75, 76, "25 1/3"},
                 Case{"1", 0.0001, 0, "0"}}) {
    // Each size is expected to exist, even for a ratio as small as 0.0001, which gives 0 plates
    // and "0" bricks.
    std::optional<MosaicSize> size = mosaicSize(width(c.width), c.ratio);
    ASSERT_TRUE(size);
    EXPECT_EQ(size->plates, c.plates) << c.width << " x " << c.ratio;
    EXPECT_EQ(size->bricks, c.bricks) << c.width << " x " << c.ratio;
  }
  // A whole number of bricks is written with no fraction at all.
  EXPECT_EQ(bricksText(99), "33");
  EXPECT_EQ(mosaicSummaryText(*mosaicSize(width("40"), 0.75), "1200"),
            "Created a mosaic 40 studs wide and 25 bricks tall using 1200 parts.");
  EXPECT_EQ(mosaicSummaryText(*mosaicSize(width("40.5"), 0.75), "10"),
            "Created a mosaic 40.5 studs wide and 25 1/3 bricks tall using 10 parts.");
  EXPECT_EQ(mosaicSavedText("photos"), "Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file.");
}

TEST(MosaicSize, RatioOfAThreeHundredByTwoHundredPictureReadsBackExactly) {
  std::string cause;
  // The result line holds the working file, the parts count and the ratio, separated by a repeated
  // bracketed marker.
  std::optional<MosaicResultLine> line =
      parseMosaicResultLine("/a/KelvaroWorking14.30.00.ldr (8965429) 1200 (8965429) 0.6666666666666666", cause);
  ASSERT_TRUE(line) << cause;
  // This is an exact comparison, so the ratio text must read back to the very double that 200.0 /
  // 300.0 yields, not merely a close one.
  EXPECT_EQ(line->ratio, 200.0 / 300.0);
  EXPECT_EQ(line->workingFile, "/a/KelvaroWorking14.30.00.ldr");
  EXPECT_EQ(line->partsPlaced, "1200");
}

TEST(MosaicWidth, OnlyFiniteNumbersFromOneToThreeHundredStuds) {
  struct Case {
    const char* text;
    bool ok;
    const char* shown;  // the width's text when it is accepted
  };
  // The accepted text is written from the parsed value rather than copied: blanks and a leading
  // plus are dropped, and "4e1" or "40." come back as "40.0". Widths below one, above 300, hex,
  // units and inner blanks are refused.
  for (Case c : {Case{"40", true, "40"}, Case{" 40\t", true, "40"}, Case{"+7", true, "7"}, Case{"1", true, "1"},
                 Case{"300", true, "300"}, Case{"40.5", true, "40.5"}, Case{"4e1", true, "40.0"},
                 Case{"40.", true, "40.0"}, Case{"300.0", true, "300.0"}, Case{"0", false, ""},
                 Case{"-1", false, ""}, Case{"0.5", false, ""}, Case{".5", false, ""}, Case{"nan", false, ""},
                 Case{"inf", false, ""}, Case{"-Infinity", false, ""}, Case{"1e400", false, ""},
                 Case{"301", false, ""}, Case{"300.0001", false, ""}, Case{"forty", false, ""},
                 Case{"", false, ""}, Case{"4 0", false, ""}, Case{"40px", false, ""}, Case{"0x20", false, ""},
                 Case{"e5", false, ""}, Case{"5e", false, ""}}) {
    SCOPED_TRACE(c.text);
    MosaicWidthCheck check = checkMosaicWidth(c.text);
    EXPECT_EQ(check.width.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(check.width->text(), c.shown);
      EXPECT_TRUE(check.title.empty());
    } else {
      EXPECT_EQ(check.title, "Mosaic width must be a number from 1 to 300 studs");
      EXPECT_FALSE(check.cause.empty());
    }
  }
  // the preference pages only need the text to read as a number
  EXPECT_EQ(readMosaicWidth("0"), Num::whole(0));
  EXPECT_EQ(readMosaicWidth(" 40.5 "), Num::real(40.5));
  EXPECT_FALSE(readMosaicWidth("nan"));
  EXPECT_FALSE(readMosaicWidth("forty"));
}

TEST(MosaicNames, ResultNameAndFolderFromThePicturePath) {
  struct Case {
    const char* path;
    const char* folderPath;
    const char* folderName;
    const char* baseName;
  };
  // The base name drops the last extension and then any remaining points ("my.photo.jpg" gives
  // "myphoto"). Backslashes also split the folders, and a picture at the root has an empty folder
  // name.
  for (Case c : {Case{"/photos/cat.png", "/photos/", "photos", "cat"},
                 Case{"/home/u/my.photo.jpg", "/home/u/", "u", "myphoto"},
                 Case{"/home/u/sunset", "/home/u/", "u", "sunset"},
                 Case{"C:\\Pictures\\a.b.png", "C:\\Pictures\\", "Pictures", "ab"},
                 Case{"/cat.png", "/", "", "cat"}}) {
    SCOPED_TRACE(c.path);
    std::optional<MosaicPictureNames> names = mosaicPictureNames(c.path);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->folderPath, c.folderPath);
    EXPECT_EQ(names->folderName, c.folderName);
    EXPECT_EQ(names->baseName, c.baseName);
  }
  // A bare file name with no folder part gives no names at all.
  EXPECT_FALSE(mosaicPictureNames("cat.png"));
}

// An asset folder with the engine's working file, and a picture folder beside it.
struct MosaicRun {
  // The directory is declared first so that the paths below, initialised in declaration order, can
  // already use it.
  TempDir dir;
  fs::path assets = dir.path() / "Assets";
  fs::path photos = dir.path() / "photos";
  // The file that line() names, so a result line built from it points at a real file in the asset
  // folder.
  fs::path working = assets / "KelvaroWorking14.30.00.ldr";
  MosaicRun() {
    fs::create_directory(assets);
    fs::create_directory(photos);
    writeFile(working, "0 mosaic\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n");
  }
  std::string line(const std::string& parts, const std::string& ratio) const {
    return working.string() + " (8965429) " + parts + " (8965429) " + ratio;
  }
  MosaicPictureNames picture(const char* name) const { return *mosaicPictureNames((photos / name).string()); }
};

TEST(MosaicFinish, MovesTheWorkingFileBesideThePictureUnderTheNextFreeName) {
  MosaicRun run;
  // The existing cat.ldr and cat1.ldr push the result to cat2.ldr, and both must stay untouched.
  writeFile(run.photos / "cat.ldr", "older mosaic");
  writeFile(run.photos / "cat1.ldr", "another");
  MosaicOutcome o = finishMosaic(run.line("1200", "0.75"), width("40"), run.picture("cat.png"), run.assets);
  ASSERT_TRUE(o.ok) << o.cause;
  EXPECT_EQ(o.resultFile, run.photos / "cat2.ldr");
  EXPECT_EQ(readFile(o.resultFile), "0 mosaic\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n");
  EXPECT_EQ(readFile(run.photos / "cat.ldr"), "older mosaic");
  EXPECT_EQ(readFile(run.photos / "cat1.ldr"), "another");
  EXPECT_FALSE(fs::exists(run.working));
  EXPECT_EQ(o.summary, "Created a mosaic 40 studs wide and 25 bricks tall using 1200 parts.");
  EXPECT_EQ(o.savedText, "Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file.");
  EXPECT_EQ(o.size.plates, 75);
  EXPECT_EQ(o.partsPlaced, "1200");

  // a picture name without a point keeps its whole name
  writeFile(run.working, "second");
  MosaicOutcome plain = finishMosaic(run.line("7", "1.0"), width("3"), run.picture("sunset"), run.assets);
  ASSERT_TRUE(plain.ok) << plain.cause;
  EXPECT_EQ(plain.resultFile, run.photos / "sunset.ldr");
}

TEST(MosaicFinish, FailedRunsMoveNothing) {
  struct Case {
    const char* name;
    std::string line;
    const char* title;
    const char* cause;
  };
  MosaicRun run;
  const std::string working = run.working.string();
  writeFile(run.dir.path() / "elsewhere.ldr", "not the engine's");
  // Each case fails before anything moves: afterwards the picture folder is empty and the asset
  // folder holds only the working file. The missing-file case names gone.ldr, not the working
  // file.
  for (const Case& c : {
           Case{"no elements", run.line("0", "0.75"), "Mosaic generation failed: no parts were placed",
                "placed no elements"},
           Case{"no result line", "", "Mosaic generation failed", "without a result line"},
           Case{"two fields", working + " (8965429) 12", "Mosaic generation failed", "2 fields"},
           Case{"four fields", run.line("12", "0.75") + " (8965429) x", "Mosaic generation failed", "4 fields"},
           Case{"count not a number", run.line("many", "0.75"), "Mosaic generation failed", "\"many\""},
           Case{"ratio not a number", run.line("12", "tall"), "Mosaic generation failed", "\"tall\""},
           Case{"ratio nan", run.line("12", "nan"), "Mosaic generation failed", "\"nan\""},
           Case{"file outside the asset folder",
                (run.dir.path() / "elsewhere.ldr").string() + " (8965429) 12 (8965429) 0.75",
                "Mosaic generation failed", "not an LDraw file in the asset folder"},
           Case{"missing file", (run.assets / "gone.ldr").string() + " (8965429) 12 (8965429) 0.75",
                "Mosaic generation failed", "gone.ldr"},
       }) {
    SCOPED_TRACE(c.name);
    // Every case uses the same picture and width, so only the result line decides the failure.
    MosaicOutcome o = finishMosaic(c.line, width("40"), run.picture("cat.png"), run.assets);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.title, c.title);
    EXPECT_NE(o.cause.find(c.cause), std::string::npos) << o.cause;
    EXPECT_TRUE(o.resultFile.empty());
    EXPECT_TRUE(fileNames(run.photos).empty());
    EXPECT_EQ(fileNames(run.assets), std::set<std::string>{"KelvaroWorking14.30.00.ldr"});
  }
  // a picture folder that no longer exists: the working file stays in the asset folder
  MosaicOutcome o = finishMosaic(run.line("12", "0.75"), width("40"),
                                 *mosaicPictureNames((run.dir.path() / "gone" / "cat.png").string()), run.assets);
  EXPECT_FALSE(o.ok);
  EXPECT_NE(o.cause.find("No such file or directory"), std::string::npos) << o.cause;
  EXPECT_TRUE(fs::exists(run.working));
}

}  // namespace
}  // namespace kelvaro::frontend
