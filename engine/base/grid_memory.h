#pragma once
// Storage of the large grids. A domain of 200 studs takes over a gigabyte of cells; with small
// pages its first touch costs hundreds of thousands of page faults, so the cell storage of a large
// grid is allocated first and marked for transparent huge pages where the system grants them on
// request, and only then filled. The cells and their order are the same either way.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/base/grid.h"
#include "engine/base/memory.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace kelvaro {

// Asks for huge pages on the pages of [p, p + bytes); a no-op elsewhere.
inline void adviseHugePages(const void* p, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t page = 4096;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  const std::uintptr_t begin = start & ~(page - 1);
  const std::uintptr_t end = (start + bytes + page - 1) & ~(page - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
  // A block mapped on a 2 MiB boundary has its first page touched already (the allocator's
  // header): that block is collapsed into its huge page now (MADV_COLLAPSE, Linux 6.1; older
  // systems refuse the request), or it would stay in small pages.
  constexpr int collapse = 25;
  if ((start & (kHugePage - 1)) < page && end - begin >= kHugePage)
    ::madvise(reinterpret_cast<void*>(begin), kHugePage, collapse);
#else
  (void)p;
  (void)bytes;
#endif
}

// Reserves room for at least `n` elements in a vector. A block of 256 KiB or more goes on huge
// pages: one fault and the clearing of one 2 MiB page cost far less than 64 or more small-page
// faults. Such a block is sized so that the allocator maps whole 2 MiB blocks for it (its
// request is a multiple of 2 MiB less a little room for the allocator's header, which page
// rounding fills up again, whatever the element size below 4 KiB; the system places such a
// mapping on a 2 MiB boundary), and it is marked for huge pages before anything is written to
// it: the elements move in only after the advice, since a block whose pages were touched first
// keeps its small pages. Smaller blocks come from the heap, whose growth is marked here too.
template <class Vector>
void reserveLarge(Vector& v, std::size_t n) {
  if (v.capacity() >= n) return;
  constexpr std::size_t size = sizeof(typename Vector::value_type);
  static_assert(size < 4000, "elements leave page rounding room for the allocator's header");
  if (n * size < kHugePage / 8) {
    v.reserve(n);
    adviseHeapGrowth();
    return;
  }
  constexpr std::size_t header = 64;
  const std::size_t blocks = (n * size + header + kHugePage - 1) / kHugePage;
  const std::size_t capacity = (blocks * kHugePage - header) / size;
  Vector fresh;
  fresh.reserve(capacity);
  adviseHugePages(fresh.data(), fresh.capacity() * size);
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
