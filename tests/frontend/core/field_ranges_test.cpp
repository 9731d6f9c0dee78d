/*
 * Checks readTypedNumber and rangeMessage against tables of cases. Each number case pairs a
 * FieldRange (kind, lower bound, upper bound and an optional flag that makes the lower bound
 * exclusive) with input text, and gives the status and value it must produce. The message cases
 * pin the exact sentence produced for each mix of bounds and number kinds.
 */
#include "frontend/core/field_ranges.h"

#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

using Status = TypedNumber::Status;

TEST(TypedNumber, ValuesTextAndNumbersOutOfRange) {
  // A roundedDecimal field accepts a fraction and checks the rounded result against 1..10000. So
  // 10000.4 rounds to 10000 and passes, while 0.4 rounds to 0 and is out of range.
  const FieldRange size{NumberKind::roundedDecimal, 1, 10000};
  // A whole field rejects any fraction or exponent as notNumber, even "2.5" and "1e3", but accepts
  // "-0" as 0.
  const FieldRange wall{NumberKind::whole, 0, 10000};
  // With noBound on both sides, only text that is not a whole number or is too large for one is
  // refused.
  const FieldRange code{NumberKind::whole, -noBound, noBound};
  // The trailing true makes 0 an exclusive lower bound, so "0" is out of range while 1e-300 is
  // accepted.
  const FieldRange factor{NumberKind::decimal, 0, noBound, true};
  // An unbounded decimal field: an overflowing "1e999" is notNumber here, whereas on the bounded
  // size field it is outOfRange.
  const FieldRange angle{NumberKind::decimal, -noBound, noBound};
  const struct {
    const FieldRange* range;
    const char* text;
    Status status;
    double value;
  } cases[] = {
      {&size, " 12.5 ", Status::value, 12},  // rounded, a half to even
      {&size, "10000.4", Status::value, 10000},
      {&size, "10000.6", Status::outOfRange, 0},
      {&size, "0.4", Status::outOfRange, 0},
      {&size, "1e19", Status::outOfRange, 0},
      {&size, "1e300", Status::outOfRange, 0},
      {&size, "1e999", Status::outOfRange, 0},  // too large for a double: still a number
      {&size, "-1e999", Status::outOfRange, 0},
      {&size, "abc", Status::notNumber, 0},
      {&size, "inf", Status::notNumber, 0},
      {&size, "", Status::notNumber, 0},
      {&wall, "0", Status::value, 0},
      {&wall, "-2", Status::outOfRange, 0},
      {&wall, "10000", Status::value, 10000},
      {&wall, "10001", Status::outOfRange, 0},
      {&wall, "-0", Status::value, 0},
      {&wall, "99999999999999999999999", Status::outOfRange, 0},  // beyond any whole number
      {&code, "-9223372036854775808", Status::value, -9223372036854775808.0},
      {&code, "99999999999999999999999", Status::outOfRange, 0},
      {&wall, "2.5", Status::notNumber, 0},
      {&wall, "1e3", Status::notNumber, 0},
      {&factor, "0", Status::outOfRange, 0},  // "above 0"
      {&factor, "1e-300", Status::value, 1e-300},
      {&factor, "1e30", Status::value, 1e30},
      {&factor, "1e999", Status::outOfRange, 0},
      {&angle, "-1e300", Status::value, -1e300},
      {&angle, "1e999", Status::notNumber, 0},  // a field without bounds: no finite number
  };
  // The value is compared only for accepted cases; for the other statuses the zero in the table is
  // never read.
  for (const auto& c : cases) {
    TypedNumber t = readTypedNumber(c.text, *c.range);
    EXPECT_EQ(t.status, c.status) << c.text;
    if (c.status == Status::value) {
      // The comparison is exact, not within a tolerance, so rounding must give precisely the
      // listed value.
      EXPECT_EQ(t.value, c.value) << c.text;
    }
  }
}

// The wording follows which bounds are set: both give "from A to B", only a lower one gives "of at
// least", only an upper one gives "of at most", the exclusive flag turns the lower bound into
// "above", and no bounds leave just the kind. A whole kind adds "whole".
TEST(RangeMessage, SaysTheAllowedRange) {
  EXPECT_EQ(rangeMessage("Length (studs)", {NumberKind::roundedDecimal, 1, 10000}),
            "Length (studs) must be a number from 1 to 10000.");
  EXPECT_EQ(rangeMessage("Wall thickness (studs)", {NumberKind::whole, 1, 10000}),
            "Wall thickness (studs) must be a whole number from 1 to 10000.");
  // The bound 1e-4 must be printed as 0.0001, not in exponent form.
  EXPECT_EQ(rangeMessage("Factor", {NumberKind::decimal, 1e-4, 1e4}), "Factor must be a number from 0.0001 to 10000.");
  EXPECT_EQ(rangeMessage("Angle", {NumberKind::decimal}), "Angle must be a number.");
  EXPECT_EQ(rangeMessage("Studs per model unit", {NumberKind::decimal, 0, noBound, true}),
            "Studs per model unit must be a number above 0.");
  EXPECT_EQ(rangeMessage("Base", {NumberKind::decimal, 0, 10000, true}),
            "Base must be a number above 0 and at most 10000.");
  EXPECT_EQ(rangeMessage("Passes", {NumberKind::whole, 1, noBound}), "Passes must be a whole number of at least 1.");
  EXPECT_EQ(rangeMessage("Price", {NumberKind::decimal, -noBound, 2.5}), "Price must be a number of at most 2.5.");
}

}  // namespace
}  // namespace kelvaro::frontend
