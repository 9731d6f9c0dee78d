#pragma once
// The literal reader of the preferences file: whole numbers, reals, the words True and False,
// quoted text and nested lists. It only reads: nothing in the text is run or looked up.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::frontend {

struct Literal {
  enum class Kind { whole, real, flag, text, list };
  Kind kind = Kind::whole;
  std::int64_t whole = 0;  // whole numbers, and the flags True (1) and False (0)
  double real = 0;
  std::string text;
  std::vector<Literal> items;

  bool isWhole() const { return kind == Kind::whole || kind == Kind::flag; }
};

// A whole number as a literal.
inline Literal wholeLiteral(std::int64_t v) {
  Literal l;
  l.kind = Literal::Kind::whole;
  l.whole = v;
  return l;
}

// The value of the text, blanks at both ends ignored; nullopt for anything that is not exactly
// one literal.
std::optional<Literal> parseLiteral(std::string_view text);

}  // namespace kelvaro::frontend
