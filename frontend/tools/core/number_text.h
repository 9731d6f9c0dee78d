#pragma once
// Number forms of the tools' files and texts, until the front end's shared number forms take over.
#include <string>

namespace kelvaro::frontend::tools {

// Shortest text that reads back as the same double, always with a point or an exponent: plain
// notation while the decimal exponent is in [-4, 16) ("0.0", "7.5", "0.0001"), else "1e-07",
// "1.5e+16"; "nan", "inf", "-inf".
std::string shortestDouble(double v);

// The nearest whole number, a half to the even neighbour.
double roundHalfEven(double v);

}  // namespace kelvaro::frontend::tools
