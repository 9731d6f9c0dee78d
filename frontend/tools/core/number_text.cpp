/*
 * Rounds to whole numbers and writes doubles as text; shortestDouble takes the shortest round-trip
 * scientific form from std::to_chars and lays its digits out again, in plain notation or with a
 * signed exponent of at least two digits.
 */
#include "frontend/tools/core/number_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace kelvaro::frontend::tools {

double roundHalfEven(double v) {
  double f = std::floor(v);
  double rest = v - f;
  if (rest < 0.5) return f;
  if (rest > 0.5) return f + 1;
  // A tie goes to whichever of f and f + 1 is even: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2.
  return std::fmod(f, 2.0) == 0 ? f : f + 1;
}

std::string shortestDouble(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  char buf[40];
  auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific).ptr;
  std::string_view text(buf, static_cast<std::size_t>(end - buf));
  std::string out;
  if (text.front() == '-') {
    out += '-';
    text.remove_prefix(1);
  }
  std::size_t e = text.find('e');
  int exponent = 0;
  std::string_view expText = text.substr(e + 1);
  if (expText.front() == '+') expText.remove_prefix(1);
  std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  // The point is stripped from digits. For 0.0001, digits is "1" and the exponent -4, giving "0."
  // plus three zeros plus "1". For 100, digits is "1" and the exponent 2, padded to "100.0". For
  // 7.5, "75" is split after one digit.
  if (exponent >= -4 && exponent < 16) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else {
      std::size_t whole = static_cast<std::size_t>(exponent) + 1;
      if (digits.size() <= whole) {
        out += digits;
        out.append(whole - digits.size(), '0');
        out += ".0";
      } else {
        out += digits.substr(0, whole);
        out += '.';
        out += digits.substr(whole);
      }
    }
    return out;
  }
  out += digits[0];
  if (digits.size() > 1) {
    out += '.';
    out += digits.substr(1);
  }
  // 1e-07 keeps digits "1", and its exponent 7 is padded to "07".
  out += exponent < 0 ? "e-" : "e+";
  int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) out += '0';
  out += std::to_string(magnitude);
  return out;
}

}  // namespace kelvaro::frontend::tools
