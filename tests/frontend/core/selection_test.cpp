#include "frontend/core/selection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

using ::testing::ElementsAre;

PartRecord part(const char* number, const char* category, bool standard, bool mosaic, std::optional<int> row,
                bool standardFlag = true) {
  PartRecord p;
  p.number = number;
  p.category = category;
  p.sets.member = {true, standard, mosaic};
  p.sets.active = {true, standard && standardFlag, mosaic};
  p.listOrder = row;
  return p;
}

ColorRecord color(int code, int category, std::optional<int> row, bool flag) {
  ColorRecord c;
  c.code = std::to_string(code);
  c.codeValue = code;
  c.category = category;
  c.sets.member = {true, true, false};
  c.sets.active = {true, flag, false};
  c.priority = row;
  return c;
}

// Catalogue order differs from list order; "3070b" is a mosaic-only member, "3003" has no row.
Catalogs smallCatalogs() {
  Catalogs c;
  c.parts = {part("3001", "bricks", true, true, 4),         part("3023", "plates", true, false, 0),
             part("3070b", "tiles", false, true, 1),        part("3003", "bricks", true, false, std::nullopt, false),
             part("3068b", "tiles", true, false, 2, false), part("3004", "bricks", true, false, 3)};
  c.colors = {color(15, 1, 2, true), color(4, 2, 0, false), color(6, 3, 1, true), color(0, 1, 3, false),
              color(19, 2, 4, true)};
  return c;
}

std::vector<std::string> numbers(const Catalogs& c, const std::vector<std::size_t>& ks) {
  std::vector<std::string> out;
  for (std::size_t k : ks) out.push_back(c.parts[k].number);
  return out;
}

TEST(Selection, RowsFollowTheListFilesAndShowOnlyTheSetsMembers) {
  Catalogs c = smallCatalogs();
  // a member without a row comes last
  EXPECT_THAT(numbers(c, partRows(c, SetId::standard)), ElementsAre("3023", "3068b", "3004", "3001", "3003"));
  EXPECT_THAT(numbers(c, partRows(c, SetId::mosaic)), ElementsAre("3070b", "3001"));
  std::vector<int> codes;
  for (std::size_t k : colorRows(c, SetId::standard)) codes.push_back(c.colors[k].codeValue);
  EXPECT_THAT(codes, ElementsAre(4, 6, 15, 0, 19));
}

TEST(Selection, PartGroupsSwitchOnlyTheirCategoryAndOnlyWhatDiffers) {
  Catalogs c = smallCatalogs();
  EXPECT_THAT(numbers(c, partGroupSwitches(c, SetId::standard, "bricks", false)), ElementsAre("3001", "3004"));
  EXPECT_THAT(numbers(c, partGroupSwitches(c, SetId::standard, "bricks", true)), ElementsAre("3003"));
  // the mosaic-only tile is no member of the standard set
  EXPECT_THAT(numbers(c, partGroupSwitches(c, SetId::standard, "tiles", true)), ElementsAre("3068b"));
  EXPECT_TRUE(partGroupSwitches(c, SetId::standard, "tiles", false).empty());
  EXPECT_THAT(numbers(c, partGroupSwitches(c, SetId::mosaic, "tiles", false)), ElementsAre("3070b"));
  // categories match exactly
  EXPECT_TRUE(partGroupSwitches(c, SetId::standard, "Bricks", false).empty());
}

TEST(Selection, CurrentlyProducedColoursIncludeTheBasicOnes) {
  Catalogs c = smallCatalogs();
  auto codes = [&](int group, bool on) {
    std::vector<int> out;
    for (std::size_t k : colorGroupSwitches(c, SetId::standard, group, on)) out.push_back(c.colors[k].codeValue);
    return out;
  };
  EXPECT_THAT(codes(1, false), ElementsAre(15));
  EXPECT_THAT(codes(1, true), ElementsAre(0));
  EXPECT_THAT(codes(2, false), ElementsAre(15, 19));
  EXPECT_THAT(codes(2, true), ElementsAre(4, 0));
  EXPECT_THAT(codes(3, false), ElementsAre(6));
  EXPECT_TRUE(codes(3, true).empty());
}

// A choice is empty when no member of its set is selected; a selected record outside the set
// (a mosaic-only part on the standard page) does not count.
TEST(Selection, AChoiceWithNoMemberSelectedIsRefused) {
  Catalogs c = smallCatalogs();
  EXPECT_FALSE(emptyPartChoice(c, SetId::standard));
  EXPECT_FALSE(emptyColorChoice(c, SetId::standard));
  for (PartRecord& p : c.parts)
    if (p.number != "3070b") p.sets.flag(SetId::standard) = false;
  c.parts[2].sets.flag(SetId::standard) = true;  // "3070b" is no member of the standard set
  EXPECT_EQ(emptyPartChoice(c, SetId::standard), "Choose at least one part.");
  EXPECT_FALSE(emptyPartChoice(c, SetId::mosaic));
  c.parts[3].sets.flag(SetId::standard) = true;  // one member back
  EXPECT_FALSE(emptyPartChoice(c, SetId::standard));
  for (ColorRecord& k : c.colors) k.sets.flag(SetId::standard) = false;
  EXPECT_EQ(emptyColorChoice(c, SetId::standard), "Choose at least one color.");
  EXPECT_EQ(emptyColorChoice(c, SetId::mosaic), "Choose at least one color.");  // the set has no member
}

}  // namespace
}  // namespace kelvaro::frontend
