#pragma once
// The number forms of the engine's output: shortest round-trip doubles, plain integers,
// "true"/"false" flags. Every number that reaches standard output or the LDraw file goes
// through these helpers.
#include <cstdint>
#include <string>
#include <type_traits>

namespace kelvaro {

// Shortest text that reads back to the same double; plain notation while the decimal exponent
// lies in [-4, 5], exponent form ("1e+06", "2.5e-05") otherwise; "-0", "NaN", "+Inf", "-Inf".
std::string formatNumber(double value);
std::string formatNumber(long long value);
template <class I>
requires std::is_integral_v<I> &&(!std::is_same_v<I, bool>)&&(!std::is_same_v<I, long long>)std::string
    formatNumber(I value) {
  return formatNumber(static_cast<long long>(value));
}
inline std::string formatBool(bool value) { return value ? "true" : "false"; }
// The plural ending of a counted noun: "" for one, "s" otherwise ("1 image", "0 images").
inline const char* plural(long n) { return n == 1 ? "" : "s"; }

}  // namespace kelvaro
