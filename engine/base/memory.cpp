#include "engine/base/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "engine/base/format.h"

// (not under the address sanitizer, whose allocator keeps its own ground)
#if defined(__linux__) && defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#define KELVARO_HEAP_ADVICE 1
#endif

namespace kelvaro {
namespace {

#if KELVARO_HEAP_ADVICE
constexpr std::uintptr_t kHugeMask = kHugePage - 1;
bool heapAdvised = false;
std::uintptr_t advisedEnd = 0;  // the heap below this is marked already
void* spacer = nullptr;         // held for the whole run
#endif

}  // namespace

void useHugePageHeap() {
#if KELVARO_HEAP_ADVICE && defined(MADV_HUGEPAGE)
  mallopt(M_TOP_PAD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_MMAP_THRESHOLD, (2 << 20) - (64 << 10));
  // A block a little larger than the heap's free top makes the heap grow now, by the step
  // above. Its end and the allocator's header after it are the highest ground written so far;
  // given back, the block leaves the heap's top free from its start on.
  const std::size_t grow = mallinfo2().keepcost + 4096;
  const auto brkBefore = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* probe = std::malloc(grow);
  if (!probe) return;
  const auto start = reinterpret_cast<std::uintptr_t>(probe);
  const auto brkAfter = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(probe);
  // the heap is not where the block came from (an allocator of another kind): nothing to mark
  if (brkAfter <= brkBefore || start >= brkAfter || start + grow < brkBefore) return;
  // The 2 MiB ranges up to there have small pages in use and keep them: the ground up to the
  // next 2 MiB boundary is taken by a block that is never written, so that the heap serves
  // everything after it from whole huge pages.
  const std::uintptr_t boundary = (start + grow + 64 + kHugeMask) & ~kHugeMask;
  spacer = std::malloc(boundary - start - 16);
  advisedEnd = boundary;
  heapAdvised = true;
  adviseHeapGrowth();
#endif
}

void adviseHeapGrowth() {
#if KELVARO_HEAP_ADVICE && defined(MADV_HUGEPAGE)
  if (!heapAdvised) return;
  const auto top = reinterpret_cast<std::uintptr_t>(sbrk(0)) & ~kHugeMask;
  if (top <= advisedEnd) return;
  ::madvise(reinterpret_cast<void*>(advisedEnd), top - advisedEnd, MADV_HUGEPAGE);
  advisedEnd = top;
#endif
}

MemoryRoom memoryRoom() {
  MemoryRoom room;
  const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageSize > 0)
    room.physical = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
  rlimit limit{};
  if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) room.addressLimit = limit.rlim_cur;
  // the first two figures of statm: the pages mapped now, and those of them in memory
  std::uint64_t mappedPages = 0, residentPages = 0;
  if (std::ifstream statm("/proc/self/statm"); statm >> mappedPages >> residentPages && pageSize > 0) {
    room.mapped = mappedPages * static_cast<std::uint64_t>(pageSize);
    room.resident = residentPages * static_cast<std::uint64_t>(pageSize);
  }
  return room;
}

std::string formatGigabytes(std::uint64_t bytes) {
  return formatNumber(std::round(static_cast<double>(bytes) / 1e8) / 10) + " GB";
}

MemoryShortfall memoryShortfall(const MemoryNeed& need, const MemoryRoom& room) {
  const bool overPhysical = room.physical > 0 && need.resident + room.resident > room.physical;
  const std::uint64_t left = room.addressLimit > room.mapped ? room.addressLimit - room.mapped : 0;
  const bool overLimit = room.addressLimit > 0 && need.address > left;
  if (!overPhysical && !overLimit) return {};
  MemoryShortfall shortfall{overLimit ? need.address : need.resident, ""};
  shortfall.why = "this computer has " +
                  (room.physical > 0 ? formatGigabytes(room.physical) : std::string("an unknown amount")) +
                  " of physical memory and ";
  if (room.addressLimit == 0) shortfall.why += "no address-space limit";
  else
    shortfall.why += "the process's address-space limit of " + formatGigabytes(room.addressLimit) + " leaves " +
                     formatGigabytes(left);
  return shortfall;
}

}  // namespace kelvaro
