/*
 * Builds the engine's number text from the shortest scientific form that std::to_chars gives. It
 * takes that form's digits and decimal exponent and lays them out again in plain or exponent
 * notation.
 */
#include "engine/base/format.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace kelvaro {

std::string formatNumber(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (value == 0) return std::signbit(value) ? "-0" : "0";

  // shortest scientific digits, e.g. "-1.2345e+06"
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  bool negative = sci[0] == '-';
  if (negative) sci.erase(0, 1);
  auto ePos = sci.find('e');
  std::string mantissa = sci.substr(0, ePos);
  int exponent = std::atoi(sci.c_str() + ePos + 1);
  std::string digits;
  for (char ch : mantissa)
    if (ch != '.') digits += ch;

  std::string out = negative ? "-" : "";
  // Exponent form, with at least two exponent digits: 1234567 has digits "1234567" and exponent 6,
  // giving "1.234567e+06".
  if (exponent < -4 || exponent > 5) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    out += exponent < 0 ? '-' : '+';
    int absExp = std::abs(exponent);
    if (absExp < 10) out += '0';
    out += std::to_string(absExp);
    return out;
  }
  // 0.00025 has digits "25" and exponent -4, so three zeros follow "0.", giving "0.00025".
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  auto intDigits = static_cast<size_t>(exponent) + 1;
  // 1200 (digits "12", exponent 3) is padded with zeros to "1200"; 12.5 (digits "125", exponent 1)
  // splits after two digits into "12.5".
  if (digits.size() <= intDigits) {
    out += digits;
    out.append(intDigits - digits.size(), '0');
  } else {
    out.append(digits, 0, intDigits);
    out += '.';
    out.append(digits, intDigits, std::string::npos);
  }
  return out;
}

std::string formatNumber(long long value) { return std::to_string(value); }

}  // namespace kelvaro
