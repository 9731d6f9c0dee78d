// The landscape data lint: our data passes, and each rule finds its fault in a copy of our data
// with one thing broken.
#include "kvl_lint.h"

#include <filesystem>
#include <regex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/landscape/setup.h"
#include "frontend/core/terrain_styles.h"
#include "support/landscape_fixture.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The checked-in data folder of the source tree, which the engine test below also reads.
fs::path assets() { return testing::sourceDir() / "assets"; }

// Only the landscape folder varies between tests; the colour catalogue, the availability table and
// the LDraw library are always the source tree's. A broken copy is therefore judged against the
// same catalogues as our data.
kvllint::Inputs inputs(const fs::path& kvl) {
  return {kvl, assets() / "colors.json", assets() / "kvcvd.csv", testing::ldrawDir()};
}

// Puts each problem on its own line, so a failing expectation prints every problem the lint found.
// An empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Every rule runs at once on the unchanged data. Any problem fails the test and is printed in
// full.
TEST(LandscapeLint, OurDataHasNoProblem) {
  const auto problems = kvllint::lint(inputs(assets() / "KVL"));
  EXPECT_TRUE(problems.empty()) << joined(problems);
}

TEST(LandscapeLint, OurDataLoadsInTheEngine) {
  // The engine reads the same folder the lint checks, so data that passes the lint but does not
  // load still fails here.
  testing::LandscapeRun t;
  t.run.settings.lsDirectory = (assets() / "KVL").string();
  lsSetup(t.run);
  const LandscapeData& st = t.ls();
  // The bounds 15 to 25 hold the object count to a range, so that adding a few objects does not
  // break the test.
  EXPECT_GE(st.lsObjectDataDict.size(), 15u);
  EXPECT_LE(st.lsObjectDataDict.size(), 25u);
  // every style of the terrain sculptor's menu has a row the engine reads
  for (const frontend::TerrainStyle& style : frontend::lsMaterials)
    EXPECT_TRUE(st.row(t.id(style.code))) << style.name << ": " << style.code;
}

// One rule's case: a file of a fresh copy of the data, a change made to it, and a substring the
// lint's report must contain.
struct BrokenCase {
  const char* name;
  const char* file;     // file of the copied data to change
  // The pattern uses std::regex's default ECMAScript grammar. Only the first match is replaced, so
  // a pattern that occurs several times breaks just its first place.
  const char* pattern;  // regular expression replaced once
  const char* replacement;
  const char* problem;  // text the lint reports
};

// Parameterised over BrokenCase, so each case runs as its own test.
class LandscapeLintRule : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(LandscapeLintRule, FindsItsFault) {
  const BrokenCase& c = GetParam();
  // Each case works in its own temporary folder, so no case sees another's change, and the source
  // data is never written.
  testing::TempDir dir;
  const fs::path kvl = dir.path() / "KVL";
  // Without the recursive option this copies only the folder's top-level files. The table and the
  // object files that the cases change lie there.
  fs::copy(assets() / "KVL", kvl);
  const fs::path file = kvl / c.file;
  const std::string before = testing::readFile(file);
  const std::string after =
      std::regex_replace(before, std::regex(c.pattern), c.replacement, std::regex_constants::format_first_only);
  // A pattern that no longer matches would leave the copy unchanged. The lint would then be tested
  // on unbroken data, so the case stops here instead.
  ASSERT_TRUE(before != after) << "the pattern does not occur in " << c.file;
  testing::writeFile(file, after);
  const auto problems = kvllint::lint(inputs(kvl));
  // Only a substring is matched, so the report may hold further problems. For example, removing a
  // row can also leave a style code without its row.
  EXPECT_THAT(joined(problems), HasSubstr(c.problem));
}

// Most cases change this landscape table; the others name one object file.
constexpr const char* kTable = "KVL Landscape Data.csv";

