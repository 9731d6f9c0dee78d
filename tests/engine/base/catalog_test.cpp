/*
 * Tests the loading of the part catalogue, the colour catalogue and the two priority lists from
 * the asset path into RunState, and the building of part definitions from the loaded records. The
 * fixture writes a small set of the four files that agree with each other, and a test overwrites
 * or removes the one it is about. Most checks go through instantiatePartLists, whose FatalError
 * text is the subject of the error tests; getPartPriority and getColorPriority are called on their
 * own to test the list parsing. defineParts is checked for the four turns of template point lists
 * and for the cell lists of box parts, and the last tests run the shipped assets and a whole
 * engine run.
 */
#include "engine/base/catalog.h"

#include <fstream>
#include <map>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "support/core_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using ::testing::HasSubstr;

// A small, consistent set of the four files; a test overwrites the one it is about.
const char* kParts = R"({
  "3024": {"name": "Plate 1 x 1", "category": "plates", "technicalCategory": "plate", "d": [1, 1, 1]},
  "3070b": {"name": "Tile 1 x 1", "category": "tiles", "technicalCategory": "tile", "d": [0, 1, 0],
            "pa": {"default": [[0, 0, 0]]}, "tubes": {"default": [[0, 0, 0]]}},
  "3001": {"name": "Brick 2 x 4", "category": "bricks", "technicalCategory": "brick", "d": [4, 3, 2]}
})";
// Colour keys are text codes and rgb values are 0 to 255; loading scales them to 0 to 1 and keys
// the result by number.
const char* kColors = R"({
  "15": {"rgb": [244, 244, 244], "bricklinkName": "White", "legoNumber": 1, "category": 1},
  "25": {"rgb": [255, 128, 0], "bricklinkName": "Orange", "legoNumber": 106, "category": 2},
  "0": {"rgb": [27, 42, 52], "bricklinkName": "Black", "legoNumber": 26, "category": 1}
})";

class CatalogFiles : public ::testing::Test {
 protected:
  // The four files are written before each test, so every test starts from the consistent set.
  CatalogFiles() : run(console, clock, random) {
    run.settings.assetPath = dir.withSlash();
    write("parts.json", kParts);
    write("colors.json", kColors);
    write("priority.tsv", "3001\n3024\n3070b\n");
    write("colorPriority.tsv", "15 # White\n25 # Orange\n0 # Black\n");
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream(dir.path() / name, std::ios::binary) << text;
  }
  void remove(const std::string& name) { std::filesystem::remove(dir.path() / name); }
  // Runs the whole intake and returns the FatalError text, or an empty string when nothing is
  // thrown.
  std::string fatalMessage() {
    try {
      instantiatePartLists(run.settings, run);
    } catch (const FatalError& e) {
      return e.what();
    }
    return "";
  }

  // Members are built in declaration order, so dir exists before the constructor body writes into
  // it, and console, clock and random exist before run, which takes them.
  testing::TempDir dir;
  CaptureConsole console;
  FixedClock clock{TimePoint{}, testing::fixedLocalTime()};
  MtRandom random{100};
  RunState run;
};

TEST_F(CatalogFiles, PriorityLinesLoseEveryBlankAndKeepTheRestWhole) {
  // Every blank inside a line is dropped, not only the ends: "30 24" becomes "3024" and "3024 #
  // comment" becomes "3024#comment"; a last line without a newline still counts.
  write("priority.tsv", "  3024  \n30 24\n3024 # comment\n3070b");
  getPartPriority(run.settings, run);
  EXPECT_EQ(run.mi, (std::vector<std::string>{"3024", "3024", "3024#comment", "3070b"}));
}

TEST_F(CatalogFiles, CarriageReturnsBeforeLineFeedsChangeNothing) {
  // CRLF files must give the same lists as LF files.
  write("priority.tsv", "3001\r\n3024\r\n3070b\r\n");
  write("colorPriority.tsv", "15 # White\r\n25\r\n0 # Black\r\n");
  getPartPriority(run.settings, run);
  getColorPriority(run.settings, run);
  EXPECT_EQ(run.mi, (std::vector<std::string>{"3001", "3024", "3070b"}));
  EXPECT_EQ(run.cdi, (std::vector<int>{15, 25, 0}));
}

