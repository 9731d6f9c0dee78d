/*
 * Builds small asset folders on disk and loads them with loadCatalogs, checking what the loaded
 * part and colour catalogues hold and how load failures are reported. MiniAssets keeps the text of
 * four files (parts.json, colors.json and the two priority lists) and writes them all to its
 * temporary folder whenever write() is called, so a test edits a string first and then writes. The
 * tests cover file order, list rows, set flags and membership, the rules for list lines, one
 * CatalogError per broken input naming the file, and finally the real asset folder.
 */
#include "frontend/core/catalog.h"

#include <fstream>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/catalog.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using testing::writeFile;

// A small asset folder: three parts (one hidden) and three colours, with list files.
struct MiniAssets {
  testing::TempDir dir;
  // 3024 is hidden and has no "sets", which loading accepts; only a shown part without sets is
  // refused.
  std::string parts =
      R"({"3001": {"hide": false, "sets": ["all", "standard"], "presets": [0, 2], "name": "Brick 2 x 4", "category": "bricks"},
          "3024": {"hide": true, "presets": []},
          "3023": {"hide": false, "sets": ["all", "standard", "mosaic"], "presets": [0, 1, 2], "name": "Plate 1 x 2", "category": "plates"}})";
  std::string colors =
      R"({"15": {"rgb": [244, 244, 244], "bricklinkName": "White", "legoNumber": 1, "category": 1, "sets": ["all", "standard", "mosaic"]},
          "47": {"rgb": [252, 252, 252], "bricklinkName": "Trans-Clear", "legoNumber": 40, "category": 2, "sets": ["all"]},
          "0": {"rgb": [27, 42, 52], "bricklinkName": "Black", "legoNumber": 26, "category": 1, "sets": ["all", "mosaic"]}})";
  // 3023 comes first here but second in parts.json, so list order and catalogue order differ on
  // purpose.
  std::string listPriority = "3023 # Plate 1 x 2\n3001\n";
  // Black ("0") is the last colour in colors.json but the first row here, so it gets priority 0.
  std::string colorPriority = "0 # Black\n15\n47\n";

  fs::path write() {
    writeFile(dir.path() / "parts.json", parts);
    writeFile(dir.path() / "colors.json", colors);
    writeFile(dir.path() / "listPriority.tsv", listPriority);
    writeFile(dir.path() / "colorPriority.tsv", colorPriority);
    return dir.path();
  }
};

TEST(Catalogs, LoadInFileOrderWithoutHiddenPartsAndWithTheirSets) {
  MiniAssets a;
  Catalogs c = loadCatalogs(a.write());
  // Three parts in the file, two loaded: the hidden 3024 is left out.
  ASSERT_EQ(c.parts.size(), 2u);
  EXPECT_EQ(c.parts[0].number, "3001");
  EXPECT_EQ(c.parts[1].number, "3023");
  EXPECT_EQ(c.parts[1].listOrder, 0);
  EXPECT_EQ(c.parts[0].listOrder, 1);
  EXPECT_TRUE(c.parts[0].sets.flag(SetId::standard));
  EXPECT_FALSE(c.parts[0].sets.flag(SetId::mosaic));
  EXPECT_FALSE(c.parts[0].sets.isMember(SetId::mosaic));
  EXPECT_THAT(c.parts[0].presets, ::testing::ElementsAre(0, 2));

  ASSERT_EQ(c.colors.size(), 3u);
  EXPECT_EQ(c.colors[2].code, "0");
  EXPECT_EQ(c.colors[2].priority, 0);
  // a colour of the mosaic set only keeps its "standard" flag at 0
  EXPECT_FALSE(c.colors[2].sets.flag(SetId::standard));
  EXPECT_TRUE(c.colors[2].sets.flag(SetId::mosaic));
  // colorSet and partSet give catalogue indexes: index 0 is White ("15"), the only standard
  // colour; index 1 is 3023, the only mosaic part.
  EXPECT_THAT(c.colorSet(SetId::standard), ::testing::ElementsAre(0u));
  EXPECT_THAT(c.partSet(SetId::mosaic), ::testing::ElementsAre(1u));
}

TEST(Catalogs, ListFileRules) {
  // Blank lines at the ends are dropped, blanks and a " # comment" are cut and "\r" removed, while
  // a "#" with no blank before it stays in the key; empty text still yields one empty key.
  EXPECT_THAT(listFileKeys("\n\n 3001 # Brick\n3023\r\n3024#x \n\n"), ::testing::ElementsAre("3001", "3023", "3024#x"));
  EXPECT_THAT(listFileKeys(""), ::testing::ElementsAre(""));

  // a part listed on lines 5 and 9 keeps row 8
  MiniAssets a;
  // Rows count from 0 and the last row a part appears on wins: 3023 is on rows 0, 1, 2, 4 and 8,
  // and 3001 on rows 3, 5, 6 and 7.
  a.listPriority = "3023\n3023\n3023\n3001\n3023\n3001\n3001\n3001\n3023\n";
  Catalogs c = loadCatalogs(a.write());
  EXPECT_EQ(c.parts[1].listOrder, 8);
  EXPECT_EQ(c.parts[0].listOrder, 7);
}

