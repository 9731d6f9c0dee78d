/*
 * Strips every dollar sign before reading a decimal or whole number, and returns the old value
 * whenever the read gives nothing.
 */
#include "frontend/core/typed_numbers.h"

#include <string>

namespace kelvaro::frontend {

std::string withoutDollars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // So "$1$0" reads as 10.
  for (char c : text)
    if (c != '$') out += c;
  return out;
}

Num tFloat(const Num& old, std::string_view text) {
  auto v = readDecimal(withoutDollars(text));
  return v ? Num::real(*v) : old;
}

std::int64_t tInt(std::int64_t old, std::string_view text) {
  auto v = readWhole(withoutDollars(text));
  return v ? *v : old;
}

}  // namespace kelvaro::frontend
