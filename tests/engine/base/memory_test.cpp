// The memory check before the grids: what a domain needs against the machine and the process.
#include "engine/base/memory.h"

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

constexpr std::uint64_t GB = 1000000000;

TEST(MemoryShortfall, SaysWhyANeedDoesNotFitAndNothingWhenItDoes) {
  struct Case {
    const char* name;
    std::uint64_t need;
    MemoryRoom room;
    std::string why;
  } cases[] = {
      {"fits", 3 * GB, {8 * GB, 0, GB, GB / 2}, ""},
      {"fits under a limit", 3 * GB, {8 * GB, 6 * GB, 2 * GB, GB}, ""},
      {"more than the machine has", 9 * GB, {8 * GB, 0, GB, GB / 2},
       "this computer has 8 GB of physical memory and no address-space limit"},
      {"more than the machine has beside what the run holds", 7 * GB, {8 * GB, 0, 2 * GB, 3 * GB / 2},
       "this computer has 8 GB of physical memory and no address-space limit"},
      {"more than the limit leaves", 5 * GB, {32 * GB, 6 * GB, 3 * GB / 2, GB},
       "this computer has 32 GB of physical memory and the process's address-space limit of 6 GB leaves 4.5 GB"},
      {"a limit already used up", GB, {32 * GB, 6 * GB, 7 * GB, GB},
       "this computer has 32 GB of physical memory and the process's address-space limit of 6 GB leaves 0 GB"},
      {"an unknown machine under a limit", 5 * GB, {0, 4 * GB, 0, 0},
       "this computer has an unknown amount of physical memory and the process's address-space limit of 4 GB "
       "leaves 4 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(memoryShortfall(c.need, c.room), c.why) << c.name;
}

TEST(MemoryShortfall, TheRoomOfThisProcessIsRead) {
  const MemoryRoom room = memoryRoom();
  EXPECT_GT(room.physical, 0u);
  EXPECT_GT(room.mapped, 0u);
  EXPECT_GT(room.resident, 0u);
  EXPECT_LE(room.resident, room.mapped);
}

}  // namespace
}  // namespace kelvaro
