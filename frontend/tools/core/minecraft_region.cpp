/*
 * Reads chunks out of a region file through the RegionBytes interface, backed either by a span in
 * memory or by an ifstream on disk. RegionFile reads the 4096-byte location table once when it is
 * built and keeps a reference to its RegionBytes, which must outlive it. chunkData then looks up
 * an entry, reads the 5-byte chunk header, checks the length and compression type against the file
 * size, reads the compressed bytes and passes them to inflateZlib. Errors from inflateZlib carry
 * no chunk name, so chunkData prefixes the name before rethrowing.
 */
#include "frontend/tools/core/minecraft_region.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <system_error>

#include <zlib.h>

namespace kelvaro::frontend {

namespace {

constexpr std::uint8_t zlibCompression = 2;
// a type with this bit set keeps the chunk in a file of its own beside the region
constexpr std::uint8_t externalChunkFlag = 128;

std::uint32_t bigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::string compressionName(std::uint8_t type) {
  switch (type) {
    case 1: return "gzip";
    case 3: return "none";
    case 4: return "LZ4";
    case 127: return "custom";
    default: return "unknown";
  }
}

std::string sizeText(std::size_t bytes) {
  // Exact multiples of 1 MiB are shown in MiB, so a cap of 64 << 20 bytes reads "64 MiB"; any
  // other size is shown in bytes.
  if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string chunkName(int x, int z) { return "Chunk (" + std::to_string(x) + ", " + std::to_string(z) + ")"; }

bool MemoryRegionBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  // The offset is compared with the size before size - offset is formed, so the subtraction cannot
  // wrap.
  if (offset > bytes_.size() || out.size() > bytes_.size() - offset) return false;
  // The copy is skipped for an empty out, whose data pointer may be null.
  if (!out.empty()) std::memcpy(out.data(), bytes_.data() + offset, out.size());
  return true;
}

FileRegionBytes::FileRegionBytes(const std::filesystem::path& path) {
  std::error_code ec;
  // Directories and other non-regular paths are refused before opening; the size is taken once
  // here and bounds every later read.
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::is_regular_file(status))
    throw MinecraftError("Cannot open the region file " + path.string() + ".");
  size_ = std::filesystem::file_size(path, ec);
  in_.open(path, std::ios::binary);
  if (ec || !in_) throw MinecraftError("Cannot open the region file " + path.string() + ".");
}

bool FileRegionBytes::read(std::uint64_t offset, std::span<std::uint8_t> out) const {
  if (offset > size_ || out.size() > size_ - offset) return false;
  if (out.empty()) return true;
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<std::streamoff>::max())) return false;
  // Resets any eof or fail flag a previous read may have left, since a stream in a failed state
  // ignores seekg and read.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset));
  in_.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A short read, as when the file has shrunk since it was opened, is reported as false.
  return static_cast<std::size_t>(in_.gcount()) == out.size();
}

RegionFile::RegionFile(const RegionBytes& bytes) : bytes_(bytes) {
  std::array<std::uint8_t, regionSector> header{};
  if (bytes.size() < header.size() || !bytes.read(0, header))
    throw MinecraftError("The region file is too short: it holds " + std::to_string(bytes.size()) +
                         " bytes, less than the 4096 bytes of its location table.");
  for (std::size_t i = 0; i < table_.size(); ++i) {
    const std::uint8_t* e = header.data() + 4 * i;
    // Each entry is 4 bytes: a 3-byte big-endian sector offset, then one byte of sector count;
    // entry i covers chunk x = i % 32, z = i / 32.
    table_[i].offset = (std::uint32_t{e[0]} << 16) | (std::uint32_t{e[1]} << 8) | e[2];
    table_[i].sectors = e[3];
  }
}

ChunkLocation RegionFile::location(int x, int z) const {
  if (x < 0 || x >= regionChunks || z < 0 || z >= regionChunks)
    throw MinecraftError(chunkName(x, z) + " lies outside the region: chunk coordinates run from 0 to 31.");
  // Example: chunk (3, 2) is entry 3 + 32 * 2 = 67.
  return table_[static_cast<std::size_t>(x + regionChunks * z)];
}

