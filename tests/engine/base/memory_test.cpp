// The memory check before the grids: what a domain needs against the machine and the process.
#include "engine/base/memory.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

// Decimal gigabytes, as the messages print them: 8 * GB shows as "8 GB".
constexpr std::uint64_t GB = 1000000000;

// The room is physical memory, the address limit (0 for none), what is mapped and what is
// resident. In the second failing case 7 GB of need plus the 1.5 GB resident exceeds 8 GB, though
// 7 GB alone would fit. With a 6 GB limit and 1.5 GB mapped, 4.5 GB is left, short of a 5 GB
// address need. Once 7 GB is mapped against the limit, 0 GB is left.
TEST(MemoryShortfall, SaysWhichNeedDoesNotFitAndWhyAndNothingWhenItFits) {
  // physical memory takes the resident need beside what the process holds; the limit takes the
  // address need beside what it maps
  struct Case {
    const char* name;
    MemoryNeed need;
    MemoryRoom room;
    // This is the need reported as not fitting. It is the resident need when physical memory is
    // short (9 GB, 7 GB) and the address need when the limit is (5 GB). It is 0 when both fit.
    std::uint64_t short_;
    std::string why;
  } cases[] = {
      {"fits", {3 * GB, 4 * GB}, {8 * GB, 0, GB, GB / 2}, 0, ""},
      {"fits under a limit", {3 * GB, 4 * GB}, {8 * GB, 6 * GB, 2 * GB, GB}, 0, ""},
      {"address just within the limit", {GB, 4 * GB}, {8 * GB, 6 * GB, 2 * GB, GB}, 0, ""},
      {"more than the machine has",
       {9 * GB, 9 * GB},
       {8 * GB, 0, GB, GB / 2},
       9 * GB,
       "this computer has 8 GB of physical memory and no address-space limit"},
      {"more than the machine has beside what the run holds",
       {7 * GB, 7 * GB},
       {8 * GB, 0, 2 * GB, 3 * GB / 2},
       7 * GB,
       "this computer has 8 GB of physical memory and no address-space limit"},
      {"the address need alone is over the limit",
       {3 * GB, 5 * GB},
       {32 * GB, 6 * GB, 3 * GB / 2, GB},
       5 * GB,
       "this computer has 32 GB of physical memory and the process's address-space limit of 6 GB leaves 4.5 GB"},
      {"a limit already used up",
       {GB, GB},
       {32 * GB, 6 * GB, 7 * GB, GB},
       GB,
       "this computer has 32 GB of physical memory and the process's address-space limit of 6 GB leaves 0 GB"},
      {"an unknown machine under a limit",
       {4 * GB, 5 * GB},
       {0, 4 * GB, 0, 0},
       5 * GB,
       "this computer has an unknown amount of physical memory and the process's address-space limit of 4 GB "
       "leaves 4 GB"},
  };
  // A physical memory of 0 counts as unknown, so only the limit can refuse: 5 GB against 4 GB
  // left.
  for (const auto& c : cases) {
    const MemoryShortfall s = memoryShortfall(c.need, c.room);
    EXPECT_EQ(s.why, c.why) << c.name;
    EXPECT_EQ(s.need, c.short_) << c.name;
  }
}

TEST(MemoryShortfall, TheRoomOfThisProcessIsRead) {
  // The room is read from the running test process, so only loose bounds are checked: each amount
  // is above zero, and resident is no more than mapped.
  const MemoryRoom room = memoryRoom();
  EXPECT_GT(room.physical, 0u);
  EXPECT_GT(room.mapped, 0u);
  EXPECT_GT(room.resident, 0u);
  EXPECT_LE(room.resident, room.mapped);
}

}  // namespace
}  // namespace kelvaro
