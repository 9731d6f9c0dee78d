#pragma once
// The program's heap on huge pages. A fresh 4 KiB page costs a page fault and its clearing; on
// some machines (virtual ones above all) a fault costs tens of microseconds, so a run that grows
// its heap by a few tens of megabytes in small pages spends a good part of a small run's time in
// the kernel. With the heap's new ground marked for transparent huge pages (where the system
// grants them on request), one fault serves 2 MiB.

#include <cstddef>
#include <cstdint>
#include <string>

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

// The memory a run can count on: the machine's physical memory and the room the process's
// address-space limit leaves.
struct MemoryRoom {
  std::uint64_t physical = 0;      // bytes; 0 when unknown
  std::uint64_t addressLimit = 0;  // bytes; 0 when there is no limit
  std::uint64_t mapped = 0;        // bytes of address space the process uses now
  std::uint64_t resident = 0;      // bytes of physical memory the process holds now
};

// The room of this process now.
MemoryRoom memoryRoom();

// What a piece of work needs beyond what the process holds when it starts, at its peak. The two
// differ: address space is taken for memory reserved and not yet written (a list's doubled block,
// the heap's step of growth), physical memory only for what is written.
struct MemoryNeed {
  std::uint64_t resident = 0;  // bytes of physical memory
  std::uint64_t address = 0;   // bytes of address space
};

// Why a need does not fit: the bytes that do not fit (the physical memory's need, or the address
// space's when the limit is what refuses it) and the reason.
struct MemoryShortfall {
  std::uint64_t need = 0;
  std::string why;  // empty when the need fits
};

// The shortfall of `need` in `room` beside what the process holds: empty when it fits; otherwise
// the reason names the physical memory and the address-space limit ("this computer has 7.8 GB of
// physical memory and no address-space limit").
MemoryShortfall memoryShortfall(const MemoryNeed& need, const MemoryRoom& room);

// Bytes in gigabytes (10^9) with one decimal, as messages give them ("19.4 GB").
std::string formatGigabytes(std::uint64_t bytes);

}  // namespace kelvaro
