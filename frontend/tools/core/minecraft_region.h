#pragma once
// Region files of Minecraft's saved worlds: the location table of the 32 x 32 chunks, each
// chunk's length and compression type, and its zlib data inflated under a size cap. The file is
// outside input: every offset and length is checked against the file's size before it is read.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvaro::frontend {

// A failed conversion step; the message is shown to the user as it is.
class MinecraftError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Chunks per region along x and along z.
inline constexpr int regionChunks = 32;
// The most bytes one chunk may inflate to.
inline constexpr std::size_t chunkInflationCap = std::size_t{64} << 20;
// Region files count in sectors of 4096 bytes; the first holds the location table.
inline constexpr std::size_t regionSector = 4096;

// Random access to the bytes of a region file.
class RegionBytes {
 public:
  virtual ~RegionBytes() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `out` from byte `offset` on; false when the bytes cannot be read.
  virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

// A region held in memory (tests, the fuzz target); the bytes must outlive the object.
class MemoryRegionBytes final : public RegionBytes {
 public:
  explicit MemoryRegionBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t size() const override { return bytes_.size(); }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// A region file on disk, read piece by piece: only the header and the requested chunks are
// loaded.
class FileRegionBytes final : public RegionBytes {
 public:
  // Throws MinecraftError when the file cannot be opened.
  explicit FileRegionBytes(const std::filesystem::path& path);
  std::uint64_t size() const override { return size_; }
  bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

 private:
  mutable std::ifstream in_;
  std::uint64_t size_ = 0;
};

// One entry of the location table.
struct ChunkLocation {
  std::uint32_t offset = 0;  // in sectors; 0 means the chunk was never generated
  std::uint8_t sectors = 0;  // sector count, kept for information only
};

// The region's location table and its chunks.
class RegionFile {
 public:
  // Reads the location table; throws MinecraftError when the file is shorter than the table.
  explicit RegionFile(const RegionBytes& bytes);

  // Entry number x + 32 z of the table; x and z must lie in 0 to 31.
  ChunkLocation location(int x, int z) const;

  // The inflated data of chunk (x, z). Throws MinecraftError, its message naming the chunk, when
  // the chunk is not generated, lies outside the file, is empty, is compressed with anything but
  // zlib, holds damaged zlib data or inflates to more than `cap` bytes.
  std::vector<std::uint8_t> chunkData(int x, int z, std::size_t cap = chunkInflationCap) const;

 private:
  const RegionBytes& bytes_;
  std::array<ChunkLocation, regionChunks * regionChunks> table_{};
};

// Inflates a zlib stream of `in`, at most `cap` bytes. Throws MinecraftError (message without a
// chunk name) when the stream is damaged, ends early or inflates to more than `cap` bytes.
std::vector<std::uint8_t> inflateZlib(std::span<const std::uint8_t> in, std::size_t cap);

// "Chunk (x, z)": how messages name a chunk.
std::string chunkName(int x, int z);

}  // namespace kelvaro::frontend
