#pragma once
// Writes synthetic Minecraft region files for tests, the benchmark and the fuzz seeds: NBT
// chunks with sections of block-state palettes and packed indices, compressed with zlib, behind
// the location table of a region file. Header only, so every test program can use it.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <zlib.h>

namespace kelvaro::testing::mc {

using Bytes = std::vector<std::uint8_t>;

// ---- NBT ----------------------------------------------------------------------------------

inline void putU8(Bytes& b, unsigned v) { b.push_back(static_cast<std::uint8_t>(v)); }
inline void putU16(Bytes& b, unsigned v) {
  putU8(b, (v >> 8) & 0xFF);
  putU8(b, v & 0xFF);
}
inline void putU32(Bytes& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) putU8(b, (v >> s) & 0xFF);
}
inline void putU64(Bytes& b, std::uint64_t v) {
  for (int s = 56; s >= 0; s -= 8) putU8(b, static_cast<unsigned>((v >> s) & 0xFF));
}
inline void putText(Bytes& b, const std::string& s) {
  putU16(b, static_cast<unsigned>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}
// a named tag's header: type and name
inline void putTag(Bytes& b, unsigned type, const std::string& name) {
  putU8(b, type);
  putText(b, name);
}
inline void putEnd(Bytes& b) { putU8(b, 0); }

// ---- packed indices -------------------------------------------------------------------------

// Packs indices with b bits each, floor(64 / b) to a value, lowest bits first, no index spanning
// two values; the array has ceil(count / per value) values.
inline std::vector<std::uint64_t> packIndices(const std::vector<std::uint16_t>& indices, int b) {
  const std::size_t per = static_cast<std::size_t>(64 / b);
  std::vector<std::uint64_t> values((indices.size() + per - 1) / per, 0);
  for (std::size_t i = 0; i < indices.size(); ++i)
    values[i / per] |= std::uint64_t{indices[i]} << (b * static_cast<int>(i % per));
  return values;
}

// The smallest width the game uses for a palette of n names: at least 4 bits.
inline int bitsFor(std::size_t n) {
  int b = 4;
  while ((std::size_t{1} << b) < n) ++b;
  return b;
}

// ---- chunks -------------------------------------------------------------------------------

// One section: a palette of names ("minecraft:stone") and 4096 indices, layer by layer (256 to a
// layer, 16 to a row, then the column).
struct Section {
  std::vector<std::string> palette;
  std::vector<std::uint16_t> indices;                 // empty: no "data" array (a one-name palette)
  int bits = 0;                                       // 0: the smallest width for the palette
  bool paletteFirst = false;                          // write "palette" before "data"
  std::optional<std::vector<std::uint64_t>> rawData;  // written as "data" instead of packing
};

// A section of one block type.
inline Section filled(const std::string& name) { return Section{{name}, {}, 0, false, std::nullopt}; }

// Index of column c, row r (0 to 15) in layer l (0 to 15) of a section.
inline std::size_t at(int c, int l, int r) { return static_cast<std::size_t>(l * 256 + r * 16 + c); }

struct Chunk {
  std::vector<Section> sections;    // from the lowest section (height -64) up
  bool lightSectionsAround = true;  // sections without block states below and above
  std::string extra;                // a sign text in the block entities, written after
                                    // the sections
};

inline void putSection(Bytes& b, const Section& s, int y) {
  putTag(b, 1, "Y");
  putU8(b, static_cast<unsigned>(y) & 0xFF);
  putTag(b, 10, "block_states");
  const auto palette = [&] {
    putTag(b, 9, "palette");
    putU8(b, 10);
    putU32(b, static_cast<std::uint32_t>(s.palette.size()));
    for (const std::string& name : s.palette) {
      putTag(b, 8, "Name");
      putText(b, name);
      if (name.find("log") != std::string::npos) {
        putTag(b, 10, "Properties");
        putTag(b, 8, "axis");
        putText(b, "y");
        putEnd(b);
      }
      putEnd(b);
    }
  };
  const auto data = [&] {
    std::vector<std::uint64_t> values;
    if (s.rawData) {
      values = *s.rawData;
    } else if (!s.indices.empty()) {
      values = packIndices(s.indices, s.bits ? s.bits : bitsFor(s.palette.size()));
    } else {
      return;
    }
    putTag(b, 12, "data");
    putU32(b, static_cast<std::uint32_t>(values.size()));
    for (std::uint64_t v : values) putU64(b, v);
  };
  if (s.paletteFirst) {
    palette();
    data();
  } else {
    data();
    palette();
  }
  putEnd(b);
  putTag(b, 10, "biomes");
  putTag(b, 9, "palette");
  putU8(b, 8);
  putU32(b, 1);
  putText(b, "minecraft:plains");
  putEnd(b);
  putTag(b, 7, "SkyLight");
  putU32(b, 2048);
  b.insert(b.end(), 2048, 0xFF);
}

// The NBT of a chunk at (x, z) of a region.
inline Bytes chunkNbt(const Chunk& c, int x = 0, int z = 0) {
  Bytes b;
  putTag(b, 10, "");
  putTag(b, 3, "DataVersion");
  putU32(b, 3465);
  putTag(b, 3, "xPos");
  putU32(b, static_cast<std::uint32_t>(x));
  putTag(b, 3, "zPos");
  putU32(b, static_cast<std::uint32_t>(z));
  putTag(b, 8, "Status");
  putText(b, "minecraft:full");
  putTag(b, 9, "sections");
  putU8(b, 10);
  const std::size_t n = c.sections.size() + (c.lightSectionsAround ? 2 : 0);
  putU32(b, static_cast<std::uint32_t>(n));
  int y = -4;
  if (c.lightSectionsAround) {
    // a section of light data only, below the lowest one
    putTag(b, 1, "Y");
    putU8(b, static_cast<unsigned>(-5) & 0xFF);
    putEnd(b);
  }
  for (const Section& s : c.sections) {
    putSection(b, s, y++);
    putEnd(b);
  }
  if (c.lightSectionsAround) {
    putTag(b, 1, "Y");
    putU8(b, static_cast<unsigned>(y) & 0xFF);
    putEnd(b);
  }
  putTag(b, 9, "block_entities");
  if (c.extra.empty()) {
    putU8(b, 0);
    putU32(b, 0);
  } else {
    putU8(b, 10);
    putU32(b, 1);
    putTag(b, 8, "id");
    putText(b, "minecraft:sign");
    putTag(b, 8, "Text1");
    putText(b, c.extra);
    putEnd(b);
  }
  putEnd(b);
  return b;
}

inline Bytes zlibCompress(const Bytes& in, int level = 6) {
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), level) != Z_OK)
    throw std::runtime_error("zlib compression failed");
  out.resize(size);
  return out;
}

