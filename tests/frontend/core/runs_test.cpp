/*
 * Checks the pieces that run the estimator and the engine as child programs and read their output.
 * These are the estimate sentence, the preferences argument, the stamped and leaded failure
 * reasons, the estimate line, the estimator's preferences, and the classing and splitting of
 * engine output lines. The last test ties the frontend's result marks to the engine's copies so
 * both sides split the result line the same way.
 */
#include "frontend/core/runs.h"

#include <cmath>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/result_line.h"
#include "frontend/core/json_text.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

// The expected minutes match the estimate divided by 420, with ties going to the even count. So
// 630 (1.5) and 1050 (2.5) both read 2, and 4200 reads 10. Below 140 the sentence says seconds,
// and anything under half a minute reads "less than 1 minute". From 4.2e17 (1e15 minutes), and for
// infinity and NaN, it says "far too long".
TEST(Estimate, TheSentenceForTheEstimatorsSeconds) {
  const struct {
    double seconds;
    const char* sentence;
  } cases[] = {
      {139, "With current settings, the sculpture will take a few seconds to generate."},
      {140, "With current settings, the sculpture will take less than 1 minute to generate."},
      {210, "With current settings, the sculpture will take less than 1 minute to generate."},
      {217, "With current settings, the sculpture will take roughly 1 minute to generate."},
      {630, "With current settings, the sculpture will take roughly 2 minutes to generate."},
      {1050, "With current settings, the sculpture will take roughly 2 minutes to generate."},
      {4200, "With current settings, the sculpture will take roughly 10 minutes to generate."},
      // estimates too large to count in minutes
      {4.2e17 - 4200, "With current settings, the sculpture will take roughly 999999999999990 minutes to generate."},
      {4.2e17, "With current settings, the sculpture will take far too long to generate."},
      {1e300, "With current settings, the sculpture will take far too long to generate."},
      {std::numeric_limits<double>::max(), "With current settings, the sculpture will take far too long to generate."},
      {std::numeric_limits<double>::infinity(),
       "With current settings, the sculpture will take far too long to generate."},
      {std::nan(""), "With current settings, the sculpture will take far too long to generate."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(estimateSentence(frontSeconds(Estimate{"", c.seconds})), c.sentence) << c.seconds;
}

// argumentLimit counts the terminating NUL. So a text of argumentLimit - 1 bytes is passed as is,
// and one of argumentLimit bytes goes through a file.
TEST(ChildArgument, PreferencesLongerThanOneArgumentGoThroughAFile) {
  testing::TempDir dir;
  std::vector<std::filesystem::path> temporaries;
  std::string error;
  // the text and its terminating NUL fit: the text itself
  const std::string fits(argumentLimit - 1, 'a');
  EXPECT_EQ(preferencesArgument(fits, dir.path(), temporaries, error), fits);
  EXPECT_TRUE(temporaries.empty());
  // one byte more: "@" and a file of its own holding the text
  const std::string longer(argumentLimit, 'b');
  // Two calls with the same text must each make a new file and append it to temporaries, so runs
  // at the same time never share a file.
  for (int run = 0; run < 2; ++run) {
    auto argument = preferencesArgument(longer, dir.path(), temporaries, error);
    ASSERT_TRUE(argument);
    ASSERT_EQ(temporaries.size(), std::size_t(run + 1));
    EXPECT_EQ(*argument, "@" + temporaries.back().string());
    EXPECT_EQ(testing::readFile(temporaries.back()), longer);
  }
  EXPECT_NE(temporaries[0], temporaries[1]);  // two runs side by side: two files
  // If the folder cannot be written, the call gives no argument, puts the system's message in
  // error, and adds nothing to temporaries.
  EXPECT_FALSE(preferencesArgument(longer, dir.path() / "missing", temporaries, error));
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_EQ(temporaries.size(), 2u);
}

TEST(ChildMessages, TheEnginesStampedReasonAndTheEstimatorsLeadedOne) {
  // The reason is the text after a "YYYY/MM/DD HH:MM:SS " stamp on the last stamped line. Earlier
  // stamped lines, unstamped lines, CR before LF, an empty text after the stamp, dashes in the
  // date and a stamp without seconds are all handled or ignored.
  EXPECT_EQ(engineReason("2024/05/01 09:07:03 The model m.obj has no vertices.\n"), "The model m.obj has no vertices.");
  EXPECT_EQ(engineReason("noise\n2024/05/01 09:07:03 first\r\n2024/12/31 23:59:59 second\nafter\n\n"), "second");
  for (const char* none :
       {"", "\n\n", "no stamp\n", "2024/05/01 09:07:03 \n", "2024-05-01 09:07:03 dashes\n", "2024/05/01 09:07 short\n"})
    EXPECT_EQ(engineReason(none), "") << none;

  // the estimator's last line, read by its lead; a line without one is never shown
  using Whose = EstimatorFailure::Whose;
  // Blank and space-only trailing lines are skipped. Only a last line led by lowercase "model:" or
  // "settings:" with text after it names the model or the settings. Anything else counts as a
  // fault of the program and has no reason to show.
  const struct {
    const char* text;
    Whose whose;
    const char* reason;
  } cases[] = {
      {"model: The model /m/a.obj has no faces.\n", Whose::model, "The model /m/a.obj has no faces."},
      {"earlier\nsettings: The domain of 1e+300 x 5 x 5 studs is too large to build.\r\n\n \n", Whose::settings,
       "The domain of 1e+300 x 5 x 5 studs is too large to build."},
      {"model: first\nEstimator preferences: the key \"dim\" must be a number\n", Whose::program, ""},
      {"model:\n", Whose::program, ""},
      {"Model: capitals are no lead\n", Whose::program, ""},
      {"", Whose::program, ""},
      {"\n\n", Whose::program, ""},
  };
  for (const auto& c : cases) {
    EstimatorFailure f = estimatorFailure(c.text);
    EXPECT_EQ(f.whose, c.whose) << c.text;
    EXPECT_EQ(f.reason, c.reason) << c.text;
  }
}

TEST(Estimate, ExactlyTwoFieldsAndAFiniteNumber) {
  // The clock field is kept as text, and the seconds field must parse as a finite number. Missing,
  // extra or empty fields are refused, and so are NaN and infinity.
  auto e = readEstimateLine("0:02:44,1148.5");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->clock, "0:02:44");
  EXPECT_EQ(e->seconds, 1148.5);
  for (const char* bad : {"", "0:00:10", "1,2,3", "x,abc", "0:00:01,nan", "0:00:01,inf", "0:00:01,"})
    EXPECT_FALSE(readEstimateLine(bad)) << bad;
}

TEST(Estimate, ThePreferencesOfTheEstimator) {
  Store s;
  s.filePath = "/m/a.stl";
  s.fileFormat = "stl";
  s.doSNOT = true;
  Catalogs c;
  // The exact text also fixes the key order. The sculpture is always sent as the active set, at 30
  // studs.
  EXPECT_EQ(jsonText(estimatorPrefs(s, c)),
            "{\"color\": false, \"SNOT\": true, \"format\": \"stl\", \"active\": 0, \"dim\": 30, \"path\": "
            "\"/m/a.stl\", \"obj_scale\": false, \"obj_scale_factor\": 1}");
  // model units count for a sculpture only: a landscape is sized by the sculptor
  s.objScale = true;
  EXPECT_EQ(estimatorPrefs(s, c)["obj_scale"], true);
  s.doLandscape = true;
  EXPECT_EQ(estimatorPrefs(s, c)["obj_scale"], false);
}

TEST(EngineOutput, ShownLinesAndTheResultLine) {
  EngineLines lines;
  using T = EngineLines::Take;
  // A line is shown unless it contains "FINISHED" without being exactly "FINISHED". Only the line
  // after that exact line is the result line, and count includes every line given, dropped ones
  // too.
  EXPECT_EQ(lines.next("Kelvaro 2.3"), T::show);
  EXPECT_EQ(lines.next("Placed 12 FINISHED parts"), T::drop);
  EXPECT_EQ(lines.next("FINISHED!"), T::drop);
  EXPECT_FALSE(lines.finishedSeen());
  EXPECT_EQ(lines.next("FINISHED"), T::show);
  EXPECT_EQ(lines.next("/a/KelvaroWorking.ldr (8965429) 3 (8965429) Created"), T::result);
  EXPECT_EQ(lines.count(), 5);
}

TEST(EngineOutput, TheResultLineSplitsIntoItsFields) {
  EXPECT_THAT(splitResult("/a/x.ldr (8965429) 12 (8965429) Created a model$Time elapsed: 3s"),
              ::testing::ElementsAre("/a/x.ldr", "12", "Created a model$Time elapsed: 3s"));
  EXPECT_EQ(splitResult("a (8965429) b").size(), 2u);
  EXPECT_EQ(splitResult("a (8965429) b (8965429) c (8965429) d").size(), 4u);
  // A trailing separator yields an empty last field and is not trimmed, so takeResultLine sees
  // that field and can judge it.
  EXPECT_EQ(splitResult("a (8965429) b (8965429) ").back(), "");
}

// The engine writes its result line with its own copy of the marks the desktop program reads it by.
TEST(EngineOutput, TheEngineWritesTheMarksTheProgramReads) {
  EXPECT_EQ(kResultSeparator, kelvaro::kResultSeparator);
  EXPECT_EQ(kResultLineBreak, kelvaro::kResultLineBreak);
}

}  // namespace
}  // namespace kelvaro::frontend
