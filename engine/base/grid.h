#pragma once
// Dense three-index grids: one flat vector plus its three lengths and one index function.
// Index order is [first][second][third] with the third index fastest, the order in which the
// engine's scans walk the grids (x, then plate layer, then z).
//
// Access is checked by default: `operator()` throws std::out_of_range outside the grid (a broken
// contract, reported by the run as an internal error) and `find` gives nullptr there. A loop
// whose bounds already keep every index inside uses `atUnchecked`, whose bounds are asserted in
// the builds with assertions (the test programs, `make asan`).
#include <cassert>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace kelvaro {

// Throws the out-of-range error of a checked grid access (kept out of line: it never runs).
[[noreturn]] void gridIndexOutOfRange(long a, long b, long c, int n0, int n1, int n2);

template <class T>
class Grid3 {
 public:
  Grid3() = default;
  Grid3(int n0, int n1, int n2, const T& fill = T()) { assign(n0, n1, n2, fill); }

  void assign(int n0, int n1, int n2, const T& fill = T()) {
    n0_ = n0;
    n1_ = n1;
    n2_ = n2;
    cells_.assign(static_cast<std::size_t>(n0) * n1 * n2, fill);
  }
  void clear() {
    n0_ = n1_ = n2_ = 0;
    cells_.clear();
    cells_.shrink_to_fit();
  }

  bool empty() const { return cells_.empty(); }
  // lengths of the first, second and third index
  int len0() const { return n0_; }
  int len1() const { return n1_; }
  int len2() const { return n2_; }

  bool inBounds(long a, long b, long c) const { return a >= 0 && b >= 0 && c >= 0 && a < n0_ && b < n1_ && c < n2_; }
  std::size_t index(int a, int b, int c) const { return (static_cast<std::size_t>(a) * n1_ + b) * n2_ + c; }
  // checked access: throws outside the grid
  T& operator()(long a, long b, long c) { return cells_[checkedIndex(a, b, c)]; }
  const T& operator()(long a, long b, long c) const { return cells_[checkedIndex(a, b, c)]; }
  // unchecked access, for loops whose bounds keep the indices inside (asserted)
  T& atUnchecked(int a, int b, int c) {
    assert(inBounds(a, b, c));
    return cells_[index(a, b, c)];
  }
  const T& atUnchecked(int a, int b, int c) const {
    assert(inBounds(a, b, c));
    return cells_[index(a, b, c)];
  }
  // checked access: nullptr outside the grid
  T* find(long a, long b, long c) { return inBounds(a, b, c) ? &cells_[index(int(a), int(b), int(c))] : nullptr; }
  const T* find(long a, long b, long c) const {
    return inBounds(a, b, c) ? &cells_[index(int(a), int(b), int(c))] : nullptr;
  }

  std::vector<T>& raw() { return cells_; }
  const std::vector<T>& raw() const { return cells_; }

 private:
  std::size_t checkedIndex(long a, long b, long c) const {
    if (!inBounds(a, b, c)) [[unlikely]]
      gridIndexOutOfRange(a, b, c, n0_, n1_, n2_);
    return index(int(a), int(b), int(c));
  }

  int n0_ = 0, n1_ = 0, n2_ = 0;
  std::vector<T> cells_;
};

}  // namespace kelvaro
