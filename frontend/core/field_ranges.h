#pragma once
// The numbers a page's text field accepts, as data: the kind of number and its allowed range.
// A typed text is a value, no number of that kind, or a number outside the range; the page
// refuses the last two with the message saying what the field takes. The ranges of the settings
// that reach the engine come from the engine's own table of limits.
#include <limits>
#include <string>
#include <string_view>

#include "engine/base/setting_limits.h"

namespace kelvaro::frontend {

enum class NumberKind {
  whole,           // optional sign and decimal digits
  decimal,         // a decimal number, kept as typed
  roundedDecimal,  // a decimal number rounded to the nearest whole number, a half to the even one
};

inline constexpr double noBound = std::numeric_limits<double>::infinity();

struct FieldRange {
  NumberKind kind = NumberKind::whole;
  double min = -noBound;
  double max = noBound;
  bool minOpen = false;  // the lower bound itself is refused ("above 0")

  bool holds(double v) const { return (minOpen ? v > min : v >= min) && v <= max; }
};

// The range of a field that sets the engine's setting of `limit`: its bounds, read as a whole
// number or a decimal as the limit says (a colour code as a whole number without bounds, which
// the page then looks up in the colour catalogue), or as `kind` when given.
constexpr FieldRange fieldRange(const SettingLimit& limit) {
  NumberKind kind = limit.kind == LimitKind::decimal ? NumberKind::decimal : NumberKind::whole;
  if (limit.kind == LimitKind::colour) return {kind, -noBound, noBound, false};
  return {kind, limit.min, limit.max, limit.minOpen};
}
constexpr FieldRange fieldRange(const SettingLimit& limit, NumberKind kind) {
  FieldRange r = fieldRange(limit);
  r.kind = kind;
  return r;
}

struct TypedNumber {
  enum class Status { value, notNumber, outOfRange };
  Status status = Status::notNumber;
  double value = 0;  // the number read (rounded for a roundedDecimal field)
};

// Reads a field's text (blanks at both ends ignored) against its range. Digits too many for any
// whole number, and decimals too large for a double, are numbers out of range, not text; in a
// field without bounds such a decimal is no number.
TypedNumber readTypedNumber(std::string_view text, const FieldRange& range);

// "Wall thickness (studs) must be a whole number from 1 to 10000."
std::string rangeMessage(std::string_view label, const FieldRange& range);

}  // namespace kelvaro::frontend
