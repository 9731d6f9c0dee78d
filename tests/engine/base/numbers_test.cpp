/*
 * Tests the text-to-number readers shared by the model and data file readers, together with
 * splitFields and mtlNameFor. The readers covered are modelNumber, wholeNumber with
 * wholeIntOrZero, and decimalNumber with decimalOrZero and plainDecimalNumber. Each reader must
 * take the whole field or give nothing, so blanks, commas, trailing letters, doubled signs and hex
 * forms are refused.
 */
#include "engine/base/numbers.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/format.h"
#include "engine/import/obj_import.h"

namespace kelvaro {
namespace {

// 1e-400 underflows to 0 and is accepted. "-0" must keep its sign, which signbit checks because
// -0.0 == 0.0.
TEST(ModelNumber, ReadsDecimalFormsAndNothingElse) {
  struct Case {
    const char* field;
    std::optional<double> want;
  } cases[] = {
      {"1", 1},
      {"-2.5", -2.5},
      {"+3", 3},
      {"2.", 2},
      {".5", 0.5},
      {"-.25", -0.25},
      {"1e3", 1000},
      {"-1.5E-2", -0.015},
      {"1.000000e+00", 1},
      {"0", 0},
      {"1e-400", 0},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"1,5", std::nullopt},
      {"1.5x", std::nullopt},
      {"+-1", std::nullopt},
      {"--1", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"0x10", std::nullopt},
      {"1 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(modelNumber(c.field), c.want) << '"' << c.field << '"';
  EXPECT_TRUE(std::signbit(*modelNumber("-0")));
}

// Out-of-range exponents and the words inf and nan come through as values, so a caller has to
// refuse them itself.
TEST(ModelNumber, ReadsInfinitiesAndNotANumberSoTheReadersCanRefuseThem) {
  EXPECT_EQ(modelNumber("inf"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(modelNumber("-Infinity"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(modelNumber("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(modelNumber("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(*modelNumber("nan")));
  EXPECT_TRUE(std::isnan(*modelNumber("NaN")));
}

// Every reader of whole numbers (model indices, colour codes, counts, landscape fields).
TEST(WholeNumber, ReadsASignAndDecimalDigitsOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> want;
    // wholeIntOrZero gives 0 for any refused text and for values outside int: 99999999999 is a
    // valid int64 but gives 0, while -2147483648 is INT32_MIN and is kept. Twenty nines overflow
    // int64 and are refused outright.
    int asInt;  // wholeIntOrZero
  } cases[] = {
      {"1", 1, 1},
      {"15", 15, 15},
      {"+15", 15, 15},
      {"-13", -13, -13},
      {"0", 0, 0},
      {"", {}, 0},
      {"+", {}, 0},
      {"-", {}, 0},
      {" 15", {}, 0},
      {"15 ", {}, 0},
      {"1.5", {}, 0},
      {"5.0", {}, 0},
      {"x", {}, 0},
      {"12a", {}, 0},
      {"0x10", {}, 0},
      {"+-3", {}, 0},
      {"++3", {}, 0},
      {"--3", {}, 0},
      {"2147483647", 2147483647, 2147483647},
      {"-2147483648", -2147483648LL, INT32_MIN},
      {"99999999999", 99999999999LL, 0},
      {"99999999999999999999", {}, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(wholeNumber(c.text), c.want) << '"' << c.text << '"';
    EXPECT_EQ(wholeIntOrZero(c.text), c.asInt) << '"' << c.text << '"';
  }
}

// The reader of the data files' decimals (landscape tables and objects, MTL colours, the
// building steps' keys) and the availability table's form without an exponent.
TEST(DecimalNumber, ReadsDecimalFormsAndNothingElse) {
  // decimalNumber refuses what is not finite (1e999, inf, nan), and decimalOrZero turns any
  // refusal into 0. plainDecimalNumber takes the same forms except an exponent, so only it refuses
  // 1e3.
  struct Case {
    const char* text;
    std::optional<double> decimal, plain;
  } cases[] = {
      {"0.25", 0.25, 0.25},  {"2.", 2, 2},      {".5", 0.5, 0.5}, {"-.25", -0.25, -0.25}, {"+4", 4, 4},
      {"+1.25", 1.25, 1.25}, {"-3", -3, -3},    {"0", 0, 0},      {"-1e-3", -0.001, {}},  {"1e3", 1000, {}},
      {"1.5E2", 150, {}},    {"1e999", {}, {}}, {"", {}, {}},     {".", {}, {}},          {"+", {}, {}},
      {"inf", {}, {}},       {"nan", {}, {}},   {"1,5", {}, {}},  {"0.5 ", {}, {}},       {" 1", {}, {}},
      {"1.2.3", {}, {}},     {"+-1", {}, {}},   {"--1", {}, {}},  {"0x10", {}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decimalNumber(c.text), c.decimal) << '"' << c.text << '"';
    EXPECT_EQ(decimalOrZero(c.text), c.decimal.value_or(0)) << '"' << c.text << '"';
    EXPECT_EQ(plainDecimalNumber(c.text), c.plain) << '"' << c.text << '"';
  }
}

TEST(SplitFields, SplitsAtRunsOfBlanksAndTabs) {
  std::vector<std::string_view> f;
  // Leading and trailing blanks make no empty fields. The second call leaves f empty, so f is
  // refilled on each call, not added to.
  splitFields("  v\t1   2 \t 3  ", f);
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0], "v");
  EXPECT_EQ(f[1], "1");
  EXPECT_EQ(f[2], "2");
  EXPECT_EQ(f[3], "3");
  splitFields(" \t ", f);
  EXPECT_TRUE(f.empty());
}

// The name is what follows the last "/", or the last backslash when there is no "/". Only a final
// .obj extension, in either case, is replaced, and a name without one gets .mtl added ("cat" gives
// "cat.mtl").
TEST(MtlNameFor, ChangesTheExtensionOfTheModelsOwnName) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/models/cat.obj", "cat.mtl"},
      {"cat.obj", "cat.mtl"},
      {"C:\\models\\cat.obj", "cat.mtl"},
      {"/a.obj/b\\cat.obj", "b\\cat.mtl"},  // a "/" wins over a "\"
      {"/my.objects/cat.obj", "cat.mtl"},
      {"/models/cat.obj.obj", "cat.obj.mtl"},
      {"/models/scan.objects.obj", "scan.objects.mtl"},
      {"/models/CAT.OBJ", "CAT.mtl"},  // never the model file itself
      {"/models/cat", "cat.mtl"},
  };
  for (const auto& c : cases) EXPECT_EQ(mtlNameFor(c.path), c.want) << c.path;
}

}  // namespace
}  // namespace kelvaro
