// The part descriptions partcat reads: a record's type is a text of the engine's part-type table,
// the one the engine reads the catalogue by, and a box type gives a size where every other type
// gives an origin.
#include "description.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/base/model.h"

namespace kelvaro {
namespace {

// one record of part 3001 with type `type` and the lines of its shape
std::string record(const std::string& type, const std::string& shape) {
  return "part 3001\nname Brick 2 x 4\ncategory bricks\ntype " + type + "\nsets all standard\n" + shape + "\n";
}

// the message parseDescriptions throws for `text`, empty when it reads
std::string problemOf(const std::string& text) {
  try {
    partcat::parseDescriptions(text, "test.txt");
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

TEST(PartDescriptions, EveryTypeOfTheEnginesTableReadsAndKeepsItsText) {
  for (const PartTypeRule& rule : kPartTypes) {
    if (rule.type == PartType::none || rule.type == PartType::other) continue;
    const PartType type = rule.type;
    const std::string text = rule.text;
    SCOPED_TRACE("type \"" + text + "\"");
    const std::string shape = isBoxType(type) ? "size 2 3 4" : "origin 0 1 0\npa 0 0 0";
    const auto parts = partcat::parseDescriptions(record(text, shape), "test.txt");
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].type, text);
    EXPECT_EQ(partcat::isBoxType(text), isBoxType(type));
  }
}

TEST(PartDescriptions, ATypeOutsideTheEnginesTableIsRefused) {
  for (const char* type : {"", "Brick", "bricks", "SNOT  bracket", "technic", "other"}) {
    SCOPED_TRACE(type);
    EXPECT_EQ(problemOf(record(type, "size 2 3 4")), "test.txt:1: part 3001 has no known type");
  }
}

TEST(PartDescriptions, ABoxTypeGivesOnlyASizeAndEveryOtherTypeAnOrigin) {
  struct Case {
    const char* type;
    const char* shape;
    const char* problem;  // empty: it reads
  } cases[] = {
      {"brick", "size 2 3 4", ""},
      {"plate", "size 1 1 2", ""},
      {"tile", "origin 0 1 0\npa 0 0 0", ""},
      {"brick", "origin 0 1 0", "test.txt:1: box part 3001 needs a size line"},
      {"plate", "size 1 1 2\npa 0 0 0", "test.txt:1: box part 3001 takes only a size (its lists follow from it)"},
      {"slope", "size 2 3 4", "test.txt:1: part 3001 needs an origin line"},
      {"SNOT", "origin 0 1 0\nsize 1 3 1", "test.txt:1: part 3001 is not a box part: no size line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + ": " + c.shape);
    EXPECT_EQ(problemOf(record(c.type, c.shape)), c.problem);
  }
}

}  // namespace
}  // namespace kelvaro
