/*
 * Reports a grid index outside the grid by throwing std::out_of_range, whose message names the
 * index triple and the grid's three sizes.
 */
#include "engine/base/grid.h"

#include <string>

namespace kelvaro {

void gridIndexOutOfRange(long a, long b, long c, int n0, int n1, int n2) {
  throw std::out_of_range("grid index (" + std::to_string(a) + ", " + std::to_string(b) + ", " + std::to_string(c) +
                          ") outside a grid of " + std::to_string(n0) + " x " + std::to_string(n1) + " x " +
                          std::to_string(n2));
}

}  // namespace kelvaro