// ---- region files -------------------------------------------------------------------------

// The stored form of one chunk: length, compression type, payload.
struct StoredChunk {
  StoredChunk() = default;
  explicit StoredChunk(Bytes compressed) : payload(std::move(compressed)) {}
  Bytes payload;  // the compressed data
  unsigned compression = 2;
  std::optional<std::uint32_t> length;  // the length field; default payload size + 1
  std::optional<std::uint32_t> offset;  // the location entry's offset in sectors; default
                                        // where the chunk is written
};

inline StoredChunk stored(const Chunk& c, int x = 0, int z = 0) { return StoredChunk{zlibCompress(chunkNbt(c, x, z))}; }

// A region file: the location and time-stamp tables, then each chunk in sectors of 4096 bytes.
inline Bytes regionFile(const std::map<std::pair<int, int>, StoredChunk>& chunks) {
  Bytes file(8192, 0);
  for (const auto& [xz, s] : chunks) {
    const std::size_t start = file.size() / 4096;
    Bytes body;
    putU32(body, s.length ? *s.length : static_cast<std::uint32_t>(s.payload.size() + 1));
    putU8(body, s.compression);
    body.insert(body.end(), s.payload.begin(), s.payload.end());
    const std::size_t sectors = (body.size() + 4095) / 4096;
    body.resize(sectors * 4096, 0);
    file.insert(file.end(), body.begin(), body.end());
    const std::uint32_t offset = s.offset ? *s.offset : static_cast<std::uint32_t>(start);
    const std::size_t e = 4 * static_cast<std::size_t>(xz.first + 32 * xz.second);
    file[e] = static_cast<std::uint8_t>(offset >> 16);
    file[e + 1] = static_cast<std::uint8_t>(offset >> 8);
    file[e + 2] = static_cast<std::uint8_t>(offset);
    file[e + 3] = static_cast<std::uint8_t>(std::min<std::size_t>(sectors, 255));
  }
  return file;
}

inline Bytes regionFile(const std::map<std::pair<int, int>, Chunk>& chunks) {
  std::map<std::pair<int, int>, StoredChunk> s;
  for (const auto& [xz, c] : chunks) s.emplace(xz, stored(c, xz.first, xz.second));
  return regionFile(s);
}

// ---- worlds -------------------------------------------------------------------------------

// A chunk of layered ground: `layers[i]` fills the whole of layer i (block height i - 64);
// layers beyond the list are air. Sections of one name have no index data.
inline Chunk layeredChunk(const std::vector<std::string>& layers) {
  Chunk c;
  const std::size_t sections = (layers.size() + 15) / 16;
  for (std::size_t s = 0; s < sections; ++s) {
    Section sec;
    sec.indices.assign(4096, 0);
    for (int l = 0; l < 16; ++l) {
      const std::size_t li = s * 16 + static_cast<std::size_t>(l);
      const std::string name = li < layers.size() ? layers[li] : "minecraft:air";
      std::size_t k = 0;
      while (k < sec.palette.size() && sec.palette[k] != name) ++k;
      if (k == sec.palette.size()) sec.palette.push_back(name);
      for (int i = 0; i < 256; ++i) sec.indices[static_cast<std::size_t>(l * 256 + i)] = static_cast<std::uint16_t>(k);
    }
    if (sec.palette.size() == 1) sec.indices.clear();
    c.sections.push_back(std::move(sec));
  }
  return c;
}

// A block of a sparse chunk: column, layer (0 = height -64) and row, and its palette text.
struct Block {
  int column, layer, row;
  std::string name;
};

// A chunk of air with the given blocks, `sections` sections high; every section lists its names
// in the order of the blocks, after "minecraft:air".
inline Chunk sparseChunk(const std::vector<Block>& blocks, int sections = 24) {
  Chunk c;
  c.sections.resize(static_cast<std::size_t>(sections));
  for (Section& s : c.sections) s.palette = {"minecraft:air"};
  for (const Block& b : blocks) {
    Section& s = c.sections.at(static_cast<std::size_t>(b.layer / 16));
    std::size_t k = 0;
    while (k < s.palette.size() && s.palette[k] != b.name) ++k;
    if (k == s.palette.size()) s.palette.push_back(b.name);
    if (s.indices.empty()) s.indices.assign(4096, 0);
    s.indices[at(b.column, b.layer % 16, b.row)] = static_cast<std::uint16_t>(k);
  }
  return c;
}

}  // namespace kelvaro::testing::mc
