/*
 * Parses a small bracketed literal language by recursive descent: lists of values, quoted text,
 * the words True and False, and whole or real numbers. Reader walks one position k_ through the
 * text. parseLiteral accepts only when one value is followed by nothing but blanks.
 */
#include "frontend/core/literal.h"

#include <cmath>

#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

namespace {

// nested lists deeper than this are refused rather than recursed into
constexpr int maxDepth = 64;

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  // The first character decides the kind; anything else is tried as a number, which refuses an
  // empty token.
  std::optional<Literal> value(int depth) {
    skipBlanks();
    if (k_ >= s_.size()) return std::nullopt;
    char c = s_[k_];
    if (c == '[') return list(depth);
    if (c == '\'' || c == '"') return quoted(c);
    if (c == 'T' || c == 'F') return word();
    return number();
  }

  bool atEnd() {
    skipBlanks();
    return k_ == s_.size();
  }

 private:
  void skipBlanks() {
    while (k_ < s_.size() && (s_[k_] == ' ' || s_[k_] == '\t' || s_[k_] == '\n' || s_[k_] == '\r')) ++k_;
  }

  // The depth limit bounds recursion. A trailing comma is refused: in "[1,]" the item after the
  // comma starts at ']', which yields an empty number token.
  std::optional<Literal> list(int depth) {
    if (depth >= maxDepth) return std::nullopt;
    ++k_;  // '['
    Literal out;
    out.kind = Literal::Kind::list;
    skipBlanks();
    if (k_ < s_.size() && s_[k_] == ']') {
      ++k_;
      return out;
    }
    for (;;) {
      auto item = value(depth + 1);
      if (!item) return std::nullopt;
      out.items.push_back(std::move(*item));
      skipBlanks();
      if (k_ >= s_.size()) return std::nullopt;
      if (s_[k_] == ']') {
        ++k_;
        return out;
      }
      if (s_[k_] != ',') return std::nullopt;
      ++k_;
    }
  }

  // There are no escapes: text ends at the next matching quote, so a backslash stays as typed and
  // the text cannot hold its own quote character.
  std::optional<Literal> quoted(char quote) {
    std::size_t end = s_.find(quote, k_ + 1);
    if (end == std::string_view::npos) return std::nullopt;
    Literal out;
    out.kind = Literal::Kind::text;
    out.text = std::string(s_.substr(k_ + 1, end - k_ - 1));
    k_ = end + 1;
    return out;
  }

  // The word must not continue with a letter, digit or underscore, so "Truex" is refused. The
  // flag's 1 or 0 is kept in whole.
  std::optional<Literal> word() {
    for (auto [w, v] : {std::pair{std::string_view("True"), 1}, std::pair{std::string_view("False"), 0}}) {
      if (s_.substr(k_, w.size()) == w && !isWordChar(k_ + w.size())) {
        k_ += w.size();
        Literal out;
        out.kind = Literal::Kind::flag;
        out.whole = v;
        return out;
      }
    }
    return std::nullopt;
  }

  bool isWordChar(std::size_t at) const {
    if (at >= s_.size()) return false;
    char c = s_[at];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }

  // Whole is tried first, so "3" is whole and "3.0" or "1e3" is real. A run such as "1-2" is one
  // token, and the readers refuse it.
  std::optional<Literal> number() {
    // the longest run of characters a number can hold; the readers judge it whole
    std::size_t start = k_;
    while (k_ < s_.size()) {
      char c = s_[k_];
      bool numberChar = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
      if (!numberChar) break;
      ++k_;
    }
    std::string_view token = s_.substr(start, k_ - start);
    if (token.empty()) return std::nullopt;
    Literal out;
    if (auto w = readWhole(token)) {
      out.kind = Literal::Kind::whole;
      out.whole = *w;
      return out;
    }
    // digits alone that do not fit a whole number are refused, not turned into a real
    if (token.find_first_of(".eE") == std::string_view::npos) return std::nullopt;
    auto r = readDecimal(token);
    if (!r) return std::nullopt;
    out.kind = Literal::Kind::real;
    out.real = *r;
    return out;
  }

  std::string_view s_;
  std::size_t k_ = 0;
};

}  // namespace

// Text left after the value, as in "1 2", refuses the whole input.
std::optional<Literal> parseLiteral(std::string_view text) {
  Reader reader(text);
  auto v = reader.value(0);
  if (!v || !reader.atEnd()) return std::nullopt;
  return v;
}

}  // namespace kelvaro::frontend
