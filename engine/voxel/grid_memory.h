#pragma once
// Storage of the large grids. A domain of 200 studs takes over a gigabyte of cells; with small
// pages its first touch costs hundreds of thousands of page faults, so the cell storage of a large
// grid is allocated first and marked for transparent huge pages where the system grants them on
// request, and only then filled. The cells and their order are the same either way.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/grid.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvaro {

// Asks for huge pages on the whole 2 MiB blocks inside [p, p + bytes); a no-op elsewhere.
inline void adviseHugePages(const void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t block = std::uintptr_t{2} << 20;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t begin = (start + block - 1) & ~(block - 1);
  const std::uintptr_t end = (start + bytes) & ~(block - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)p;
  (void)bytes;
#endif
}

// Reserves room for `n` elements in a vector. A large new block is marked for huge pages before
// anything is written to it: the elements are moved over only after the advice (a block whose
// pages were touched first keeps its small pages).
template <class Vector>
void reserveLarge(Vector& v, std::size_t n) {
  if (v.capacity() >= n) return;
  constexpr std::size_t large = std::size_t{8} << 20;
  if (n * sizeof(typename Vector::value_type) < large) {
    v.reserve(n);
    return;
  }
  Vector fresh;
  fresh.reserve(n);
  adviseHugePages(fresh.data(), fresh.capacity() * sizeof(typename Vector::value_type));
  fresh.insert(fresh.end(), std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()));
  v.swap(fresh);
}

// Grid3::assign on storage reserved through reserveLarge.
template <class T>
void assignGrid(Grid3<T>& grid, int n0, int n1, int n2, const T& fill = T()) {
  const std::size_t n = n0 > 0 && n1 > 0 && n2 > 0 ? static_cast<std::size_t>(n0) * n1 * n2 : 0;
  auto& cells = grid.raw();
  if (cells.capacity() < n) {
    cells.clear();
    cells.shrink_to_fit();  // the old block is not copied into the new one
    reserveLarge(cells, n);
  }
  grid.assign(n0, n1, n2, fill);
}

}  // namespace kelvaro
