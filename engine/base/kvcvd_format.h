#pragma once
// The availability and price table "kvcvd.kec": one part and colour pair per line,
//   [PART-COLOUR-MIN, MAX, AVG, QAVG, UQ, TQ]
// The colour code and the four prices are stored under a fixed transform so that the file holds
// only non-negative whole numbers (no "-" can appear inside a field, none in exponent form):
//   stored colour = code * kColorDivisor + kColorOffset        (decoded with whole-number division)
//   stored price  = price * kPriceDivisor + kPriceOffset       (a price in 1/10000 units plus the offset)
// uq and tq (two availability counts) are stored as they are. The reader in the engine and the
// writer tool (tools/kvcvd) share these constants and functions.
//
// Prices have at most four decimals, so a stored price is a whole number below 2^53 and the
// decoded double, (stored - offset) / 10000, is exactly the double of the price's decimal text.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/numbers.h"

namespace kelvaro::kvcvd {

inline constexpr std::int64_t kColorOffset = 313;
inline constexpr std::int64_t kColorDivisor = 7;
inline constexpr std::int64_t kPriceOffset = 250000;
inline constexpr std::int64_t kPriceDivisor = 10000;
inline constexpr int kPriceDecimals = 4;

inline std::int64_t decodeColor(std::int64_t stored) { return (stored - kColorOffset) / kColorDivisor; }
inline double decodePrice(double stored) {
  return (stored - static_cast<double>(kPriceOffset)) / static_cast<double>(kPriceDivisor);
}

// ---- writing ----

// The stored text of a colour code, or nothing for a negative code.
inline std::optional<std::string> encodeColor(std::int64_t code) {
  if (code < 0) return std::nullopt;
  return std::to_string(code * kColorDivisor + kColorOffset);
}

// The stored text of a price written in decimal ("0.0425", "3", "12.5"): nothing when it is not a
// non-negative decimal with at most four decimals.
inline std::optional<std::string> encodePrice(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  auto point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view frac = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() && frac.empty()) return std::nullopt;
  if (frac.size() > static_cast<std::size_t>(kPriceDecimals) || whole.size() > 12) return std::nullopt;
  for (char ch : whole)
    if (ch < '0' || ch > '9') return std::nullopt;
  for (char ch : frac)
    if (ch < '0' || ch > '9') return std::nullopt;
  std::int64_t units = 0;
  for (char ch : whole) units = units * 10 + (ch - '0');
  for (int k = 0; k < kPriceDecimals; ++k)
    units = units * 10 + (static_cast<std::size_t>(k) < frac.size() ? frac[static_cast<std::size_t>(k)] - '0' : 0);
  return std::to_string(units + kPriceOffset);
}

// One row of the readable table: part, colour, min, max, avg, qavg, uq, tq (texts as written).
struct Row {
  std::string part, color, min, max, avg, qavg, uq, tq;
};

// Splits a CSV line "part,colour,min,max,avg,qavg,uq,tq" (blanks around fields dropped).
inline std::optional<Row> splitCsv(std::string_view line) {
  std::vector<std::string> f;
  std::size_t start = 0;
  while (true) {
    auto comma = line.find(',', start);
    std::string_view field =
        line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t')) field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t' || field.back() == '\r'))
      field.remove_suffix(1);
    f.emplace_back(field);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (f.size() != 8) return std::nullopt;
  return Row{f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]};
}

// The "kvcvd.kec" line of a row, or a reason why the row cannot be stored.
struct Encoded {
  std::string line;
  std::string error;
};
inline Encoded encodeRow(const Row& r) {
  if (r.part.empty() || r.part.find_first_of("-[], ") != std::string::npos)
    return {"", "part number \"" + r.part + "\" is empty or holds one of - [ ] , or a blank"};
  const auto code = wholeNumber(r.color), uq = wholeNumber(r.uq), tq = wholeNumber(r.tq);
  if (!code || *code < 0) return {"", "colour \"" + r.color + "\" is not a colour code of 0 or more"};
  if (!uq || *uq < 0) return {"", "uq \"" + r.uq + "\" is not a count"};
  if (!tq || *tq < 0) return {"", "tq \"" + r.tq + "\" is not a count"};
  std::string prices;
  for (const std::string* p : {&r.min, &r.max, &r.avg, &r.qavg}) {
    auto e = encodePrice(*p);
    if (!e) return {"", "price \"" + *p + "\" is not a non-negative decimal with at most four decimals"};
    prices += *e + ", ";
  }
  return {
      "[" + r.part + "-" + *encodeColor(*code) + "-" + prices + std::to_string(*uq) + ", " + std::to_string(*tq) + "]",
      ""};
}

}  // namespace kelvaro::kvcvd