TEST_F(CatalogFiles, ColourPriorityTakesTheCodeBeforeTheFirstSeparator) {
  // Traced: "15", "15 # White" and "15 # White # again" give 15, "White" gives 0, "-1 #
  // placeholder" gives -1, "+7" gives 7, and "15#x", with no blank before "#", gives 0 like a
  // name.
  write("colorPriority.tsv", "15\n15 # White\n15 # White # again\nWhite\n-1 # placeholder\n+7\n15#x\n");
  getColorPriority(run.settings, run);
  EXPECT_EQ(run.cdi, (std::vector<int>{15, 15, 15, 0, -1, 7, 0}));
}

// The lists are read whole: a long line neither ends a list nor is cut, and a list that is no
// text, or no regular file, is refused by name.
TEST_F(CatalogFiles, ListsAreReadWholeOrRefused) {
  // A note of 70000 characters, longer than a 64 KiB buffer, must stay one whole entry.
  const std::string note(70000, 'n');
  // A UTF-8 byte order mark before the first line is dropped, so the first entry is "3001".
  write("priority.tsv",
        "\xEF\xBB\xBF"
        "3001\n" +
            note + "\n3024\n3070b\n");
  write("colorPriority.tsv", "15 # " + note + "\n25 # Orange\n0 # Black " + note);
  getPartPriority(run.settings, run);
  getColorPriority(run.settings, run);
  EXPECT_EQ(run.mi, (std::vector<std::string>{"3001", note, "3024", "3070b"}));
  EXPECT_EQ(run.cdi, (std::vector<int>{15, 25, 0}));
  write("colorPriority.tsv", std::string("1\0"
                                         "5\0",
                                         4));
  EXPECT_EQ(fatalMessage(), (dir.path() / "colorPriority.tsv").string() +
                                " line 1: the file holds a zero byte, so it is no text file (UTF-16 text must be "
                                "saved as UTF-8)");
}

TEST_F(CatalogFiles, LoadsTheCataloguesAndScalesColoursToOne) {
  instantiatePartLists(run.settings, run);
  ASSERT_EQ(run.pdp.size(), 3u);
  EXPECT_EQ(run.pdp["3001"].Name, "Brick 2 x 4");
  EXPECT_EQ(run.pdp["3001"].D, (std::vector<double>{4, 3, 2}));
  EXPECT_EQ(run.pdp["3070b"].Pa.at("default").size(), 1u);
  ASSERT_EQ(run.cd.size(), 3u);
  // 128 / 255 = 0.5019607843137255, so colours are divided by 255.
  EXPECT_EQ(run.cd[25].RGB, (std::vector<double>{1, 0.5019607843137255, 0}));
  EXPECT_EQ(run.cd[25].Name, "Orange");
  EXPECT_EQ(run.cd[25].LEGONumber, 106);
  EXPECT_EQ(run.cd[25].Category, 2);
  // the text-keyed source keeps the file's values
  EXPECT_EQ(run.cdPre["25"].RGB, (std::vector<double>{255, 128, 0}));
}

TEST_F(CatalogFiles, FieldsOfAnotherJsonTypeAreLeftEmpty) {
  // Each field here has the wrong JSON type or shape: name is a number, a default point has two
  // values, studs is an array rather than an object of variants, sl is a string and hide is a
  // number.
  write("parts.json", R"({"3024": {"name": 5, "technicalCategory": "plate", "d": [1, 1, 1],
    "pa": {"default": [[0, 0]], "brickMode": [[1, 2, 3, 4]]}, "studs": [[0, 1, 0]], "sl": "1", "hide": 1},
    "3070b": {"name": "Tile", "technicalCategory": "tile", "d": [0, 1, 0]},
    "3001": {"name": "Brick", "technicalCategory": "brick", "d": [4, 3, 2]}})");
  instantiatePartLists(run.settings, run);
  const partInfo& p = run.pdp["3024"];
  EXPECT_EQ(p.Name, "");
  // The brick-mode point of four values is kept, and n records that it has four.
  EXPECT_TRUE(p.Pa.at("default").empty());  // a two-value point is not a point
  ASSERT_EQ(p.Pa.at("brickMode").size(), 1u);
  EXPECT_EQ(p.Pa.at("brickMode")[0].n, 4);
  EXPECT_TRUE(p.Studs.empty());  // not an object of variants
  EXPECT_EQ(p.Sl, 0);
  EXPECT_FALSE(p.Hide);
}

TEST_F(CatalogFiles, EachBreachOfTheDataStopsTheRunWithAClearMessage) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;  // nullptr: the file is removed
    const char* message;
  } cases[] = {
      {"missing part catalogue", "parts.json", nullptr, "The part catalogue cannot be loaded: open "},
      {"unparsable part catalogue", "parts.json", "{\"3024\": ", "parts.json is not valid JSON"},
      {"part catalogue not an object", "parts.json", "[1, 2]", "parts.json does not hold a JSON object"},
      {"empty part catalogue", "parts.json", "{}", "parts.json holds no parts"},
      {"missing colour catalogue", "colors.json", nullptr, "The colour catalogue cannot be loaded: open "},
      {"unparsable colour catalogue", "colors.json", "{,}", "colors.json is not valid JSON"},
      {"short d", "parts.json", R"({"3024": {"d": [1, 1]}, "3070b": {"d": [0, 1, 0]}, "3001": {"d": [4, 3, 2]}})",
       "parts.json: part 3024 has 2 \"d\" numbers; it needs at least three"},
      {"d of another type", "parts.json",
       R"({"3024": {"d": [1, "1", 1]}, "3070b": {"d": [0, 1, 0]}, "3001": {"d": [4, 3, 2]}})",
       "parts.json: part 3024 has 0 \"d\" numbers"},
      {"short rgb", "colors.json", R"({"15": {"rgb": [1, 2]}, "25": {"rgb": [1, 2, 3]}, "0": {"rgb": [0, 0, 0]}})",
       "colors.json: colour 15 has 2 \"rgb\" values; it needs three"},
      {"two keys one code", "colors.json",
       R"({"15": {"rgb": [1, 2, 3]}, "+15": {"rgb": [1, 2, 3]}, "25": {"rgb": [1, 2, 3]}, "0": {"rgb": [0, 0, 0]}})",
       "colors.json: the keys \"+15\" and \"15\" both name colour code 15"},
      {"priority line naming no part", "priority.tsv", "3001\n3024 # placeholder\n3070b\n",
       "priority.tsv line 2: \"3024#placeholder\" is not a part of parts.json"},
      {"empty priority line", "priority.tsv", "3001\n\n3024\n",
       "priority.tsv line 2: \"\" is not a part of parts.json"},
      {"colour not listed", "colorPriority.tsv", "15\n25\n", "colorPriority.tsv does not list colour 0 of colors.json"},
      {"colour listed twice", "colorPriority.tsv", "15\n25\n0\n15 # again\n",
       "colorPriority.tsv lists colour 15 twice, on lines 1 and 4"},
      {"name line counts as 0 twice", "colorPriority.tsv", "15\n25\n0\nBlack\n",
       "colorPriority.tsv lists colour 0 twice, on lines 3 and 4"},
      {"colour not in catalogue", "colorPriority.tsv", "15\n25\n0\n4 # Red\n",
       "colorPriority.tsv line 4: colour 4 is not a colour of colors.json"},
      {"missing priority list", "priority.tsv", nullptr, "priority.tsv: No such file or directory"},
      {"missing colour priority list", "colorPriority.tsv", nullptr, "colorPriority.tsv: No such file or directory"},
  };
  // All four files are rewritten before each case, so a case sees only its own change.
  for (const auto& c : cases) {
    write("parts.json", kParts);
    write("colors.json", kColors);
    write("priority.tsv", "3001\n3024\n3070b\n");
    write("colorPriority.tsv", "15 # White\n25 # Orange\n0 # Black\n");
    if (c.text) write(c.file, c.text);
    else remove(c.file);
    // Only a substring is required, since messages may add a path or system text around it.
    EXPECT_THAT(fatalMessage(), HasSubstr(c.message)) << c.name;
  }
}