INSTANTIATE_TEST_SUITE_P(
    Rules, LandscapeLintRule,
    ::testing::Values(
        BrokenCase{"MissingStyleCode", kTable, "\nmeSea,[^\n]*", "", "terrain style code \"meSea\" has no row"},
        BrokenCase{"DuplicateRow", kTable, "\nfield1,", "\nforest1,", "material \"forest1\" repeats the row of line 2"},
        BrokenCase{"ZeroRow", kTable, "\nfield1,", "\n0,", "a row named \"0\""},
        BrokenCase{"ShortRow", kTable, ",lushpatch\n", "\n", "a row has 14 fields, this one 13"},
        BrokenCase{"StrayBlank", kTable, "\nforest1,288;288", "\nforest1, 288;288", "has a stray blank"},
        BrokenCase{"NotANumber", kTable, "\nfield1,2,0,", "\nfield1,2,up,", "\"up\" is not a number"},
        BrokenCase{"EmptyLine", kTable, "\nfield1,", "\n\nfield1,", "an empty line ends the table"},
        BrokenCase{"MissingPatchRow", kTable, "\nmud1,[^\n]*", "", "patch material \"mud1\" has no row"},
        BrokenCase{"MissingObject", kTable, "pine_tall;", "pine_huge;", "object \"pine_huge\" has no file"},
        BrokenCase{"MissingAlternative", "pine_tall.kvl", "\n7 pine_tall pine_small", "\n7 pine_tall pine_giant",
                   "object \"pine_giant\" has no file"},
        BrokenCase{"ObjectNameIsAPath", kTable, "pine_tall;", "../pine_tall;", "is a path"},
        BrokenCase{"EmptyAlternative", "pine_tall.kvl", "pine_small\n8", "pine_small \n8",
                   "the alternatives line has an empty name"},
        BrokenCase{"ObjectDoesNotLoad", "cactus.kvl", "\n1 16 0 0 0 origin", "", "does not load"},
        BrokenCase{"CellBelowGround", "cactus.kvl", "\n2 0 1 0", "\n2 0 0 0",
                   "occupied cell (0, 0, 0) is not above the ground"},
        BrokenCase{"UnknownColour", kTable, "\nfield1,2,", "\nfield1,9999,",
                   "plate colour 9999 is not in the colour catalogue"},
        BrokenCase{"UnavailableColour", kTable, "\nfield1,2,", "\nfield1,11,",
                   "plate colour 11 is not available for part 3024"},
        BrokenCase{"UnavailableSkinColour", kTable, "0.1,2;10,simple", "0.1,2;135,simple",
                   "skin colour 135 is not available"},
        BrokenCase{"NotAnLDrawPart", "cactus.kvl", "3062b.dat", "3062z.dat",
                   "part 3062z is not a part of the LDraw library"},
        BrokenCase{"MovedLDrawPart", "cactus.kvl", "6141.dat", "4073.dat",
                   "part 4073 is not a part of the LDraw library"},
        // numbers and matrices of part lines
        BrokenCase{"FieldIsNoNumber", "cactus.kvl", "\n1 2 0 -24 0 1 0", "\n1 2 0 -24 0 l 0",
                   "field 5 \"l\" does not read as a number"},
        BrokenCase{"NumberWithTrailingText", "cactus.kvl", "\n1 2 0 -24 0 ", "\n1 2 0 -24x 0 ",
                   "field 3 \"-24x\" does not read"},
        BrokenCase{"ColourIsNoWholeNumber", "cactus.kvl", "\n1 2 0 -24 0 ", "\n1 2.5 0 -24 0 ",
                   "field 1 \"2.5\" does not read as a whole number"},
        BrokenCase{"KeepProbabilityAboveOne", "cactus.kvl", "\n4 24866 0.4", "\n4 24866 1.4",
                   "the keep probability 1.4 is not in [0, 1]"},
        BrokenCase{"MatrixIsNoRotation", "cactus.kvl", "-24 0 1 0 0 0 1 0 0 0 1 3062b", "-24 0 2 0 0 0 1 0 0 0 1 3062b",
                   "the matrix of part 3062b (line 4) is not a rotation"},
        BrokenCase{"MatrixIsAMirror", "cactus.kvl", "-24 0 1 0 0 0 1 0 0 0 1 3062b", "-24 0 -1 0 0 0 1 0 0 0 1 3062b",
                   "is not a rotation"},
        // how the parts stand
        BrokenCase{"GapInAStack", "alien_spire.kvl", "\n1 26 0 -72 0", "\n1 26 0 -76 0",
                   "part 4589 (line 6) rests on nothing"},
        BrokenCase{"KeepProbabilityOnACarrier", "pine_micro.kvl", "\n5 0 0 0", "\n4 4589 0.8\n5 0 0 0",
                   "part 4589 (line 5) rests on part 4589 (line 4), which has a keep probability and may be left out"},
        BrokenCase{"OffTheStudGrid", "cactus.kvl", "\n1 2 0 -24 0 ", "\n1 2 5 -24 0 ",
                   "part 3062b (line 4) is off the stud grid"},
        BrokenCase{"BetweenTheGroundsStuds", "urukhai.kvl", "\n1 0 0 -24 0 1 0 0 0 1 0 0 0 1 3005",
                   "\n1 0 10 -24 0 1 0 0 0 1 0 0 0 1 3005",
                   "part 3005 (line 4) stands on the ground between its studs"},
        BrokenCase{"OnAPartWithoutStuds", "rock_small.kvl", "\n1 72 20 -8 20 ", "\n1 72 0 -36.66 0 ",
                   "sits on part 35646 (line 4) where it has no stud"},
        BrokenCase{"PartsInsideOneAnother", "alien_spire.kvl", "\n1 26 0 -72 0", "\n1 26 0 -60 0",
                   "part 4589 (line 5) and part 4589 (line 6) fill the same space"},
        BrokenCase{"IntoTheGround", "cactus.kvl", "\n1 2 0 -24 0 ", "\n1 2 0 -16 0 ",
                   "part 3062b (line 4) reaches into the ground"},
        BrokenCase{"OutOfItsCells", "cactus.kvl", "\n2 0 5 0\n2 0 6 0\n2 0 7 0", "",
                   "part 3062b (line 5) reaches out of the object's cells"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelvaro
