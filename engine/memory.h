#pragma once
// The program's heap on huge pages. A fresh 4 KiB page costs a page fault and its clearing; on
// some machines (virtual ones above all) a fault costs tens of microseconds, so a run that grows
// its heap by a few tens of megabytes in small pages spends a good part of a small run's time in
// the kernel. With the heap's new ground marked for transparent huge pages (where the system
// grants them on request), one fault serves 2 MiB.

#include <cstddef>

namespace kelvaro {

// the size of a transparent huge page
inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Sets the allocator up for it: the heap grows in steps of 64 MiB, is not given back below
// 128 MiB, and blocks below 2 MiB come from the heap rather than their own mappings (larger
// ones keep theirs, sized and marked by reserveLarge). Call once, first thing in the program.
// The program's behaviour is the same without it, only slower; a no-op where not supported.
void useHugePageHeap();

// Marks the heap grown since the last call for huge pages (cheap when it has not grown). The
// parts of a run that allocate much call it now and then.
void adviseHeapGrowth();

}  // namespace kelvaro
