/*
 * Tests parseLiteral, which reads a whole number, a real, a True/False flag, quoted text or a
 * nested list into a Literal, and gives an empty result for anything else.
 */
#include "frontend/core/literal.h"

#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

using K = Literal::Kind;

// Whitespace around a value is skipped, and a point or exponent makes a real. Flags keep 1 or 0 in
// whole, and either quote mark may enclose text.
TEST(Literal, ReadsTheFiveForms) {
  auto whole = parseLiteral(" 90\n");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->kind, K::whole);
  EXPECT_EQ(whole->whole, 90);

  auto real = parseLiteral("1e-05");
  ASSERT_TRUE(real);
  EXPECT_EQ(real->kind, K::real);
  EXPECT_EQ(real->real, 1e-05);
  EXPECT_EQ(parseLiteral("90.0")->kind, K::real);
  EXPECT_EQ(parseLiteral("-0.55")->real, -0.55);

  EXPECT_EQ(parseLiteral("True")->kind, K::flag);
  EXPECT_EQ(parseLiteral("True")->whole, 1);
  EXPECT_EQ(parseLiteral("False")->whole, 0);

  EXPECT_EQ(parseLiteral("'a b'")->text, "a b");
  EXPECT_EQ(parseLiteral("\"it's\"")->text, "it's");

  auto list = parseLiteral("[[0, 0], [ 3 ,-4 ], []]");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->items.size(), 3u);
  EXPECT_EQ(list->items[1].items[1].whole, -4);
  EXPECT_TRUE(list->items[2].items.empty());
}

TEST(Literal, AnythingElseIsBad) {
  // Refused forms include lowercase true, None, dicts, tuples, hex, underscores, expressions,
  // stray or trailing commas, a quote inside same-quoted text and a whole number beyond 64 bits.
  for (const char* bad : {"",       "inf",   "nan",    "None",    "true",  "Truex",  "__import__('os')",
                          "1 2",    "[1, 2", "[1,,2]", "[1, 2,]", "'open", "'it's'", "{1: 2}",
                          "(1, 2)", "0x10",  "1_000",  "1+2",     "--1",   "[1] x",  "99999999999999999999"})
    EXPECT_FALSE(parseLiteral(bad)) << bad;
}

TEST(Literal, DeepNestingIsRefusedNotRecursedInto) {
  // 100000 opening brackets are refused, while 10 nested levels parse.
  std::string deep(100000, '[');
  EXPECT_FALSE(parseLiteral(deep));
  EXPECT_TRUE(parseLiteral(std::string(10, '[') + std::string(10, ']')));
}

}  // namespace
}  // namespace kelvaro::frontend