TEST_F(CatalogFiles, RecordsTakeTheDefaultListsOrTheBrickModeVariants) {
  // 3040 has default and brickMode variants of pa, only a default of studs and only a brickMode of
  // tubes.
  write("parts.json", R"({
    "3024": {"technicalCategory": "plate", "d": [1, 1, 1]},
    "3070b": {"technicalCategory": "tile", "d": [0, 1, 0]},
    "3001": {"technicalCategory": "brick", "d": [4, 3, 2]},
    "3040": {"name": "Slope 45 2 x 1", "technicalCategory": "slope", "d": [0, 6, 0.5], "sl": 2, "ss": 3,
             "pa": {"default": [[0, 0, 0], [0, 1, 0]], "brickMode": [[0, 0, 0], [0, 1, 0], [0, 2, 0]]},
             "studs": {"default": [[0, 6, 0]]}, "tubes": {"brickMode": [[0, 0, 0]]},
             "sv": [[1, 2, 3, 1]]}})");
  write("priority.tsv", "3040\n3001\n3024\n3070b\n");
  instantiatePartLists(run.settings, run);
  // partDefinition copies the active flag into rec.a.
  run.pdp["3040"].active = true;
  // The brick flag picks the brickMode variant where one exists and the default otherwise; a list
  // with no variant for the mode comes out empty.
  for (bool brick : {false, true}) {
    const PartDef rec = partDefinition("3040", run.pdp.at("3040"), brick);
    EXPECT_EQ(rec.n, "Slope 45 2 x 1");
    EXPECT_EQ(rec.type, PartType::slope);
    EXPECT_EQ(rec.x, 0);
    EXPECT_EQ(rec.y, 6);
    EXPECT_EQ(rec.z, 0.5);
    EXPECT_EQ(rec.sl, 2);
    EXPECT_EQ(rec.ss, 3);
    EXPECT_TRUE(rec.a);
    ASSERT_EQ(rec.pa.size(), 1u);
    EXPECT_EQ(rec.pa[0].size(), brick ? 3u : 2u) << brick;
    ASSERT_EQ(rec.studs.size(), 1u);
    EXPECT_EQ(rec.studs[0].size(), 1u) << "studs has only a default variant";
    ASSERT_EQ(rec.tubes.size(), 1u);
    EXPECT_EQ(rec.tubes[0].size(), brick ? 1u : 0u) << "tubes has only a brick-mode variant";
    // With no aa in the catalogue the record has one empty rotation.
    EXPECT_EQ(rec.aa, Rotations{PointList{}});
    ASSERT_EQ(rec.sv.size(), 1u);
    EXPECT_EQ(rec.sv[0].size(), 1u);
  }
}

// Builds a point from two to four integers, with n set to how many were given.
Pt pt(std::initializer_list<int> v) {
  Pt p;
  p.n = static_cast<std::uint8_t>(v.size());
  std::size_t i = 0;
  for (int x : v) p.v[i++] = x;
  return p;
}

TEST_F(CatalogFiles, DefinitionsTurnTemplateListsFourWaysAndGiveBoxPartsTheirBoxLists) {
  // 87087 and 99781 carry SNOT categories, 3001 and 3024 are boxes with sizes, and 3070b and 3040
  // take their lists from the catalogue.
  write("parts.json", R"({
    "3024": {"technicalCategory": "plate", "d": [1, 1, 1]},
    "3070b": {"technicalCategory": "tile", "d": [0, 1, 0], "pa": {"default": [[1, 0, 2]]}},
    "3001": {"technicalCategory": "brick", "d": [4, 3, 2], "pa": {"default": [[1, 0, 2]]}},
    "87087": {"technicalCategory": "SNOT", "d": [0, 3, 0], "pa": {"default": [[1, 2, 3, 7]]}, "sv": [[1, 0, 2, 1]]},
    "99781": {"technicalCategory": "SNOT bracket", "d": [0, 1, 0], "studs": {"default": [[1, 0, 2]]},
              "sv": [[1, 0, 2, 1]]},
    "3040": {"technicalCategory": "slope", "d": [0, 3, 0], "pa": {"default": [[1, 0, 2]]}}})");
  write("priority.tsv", "87087\n99781\n3001\n3024\n3070b\n");  // 3040 is not in the priority list
  instantiatePartLists(run.settings, run);
  defineParts(run.settings, run);

  // Each turn maps (x, y, z) to (-z, y, x): (1, 0, 2) becomes (-2, 0, 1), then (-1, 0, -2), then
  // (2, 0, -1).
  const Rotations turned{{pt({1, 0, 2})}, {pt({-2, 0, 1})}, {pt({-1, 0, -2})}, {pt({2, 0, -1})}};
  EXPECT_EQ(run.md[run.md.find("3070b")].pa, turned);
  EXPECT_EQ(run.md[run.md.find("99781")].studs, turned);
  EXPECT_EQ(run.md[run.md.find("3070b")].aa.size(), 4u) << "lists without points get four empty rotations";
  EXPECT_EQ(run.md[run.md.find("3070b")].sv.size(), 1u) << "sv turns only for SNOT parts";

  const PartDef& snot = run.md[run.md.find("87087")];
  ASSERT_EQ(snot.pa.size(), 4u);
  // A fourth value rides along unchanged: (1, 2, 3, 7) turns to (-3, 2, 1, 7).
  EXPECT_EQ(snot.pa[1], PointList{pt({-3, 2, 1, 7})});
  EXPECT_EQ(snot.sv, (Rotations{{pt({1, 0, 2, 1})}, {pt({-2, 0, 1, 1})}, {pt({-1, 0, -2, 1})}, {pt({2, 0, -1, 1})}}));

  EXPECT_EQ(run.md[run.md.find("99781")].sv, Rotations{PointList{pt({1, 0, 2, 1})}})
      << "a bracket keeps one sv rotation";
  // a box part's lists are its box's, 4 x 3 x 2 cells, whatever the catalogue says
  const PartDef& brick = run.md[run.md.find("3001")];
  ASSERT_EQ(brick.pa.size(), 4u);
  EXPECT_EQ(brick.pa[0].size(), 24u);
  EXPECT_EQ(brick.pa[0].front(), pt({0, 0, 0}));
  EXPECT_EQ(brick.pa[0].back(), pt({3, 2, 1}));
  EXPECT_EQ(brick.pa[1].back(), pt({1, 2, 3})) << "turns 1 and 3 swap the box's first and third axes";
  EXPECT_EQ(brick.pa[2], brick.pa[0]);
  // Tubes are the 4 x 2 cells of the bottom layer, y = 0.
  EXPECT_EQ(brick.tubes[0], (PointList{pt({0, 0, 0}), pt({0, 0, 1}), pt({1, 0, 0}), pt({1, 0, 1}), pt({2, 0, 0}),
                                       pt({2, 0, 1}), pt({3, 0, 0}), pt({3, 0, 1})}));
  EXPECT_EQ(brick.studs[1].front(), pt({0, 3, 0})) << "studs stand above the top layer";
  EXPECT_EQ(brick.aa, Rotations{PointList{}}) << "a box is tested from its sizes";
  EXPECT_EQ(run.md[run.md.find("3040")].pa.size(), 1u) << "parts outside the priority list keep one rotation";
}

