/*
 * Writes nlohmann ordered_json as text by a recursive walk that keeps object keys in insertion
 * order. Strings go through jsonQuote, which decodes the UTF-8 code point by code point and leaves
 * only printable ASCII unescaped.
 */
#include "frontend/core/json_text.h"

#include <cmath>
#include <cstdio>

#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

namespace {

// Always four lowercase hex digits; callers pass units below 0x10000, so the six characters and
// the terminator fit in buf.
void appendEscape(std::string& out, unsigned unit) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", unit);
  out += buf;
}

// next code point of UTF-8 text; a byte that starts no valid sequence reads as U+FFFD
char32_t nextCodePoint(const std::string& s, std::size_t& k) {
  // The length comes from the lead byte: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is
  // 4. A stray continuation byte gets 0, and skipping a single bad byte lets the next byte start
  // afresh.
  auto b = static_cast<unsigned char>(s[k]);
  int len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  if (len == 0 || k + static_cast<std::size_t>(len) > s.size()) {
    ++k;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload bits: for len 2, 0x7F >> 2 = 0x1F, so C3 A9 gives (0x03
  // << 6) | 0x29 = 0xE9.
  char32_t cp = len == 1 ? b : b & (0x7F >> len);
  for (int j = 1; j < len; ++j) {
    auto c = static_cast<unsigned char>(s[k + static_cast<std::size_t>(j)]);
    if ((c >> 6) != 2) {
      ++k;
      return 0xFFFD;
    }
    cp = (cp << 6) | (c & 0x3F);
  }
  k += static_cast<std::size_t>(len);
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

void write(std::string& out, const nlohmann::ordered_json& v) {
  using T = nlohmann::ordered_json::value_t;
  switch (v.type()) {
    case T::null: out += "null"; break;
    case T::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case T::number_integer: out += std::to_string(v.get<std::int64_t>()); break;
    case T::number_unsigned: out += std::to_string(v.get<std::uint64_t>()); break;
    case T::number_float: {
      double d = v.get<double>();
      // Non-finite doubles are written as the bare words NaN, Infinity and -Infinity, not as
      // numbers.
      if (std::isnan(d)) out += "NaN";
      else if (std::isinf(d)) out += d < 0 ? "-Infinity" : "Infinity";
      else out += doubleText(d);
      break;
    }
    case T::string: out += jsonQuote(v.get_ref<const std::string&>()); break;
    case T::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ", ";
        first = false;
        write(out, e);
      }
      out += ']';
      break;
    }
    case T::object: {
      out += '{';
      bool first = true;
      for (const auto& [key, e] : v.items()) {
        if (!first) out += ", ";
        first = false;
        out += jsonQuote(key);
        out += ": ";
        write(out, e);
      }
      out += '}';
      break;
    }
    // Any other type, such as discarded or binary values, is written as null.
    default: out += "null"; break;
  }
}

}  // namespace

std::string jsonQuote(const std::string& text) {
  std::string out = "\"";
  for (std::size_t k = 0; k < text.size();) {
    char32_t cp = nextCodePoint(text, k);
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        if (cp < 0x20 || (cp >= 0x7F && cp < 0x10000)) {
          appendEscape(out, static_cast<unsigned>(cp));
        } else if (cp >= 0x10000) {
          char32_t u = cp - 0x10000;
          appendEscape(out, 0xD800 + static_cast<unsigned>(u >> 10));
          appendEscape(out, 0xDC00 + static_cast<unsigned>(u & 0x3FF));
        } else {
          out += static_cast<char>(cp);
        }
    }
  }
  return out + '"';
}

std::string jsonText(const nlohmann::ordered_json& value) {
  std::string out;
  write(out, value);
  return out;
}

}  // namespace kelvaro::frontend
