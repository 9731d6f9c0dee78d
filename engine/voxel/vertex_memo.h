#pragma once
// A direct-mapped memo of the vertices met recently, by their exact coordinates. The passes over
// the subdivided faces meet every shared corner about six times in a row of neighbouring faces;
// where a repeated corner can have no further effect, the memo lets a pass skip its arithmetic.
// A miss only costs the work the pass would have done anyway.
#include <bit>
#include <cstdint>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

namespace detail {
struct NoValue {};
}  // namespace detail

// `Value` is what a pass keeps per vertex (the result of its work on the vertex); none by default.
template <class Value = detail::NoValue>
class VertexMemo {
 public:
  // true when `v` (bit for bit) was met before and is still remembered, with `value` pointing at
  // what was kept for it; else remembers `v` and points `value` at a fresh slot to fill in
  bool find(const vertex& v, Value*& value) {
    const std::uint64_t x = std::bit_cast<std::uint64_t>(v.x), y = std::bit_cast<std::uint64_t>(v.y),
                        z = std::bit_cast<std::uint64_t>(v.z);
    std::uint64_t h = x * 0x9E3779B97F4A7C15ull;
    h = (h ^ (h >> 29) ^ y) * 0xBF58476D1CE4E5B9ull;
    h = (h ^ (h >> 31) ^ z) * 0x94D049BB133111EBull;
    Slot& slot = slots_[h >> (64 - kBits)];
    value = &slot.value;
    if (slot.used && slot.x == x && slot.y == y && slot.z == z) return true;
    slot.x = x;
    slot.y = y;
    slot.z = z;
    slot.used = true;
    slot.value = Value{};
    return false;
  }
  // true when `v` was met before and is still remembered; else remembers it
  bool seen(const vertex& v) {
    Value* ignored;
    return find(v, ignored);
  }

 private:
  static constexpr int kBits = 13;
  struct Slot {
    std::uint64_t x = 0, y = 0, z = 0;
    bool used = false;
    [[no_unique_address]] Value value{};
  };
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kBits);
};

using RecentVertices = VertexMemo<>;

}  // namespace kelvaro
