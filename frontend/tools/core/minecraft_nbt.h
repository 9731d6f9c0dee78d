#pragma once
// The parts of a chunk's NBT data that the converter needs: the "sections" list of the root
// compound and, in each section, the block-state palette names and the packed index array.
// Everything else is skipped. The data is outside input: every length is checked against the
// bytes that remain, nesting is limited, and a damaged tree ends the reading with an error.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kelvaro::frontend {

// A section's palette never needs more names than a section has blocks.
inline constexpr std::size_t maxPaletteNames = 4096;
// Deeper nesting than this is refused, as the game itself refuses it.
inline constexpr int maxNbtDepth = 512;

// The block states of one section. Views point into the chunk data they were read from.
struct SectionStates {
  int listIndex = 0;                      // place in the chunk's "sections" list, from 0
  std::vector<std::string_view> palette;  // "Name" of every palette entry, in palette order
  bool hasData = false;                   // the section has a "data" array
  std::span<const std::uint8_t> data;     // its values, 8 big-endian bytes each
  std::size_t dataCount() const { return data.size() / 8; }
};

// The sections of a chunk that have block states, in list order. Throws MinecraftError (message
// without a chunk name) when the data is damaged, the root holds no "sections" list, or a palette
// entry has no name.
std::vector<SectionStates> readChunkSections(std::span<const std::uint8_t> chunk);

}  // namespace kelvaro::frontend
