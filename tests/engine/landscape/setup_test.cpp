// The landscape data table, the built-in material "0" and the landscape object loader.
#include "engine/landscape/setup.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/core_fixtures.h"
#include "support/landscape_fixture.h"

namespace kelvaro {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::LandscapeRun;

// Turns material ids into the names they index in run.lsMaterialNames, keeping order and repeats,
// so ElementsAre can check both lsMaterials and lsmi by name.
std::vector<std::string> names(const RunState& run, const std::vector<std::uint16_t>& ids) {
  std::vector<std::string> out;
  for (auto id : ids) out.push_back(run.lsMaterialNames[id]);
  return out;
}

// Concatenates the part numbers of the given lists in the order passed; a list passed twice
// appears twice, which is how the loader's own appending is matched.
std::vector<std::string> expanded(std::initializer_list<const ls::List*> lists) {
  std::vector<std::string> out;
  for (const ls::List* l : lists)
    for (auto p : *l) out.emplace_back(p);
  return out;
}

// With a header and no rows, only the built-in material "0" exists: lsMaterials (the table's rows)
// stays empty while lsmi still starts with "0".
TEST(LandscapeTable, HeaderOnlyRegistersMaterialZeroAlone) {
  LandscapeRun t;
  t.table("");
  lsSetup(t.run);
  const LandscapeData& st = t.ls();
  EXPECT_TRUE(st.lsMaterials.empty());
  EXPECT_THAT(names(t.run, st.lsmi), ElementsAre("0"));
  EXPECT_TRUE(st.lsObjectArr.empty());
  EXPECT_TRUE(st.lsObjectDataDict.empty());
  const LsMaterialRow& zero = t.row("0");
  EXPECT_EQ(zero.snot, 5);
  EXPECT_TRUE(zero.colors.empty());
  // The built-in part list is these seven lists in this order; a table row's list instead ends
  // with lsT and lsSN, as the later tests show.
  EXPECT_EQ(zero.parts, expanded({&ls::lsSS, &ls::lsSN, &ls::lsWS, &ls::lsWP, &ls::lsIS, &ls::lsBP, &ls::lsCS}));
  EXPECT_TRUE(zero.skinParts.empty());
  EXPECT_TRUE(zero.objects.empty());
  // The count is 1 here although "0" has no objects, so it counts materials and not only those
  // with object lists.
  EXPECT_EQ(st.lsObjectMatCount, 1);
}

TEST(LandscapeTable, RowsAreReadUpToTheFirstEmptyLineAndCrLfEndsLikeLf) {
  LandscapeRun t;
  // Each row has 14 comma fields; the empty third line ends reading, so "after" is never
  // registered, and a trailing "\r" is dropped before fields are split.
  t.table(
      "grass,2;2;5,5,lsSS+lsCS,0.25,10;27,any text,0.5,1;2,0.75,1,0.125,,\r\n"
      "sand,,  5,,0.5 ,19,,,,,,,,\r\n"
      "\r\n"
      "after,1,5,,,,,,,,,,,\n");
  lsSetup(t.run);
  const LandscapeData& st = t.ls();
  EXPECT_THAT(names(t.run, st.lsMaterials), ElementsAre("grass", "sand"));
  EXPECT_THAT(names(t.run, st.lsmi), ElementsAre("0", "grass", "sand"));
  const LsMaterialRow& g = t.row("grass");
  EXPECT_THAT(g.colors, ElementsAre(2, 2, 5));  // a repeated code is drawn more often
  EXPECT_EQ(g.snot, 5);
  // "lsSS+lsCS" yields lsSS only, then lsT and lsSN are appended; lsCS adds nothing in a table
  // row.
  EXPECT_EQ(g.parts, expanded({&ls::lsSS, &ls::lsT, &ls::lsSN}));
  // 26 is the combined length of lsSS, lsT and lsSN.
  EXPECT_EQ(g.parts.size(), 26u);
  EXPECT_EQ(g.skinProbability, 0.25);
  // The skin part comes out as "3024" although the seventh column holds "any text".
  EXPECT_THAT(g.skinParts, ElementsAre("3024"));
  EXPECT_THAT(g.skinColors, ElementsAre(10, 27));
  EXPECT_EQ(g.vegetationProbability, 0.5);
  EXPECT_THAT(g.vc, ElementsAre(1, 2));
  EXPECT_EQ(g.tileProbability, 0.75);
  EXPECT_EQ(g.feather, 1);
  EXPECT_EQ(g.disrupt, 0.125);
  // an empty object column is one empty name; an empty patch column no patch
  EXPECT_THAT(g.objects, ElementsAre(""));
  EXPECT_TRUE(g.patches.empty());

  const LsMaterialRow& s = t.row("sand");
  EXPECT_THAT(s.colors, ElementsAre(0));  // an empty colour column is the one colour 0
  EXPECT_EQ(s.snot, 0);                   // a blank before the digit reads 0
  EXPECT_EQ(s.skinProbability, 0);        // so does a blank after the number
  EXPECT_EQ(s.parts, expanded({&ls::lsT, &ls::lsSN}));
  // Three entries: "0", "grass" and "sand"; "after" was never read.
  EXPECT_EQ(st.lsObjectMatCount, 3);
  EXPECT_FALSE(st.row(t.id("after")));
}

TEST(LandscapeTable, TokensAppendTheirListsInOrderAndTwice) {
  LandscapeRun t;
  // "nonsense" and the empty token after the last '+' add nothing, lsCS is skipped, and lsT with
  // lsSN always close the list.
  t.table(
      "a,1,0,lsBP+lsWP+lseWP+lsSS+lsWS+lsIS+lsCS+lsT+lsSN+nonsense+,0,1,,0,,0,0,0,,\n"
      "b,1,0,lsIS+lsIS,0,1,,0,,0,0,0,,\n");
  lsSetup(t.run);
  EXPECT_EQ(t.row("a").parts,
            expanded({&ls::lsBP, &ls::lsWP, &ls::lseWP, &ls::lsSS, &ls::lsWS, &ls::lsIS, &ls::lsT, &ls::lsSN}));
  // A token named twice appends its list twice, so lsIS appears two times before lsT and lsSN.
  EXPECT_EQ(t.row("b").parts, expanded({&ls::lsIS, &ls::lsIS, &ls::lsT, &ls::lsSN}));
}

TEST(LandscapeTable, ARepeatedNameReplacesItsEntriesAndGetsASecondIndex) {
  LandscapeRun t;
  // The first "grass" row carries an object list and a patch; the second repeats the name with
  // empty columns, and the fourth row is named "0".
  t.table(
      "grass,2,5,lsBP,0.5,10,,0,,0.5,0,0,pine,moss\n"
      "moss,288,0,,0,288,,0,,0,0,0,,\n"
      "grass,4,0,,0,1,,0,,0,0,0,,\n"
      "0,15,0,,0,15,,0,,0,0,0,,\n");
  t.object("pine", "0 pine\n6 0.5\n");
  lsSetup(t.run);
  const LandscapeData& st = t.ls();
  // Both "grass" rows keep their own place and index, yet lookup by name finds the later row's
  // contents.
  EXPECT_THAT(names(t.run, st.lsMaterials), ElementsAre("grass", "moss", "grass", "0"));
  EXPECT_THAT(names(t.run, st.lsmi), ElementsAre("0", "grass", "moss", "grass", "0"));
  const LsMaterialRow& g = t.row("grass");
  EXPECT_THAT(g.colors, ElementsAre(4));
  EXPECT_EQ(g.snot, 0);
  EXPECT_EQ(g.parts, expanded({&ls::lsT, &ls::lsSN}));
  EXPECT_THAT(g.objects, ElementsAre(""));  // the second row's empty column
  // the row named "0" replaces the built-in entries
  EXPECT_THAT(t.row("0").colors, ElementsAre(15));
  EXPECT_EQ(t.row("0").snot, 0);
  // three distinct materials carry object lists
  EXPECT_EQ(st.lsObjectMatCount, 3);
  EXPECT_TRUE(st.lsObjectArr.empty());  // the first row's object list was replaced
}

TEST(LandscapeTable, ObjectsAndTheirAlternativesAreLoadedOnce) {
  LandscapeRun t;
  // "pine" is named twice and the list ends with an empty name; neither adds an entry to
  // lsObjectArr.
  t.table(
      "grass,2,0,,0,2,,0,,0,0,0,pine;bush;pine;,\n"
      "snow,15,0,,0,15,,0,,0,0,0,bush,\n");
  t.object("pine", "0 pine\n6 0.5\n7 fir bush\n");
  t.object("bush", "0 bush\n6 0.25\n7 fir\n");
  t.object("fir", "0 fir\n6 0.125\n7 larch\n");  // larch is never loaded
  lsSetup(t.run);
  const LandscapeData& st = t.ls();
  // First-seen order of the table's object names, each once, with no empty name.
  EXPECT_THAT(st.lsObjectArr, ElementsAre("pine", "bush"));
  // pine, bush and fir: fir enters as an alternative (line type 7) of pine and bush, but the
  // alternatives of an alternative are not followed, so larch stays unloaded.
  ASSERT_EQ(st.lsObjectDataDict.size(), 3u);
  EXPECT_EQ(st.lsObjectDataDict.at("fir").p, 0.125);
  EXPECT_FALSE(st.lsObjectDataDict.count("larch"));
}

struct FaultCase {
  const char* name;
  const char* table;
  // An empty string means no object file is written.
  const char* objectText;  // written as "tree.kvl"
  const char* fileEnd;     // file and line the message names
  const char* problem;
};

class LandscapeFaults : public ::testing::TestWithParam<FaultCase> {};

TEST_P(LandscapeFaults, EndTheRunNamingFileAndLine) {
  const FaultCase& c = GetParam();
  LandscapeRun t;
  t.table(c.table);
  // Only a non-empty text is written, as the object named "tree".
  if (*c.objectText) t.object("tree", c.objectText);
  try {
    lsSetup(t.run);
    FAIL() << "no fault";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_THAT(e.what(), HasSubstr(c.fileEnd));
    EXPECT_THAT(e.what(), HasSubstr(c.problem));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LandscapeFaults,
    ::testing::Values(
        FaultCase{"ShortRow", "grass,2,0,,0,2,,0,,0,0,0,\n", "",
                  "KVL Landscape Data.csv:2: ", "needs 14 fields, this one has 13"},
        FaultCase{"ObjectNameWithSlash", "a,2,0,,0,2,,0,,0,0,0,ok;../etc/x,\n", "",
                  "KVL Landscape Data.csv:2: ", "is a path"},
        FaultCase{"ObjectNameWithBackslash", "a,2,0,,0,2,,0,,0,0,0,a\\b,\n", "",
                  "KVL Landscape Data.csv:2: ", "is a path"},
        FaultCase{"PartLinesWithoutOrigin", "a,2,0,,0,2,,0,,0,0,0,tree,\n",
                  "0 t\n1 2 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n1 2 0 -24 0 1 0 0 0 1 0 0 0 1 3005.dat\n",
                  "tree.kvl:2: ", "the object has part lines but no origin line"},
        FaultCase{"ShortPartLine", "a,2,0,,0,2,,0,,0,0,0,tree,\n",
                  "1 16 0 0 0 origin\n1 2 0 0 0 1 0 0 0 1 0 0 0 3005.dat\n",
                  "tree.kvl:2: ", "a part line needs 15 fields"},
        FaultCase{"ShortOriginLine", "a,2,0,,0,2,,0,,0,0,0,tree,\n", "1 0 origin\n",
                  "tree.kvl:1: ", "an origin line needs 5"},
        FaultCase{"ShortCellLine", "a,2,0,,0,2,,0,,0,0,0,tree,\n", "1 16 0 0 0 origin\n2 0 1\n",
                  "tree.kvl:2: ", "needs 4 fields"},
        FaultCase{"ShortKeepLine", "a,2,0,,0,2,,0,,0,0,0,tree,\n", "4 3005\n", "tree.kvl:1: ", "a keep line needs 3"},
        FaultCase{"ShortGroundLine", "a,2,0,,0,2,,0,,0,0,0,tree,\n", "5 0 0\n", "tree.kvl:1: ", "needs 4 fields"},
        FaultCase{"AlternativeIsAPath", "a,2,0,,0,2,,0,,0,0,0,tree,\n", "6 0.5\n7 ok sub/dir\n",
                  "tree.kvl:2: ", "is a path"}),
    [](const auto& row) { return std::string(row.param.name); });

// A file the landscape data needs and does not have: its path is printed and the run ends.
struct MissingFileCase {
  const char* name;
  const char* table;  // the table's rows; nullptr for no table
  const char* missing;
  const char* message;
};

class LandscapeMissingFile : public ::testing::TestWithParam<MissingFileCase> {};

// No table at all, or a table naming an object file that is not written: the run ends and prints
// only the missing path.
TEST_P(LandscapeMissingFile, PrintsItsPathAndEndsTheRun) {
  const MissingFileCase& c = GetParam();
  LandscapeRun t;
  if (c.table) t.table(c.table);
  try {
    lsSetup(t.run);
    FAIL() << "no fault";
  } catch (const FatalError& e) {
    // The exception text must match whole, not as a substring.
    EXPECT_STREQ(e.what(), c.message);
    EXPECT_EQ(e.status, 1);
  }
  // The output is exactly the missing file's path under the KVL folder followed by one newline.
  EXPECT_EQ(t.out.text, (t.kvl() / c.missing).string() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, LandscapeMissingFile,
                         ::testing::Values(MissingFileCase{"ObjectFile", "a,2,0,,0,2,,0,,0,0,0,oak,\n", "oak.kvl",
                                                           "Failed to landscape data"},
                                           MissingFileCase{"Table", nullptr, "KVL Landscape Data.csv",
                                                           "Failed to load landscape data"}),
                         [](const auto& row) { return std::string(row.param.name); });

// ---- object files ----

lsObjectDataT load(LandscapeRun& t, const std::string& text) {
  // Loads one object straight through lsObjectLoad without any table, then returns the entry
  // stored under "o".
  t.object("o", text);
  lsObjectLoad(t.run.settings, t.run.out, t.run, "o");
  return t.ls().lsObjectDataDict.at("o");
}

// Prints each entry as its whole magnitude with '-' when the sign bit is set, so a negative zero
// shows as "-0"; text is compared because -0.0 == 0.0 would hide it. Fractional entries are cut to
// integers.
std::string matrixText(const LsMatrix& m) {
  std::string s;
  for (double v : m) {
    if (!s.empty()) s += ' ';
    if (std::signbit(v)) s += '-';
    s += std::to_string(static_cast<int>(std::fabs(v)));
  }
  return s;
}

TEST(LandscapeObject, QuarterTurnsNegateZerosAndTurnCellsAboutTheOrigin) {
  LandscapeRun t;
  const lsObjectDataT d = load(t,
                               "0 header\n"
                               "1 16 10 -8 30 origin\n"
                               "1 4 20 -32 30 1 0 0 0 1 0 0 0 1 3024.dat\n"
                               "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.DAT\n"
                               "2 1 0 0\n"
                               "3 3024 4 14\n"
                               "3 3005\n"
                               "4 3024 0.5\n"
                               "5 1 0 0\n"
                               "6 0.25\n"
                               "7 a b \n");
  // Only the lower-case ".dat" suffix is stripped.
  EXPECT_THAT(d.id, ElementsAre("3024", "3005.DAT"));  // the removal of ".dat" is case-sensitive
  EXPECT_THAT(d.c, ElementsAre(4, 4));
  EXPECT_EQ(matrixText(d.r[0][0]), "1 0 0 0 1 0 0 0 1");
  // Each quarter turn multiplies the previous matrix, so zeros picked up from a -1 keep their
  // negative sign.
  EXPECT_EQ(matrixText(d.r[1][0]), "0 0 1 0 1 0 -1 -0 -0");
  EXPECT_EQ(matrixText(d.r[2][0]), "-1 -0 -0 0 1 0 -0 -0 -1");
  EXPECT_EQ(matrixText(d.r[3][0]), "-0 -0 -1 0 1 0 1 0 0");
  // positions relative to the origin, then turned (x, y, z) -> (z, y, -x)
  EXPECT_EQ(d.l[0][0], (LsVec3{10, -24, 0}));
  // Worked: (20,-32,30) minus origin (10,-8,30) is (10,-24,0); one turn gives (0,-24,-10), a
  // second (-10,-24,0), a third (0,-24,10).
  EXPECT_EQ(d.l[1][0], (LsVec3{0, -24, -10}));
  EXPECT_EQ(d.l[2][0], (LsVec3{-10, -24, 0}));
  EXPECT_EQ(d.l[3][0], (LsVec3{0, -24, 10}));
  // The cell (1,0,0) turns the same way: (0,0,-1), then (-1,0,0), then (0,0,1); ground cells
  // follow it.
  EXPECT_THAT(d.col[1], ElementsAre(LsCell{0, 0, -1}));
  EXPECT_THAT(d.col[2], ElementsAre(LsCell{-1, 0, 0}));
  EXPECT_THAT(d.col[3], ElementsAre(LsCell{0, 0, 1}));
  EXPECT_THAT(d.gnd[1], ElementsAre(LsCell{0, 0, -1}));
  EXPECT_THAT(d.sc.at("3024"), ElementsAre(4, 14));
  EXPECT_TRUE(d.sc.at("3005").empty());
  EXPECT_EQ(d.sp.at("3024"), 0.5);
  EXPECT_EQ(d.p, 0.25);
  EXPECT_THAT(d.alt, ElementsAre("a", "b", ""));  // a trailing blank leaves an empty name
  // No turn line (type 8) was given, so rr stays 0.
  EXPECT_EQ(d.rr, 0);
}

TEST(LandscapeObject, OriginAndPartLinesComeInAnyOrderAndTheLastOriginCounts) {
  LandscapeRun t;
  const lsObjectDataT d = load(t,
                               "1 4 20 -32 30 1 0 0 0 1 0 0 0 1 3024.dat\n"
                               "1 16 0 0 0 origin\n"
                               "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n"
                               "1 16 10 -8 30 origin\n"
                               "2 0 1 0\n");
  // Part lines keep their own order whether the origin comes before, between or after them.
  EXPECT_THAT(d.id, ElementsAre("3024", "3005"));
  EXPECT_EQ(d.l[0][0], (LsVec3{10, -24, 0}));
  // Worked against the last origin (10,-8,30): (0,0,0) becomes (-10,8,-30), and the earlier part
  // (20,-32,30) becomes (10,-24,0).
  EXPECT_EQ(d.l[0][1], (LsVec3{-10, 8, -30}));
  EXPECT_THAT(d.col[0], ElementsAre(LsCell{0, 1, 0}));
}

TEST(LandscapeObject, ATurnLineKeepsAllFourQuarterTurnsAlike) {
  LandscapeRun t;
  // The line "8 1" sets rr to 1, and all four turn slots then keep the unturned cells, matrices
  // and positions.
  const lsObjectDataT d = load(t, "1 16 0 0 0 origin\n1 4 5 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n2 1 0 0\n8 1\n");
  for (int k = 0; k < 4; ++k) {
    EXPECT_THAT(d.col[static_cast<std::size_t>(k)], ElementsAre(LsCell{1, 0, 0}));
    EXPECT_EQ(matrixText(d.r[static_cast<std::size_t>(k)][0]), "1 0 0 0 1 0 0 0 1");
    EXPECT_EQ(d.l[static_cast<std::size_t>(k)][0], (LsVec3{5, 0, 0}));
  }
}

TEST(LandscapeObject, SectionsComeInOrderAndOnlyTurnLinesFollowTheirEnd) {
  struct Case {
    const char* text;
    std::size_t parts, cells;
    double p;
    int rr;
  };
  const Case cases[] = {
      // a file with only comment lines: an empty object
      {"0 a\n0 b\n", 0, 0, 0, 0},
      // a part line after a cell line is ignored, and so is everything after it but turn lines
      {"1 16 0 0 0 origin\n2 0 1 0\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n2 0 2 0\n6 0.5\n8 1\n", 0, 1, 0, 1},
      // an empty line ends the sections
      {"1 16 0 0 0 origin\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n\n2 0 1 0\n6 0.5\n", 1, 0, 0, 0},
      // a comment line after the header ends them too
      {"0 a\n1 16 0 0 0 origin\n0 b\n2 0 1 0\n", 0, 0, 0, 0},
      // a turn line before a later section ends the sections there; the last turn line counts
      {"2 0 1 0\n8 1\n6 0.5\n8 0\n8 2\n", 0, 1, 0, 2},
      // sections may be missing; the last probability line counts
      {"5 0 0 0\n6 0.5\n6 0.75\n", 0, 0, 0.75, 0},
  };
  // Each case gets a fresh run so no object from an earlier case remains in the dictionary.
  for (const Case& c : cases) {
    LandscapeRun t;
    const lsObjectDataT d = load(t, c.text);
    EXPECT_EQ(d.id.size(), c.parts) << c.text;
    // Only turn slot 0 is checked; the turned slots hold as many cells.
    EXPECT_EQ(d.col[0].size(), c.cells) << c.text;
    EXPECT_EQ(d.p, c.p) << c.text;
    EXPECT_EQ(d.rr, c.rr) << c.text;
  }
}

// ---- the whole run ----

TEST(LandscapeRunStart, WithoutLandscapeFolderPrintsThePathAndFails) {
  // A full engine run with "kvl" on and no KVL folder in the run directory.
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  const auto model = dir.path() / "flat.obj";
  // A single triangle with material field1 is enough, since loading the table fails before the
  // model matters.
  testing::writeFile(model, "v 0 0 0\nv 4 0 0\nv 0 0 4\nusemtl field1\nf 1 2 3\n");
  nlohmann::json prefs = testing::basePreferences(dir.withSlash(), model.string());
  prefs.update(nlohmann::json::parse(R"({
    "kvl": true, "snot": true, "base_size": 12, "material": true, "color": true, "colors": [2, 71],
    "parts": ["3024", "3070b"], "c_v_passes": 2, "validate": true, "cheapest": true})"));
  const testing::EngineResult r = testing::runEngineInProcess({prefs.dump()});
  EXPECT_EQ(r.status, 1);
  // The table's expected path is printed on standard output, the failure text goes to the error
  // stream, and no FINISHED line appears.
  EXPECT_THAT(r.out, HasSubstr((dir.path() / "KVL" / "KVL Landscape Data.csv").string() + "\n"));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("FINISHED")));
  EXPECT_THAT(r.err, HasSubstr("Failed to load landscape data"));
}

}  // namespace
}  // namespace kelvaro
