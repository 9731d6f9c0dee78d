#pragma once
// Number forms of the desktop program: the text of doubles in its files and in the engine's
// argument, its two rounding rules, and the readers of numbers typed into text fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro::frontend {

// The text of a double in the preferences file and the engine's argument: the shortest digits
// that read back as the same double; a whole value keeps ".0" ("90.0"); exponent form below 1e-4
// and from 1e16 on, with a sign and at least two exponent digits ("1e-05", "1.5e+16"); "-0.0",
// "inf", "-inf" and "nan" for the special values.
std::string doubleText(double v);

// Rounding to the nearest whole number, a half going to the even neighbour (2.5 gives 2, 3.5
// gives 4): sizes in pixels and plates, minutes of an estimate. Throws std::range_error for NaN,
// an infinity or a value beyond a 64-bit whole number.
std::int64_t roundHalfEven(double v);
// Dropping the fraction, toward zero (-2.7 gives -2); throws std::range_error as roundHalfEven.
std::int64_t truncateToWhole(double v);

// A number as the settings store keeps it: a whole number stays whole and is written as digits
// ("90"), a double stays a double and is written as doubleText writes it ("90.0"), both in the
// preferences file and in the engine's argument.
struct Num {
  bool isInt = true;
  std::int64_t i = 0;
  double d = 0;

  static Num whole(std::int64_t v) { return Num{true, v, 0}; }
  static Num real(double v) { return Num{false, 0, v}; }
  double value() const { return isInt ? static_cast<double>(i) : d; }
  std::string text() const { return isInt ? std::to_string(i) : doubleText(d); }
  bool operator==(const Num&) const = default;
};

// Readers of trimmed text (blanks, tabs and line breaks at both ends are ignored).
// A whole number: optional sign and decimal digits.
std::optional<std::int64_t> readWhole(std::string_view text);
// A finite decimal number: optional sign, digits with an optional point and fraction (".5" and
// "2." included) and an optional exponent.
std::optional<double> readDecimal(std::string_view text);
// The same grammar, but a number too large for a double reads as an infinity of its sign
// ("1e999"): it is a number, only out of every range.
std::optional<double> readDecimalUnbounded(std::string_view text);

std::string_view trimBlanks(std::string_view text);

}  // namespace kelvaro::frontend
