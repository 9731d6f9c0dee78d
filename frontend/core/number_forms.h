#pragma once
// Number forms of the desktop program: the text of doubles in its files and in the engine's
// argument, its two rounding rules, and the readers of numbers typed into text fields.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro::frontend {

// Shortest text that reads back as the same double; ".0" on whole values ("90.0"), exponent form
// below 1e-4 and from 1e16 on ("1e-05", "1.5e+16"); "inf", "-inf", "nan"; "-0.0".
std::string pyDouble(double v);

// round(): the nearest whole number, a half to the even neighbour. int(): the fraction dropped,
// toward zero. Both throw std::range_error for values that do not fit (NaN, infinities, huge).
std::int64_t pyRound(double v);
std::int64_t pyInt(double v);

// A number as the settings store keeps it: a whole number stays whole ("90"), a double stays a
// double ("90.0"), as the preferences file and the engine's argument show them.
struct Num {
  bool isInt = true;
  std::int64_t i = 0;
  double d = 0;

  static Num whole(std::int64_t v) { return Num{true, v, 0}; }
  static Num real(double v) { return Num{false, 0, v}; }
  double value() const { return isInt ? static_cast<double>(i) : d; }
  std::string text() const { return isInt ? std::to_string(i) : pyDouble(d); }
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
