/*
 * Tests where the instruction writer places its 0 STEP lines. writeSteps loads a TestRun with
 * element lines, each tagged with a grid group and a height key, and optionally with landscape
 * objects. It then runs fileWriteInstructions into a temporary file and returns the text. Cases
 * compare that text, or the per-step line counts from stepSizes, with hand-built expectations.
 * Further tests call countRuleHolds, Less, sortLines and objectLineKey directly.
 */
#include "engine/run/steps.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/base/lines.h"
#include "engine/run/ldraw_writer.h"
#include "support/core_fixtures.h"

namespace kelvaro {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Each step break is written as a newline then 0 STEP, and each element line is also led by a
// newline, so expected texts are element lines joined with S.
const std::string S = "\n0 STEP";

// One element line: grid goes to outputSNOT and key to outputRelativeY, pushed in the same loop as
// its buffered text.
struct Line {
  int grid;
  double key;
  std::string text;
};

// Buffers the lines as the element writers would and returns what the building steps write.
std::string writeSteps(const std::vector<Line>& lines, int partsPerStep, bool landscape = false,
                       const std::vector<std::string>& objects = {}) {
  testing::TestRun t;
  testing::TempDir dir;
  Settings& s = t.run.settings;
  s.instructions = true;
  s.partsPerStep = partsPerStep;
  s.landscape = landscape;
  for (const auto& l : lines) {
    t.run.outputSNOT.push_back(l.grid);
    t.run.outputRelativeY.push_back(l.key);
    placeBuffer(t.run.settings, t.run, "\n" + l.text);
  }
  for (const auto& o : objects) t.run.outputLSBuffer.push_back({o, 0, 0, 0});
  auto path = dir.path() / "steps.ldr";
  t.run.f = std::make_shared<WorkingFile>(path.string());
  fileWriteInstructions(t.run.settings, t.run);
  t.run.f->close();
  std::string text;
  readWholeFile(path, text);
  return text;
}

// n lines L1..Ln, all in one grid group at key 0, so after the first line only the count rule can
// break them.
std::vector<Line> oneHeight(int n, int grid = 5) {
  std::vector<Line> lines;
  for (int i = 1; i <= n; ++i) {
    std::string text(1, 'L');
    text += std::to_string(i);
    lines.push_back({grid, 0, text});
  }
  return lines;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// the number of lines in each step, in order
std::vector<int> stepSizes(const std::string& text) {
  // The first count holds the lines before the first STEP, and every STEP opens a new count; the
  // empty lines left by leading newlines are skipped.
  std::vector<int> sizes{0};
  for (const auto& line : splitLines(text)) {
    if (line.empty()) continue;
    if (line == "0 STEP") sizes.push_back(0);
    else ++sizes.back();
  }
  // Expected texts end with a STEP, so the last count is an empty tail; for an empty text this
  // leaves an empty list.
  sizes.pop_back();  // after the last STEP
  return sizes;
}

// Where the steps break in short runs of lines; a run at a step size above one ends with one
// step for each empty grid group after the upward one.
struct StepCase {
  const char* name;
  std::vector<Line> lines;
  int partsPerStep;
  std::string want;
};

class BuildingStepBreaks : public ::testing::TestWithParam<StepCase> {};

TEST_P(BuildingStepBreaks, FallWhereTheHeightsCountsAndGroupsSay) {
  const StepCase& c = GetParam();
  EXPECT_EQ(writeSteps(c.lines, c.partsPerStep), c.want);
}

// In the first case, L1 and L4 each open a height (0, then 8) and are followed by a step. L5
// closes group 5, and the five S at the end stand for the empty groups. NaN keys never equal each
// other, so n1 and n2 each act as a new height.
INSTANTIATE_TEST_SUITE_P(
    Cases, BuildingStepBreaks,
    ::testing::Values(StepCase{"HeightBreaksComeAfterTheFirstLineOfEachNewHeight",
                               {{5, 0, "L1"}, {5, 0, "L2"}, {5, 0, "L3"}, {5, 8, "L4"}, {5, 8, "L5"}},
                               1000,
                               "\nL1" + S + "\nL2\nL3\nL4" + S + "\nL5" + S + repeat(S, 5)},
                      StepCase{"StepSizeOneGivesOneStepPerLineAndNoneAtGroupEnds",
                               {{5, 0, "A"}, {5, 0, "B"}, {1, 4, "C"}},
                               1,
                               "\nA" + S + "\nB" + S + "\nC" + S},
                      StepCase{"StepSizeOneWithoutElementLinesLeavesTheHeaderAlone", {}, 1, ""},
                      StepCase{"AGroupEndingOnANewHeightEndsWithTwoSteps",
                               {{5, 0, "A"}, {5, 0, "B"}, {5, 8, "C"}},
                               100,
                               "\nA" + S + "\nB\nC" + S + S + repeat(S, 5)},
                      StepCase{"NanKeysSortLastAndAlwaysStartAStep",
                               {{5, kNaN, "n1"}, {5, 8, "b"}, {5, kNaN, "n2"}, {5, 0, "a"}},
                               1000,
                               "\na" + S + "\nb" + S + "\nn1" + S + "\nn2" + S + S + repeat(S, 5)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(BuildingSteps, CountBreaksAfterLines1And49And99) {
  std::string text = writeSteps(oneHeight(120), 50);
  EXPECT_EQ(stepSizes(text), (std::vector<int>{1, 48, 50, 21, 0, 0, 0, 0, 0}));
}

// A step size of 0 or below never breaks by count: steps follow heights and group ends only.
TEST(BuildingSteps, StepSizesOfZeroAndBelowBreakOnlyByHeightAndGroup) {
  // A opens height 0 and D opens height 16; D is also the group's last line, hence the doubled
  // STEP.
  std::vector<Line> lines = {{5, 0, "A"}, {5, 0, "B"}, {5, 0, "C"}, {5, 16, "D"}};
  const std::string want = "\nA" + S + "\nB\nC\nD" + S + S + repeat(S, 5);
  for (int pps : {0, -1, -2, -50}) EXPECT_EQ(writeSteps(lines, pps), want) << pps;
  // With no lines, each of the six grid groups still ends with one STEP.
  EXPECT_EQ(writeSteps({}, 0), repeat(S, 6));
}

// Groups are written in the order 5, 1, 2, 3, 4, 6, with lines sorted by ascending key inside each
// group; g5-a, g5-b and g5-c keep their input order at key 0. An empty group writes one STEP.
TEST(BuildingSteps, GroupsFollowGridOrderAndSortByKeyKeepingEqualKeysInOrder) {
  std::vector<Line> lines = {
      {1, 8, "g1-high"}, {6, -4, "g6"},  {5, 16, "g5-top"}, {1, 0, "g1-low"},
      {5, 0, "g5-a"},    {5, 0, "g5-b"}, {3, 2, "g3"},      {5, 0, "g5-c"},
  };
  EXPECT_EQ(writeSteps(lines, 1000),
            "\ng5-a" + S + "\ng5-b\ng5-c\ng5-top" + S + S +  // group 5
                "\ng1-low" + S + "\ng1-high" + S + S +       // group 1
                S +                                          // group 2, empty
                "\ng3" + S + S +                             // group 3
                S +                                          // group 4, empty
                "\ng6" + S + S);                             // group 6
}

// Objects follow the grid groups after one extra STEP, last object first, and each object ends
// with a STEP, the empty one included. Within an object, lines run from highest fourth field to
// lowest: D's x counts as 0, ahead of C at -16 and E at -40.
TEST(BuildingSteps, LandscapeObjectsComeLastNewestFirstLowestPartsFirst) {
  std::vector<Line> lines = {{5, 0, "P"}};
  std::vector<std::string> objects = {
      "\n1 2 10 -8 10 M A.dat\n1 2 10 -24 10 M B.dat",  // first object
      "",                                               // an object all of whose parts were dropped
      "\n1 6 30 -16 30 M C.dat\n1 6 30 x 30 M D.dat\n1 6 30 -40 30 M E.dat",
  };
  EXPECT_EQ(writeSteps(lines, 1000, true, objects),
            "\nP" + S + S + repeat(S, 5) +  // the grid groups
                S +                         // before the objects
                "\n1 6 30 x 30 M D.dat\n1 6 30 -16 30 M C.dat\n1 6 30 -40 30 M E.dat" + S + S +
                "\n1 2 10 -8 10 M A.dat\n1 2 10 -24 10 M B.dat" + S);
}

// a and b share key -8 and c and d share -16, yet the only break inside the object is the count
// break after b.
TEST(BuildingSteps, ObjectLinesBreakByCountOnly) {
  std::vector<std::string> objects = {"\n1 0 0 -8 0 a\n1 0 0 -8 0 b\n1 0 0 -16 0 c\n1 0 0 -16 0 d"};
  // placed counts 1..4 with step size 3: the count rule holds at 2
  std::string text = writeSteps({}, 3, true, objects);
  EXPECT_EQ(text, repeat(S, 6) + S + "\n1 0 0 -8 0 a\n1 0 0 -8 0 b" + S + "\n1 0 0 -16 0 c\n1 0 0 -16 0 d" + S);
}

// Every case fits the rule holding when pps is above 0 and placed + 1 is a multiple of it: 49 with
// 50 gives 50, true; 50 with 50 gives 51, false.
TEST(BuildingSteps, CountRule) {
  struct Case {
    long long placed;
    int pps;
    bool want;
  } cases[] = {{0, 1, true},  {5, 1, true},  {1, 50, false}, {49, 50, true}, {99, 50, true}, {50, 50, false},
               {0, 0, false}, {7, 0, false}, {0, -1, false}, {3, -5, false}, {2, 3, true},   {0, 50, false}};
  for (const auto& c : cases) EXPECT_EQ(countRuleHolds(c.placed, c.pps), c.want) << c.placed << " " << c.pps;
}

// -0.0 and 0 compare equal, so f stays ahead of g as in the input. The equal keys b and e, and the
// NaN keys a and d, likewise keep input order, with NaN after every number.
TEST(BuildingSteps, OrderOfKeysIsAStrictWeakOrderWithNanLast) {
  bufferT nan{"", kNaN}, one{"", 1}, two{"", 2};
  EXPECT_TRUE(Less(one, two));
  EXPECT_FALSE(Less(two, one));
  EXPECT_FALSE(Less(one, one));
  EXPECT_TRUE(Less(one, nan));
  EXPECT_FALSE(Less(nan, one));
  EXPECT_FALSE(Less(nan, nan));
  bufferTS lines = {{"a", kNaN}, {"b", 3}, {"c", -1}, {"d", kNaN}, {"e", 3}, {"f", -0.0}, {"g", 0}};
  sortLines(lines);
  std::string order;
  for (const auto& l : lines) order += l.b;
  EXPECT_EQ(order, "cfgbead");
}

// The key is the fourth blank-separated field read as a number, and 0 when that field is missing,
// not numeric or inf. Each blank separates, so a double blank makes the fields 1, empty, 15, 30
// and the key 30.
TEST(BuildingSteps, ObjectLineKeyIsTheFourthField) {
  struct Case {
    const char* line;
    double want;
  } cases[] = {{"1 15 30 -8 50 1 0 0 0 1 0 0 0 1 3024.dat", -8},
               {"1 15 30 -8.5 50", -8.5},
               {"1 15 30 +4", 4},
               {"1 15 30 2.", 2},
               {"1 15 30 .5 x", 0.5},
               {"1 15 30 abc 50", 0},
               {"1 15 30", 0},
               {"1  15 30 -8", 30},  // a double blank makes an empty field
               {"1 15 30 inf", 0},
               {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(objectLineKey(c.line), c.want) << c.line;
}

}  // namespace
}  // namespace kelvaro
