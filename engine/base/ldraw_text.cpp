/*
 * Builds the pieces of LDraw type-1 lines as strings. Positions and matrices come out as text in
 * which every number is led by a blank, so appendElementLine can join them straight after the
 * colour. The placeholder and orientation matrices are fixed strings picked by grid id or
 * orientation code, with an empty view for anything out of range.
 */
#include "engine/base/ldraw_text.h"

#include "engine/base/format.h"
#include "engine/base/helpers.h"

namespace kelvaro {
namespace {

// placeholder matrices by grid id (row grid id - 1)
constexpr std::array<std::string_view, 6> kPlaceholderMatrices = {
    " 1 0 0 0 0 1 0 -1 0",  " 0 1 0 0 0 1 1 0 0", " -1 0 0 0 0 1 0 1 0",
    " 0 -1 0 0 0 1 -1 0 0", " 1 0 0 0 1 0 0 0 1", " 1 0 0 0 -1 0 0 0 -1",
};

// orientation code 10g + k -> row g - 1, column k - 1
constexpr std::array<std::array<std::string_view, 4>, 6> kOrientationMatrices = {{
    {" 1 0 0 0 0 1 0 -1 0", " 0 0 -1 1 0 0 0 -1 0", " -1 0 0 0 0 -1 0 -1 0", " 0 0 1 -1 0 0 0 -1 0"},
    {" 0 1 0 0 0 1 1 0 0", " 0 1 0 1 0 0 0 0 -1", " 0 1 0 0 0 -1 -1 0 0", " 0 1 0 -1 0 0 0 0 1"},
    {" -1 0 0 0 0 1 0 1 0", " 0 0 1 1 0 0 0 1 0", " 1 0 0 0 0 -1 0 1 0", " 0 0 -1 -1 0 0 0 1 0"},
    {" 0 -1 0 0 0 1 -1 0 0", " 0 -1 0 1 0 0 0 0 1", " 0 -1 0 0 0 -1 1 0 0", " 0 -1 0 -1 0 0 0 0 -1"},
    {" -1 0 0 0 1 0 0 0 -1", " 0 0 1 0 1 0 -1 0 0", " 1 0 0 0 1 0 0 0 1", " 0 0 -1 0 1 0 1 0 0"},
    {" 1 0 0 0 -1 0 0 0 -1", " 0 0 -1 0 -1 0 -1 0 0", " -1 0 0 0 -1 0 0 0 1", " 0 0 1 0 -1 0 1 0 0"},
}};

// Writes a whole number with a blank before it and ".0" after it: 30 gives " 30.0" and -8 gives "
// -8.0".
void appendWhole(std::string& text, long long v) {
  text += ' ';
  text += std::to_string(v);
  text += ".0";
}

}  // namespace

void appendElementLine(std::string& out, long long colour, std::string_view position, std::string_view matrix,
                       std::string_view part) {
  // Each line begins with its newline, so the text ends without one after the last element line.
  out += "\n1 ";
  out += std::to_string(colour);
  out += position;
  out += matrix;
  out += ' ';
  out += part;
  out += ".dat";
}

std::string wholePosition(long long x, long long y, long long z) {
  std::string text;
  appendWhole(text, x);
  appendWhole(text, y);
  appendWhole(text, z);
  return text;
}

std::string roundedPosition(double x, double y, double z) {
  // intRound sends a positive half up and a negative value toward zero: (9.5, -9.7, 3.2) gives "
  // 10.0 -9.0 3.0".
  return wholePosition(intRound(x), intRound(y), intRound(z));
}

std::string exactPosition(double x, double y, double z) {
  std::string text;
  for (double v : {x, y, z}) {
    text += ' ';
    text += formatNumber(v);
  }
  return text;
}

std::string matrixText(const std::array<double, 9>& m) {
  std::string text;
  for (double v : m) {
    text += ' ';
    text += formatNumber(v);
  }
  return text;
}

// A stud is 20 units and half a stud is 10, and the top of plate row y is 8(y + 1) up, negated:
// cell (1, 2, 0) gives (30, -24, 10).
std::array<long long, 3> upwardCellTop(int x, int y, int z) { return {20LL * x + 10, -(8LL * y + 8), 20LL * z + 10}; }

std::string_view placeholderMatrix(int gridId) {
  // Any id outside 1 to 6 gives an empty view, and the caller then joins no matrix text.
  if (gridId < 1 || gridId > 6) return {};
  return kPlaceholderMatrices[static_cast<std::size_t>(gridId - 1)];
}

std::string_view orientationMatrix(int code) {
  // The tens digit picks the row and the units digit the column: code 23 gives row 1, column 2
  // (from zero). Code 7 has a tens digit of 0 and is refused.
  int g = code / 10, k = code % 10;
  if (code < 0 || g < 1 || g > 6 || k < 1 || k > 4) return {};
  return kOrientationMatrices[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(k - 1)];
}

}  // namespace kelvaro
