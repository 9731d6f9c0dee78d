/*
 * Writes doubles as text with the shortest digits that read back as the same double, turns doubles
 * into 64-bit whole numbers with range checks, and reads whole and decimal numbers from trimmed
 * text. doubleText starts from std::to_chars scientific output and rearranges its digits and
 * exponent into fixed or exponent form. The readers check the whole grammar by hand first and only
 * then hand the text to std::from_chars for the conversion.
 */
#include "frontend/core/number_forms.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kelvaro::frontend {

std::string doubleText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  // shortest round-trip digits and the decimal exponent of the first digit
  char buf[64];
  // With no precision given, scientific to_chars yields the shortest round-trip digits, e.g.
  // 1234.5 gives "1.2345e+03".
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  bool negative = sci.front() == '-';
  if (negative) sci.remove_prefix(1);
  std::size_t e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  // From "1.2345e+03" this gives digits "12345" and exp 3.
  int exp = std::atoi(std::string(sci.substr(e + 1)).c_str());

  std::string out = negative ? "-" : "";
  // Worked cases: 0.00001 has exp -5 and becomes "1e-05"; 1.5e16 has exp 16 and becomes "1.5e+16".
  // The exponent is padded to two digits.
  if (exp < -4 || exp >= 16) {
    out += digits[0];
    if (digits.size() > 1) out += '.' + digits.substr(1);
    char ebuf[16];
    std::snprintf(ebuf, sizeof ebuf, "e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
    return out + ebuf;
  }
  // Worked example: 0.00123 has digits "123" and exp -3, giving "0." plus two zeros plus "123".
  if (exp < 0) return out + "0." + std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
  auto intLen = static_cast<std::size_t>(exp + 1);
  // Worked examples: 90 has digits "9" and intLen 2, giving "90.0"; 1234.5 has intLen 4 and goes
  // on to give "1234.5".
  if (digits.size() <= intLen) return out + digits + std::string(intLen - digits.size(), '0') + ".0";
  return out + digits.substr(0, intLen) + '.' + digits.substr(intLen);
}

namespace {

std::int64_t checkedWhole(double v) {
  // doubles in [-2^63, 2^63) convert exactly
  if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
    throw std::range_error("number out of range: " + doubleText(v));
  return static_cast<std::int64_t>(v);
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::int64_t roundHalfEven(double v) {
  if (!std::isfinite(v)) throw std::range_error("cannot round " + doubleText(v));
  double r = std::nearbyint(v);  // the default rounding mode sends halves to even
  return checkedWhole(r);
}

std::int64_t truncateToWhole(double v) {
  if (!std::isfinite(v)) throw std::range_error("cannot truncate " + doubleText(v));
  return checkedWhole(std::trunc(v));
}

std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int64_t> readWhole(std::string_view text) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  // from_chars for an unsigned type takes no sign, so a second sign as in "--5" fails, and a
  // magnitude above 2^64-1 reports out of range.
  auto res = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
  // The negative side allows one more: "-9223372036854775808" is read, while "9223372036854775808"
  // is refused.
  if (magnitude > (negative ? 9223372036854775808ULL : 9223372036854775807ULL)) return std::nullopt;
  // 0 - magnitude wraps in unsigned arithmetic, and the conversion to int64 yields the negative
  // value. For magnitude 2^63 this is the minimum.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::optional<double> readDecimal(std::string_view text) {
  auto v = readDecimalUnbounded(text);
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<double> readDecimalUnbounded(std::string_view text) {
  text = trimBlanks(text);
  std::size_t k = 0;
  if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
  std::size_t digits = 0;
  while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
    ++k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    std::size_t expDigits = 0;
    while (k < text.size() && text[k] >= '0' && text[k] <= '9') ++k, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  // Any trailing character, as in "1.5x", or a word such as "inf", refuses the text.
  if (k != text.size()) return std::nullopt;
  // from_chars takes no leading "+"
  std::string_view body = text.front() == '+' ? text.substr(1) : text;
  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v);
  // Worked example: "1e999" is out of range for from_chars; readDecimalUnbounded keeps the
  // infinite result, and readDecimal then refuses it.
  if (res.ec == std::errc::result_out_of_range) {
    // overflow gives an infinity, underflow zero, as strtod gives them
    v = std::strtod(std::string(body).c_str(), nullptr);
  } else if (res.ec != std::errc()) {
    return std::nullopt;
  }
  return v;
}

}  // namespace kelvaro::frontend
