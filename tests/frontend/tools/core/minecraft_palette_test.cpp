#include "frontend/tools/core/minecraft_palette.h"

#include <vector>

#include <gtest/gtest.h>

#include "support/minecraft_region_writer.h"

namespace kelvaro::frontend {
namespace {

using testing::mc::Bytes;

Bytes bigEndian(const std::vector<std::uint64_t>& values) {
  Bytes b;
  for (std::uint64_t v : values) testing::mc::putU64(b, v);
  return b;
}

TEST(MinecraftIndexArrays, SizesFollowIndicesPerValueRoundedUp) {
  const std::vector<std::pair<int, std::size_t>> table{{4, 2048}, {5, 2736},  {6, 3280},  {7, 3648}, {8, 4096},
                                                       {9, 4688}, {10, 5464}, {11, 6560}, {12, 6560}};
  for (const auto& [b, bytes] : table) EXPECT_EQ(bpiKey(b), bytes) << b << " bits";
}

TEST(MinecraftIndexArrays, WidthComesFromTheValueCountAndElevenBitsFromThePalette) {
  EXPECT_EQ(bitsPerIndex(256, 3), 4);
  EXPECT_EQ(bitsPerIndex(342, 20), 5);
  EXPECT_EQ(bitsPerIndex(683, 600), 10);
  // 820 values hold 11 or 12 bits; 11 bits reach palette index 2047
  EXPECT_EQ(bitsPerIndex(820, 1500), 11);
  EXPECT_EQ(bitsPerIndex(820, 2048), 11);
  EXPECT_EQ(bitsPerIndex(820, 2049), 12);
  // counts of no width from 4 to 12 (13 to 16 bits give 1024 values)
  for (std::size_t n : {0, 1, 255, 257, 300, 1024, 4096}) EXPECT_EQ(bitsPerIndex(n, 16), 0) << n;
}

// Every value's unused high bits and the unused slots at the end of the last value are set, so
// an unpacker that lets an index span two values or reads past index 4095 gets other numbers.
TEST(MinecraftIndexArrays, UnpackingSkipsThePaddingOfEveryWidth) {
  for (int b : {4, 5, 6, 8, 11, 12}) {
    SCOPED_TRACE(std::to_string(b) + " bits");
    const int per = 64 / b;
    const std::uint64_t mask = (std::uint64_t{1} << b) - 1;
    std::vector<std::uint16_t> indices(4096);
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>((i * 37 + 11) & mask);
    auto values = testing::mc::packIndices(indices, b);
    ASSERT_EQ(values.size() * 8, bpiKey(b));
    const int used = per * b;
    for (auto& v : values)
      if (used < 64) v |= ~std::uint64_t{0} << used;
    // the last value's slots past index 4095
    const std::size_t tail = values.size() * static_cast<std::size_t>(per) - 4096;
    for (std::size_t k = 0; k < tail; ++k) values.back() |= mask << (b * (per - 1 - static_cast<int>(k)));

    const Bytes packed = bigEndian(values);
    std::vector<std::uint16_t> out(4096, 0xFFFF);
    unpackIndices(packed, b, out);
    EXPECT_EQ(out, indices);
  }
}

TEST(MinecraftIndexArrays, LowestBitsComeFirstInBigEndianValues) {
  // four bits: value 0x...3210 holds the indices 0, 1, 2, 3 first
  std::vector<std::uint64_t> values(256, 0);
  values[0] = 0xFEDCBA9876543210ull;
  values[1] = 0x0000000000000005ull;
  const Bytes packed = bigEndian(values);
  EXPECT_EQ(packed[0], 0xFE);
  EXPECT_EQ(packed[7], 0x10);
  std::vector<std::uint16_t> out(20);
  unpackIndices(packed, 4, out);
  const std::vector<std::uint16_t> expected{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 5, 0, 0, 0};
  EXPECT_EQ(out, expected);

  // five bits: twelve indices to a value, the top four bits unused
  std::vector<std::uint64_t> five(342, 0);
  five[0] = (std::uint64_t{0xF} << 60) | (std::uint64_t{31} << 55) | 1;
  five[1] = 2;
  std::vector<std::uint16_t> firstThirteen(13);
  unpackIndices(bigEndian(five), 5, firstThirteen);
  EXPECT_EQ(firstThirteen[0], 1);
  EXPECT_EQ(firstThirteen[11], 31);
  EXPECT_EQ(firstThirteen[12], 2);
}

// A section is unpacked only at the width bitsPerIndex finds for its array, which refuses an array
// no width fits; the unpacker's contract stands behind that refusal, and the test programs link
// the library with its assertions on.
TEST(MinecraftIndexArraysDeathTest, AWidthOrArrayTheReaderWouldRefuseBreaksTheUnpackersContract) {
  std::vector<std::uint16_t> out(16);
  EXPECT_DEATH(unpackIndices(Bytes(bpiKey(4), 0), 3, out), "b >= minIndexBits");
  EXPECT_DEATH(unpackIndices(Bytes(bpiKey(13), 0), 13, out), "b <= maxIndexBits");
  EXPECT_DEATH(unpackIndices(Bytes(bpiKey(5) - 8, 0), 5, out), "packed.size\\(\\) >= bpiKey\\(b\\)");
}

}  // namespace
}  // namespace kelvaro::frontend
