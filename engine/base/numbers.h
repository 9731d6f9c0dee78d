#pragma once
// Numbers in the text of model files, data files and tables, read in one place. Each reader is
// named for what it accepts; a text it does not accept gives nothing (or 0 in the "OrZero" forms,
// which is how the file formats read a field that is not a number: without a message).
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro {

// A whole number: an optional sign ("+" or "-") and decimal digits, nothing else (no blanks,
// no point); nothing for any other text or a value beyond 64 bits.
inline std::optional<std::int64_t> wholeNumber(std::string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// wholeNumber within the range of int; 0 for anything else.
inline int wholeIntOrZero(std::string_view text) {
  const auto v = wholeNumber(text);
  return v && *v >= INT32_MIN && *v <= INT32_MAX ? static_cast<int>(*v) : 0;
}

// A decimal number: an optional sign ("+" or "-"), then a digit or a point, digits with at most
// one point ("2." and ".5" are numbers) and an optional exponent ("1e3", "-1.5E-2"); nothing for
// any other text ("inf", "nan", "1,5", "+-1") or a value beyond the range of double.
inline std::optional<double> decimalNumber(std::string_view text) {
  std::string_view body = text;
  const bool negative = !body.empty() && body.front() == '-';
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9'))) return std::nullopt;
  double v = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
  return negative ? -v : v;
}

// decimalNumber, or 0.
inline double decimalOrZero(std::string_view text) { return decimalNumber(text).value_or(0); }

// A decimal number without an exponent: an optional sign, digits with at most one point, nothing
// else. The availability table stores its numbers so; a field in another form marks a damaged
// line rather than a number.
inline std::optional<double> plainDecimalNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::string_view body = text.substr(i);
  std::size_t digits = 0, points = 0;
  for (char ch : body) {
    if (ch >= '0' && ch <= '9') ++digits;
    else if (ch == '.') ++points;
    else return std::nullopt;
  }
  if (digits == 0 || points > 1) return std::nullopt;
  std::string s(body);
  if (s.front() == '.') s.insert(s.begin(), '0');
  if (s.back() == '.') s.pop_back();
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return negative ? -v : v;
}

// A coordinate of a model file (OBJ, STL): decimalNumber's forms and also the infinities and
// not-a-number ("inf", "-Infinity", "nan"), with a value beyond the range of double read as
// infinity; nothing for any other text ("1,5", "x", ""). Unlike the data files, a model's
// number that does not read whole is refused, and so is a non-finite one: the run names it.
inline std::optional<double> modelNumber(std::string_view field) {
  std::string_view body = field;
  bool negative = false;
  if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
    negative = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  double value = 0;
  const char* end = body.data() + body.size();
  auto [ptr, ec] = std::from_chars(body.data(), end, value, std::chars_format::general);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // overflow reads as infinity, underflow as the nearest tiny value (or zero)
    std::string copy(body);
    value = std::strtod(copy.c_str(), nullptr);
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

// The farthest a model's coordinate may lie from 0, in the model's own units. The mesh frame
// measures a model's extents against this bound, and a coordinate beyond it would make the
// areas and volumes of its faces overflow; no model of the world is measured in numbers so large.
inline constexpr double kMaxModelCoordinate = 1e12;

}  // namespace kelvaro
