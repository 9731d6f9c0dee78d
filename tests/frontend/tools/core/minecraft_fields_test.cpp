/*
 * Tests the code that turns the stored Minecraft choices into the texts of four form fields, reads
 * edited field texts back into the store, and builds a MinecraftRequest from the store. Each case
 * sets Store values as literal text and then checks either the field texts, the stored literals
 * after reading with an error and the field it names, or the request's paths and numbers. The
 * stored mode flag decides which of the corners and chunk list fields is shown.
 */
#include "frontend/tools/core/minecraft_fields.h"

#include <gtest/gtest.h>

#include "frontend/core/literal.h"
#include "frontend/core/prefs.h"

namespace kelvaro::frontend {
namespace {

// Every text passed here is a valid literal, so the dereferenced parse result is always present.
Literal literal(const std::string& text) { return *parseLiteral(text); }

// The list and corners texts drop only the outer brackets, and the field of the mode not in force
// is blank even when the store holds a value for it.
TEST(MinecraftFields, OnlyTheFieldOfTheModeInForceIsFilled) {
  Store s;
  MinecraftFields f = minecraftFieldTexts(s);
  EXPECT_EQ(f.yStart, "64");
  EXPECT_EQ(f.yStop, "200");
  EXPECT_EQ(f.chunkList, "[0, 0]");
  EXPECT_EQ(f.corners, "");
  // "1" selects the corners field. The two-pair list set next is still stored but no longer shown.
  s.m3 = literal("1");
  s.m5 = literal("[[3, 4], [5, 6]]");
  f = minecraftFieldTexts(s);
  // "0, 0, 2, 2" is the default corners value, the same as defaults4 below without its brackets.
  EXPECT_EQ(f.corners, "0, 0, 2, 2");
  EXPECT_EQ(f.chunkList, "");
  // The boolean literal "False" selects the chunk list just as "0" does in the next test.
  s.m3 = literal("False");
  EXPECT_EQ(minecraftFieldTexts(s).chunkList, "[3, 4], [5, 6]");
}

// Each case types the four field texts, reads them into a fresh store and compares the stored
// literals with their expected texts. Cases with an error expect the store to hold its default
// values.
TEST(MinecraftFields, FieldsAreReadByTheLiteralParserAndBadTextIsRefused) {
  struct Case {
    const char* what;
    bool rectangle;
    MinecraftFields fields;
    std::string error;
    std::string m1, m2, m4, m5;  // the stored values afterwards, as the preferences file writes them
    // The field is compared only when an error is expected, so cases without an error can leave
    // this at its default.
    MinecraftField refused = MinecraftField::yStart;  // the field the error names
  };
  // These are the stored corners and chunk list a fresh Store holds. An expectation equal to them
  // means nothing was written over them.
  const std::string defaults4 = "[0, 0, 2, 2]", defaults5 = "[[0, 0]]";
  const std::vector<Case> cases{
      {"a chunk list", false, {"64", "200", "", "[0, 0], [1, 2]"}, "", "64", "200", defaults4, "[[0, 0], [1, 2]]"},
      {"blanks around the numbers", false, {" 70 ", "\t80", "", " [ 3 , 4 ] "}, "", "70", "80", defaults4, "[[3, 4]]"},
      {"an empty chunk list reads as no chunks", false, {"64", "200", "", ""}, "", "64", "200", defaults4, "[]"},
      {"a height of letters",
       false,
       {"abc", "200", "", "[0, 0]"},
       "Y Start must be a whole number.",
       "64",
       "200",
       defaults4,
       "[[0, 0]]"},
      {"a real height",
       false,
       {"64", "64.5", "", "[0, 0]"},
       "Y Stop must be a whole number.",
       "64",
       "200",
       defaults4,
       "[[0, 0]]",
       MinecraftField::yStop},
      {"a flag for a height",
       false,
       {"True", "200", "", "[0, 0]"},
       "Y Start must be a whole number.",
       "64",
       "200",
       defaults4,
       "[[0, 0]]"},
      {"an open bracket",
       false,
       {"64", "200", "", "[0, 0"},
       "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0].",
       "64",
       "200",
       defaults4,
       defaults5,
       MinecraftField::chunkList},
      {"code in the chunk list",
       false,
       {"64", "200", "", "__import__('os').system('x')"},
       "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0].",
       "64",
       "200",
       defaults4,
       defaults5,
       MinecraftField::chunkList},
      {"a pair of three",
       false,
       {"64", "200", "", "[0, 0, 1]"},
       "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0].",
       "64",
       "200",
       defaults4,
       defaults5,
       MinecraftField::chunkList},
      {"a bare number in the list",
       false,
       {"64", "200", "", "[0, 0], 5"},
       "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0].",
       "64",
       "200",
       defaults4,
       defaults5,
       MinecraftField::chunkList},
      {"corners", true, {"64", "200", "1, 2, 3, 4", ""}, "", "64", "200", "[1, 2, 3, 4]", defaults5},
      {"more than four corners", true, {"64", "200", "1,2,3,4,9", ""}, "", "64", "200", "[1, 2, 3, 4]", defaults5},
      {"three corners",
       true,
       {"64", "200", "1, 2, 3", ""},
       "The rectangle corners must be four whole numbers, such as 0, 0, 2, 2.",
       "64",
       "200",
       defaults4,
       defaults5,
       MinecraftField::corners},
      {"a corner of letters",
       true,
       {"64", "200", "1, 2, x, 4", ""},
       "The rectangle corners must be four whole numbers, such as 0, 0, 2, 2.",
       "64",
       "200",
       defaults4,
       defaults5,
       MinecraftField::corners},
      // the field of the other mode is kept when it reads, so no typed value is lost
      {"corners left in list mode",
       false,
       {"64", "200", "5, 5, 6, 6", "[1, 1]"},
       "",
       "64",
       "200",
       "[5, 5, 6, 6]",
       "[[1, 1]]"},
      {"a chunk list typed in rectangle mode",
       true,
       {"64", "200", "0, 0, 1, 1", "[7, 7]"},
       "",
       "64",
       "200",
       "[0, 0, 1, 1]",
       "[[7, 7]]"},
  };
  // Every case starts from a fresh Store, so values that stay unwritten show up as the defaults.
  for (const Case& c : cases) {
    Store s;
    // The mode comes from the stored flag, not from the fields. So in rectangle mode the typed
    // chunk list is still read, and in list mode the typed corners are still read.
    s.m3 = literal(c.rectangle ? "1" : "0");
    const MinecraftFieldsRead read = readMinecraftFields(s, c.fields);
    EXPECT_EQ(read.error, c.error) << c.what;
    // The refused field means something only when there is an error.
    if (!c.error.empty()) {
      EXPECT_EQ(read.field, c.refused) << c.what;
    }
    EXPECT_EQ(literalText(s.m1), c.m1) << c.what;
    EXPECT_EQ(literalText(s.m2), c.m2) << c.what;
    EXPECT_EQ(literalText(s.m4), c.m4) << c.what;
    EXPECT_EQ(literalText(s.m5), c.m5) << c.what;
  }
  // the heights are read whole: a text that is no whole number is refused and keeps the stored one
  for (const std::string& typed :
       std::vector<std::string>{"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999", "64.0",
                                std::string(5000, '6'), std::string(5000, 'a')}) {
    // Each bad text is tried in both height fields while the other one holds a valid value, so the
    // message shows which field failed.
    for (bool start : {true, false}) {
      Store s;
      // Fields are in the order yStart, yStop, corners, chunkList.
      MinecraftFields f{start ? typed : "64", start ? "200" : typed, "", "[0, 0]"};
      const MinecraftFieldsRead read = readMinecraftFields(s, f);
      EXPECT_EQ(read.error, start ? "Y Start must be a whole number." : "Y Stop must be a whole number.")
          << typed.substr(0, 12);
      EXPECT_EQ(read.field, start ? MinecraftField::yStart : MinecraftField::yStop);
      // The refused height keeps its default, 64 for the start and 200 for the stop.
      EXPECT_EQ(literalText(start ? s.m1 : s.m2), start ? "64" : "200");
    }
  }
  // "-0" is a whole number, and it is stored in its normal form "0".
  Store minusZero;
  EXPECT_EQ(readMinecraftFields(minusZero, {"-0", "200", "", "[0, 0]"}).error, "");
  EXPECT_EQ(literalText(minusZero.m1), "0");
}

// The paths are fixed places under the home folder given as an argument. The numbers, the mode,
// the chunks and the corners come from the stored literals.
TEST(MinecraftFields, TheRequestTakesTheStoredChoiceAndTheHomeFolder) {
  Store s;
  s.m1 = literal("-10");
  s.m2 = literal("20");
  s.m5 = literal("[[1, 2], [3, 4]]");
  MinecraftRequest r = minecraftRequest(s, "/home/k");
  EXPECT_EQ(r.regionFile, std::filesystem::path("/home/k/region/r.6.-2.mca"));
  EXPECT_EQ(r.blockFolder, std::filesystem::path("/home/k/MC Assets/Blocks"));
  EXPECT_EQ(r.outputFolder, std::filesystem::path("/home/k"));
  EXPECT_EQ(r.yStart, -10);
  EXPECT_EQ(r.yStop, 20);
  EXPECT_FALSE(r.rectangle);
  EXPECT_EQ(r.chunks, (std::vector<std::array<long long, 2>>{{1, 2}, {3, 4}}));
  // "True" switches the request to rectangle mode, and the corners are then read from the stored
  // four numbers.
  s.m3 = literal("True");
  s.m4 = literal("[0, 1, 2, 3]");
  r = minecraftRequest(s, "/home/k");
  EXPECT_TRUE(r.rectangle);
  EXPECT_EQ(r.corners, (std::array<long long, 4>{0, 1, 2, 3}));
  // Corners with only two numbers cannot make a request, so MinecraftError is thrown.
  s.m4 = literal("[0, 1]");
  EXPECT_THROW(minecraftRequest(s, "/home/k"), MinecraftError);
}

}  // namespace
}  // namespace kelvaro::frontend
