// The wall mosaic's and find and replace's page rules over the settings store.
#include <gtest/gtest.h>

#include "frontend/tools/core/find_replace_fields.h"
#include "frontend/tools/core/mosaic_fields.h"
#include "support/files.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

TEST(MosaicFields, APreferencePageTakesTheTickAlwaysAndTheWidthWhenItReads) {
  const struct {
    const char* text;
    bool taken;
    Num width;
  } cases[] = {{"48", true, Num::whole(48)},     {" 40.5 ", true, Num::real(40.5)}, {"0", true, Num::whole(0)},
               {"forty", false, Num::whole(40)}, {"", false, Num::whole(40)},       {"inf", false, Num::whole(40)}};
  for (const auto& c : cases) {
    Store s;
    EXPECT_EQ(takeMosaicSettings(s, false, c.text), c.taken) << c.text;
    EXPECT_FALSE(s.colorValidateMosaic) << c.text;
    EXPECT_EQ(s.mwidth, c.width) << c.text;
  }
}

TEST(MosaicFields, GenerateChecksTheWidthAndThePicturesFolderBeforeTheRun) {
  const char* widthTitle = "Mosaic width must be a number from 1 to 300 studs";
  const struct {
    const char* width;
    const char* picture;
    const char* title;  // nullptr: the run starts
    const char* cause;
  } cases[] = {
      {"40", "/photos/cat.png", nullptr, nullptr},
      {" 300 ", "/photos/my.cat.jpg", nullptr, nullptr},
      {"1", "/photos/sunset", nullptr, nullptr},
      {"0", "/photos/cat.png", widthTitle, "the width 0 is not from 1 to 300 studs"},
      {"301", "/photos/cat.png", widthTitle, "the width 301 is not from 1 to 300 studs"},
      {"-1", "/photos/cat.png", widthTitle, "the width -1 is not from 1 to 300 studs"},
      {"nan", "/photos/cat.png", widthTitle, "the width \"nan\" is not a number"},
      {"", "/photos/cat.png", widthTitle, "the width \"\" is not a number"},
      {"40", "cat.png", "Mosaic generation failed", "the picture \"cat.png\" names no folder"},
  };
  for (const auto& c : cases) {
    Store s;
    s.mosaicFile = c.picture;
    auto start = startMosaic(s, false, c.width);
    EXPECT_FALSE(s.colorValidateMosaic) << c.width;  // the tick is taken whatever follows
    if (!c.title) {
      ASSERT_TRUE(std::holds_alternative<MosaicRunStart>(start)) << c.width;
      EXPECT_EQ(std::get<MosaicRunStart>(start).width, s.mwidth);
      EXPECT_EQ(std::get<MosaicRunStart>(start).picture.folderName, "photos");
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<MosaicFailure>(start)) << c.width;
    EXPECT_EQ(std::get<MosaicFailure>(start).title, c.title);
    EXPECT_EQ(std::get<MosaicFailure>(start).cause, c.cause);
  }
  // a width refused is not taken
  Store s;
  startMosaic(s, true, "301");
  EXPECT_EQ(s.mwidth, Num::whole(40));
}

TEST(MosaicFields, ThePickedPictureIsRememberedAndTakenAgainWhileItIsAFile) {
  testing::TempDir dir;
  const std::string cat = (dir.path() / "cat.png").string();
  Store s;
  takeMosaicPicture(s, cat);
  EXPECT_EQ(s.mosaicFile, cat);
  EXPECT_EQ(s.filePathM.path, cat);
  Store next;
  next.filePathM.path = cat;
  EXPECT_FALSE(takeRememberedMosaicPicture(next));  // not there
  testing::writeFile(cat, "picture");
  EXPECT_TRUE(takeRememberedMosaicPicture(next));
  EXPECT_EQ(next.mosaicFile, cat);
}

TEST(FindReplaceFields, APickStartsAChainThatTheStoreCarriesFromReplacementToReplacement) {
  testing::TempDir dir;
  const std::string car = (dir.path() / "car.ldr").string();
  testing::writeFile(car, "0 Car\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
  Store s;
  pickLdrawFile(s, car);
  EXPECT_EQ(s.filePathFR.path, car);
  EXPECT_TRUE(s.frft);
  LocalStamp now;

  // refused: the chain is as it was
  FindReplaceOutcome refused = replaceFromPage(s, {"", "3002", ""}, now, "guide");
  EXPECT_EQ(refused.status, FindReplaceOutcome::Status::refused);
  EXPECT_TRUE(s.frft);
  EXPECT_EQ(s.currFrLdraw, "");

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