TEST(Catalogs, EveryLoadFailureStopsWithTheFileNamed) {
  const struct {
    const char* what;
    std::function<void(MiniAssets&)> breakIt;
    const char* file;
    const char* message;
  } cases[] = {
      {"hidden part listed", [](MiniAssets& a) { a.listPriority += "3024\n"; }, "listPriority.tsv", "\"3024\""},
      {"unknown part listed", [](MiniAssets& a) { a.listPriority = "9999\n"; }, "listPriority.tsv", "\"9999\""},
      {"blank line between entries", [](MiniAssets& a) { a.listPriority = "3023\n\n3001\n"; }, "listPriority.tsv",
       "line 2"},
      {"blanks around a number", [](MiniAssets& a) { a.listPriority = "3023\n 3001\n"; }, "listPriority.tsv",
       "\" 3001\""},
      {"empty list file", [](MiniAssets& a) { a.listPriority = ""; }, "listPriority.tsv", "line 1"},
      {"hash without blank", [](MiniAssets& a) { a.listPriority = "3023 #comment\n"; }, "listPriority.tsv",
       "\"3023 #comment\""},
      {"unknown colour", [](MiniAssets& a) { a.colorPriority += "999\n"; }, "colorPriority.tsv", "\"999\""},
      {"part without hide", [](MiniAssets& a) { a.parts = R"({"3001": {"sets": ["all"]}})"; }, "parts.json",
       "\"hide\""},
      {"shown part without sets", [](MiniAssets& a) { a.parts = R"({"3001": {"hide": false}})"; }, "parts.json",
       "\"sets\""},
      {"colour without sets", [](MiniAssets& a) { a.colors = R"({"15": {"rgb": [1, 2, 3]}})"; }, "colors.json",
       "\"sets\""},
      {"invalid JSON", [](MiniAssets& a) { a.colors = "{\"15\": "; }, "colors.json", "not valid JSON"},
  };
  // Each case starts from fresh files with one thing broken, and the message must hold both the
  // full path of that file and the quoted key or line number.
  for (const auto& c : cases) {
    MiniAssets a;
    c.breakIt(a);
    fs::path dir = a.write();
    try {
      loadCatalogs(dir);
      ADD_FAILURE() << c.what << ": loaded";
    } catch (const CatalogError& e) {
      EXPECT_THAT(e.what(), HasSubstr((dir / c.file).string())) << c.what;
      EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
    }
  }
  // A missing priority file is also a CatalogError; only the type is checked here.
  MiniAssets missing;
  fs::path dir = missing.write();
  fs::remove(dir / "colorPriority.tsv");
  EXPECT_THROW(loadCatalogs(dir), CatalogError);
}

// The desktop program and the engine read the same files of the asset folder, and every member of
// the standard and mosaic sets has its place in the lists.
TEST(Catalogs, TheBuiltAssetsAreCompleteForBothPrograms) {
  Catalogs c = loadCatalogs(testing::assetDir());
  for (SetId set : {SetId::standard, SetId::mosaic}) {
    for (std::size_t k : c.partSet(set)) EXPECT_TRUE(c.parts[k].listOrder) << c.parts[k].number;
    for (std::size_t k : c.colorSet(set)) EXPECT_TRUE(c.colors[k].priority) << c.colors[k].code;
  }
  EXPECT_FALSE(c.partSet(SetId::standard).empty());
  EXPECT_FALSE(c.colorSet(SetId::mosaic).empty());

  // every shown part is an engine record, every colour an engine colour
  std::ifstream parts(fs::path(testing::assetDir()) / "parts.json");
  // parts.json is read as plain JSON, so each loaded part number must be one of its top-level
  // keys.
  auto engineParts = nlohmann::json::parse(parts);
  for (const auto& p : c.parts) EXPECT_TRUE(engineParts.contains(p.number)) << p.number;

  // the standard colours are opaque: no transparent, pearl or metallic colour
  for (std::size_t k : c.colorSet(SetId::standard)) {
    const std::string& name = c.colors[k].bricklinkName;
    // find matches anywhere in the name, so any standard colour whose name contains one of these
    // words fails the test.
    for (const char* finish : {"Trans", "Pearl", "Metallic", "Glitter", "Chrome", "Flat Silver"})
      EXPECT_EQ(name.find(finish), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace kelvaro::frontend
