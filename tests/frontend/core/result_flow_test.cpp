/*
 * Checks the steps after an engine run: where each "back" button leads, how the engine's result
 * line is accepted or refused, what the result page and pictures note say, and the save name the
 * save dialog suggests. Each table case starts from a fresh Store or FrontState, so no case sees
 * another's fields. takeResultLine and takeEngineReason fill the FrontState that resultPage then
 * reads, and the tests call them in that order.
 */
#include "frontend/core/result_flow.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;

// Gives a FrontState whose asset folder is the given directory, with its log folder inside it and
// empty catalogues, so result lines can be checked against a real temporary folder.
FrontState runIn(const fs::path& assets) {
  Folders f;
  f.assets = assets;
  f.logs = assets / "Logs";
  return FrontState(f, Catalogs{});
}

// Only the kvvs format makes the two ways back differ: after generation it always returns to the
// studs-up settings, while the result page returns to the terrain when the landscape is on.
TEST(ResultFlow, TheWaysBackLeadToTheTerrainOrTheStylesSettings) {
  const struct {
    const char* format;
    bool landscape, snot;
    RunBack generation, result;
  } cases[] = {
      {"obj", false, false, RunBack::studsUpSettings, RunBack::studsUpSettings},
      {"stl", false, true, RunBack::snotSettings, RunBack::snotSettings},
      {"obj", true, true, RunBack::terrain, RunBack::terrain},
      {"kvvs", false, false, RunBack::studsUpSettings, RunBack::studsUpSettings},
      {"kvvs", true, true, RunBack::studsUpSettings, RunBack::terrain},
  };
  for (const auto& c : cases) {
    Store s;
    s.fileFormat = c.format;
    s.doLandscape = c.landscape;
    s.doSNOT = c.snot;
    // The streamed format and flags name the failing row, because one loop runs every case.
    EXPECT_EQ(generationBack(s), c.generation) << c.format << c.landscape << c.snot;
    EXPECT_EQ(resultBack(s), c.result) << c.format << c.landscape << c.snot;
  }
}

// A line is taken only when it splits into exactly three fields and its first field names an
// existing .ldr file in the asset folder. A text file, a missing file, or a file in another folder
// is refused with the same message.
TEST(ResultFlow, AResultLineIsTakenOnlyWithThreeFieldsAndAWorkingFileInTheAssetFolder) {
  testing::TempDir assets, elsewhere;
  const std::string working = (assets.path() / "KelvaroWorking01.ldr").string();
  testing::writeFile(working, "0 model\n");
  testing::writeFile(assets.path() / "notes.txt", "x");
  testing::writeFile(elsewhere.path() / "other.ldr", "0 model\n");
  // The separator carries spaces on both sides, so joining fields with it gives exactly what
  // splitResult expects.
  const std::string sep = " (8965429) ";
  const struct {
    std::string line;
    const char* fatal;  // nullptr: taken
  } cases[] = {
      {working + sep + "12" + sep + "Created a model.$Time elapsed: 2s", nullptr},
      {working + sep + "12", "the engine's result line has 2 fields: \""},
      {working + sep + "1" + sep + "a" + sep + "b", "the engine's result line has 4 fields: \""},
      {"", "the engine's result line has 0 fields: \""},
      {(elsewhere.path() / "other.ldr").string() + sep + "1" + sep + "x", "the engine's result names no LDraw file"},
      {(assets.path() / "notes.txt").string() + sep + "1" + sep + "x", "the engine's result names no LDraw file"},
      {(assets.path() / "gone.ldr").string() + sep + "1" + sep + "x", "the engine's result names no LDraw file"},
      {"/etc/passwd" + sep + "1" + sep + "x", "the engine's result names no LDraw file"},
  };
  for (const auto& c : cases) {
    FrontState run = runIn(assets.path());
    std::optional<std::string> fatal = takeResultLine(run, c.line);
    if (!c.fatal) {
      // On success the path, the parts count and the text are copied, and each '$' in the text
      // becomes a line break.
      EXPECT_FALSE(fatal) << *fatal;
      EXPECT_EQ(run.tempFileName, working);
      EXPECT_EQ(run.partsPlaced, "12");
      EXPECT_EQ(run.finalText, "Created a model.\nTime elapsed: 2s");
      continue;
    }
    ASSERT_TRUE(fatal) << c.line;
    // rfind with position 0 is a prefix test, because each message continues with the line or path
    // it refused.
    EXPECT_EQ(fatal->rfind(c.fatal, 0), 0u) << *fatal;
    // A refused line leaves no working file behind for the result page to offer for saving.
    EXPECT_EQ(run.tempFileName, "");
  }
}

