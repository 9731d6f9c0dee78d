#include "frontend/core/field_ranges.h"

#include <cmath>

#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

namespace {

// an optional sign and at least one digit, nothing else
bool isDigitText(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

std::string boundText(double v) {
  if (v == std::trunc(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  return doubleText(v);
}

// an infinity (a decimal too large for a double) is outside every range
TypedNumber checked(double v, const FieldRange& range) {
  bool in = std::isfinite(v) && range.holds(v);
  return {in ? TypedNumber::Status::value : TypedNumber::Status::outOfRange, v};
}

}  // namespace

TypedNumber readTypedNumber(std::string_view text, const FieldRange& range) {
  text = trimBlanks(text);
  if (range.kind == NumberKind::whole) {
    if (auto v = readWhole(text)) return checked(static_cast<double>(*v), range);
    if (isDigitText(text)) return {TypedNumber::Status::outOfRange, 0};
    return {};
  }
  auto v = readDecimalUnbounded(text);
  if (!v) return {};
  double value = range.kind == NumberKind::roundedDecimal ? std::nearbyint(*v) : *v;
  // a field without bounds takes any finite number; a larger one is no number to it
  if (!std::isfinite(value) && !std::isfinite(range.min) && !std::isfinite(range.max)) return {};
  return checked(value, range);
}

std::string rangeMessage(std::string_view label, const FieldRange& range) {
  std::string text(label);
  text += range.kind == NumberKind::whole ? " must be a whole number" : " must be a number";
  const bool low = std::isfinite(range.min), high = std::isfinite(range.max);
  if (low && high && !range.minOpen) {
    text += " from " + boundText(range.min) + " to " + boundText(range.max);
  } else if (low && range.minOpen) {
    text += " above " + boundText(range.min);
    if (high) text += " and at most " + boundText(range.max);
  } else if (low) {
    text += " of at least " + boundText(range.min);
  } else if (high) {
    text += " of at most " + boundText(range.max);
  }
  return text + ".";
}

}  // namespace kelvaro::frontend
