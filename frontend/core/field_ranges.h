#pragma once
// The numbers a page's text field accepts, as data: the kind of number and its allowed range.
// A typed text is a value, no number of that kind (the page's rule for such text applies), or a
// number outside the range, which the page refuses with the message saying the range.
#include <limits>
#include <string>
#include <string_view>

namespace kelvaro::frontend {

enum class NumberKind {
  whole,           // optional sign and decimal digits
  decimal,         // a decimal number, kept as typed
  roundedDecimal,  // a decimal number rounded to the nearest whole number, a half to the even one
};

inline constexpr double noBound = std::numeric_limits<double>::infinity();

// The engine reads its whole-number settings as 32-bit integers.
inline constexpr double engineWholeMin = -2147483648.0;
inline constexpr double engineWholeMax = 2147483647.0;

struct FieldRange {
  NumberKind kind = NumberKind::whole;
  double min = engineWholeMin;
  double max = engineWholeMax;
  bool minOpen = false;  // the lower bound itself is refused ("above 0")

  bool holds(double v) const { return (minOpen ? v > min : v >= min) && v <= max; }
};

struct TypedNumber {
  enum class Status { value, notNumber, outOfRange };
  Status status = Status::notNumber;
  double value = 0;  // the number read (rounded for a roundedDecimal field)
};

// Reads a field's text (blanks at both ends ignored) against its range. Digits too many for any
// whole number, and decimals too large for a double, are numbers out of range, not text; in a
// field without bounds such a decimal is no number.
TypedNumber readTypedNumber(std::string_view text, const FieldRange& range);

// "Wall thickness (studs) must be a whole number from 0 to 2147483647."
std::string rangeMessage(std::string_view label, const FieldRange& range);

}  // namespace kelvaro::frontend
