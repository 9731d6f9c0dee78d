#include "engine/base/rng.h"

namespace kelvaro {

std::uint64_t MtRandom::uniformInt(std::uint64_t n) {
  if (n <= 1) {
    engine_();  // one draw, whatever the range
    return 0;
  }
  // rejection sampling on the top of the 64-bit range: unbiased
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  for (;;) {
    std::uint64_t v = engine_();
    if (v < limit) return v % n;
  }
}

}  // namespace kelvaro