// A run whose catalogue is broken ends during the intake: status 1, the reason on standard error,
// no result line and no working file.
TEST_F(CatalogFiles, ABrokenCatalogueEndsTheRunBeforeAnyOutputFile) {
  // The shipped preferences with the asset path pointed at the temporary files; the priority list
  // names 3005, which kParts does not hold.
  nlohmann::json prefs = testing::shippedPreferences();
  prefs["ap"] = dir.withSlash();
  write("priority.tsv", "3001\n3005\n3024\n3070b\n");
  auto r = testing::runEngineInProcess({prefs.dump()});
  EXPECT_EQ(r.status, 1);
  EXPECT_THAT(r.err, HasSubstr("priority.tsv line 2: \"3005\" is not a part of parts.json"));
  // No .ldr result is reported.
  EXPECT_EQ(r.out.find(".ldr"), std::string::npos);
  std::vector<std::string> files;
  // The folder holds only the four input files, so no working file was created before the failure.
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"colorPriority.tsv", "colors.json", "parts.json", "priority.tsv"}));
}

// The shipped catalogue and lists satisfy what the engine relies on.
TEST(ShippedCatalogue, LoadsWithThePlaceholdersLast) {
  CaptureConsole console;
  FixedClock clock{TimePoint{}, testing::fixedLocalTime()};
  MtRandom random{100};
  RunState run(console, clock, random);
  run.settings.assetPath = (testing::sourceDir() / "assets").string() + "/";
  ASSERT_NO_THROW(instantiatePartLists(run.settings, run));
  ASSERT_GE(run.mi.size(), 3u);
  // The two placeholders, 3024 and 3070b, are the last two entries of the priority list.
  EXPECT_EQ(run.mi[run.mi.size() - 2], "3024");
  EXPECT_EQ(run.mi.back(), "3070b");
  EXPECT_EQ(run.pdp.at("3005").TechnicalCategory, "brick");
  EXPECT_EQ(run.pdp.at("3024").TechnicalCategory, "plate");
  EXPECT_EQ(run.pdp.at("3070b").TechnicalCategory, "tile");
  // Every catalogue colour appears once in the colour priority list.
  EXPECT_EQ(run.cdi.size(), run.cd.size());
  for (const auto& [code, col] : run.cd) {
    ASSERT_EQ(col.RGB.size(), 3u) << code;
    for (double v : col.RGB) EXPECT_TRUE(v >= 0 && v <= 1) << code;
    EXPECT_FALSE(col.Name.empty()) << code;
  }
}

}  // namespace
}  // namespace kelvaro
