// The wall mosaic's and find and replace's page rules over the settings store.
#include <gtest/gtest.h>

#include "frontend/tools/core/find_replace_fields.h"
#include "frontend/tools/core/mosaic_fields.h"
#include "support/files.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

TEST(MosaicFields, APreferencePageTakesTheTickAlwaysAndTheWidthWhenItReads) {
  // The refusal returned for each width that fails to read as a number from 1 to 300.
  const char* refusal = "Desired width (studs) must be a number from 1 to 300.";
  const struct {
    const char* text;
    const char* message;
    Num width;
  } cases[] = {{"48", "", Num::whole(48)},         {" 40.5 ", "", Num::real(40.5)}, {"0", refusal, Num::whole(40)},
               {"forty", refusal, Num::whole(40)}, {"", refusal, Num::whole(40)},   {"inf", refusal, Num::whole(40)}};
  // Each case uses a fresh Store, so a refused width leaves its default of 40. The text " 40.5 "
  // is trimmed and kept as a real number.
  for (const auto& c : cases) {
    Store s;
    // An empty message means the width was taken.
    EXPECT_EQ(takeMosaicSettings(s, false, c.text), c.message) << c.text;
    // The tick passed as false is stored whether or not the width reads.
    EXPECT_FALSE(s.colorValidateMosaic) << c.text;
    EXPECT_EQ(s.mwidth, c.width) << c.text;
  }
}

TEST(MosaicFields, GenerateChecksTheWidthAndThePicturesFolderBeforeTheRun) {
  testing::TempDir dir;
  const std::string photos = (dir.path() / "photos").string() + "/";
  std::filesystem::create_directory(photos);
  const std::string refusal = "Desired width (studs) must be a number from 1 to 300.";
  const std::string gone = (dir.path() / "gone").string() + "/";
  // Each case leads to one of three outcomes: the width is refused, the run fails with a title,
  // reason and cause, or the run starts.
  const struct {
    const char* width;
    std::string picture;
    std::string refusal;  // the width refused where it was typed
    const char* title;    // the run cannot be made
    std::string reason, cause;
  } cases[] = {
      {"40", photos + "cat.png", {}, nullptr, {}, {}},
      {" 300 ", photos + "my.cat.jpg", {}, nullptr, {}, {}},
      {"1", photos + "sunset", {}, nullptr, {}, {}},
      {"0", photos + "cat.png", refusal, nullptr, {}, {}},
      {"301", photos + "cat.png", refusal, nullptr, {}, {}},
      {"nan", photos + "cat.png", refusal, nullptr, {}, {}},
      {"", photos + "cat.png", refusal, nullptr, {}, {}},
      {"40", "cat.png", {}, "Mosaic generation failed", {}, "the picture \"cat.png\" names no folder"},
      {"40",
       gone + "cat.png",
       {},
       "Mosaic generation failed",
       "The mosaic cannot be saved beside its picture: the folder \"" + gone +
           "\" is not there any more (No such file or directory).",
       "The mosaic cannot be saved beside its picture: the folder \"" + gone +
           "\" is not there any more (No such file or directory)."},
  };
  for (const auto& c : cases) {
    Store s;
    s.mosaicFile = c.picture;
    // The result is a variant that holds a refusal, a failure or a run start.
    auto start = startMosaic(s, false, c.width);
    EXPECT_FALSE(s.colorValidateMosaic) << c.width;  // the tick is taken whatever follows
    if (!c.refusal.empty()) {
      ASSERT_TRUE(std::holds_alternative<MosaicRefusal>(start)) << c.width;
      EXPECT_EQ(std::get<MosaicRefusal>(start).message, c.refusal);
      EXPECT_EQ(s.mwidth, Num::whole(40)) << "a width refused is not taken";
    } else if (c.title) {
      ASSERT_TRUE(std::holds_alternative<MosaicFailure>(start)) << c.picture;
      EXPECT_EQ(std::get<MosaicFailure>(start).title, c.title);
      EXPECT_EQ(std::get<MosaicFailure>(start).reason, c.reason);
      EXPECT_EQ(std::get<MosaicFailure>(start).cause, c.cause);
    } else {
      ASSERT_TRUE(std::holds_alternative<MosaicRunStart>(start)) << c.width;
      EXPECT_EQ(std::get<MosaicRunStart>(start).width, s.mwidth);
      // folderName is the name of the folder holding the picture. A picture without an extension,
      // such as "sunset", still starts a run.
      EXPECT_EQ(std::get<MosaicRunStart>(start).picture.folderName, "photos");
    }
  }
}