// Success needs a parts count that is neither empty, "0", nor a count small enough to be warned
// about ("3" fails, "12" succeeds). The LDraw note is hidden when nothing was placed and when the
// engine gave its own reason.
TEST(ResultFlow, TheResultPageSaysSuccessOnlyForPlacedElementsOfAModelLargeEnough) {
  const char* note =
      "Your model will be saved as an LDraw (.ldr) file.\nLDraw files can be imported into Studio, MecaBricks, LDD, "
      "and LDraw programs.";
  const struct {
    const char* parts;
    const char* summary;
    bool engineReason;
    bool success;
    const char* note;
  } cases[] = {
      {"12", "Created a model with 12 elements.", false, true, note},
      {"0", "Generation has failed. Your model may be too small at the length you selected.", false, false, ""},
      {"3", "Created a model that may be too small.", false, false, note},
      {"", "", false, false, note},
      {"", "The model /m/cube.obj has no vertices.", true, false, ""},
      {"", "Generation preferences: the key \"grid\" must be at least 1, not 0", true, false, ""},
  };
  for (const auto& c : cases) {
    testing::TempDir assets;
    FrontState run = runIn(assets.path());
    if (c.engineReason) {
      // Stale values from an earlier run check that takeEngineReason clears the working file name.
      run.tempFileName = "left from an earlier run";
      run.partsPlaced = "5";
      takeEngineReason(run, c.summary);
      EXPECT_EQ(run.tempFileName, "");
    } else {
      run.partsPlaced = c.parts;
      run.finalText = c.summary;
    }
    ResultPage page = resultPage(run, c.engineReason);
    EXPECT_EQ(page.success, c.success) << c.summary;
    EXPECT_EQ(page.title, c.success ? "Generation complete." : "Generation unsuccessful.");
    EXPECT_EQ(page.summary, c.summary);
    EXPECT_EQ(page.note, c.note) << c.summary;
  }
}

// Pictures the run could not use are said in one line under the summary; the model was built.
TEST(ResultFlow, PicturesThatCouldNotBeUsedAreSaidInOneLine) {
  const std::string failed =
      "The model's textures could not be used (its material file or a picture could not be read), so it was built "
      "without its colours.";
  // When the material file fails, one fixed sentence is used whatever pictures are listed. Missing
  // pictures are named in order, with the sentence made singular or plural to match.
  EXPECT_EQ(picturesNote(true, {"wood.jpg"}), failed);
  EXPECT_EQ(picturesNote(false, {}), "");
  EXPECT_EQ(picturesNote(false, {"wood.jpg"}),
            "The picture wood.jpg named by the model's material file was not found, so the faces it colours were "
            "built without it.");
  EXPECT_EQ(picturesNote(false, {"wood.jpg", "bark.png"}),
            "The pictures wood.jpg, bark.png named by the model's material file were not found, so the faces they "
            "colour were built without them.");
  testing::TempDir assets;
  FrontState run = runIn(assets.path());
  run.partsPlaced = "746";
  run.finalText =
      "Created a model with dimensions 20 x 9 x 20 studs using 746 elements in 12 shapes.\nTime elapsed: 3s";
  run.picturesNote = failed;
  ResultPage page = resultPage(run, false);
  EXPECT_TRUE(page.success);
  // The pictures note goes after the engine's text on a new line. The count below checks that it
  // takes exactly one line.
  EXPECT_EQ(page.summary, run.finalText + "\n" + failed);
  EXPECT_EQ(std::count(failed.begin(), failed.end(), '\n'), 0);
  // the engine's own reason stands alone
  EXPECT_EQ(resultPage(run, true).summary, run.finalText);
}

// The name stops before the first point, so "castle.big" gives "castle". A kvvs model instead gets
// " restructured.ldr" after that stem. An empty stem falls back to "sculpture", and a name without
// a point is kept whole.
TEST(ResultFlow, TheSaveDialogSuggestsTheModelsNameUpToItsFirstPoint) {
  const struct {
    const char* file;
    const char* format;
    const char* suggested;
  } cases[] = {
      {"cube.obj", "obj", "cube"},
      {"castle.big.kvvs", "kvvs", "castle restructured.ldr"},
      {".obj", "obj", "sculpture"},
      {"robot", "stl", "robot"},
  };
  for (const auto& c : cases) {
    Store s;
    s.fileName3D = c.file;
    s.fileFormat = c.format;
    EXPECT_EQ(suggestedSaveName(s), c.suggested);
  }
  EXPECT_EQ(saveFailedNote("No such file or directory"),
            "The model could not be saved: No such file or directory\nIt is still in the asset folder; try another "
            "place.");
}

}  // namespace
}  // namespace kelvaro::frontend
