/*
 * Finds the bit width of a section's packed palette indices from the length of its index array,
 * then unpacks them, reading each 64-bit value big-endian and taking floor(64 / b) indices from
 * its low bits upward.
 */
#include "frontend/tools/core/minecraft_palette.h"

#include <cassert>

namespace kelvaro::frontend {

int bitsPerIndex(std::size_t values, std::size_t paletteSize) {
  for (int b = minIndexBits; b <= maxIndexBits; ++b) {
    // Example: 342 values (2736 bytes) match only b = 5, which packs 12 indices to a value.
    if (bpiKey(b) != 8 * values) continue;
    // 11 and 12 bits give arrays of one size; 11 bits index palettes of up to 2048 names
    if (b == 11 && paletteSize > 2048) continue;
    return b;
  }
  return 0;
}

void unpackIndices(std::span<const std::uint8_t> packed, int b, std::span<std::uint16_t> out) {
  assert(b >= minIndexBits && b <= maxIndexBits);
  assert(packed.size() >= bpiKey(b) && out.size() <= sectionBlocks);
  const int perValue = 64 / b;
  const std::uint64_t mask = (std::uint64_t{1} << b) - 1;
  std::size_t k = 0;
  for (std::size_t v = 0; k < out.size(); ++v) {
    const std::uint8_t* p = packed.data() + 8 * v;
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value = (value << 8) | p[i];
    for (int i = 0; i < perValue && k < out.size(); ++i, value >>= b)
      out[k++] = static_cast<std::uint16_t>(value & mask);
  }
}

}  // namespace kelvaro::frontend