TEST(MosaicFields, ThePickedPictureIsRememberedAndTakenAgainWhileItIsAFile) {
  testing::TempDir dir;
  const std::string cat = (dir.path() / "cat.png").string();
  Store s;
  // The pick is stored both as the current picture and as the remembered path.
  takeMosaicPicture(s, cat);
  EXPECT_EQ(s.mosaicFile, cat);
  EXPECT_EQ(s.filePathM.path, cat);
  Store next;
  next.filePathM.path = cat;
  // A remembered path is taken only while it names an existing file.
  EXPECT_FALSE(takeRememberedMosaicPicture(next));  // not there
  testing::writeFile(cat, "picture");
  EXPECT_TRUE(takeRememberedMosaicPicture(next));
  EXPECT_EQ(next.mosaicFile, cat);
}

TEST(FindReplaceFields, APickStartsAChainThatTheStoreCarriesFromReplacementToReplacement) {
  testing::TempDir dir;
  const std::string car = (dir.path() / "car.ldr").string();
  // The file holds two 3001 element lines, in colour 4 and colour 14.
  testing::writeFile(car, "0 Car\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
  Store s;
  // A pick sets the path and frft, which marks the start of a new chain.
  pickLdrawFile(s, car);
  EXPECT_EQ(s.filePathFR.path, car);
  EXPECT_TRUE(s.frft);
  LocalStamp now;

  // refused: the chain is as it was
  FindReplaceOutcome refused = replaceFromPage(s, {"", "3002", ""}, now, "guide");
  EXPECT_EQ(refused.status, FindReplaceOutcome::Status::refused);
  EXPECT_EQ(refused.refusedField, FrField::find);
  EXPECT_TRUE(s.frft);
  EXPECT_EQ(s.currFrLdraw, "");

  // The first replacement writes car1.ldr beside the picked file, clears frft and records car1.ldr
  // as the chain's file.
  FindReplaceOutcome first = replaceFromPage(s, {"3001", "3002", ""}, now, "guide");
  ASSERT_EQ(first.status, FindReplaceOutcome::Status::replaced) << first.cause;
  EXPECT_EQ(first.count, 2);
  EXPECT_FALSE(s.frft);
  EXPECT_EQ(s.currFrLdraw, (dir.path() / "car1.ldr").string());

  // the colour filter from the store: only the yellow brick, in the chain's result file
  EXPECT_TRUE(toggleColourFilter(s));
  FindReplaceOutcome second = replaceFromPage(s, {"3002", "3003", "14"}, now, "guide");
  ASSERT_EQ(second.status, FindReplaceOutcome::Status::replaced) << second.cause;
  EXPECT_EQ(second.count, 1);
  // A continued replacement writes into the chain's file instead of creating car2.ldr.
  EXPECT_EQ(second.resultFile, dir.path() / "car1.ldr");
  EXPECT_FALSE(toggleColourFilter(s));
  EXPECT_FALSE(s.doFRColor);

  // a new pick starts a new chain from the picked file
  pickLdrawFile(s, car);
  FindReplaceOutcome third = replaceFromPage(s, {"3001", "3004", ""}, now, "guide");
  EXPECT_EQ(third.resultFile, dir.path() / "car2.ldr");
}

}  // namespace
}  // namespace kelvaro::frontend
