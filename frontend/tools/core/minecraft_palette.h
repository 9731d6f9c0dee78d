#pragma once
// Packed palette indices of a chunk section: 4096 indices of b bits each, stored in 64-bit
// values read big-endian, floor(64 / b) indices to a value with the lowest bits first; no index
// spans two values, so the high bits of every value and the end of the last one are padding.
#include <cstddef>
#include <cstdint>
#include <span>

namespace kelvaro::frontend {

inline constexpr std::size_t sectionBlocks = 4096;
inline constexpr int minIndexBits = 4;
inline constexpr int maxIndexBits = 12;

// The size in bytes of a section's packed index array for b bits per index:
// 8 x ceil(4096 / floor(64 / b)).
constexpr std::size_t bpiKey(int b) {
  const std::size_t perValue = 64 / static_cast<std::size_t>(b);
  return 8 * ((sectionBlocks + perValue - 1) / perValue);
}

// The bits per index of an index array of `values` 64-bit values, for a palette of
// `paletteSize` names: the width from 4 to 12 whose array has that many values. 11 and 12 bits
// both pack five indices to a value; the palette decides between them (11 bits hold indices up
// to 2047). 0 when no width from 4 to 12 fits.
int bitsPerIndex(std::size_t values, std::size_t paletteSize);

// Unpacks the first out.size() indices (at most 4096) of an array of big-endian 64-bit values
// packed with b bits per index; `packed` must hold bpiKey(b) bytes.
void unpackIndices(std::span<const std::uint8_t> packed, int b, std::span<std::uint16_t> out);

}  // namespace kelvaro::frontend
