/*
 * Tests the number helpers. doubleText writes the shortest text that reads back to the same
 * double, with a point on whole values and an exponent below 1e-4 or from 1e16 up. roundHalfEven
 * and truncateToWhole convert to int64 and throw std::range_error on NaN, infinity or overflow.
 * readWhole and readDecimal parse trimmed text, and Num keeps whether its value is whole or real.
 */
#include "frontend/core/number_forms.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

// Exponents carry a sign and at least two digits, as in 1e-05 and 1e+16. Infinities and NaN are
// written inf, -inf and nan.
TEST(PyDouble, ShortestRoundTripWithPointOrExponent) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {90.0, "90.0"},
      {45.0, "45.0"},
      {0.55, "0.55"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {0.00012, "0.00012"},
      {2.5e-05, "2.5e-05"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {1e15, "1000000000000000.0"},
      {123456789.125, "123456789.125"},
      {-7.5, "-7.5"},
      {1e-07, "1e-07"},
      {1e100, "1e+100"},
      {2.0 / 3, "0.6666666666666666"},
  };
  for (const auto& c : cases) EXPECT_EQ(doubleText(c.v), c.text) << c.text;
  EXPECT_EQ(doubleText(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(doubleText(-std::numeric_limits<double>::infinity()), "-inf");
  EXPECT_EQ(doubleText(std::nan("")), "nan");
}

// Halves go to the even neighbour, negatives included, so -2.5 gives -2. Truncation goes toward
// zero, so -2.6 gives -3 rounded but -2 truncated.
TEST(Rounding, RoundHalvesToEvenAndIntTruncates) {
  const struct {
    double v;
    std::int64_t round, trunc;
  } cases[] = {
      {12.5, 12, 12}, {13.5, 14, 13}, {-2.5, -2, -2}, {-2.6, -3, -2}, {0.5, 0, 0}, {1.5, 2, 1}, {675.84, 676, 675},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(roundHalfEven(c.v), c.round) << c.v;
    EXPECT_EQ(truncateToWhole(c.v), c.trunc) << c.v;
  }
  EXPECT_THROW(roundHalfEven(std::nan("")), std::range_error);
  EXPECT_THROW(truncateToWhole(1e300), std::range_error);
  EXPECT_THROW(roundHalfEven(std::numeric_limits<double>::infinity()), std::range_error);
}

// readWhole takes an optional sign and digits within int64: the minimum reads, but
// 9223372036854775808 does not. readDecimal allows a missing integer or fraction part and an
// exponent, refuses inf, nan and overflow to infinity, and reads underflow as 0.
TEST(Readers, WholeAndDecimalTextsAfterTrimming) {
  EXPECT_EQ(readWhole(" 12 "), 12);
  EXPECT_EQ(readWhole("-4"), -4);
  EXPECT_EQ(readWhole("+7"), 7);
  EXPECT_EQ(readWhole("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  for (const char* bad : {"", " ", "2.5", "3.", "1e2", "abc", "1 2", "+", "9223372036854775808", "0x10"})
    EXPECT_FALSE(readWhole(bad)) << bad;

  EXPECT_EQ(readDecimal("12.5"), 12.5);
  EXPECT_EQ(readDecimal("1e2"), 100.0);
  EXPECT_EQ(readDecimal(".5"), 0.5);
  EXPECT_EQ(readDecimal("2."), 2.0);
  EXPECT_EQ(readDecimal("+3"), 3.0);
  EXPECT_EQ(readDecimal("\t-0.25\n"), -0.25);
  EXPECT_EQ(readDecimal("1e-400"), 0.0);
  for (const char* bad : {"", ".", "e5", "1e", "inf", "nan", "1e999", "$3", "3,5", "1.2.3", "--1"})
    EXPECT_FALSE(readDecimal(bad)) << bad;
}

// The same value, 90, is written 90 or 90.0 depending on its kind.
TEST(Num, KeepsItsKindInText) {
  EXPECT_EQ(Num::whole(90).text(), "90");
  EXPECT_EQ(Num::real(90).text(), "90.0");
  EXPECT_EQ(Num::real(0.05).text(), "0.05");
}

}  // namespace
}  // namespace kelvaro::frontend