std::vector<std::uint8_t> RegionFile::chunkData(int x, int z, std::size_t cap) const {
  const std::string name = chunkName(x, z);
  const ChunkLocation loc = location(x, z);
  if (loc.offset == 0) throw MinecraftError(name + " has not been generated: its location entry is empty.");
  // sectors 0 and 1 hold the location and time-stamp tables
  if (loc.offset < 2) throw MinecraftError(name + " points into the header of the region file.");
  // Example: offset 2 puts the chunk at byte 8192; 64-bit arithmetic keeps offsets up to 2^24 - 1
  // sectors from overflowing.
  const std::uint64_t start = std::uint64_t{loc.offset} * regionSector;
  const std::uint64_t size = bytes_.size();
  // At least the 5-byte chunk header must fit, which also keeps size - start - 5 below from
  // wrapping.
  if (start >= size || size - start < 5)
    throw MinecraftError(name + " starts at byte " + std::to_string(start) + ", past the end of the region file (" +
                         std::to_string(size) + " bytes).");
  std::array<std::uint8_t, 5> head{};
  if (!bytes_.read(start, head)) throw MinecraftError(name + " cannot be read from the region file.");
  const std::uint32_t length = bigEndian32(head.data());
  // The length counts the type byte plus the compressed bytes, so 0 or 1 leaves nothing to
  // inflate.
  if (length <= 1) throw MinecraftError(name + " holds no data (its length is " + std::to_string(length) + ").");
  const std::uint8_t type = head[4];
  if (type & externalChunkFlag)
    throw MinecraftError(name + " is stored in a file of its own beside the region, which is not supported.");
  if (type != zlibCompression)
    throw MinecraftError(name + " uses compression type " + std::to_string(type) + " (" + compressionName(type) +
                         "), which is not supported: only zlib (type 2) is read.");
  // Example: length 1000 means 999 compressed bytes follow the header, from start + 5.
  const std::uint64_t compressed = length - 1;
  if (compressed > size - start - 5)
    throw MinecraftError(name + " claims " + std::to_string(compressed) +
                         " bytes of compressed data, but the region file ends after " +
                         std::to_string(size - start - 5) + ".");
  // Compressed input larger than the cap is refused before its buffer is allocated.
  if (compressed > cap) throw MinecraftError(name + " holds more compressed data than it may inflate to.");
  std::vector<std::uint8_t> packed(static_cast<std::size_t>(compressed));
  if (!bytes_.read(start + 5, packed)) throw MinecraftError(name + " cannot be read from the region file.");
  try {
    return inflateZlib(packed, cap);
  } catch (const MinecraftError& e) {
    throw MinecraftError(name + " " + e.what());
  }
}

std::vector<std::uint8_t> inflateZlib(std::span<const std::uint8_t> in, std::size_t cap) {
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) throw MinecraftError("cannot be inflated: zlib is not usable.");
  std::vector<std::uint8_t> out;
  // The first buffer is four times the input, at least 64 KiB and never more than cap; it doubles
  // toward cap as it fills.
  out.resize(std::min<std::size_t>(cap, std::max<std::size_t>(in.size() * 4, 1 << 16)));
  std::size_t have = 0;
  std::size_t fed = 0;
  int rc = Z_OK;
  // zlib counts in uInt; feed and drain in slices it can hold
  constexpr std::size_t slice = std::size_t{1} << 30;
  while (true) {
    if (zs.avail_in == 0 && fed < in.size()) {
      const std::size_t n = std::min(slice, in.size() - fed);
      zs.next_in = const_cast<Bytef*>(in.data() + fed);
      zs.avail_in = static_cast<uInt>(n);
      fed += n;
    }
    if (have == out.size()) {
      if (out.size() >= cap) {
        // full at the cap: inflating one more byte tells whether the stream ends here
        std::uint8_t probe = 0;
        zs.next_out = &probe;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_NO_FLUSH);
        // grew is true when zlib wrote the probe byte, meaning the stream holds more than cap
        // bytes.
        const bool grew = zs.avail_out == 0;
        inflateEnd(&zs);
        // The stream ended exactly at cap with nothing more to write, so the full buffer is the
        // result.
        if (rc == Z_STREAM_END && !grew) return out;
        if (grew && (rc == Z_OK || rc == Z_STREAM_END || rc == Z_BUF_ERROR))
          throw MinecraftError("inflates to more than " + sizeText(cap) + ".");
        if (rc == Z_BUF_ERROR) throw MinecraftError("holds zlib data that ends early.");
        throw MinecraftError("holds damaged zlib data.");
      }
      out.resize(std::min(cap, out.size() * 2));
    }
    const std::size_t room = std::min(slice, out.size() - have);
    zs.next_out = out.data() + have;
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    have += room - zs.avail_out;
    if (rc == Z_STREAM_END) break;
    // No input left, room for output and still no progress: the stream is cut short.
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed == in.size() && zs.avail_out != 0) {
      inflateEnd(&zs);
      throw MinecraftError("holds zlib data that ends early.");
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      inflateEnd(&zs);
      throw MinecraftError("holds damaged zlib data.");
    }
  }
  inflateEnd(&zs);
  // Trims the buffer from its last grown size down to the bytes actually inflated.
  out.resize(have);
  return out;
}

}  // namespace kelvaro::frontend
