/*
 * Turns decoded chunk sections into a block grid. BlockTypes interns each palette name once,
 * giving it a 16-bit id and flags from the exclude and non-solid lists, and World stores those ids
 * per chunk column for a window of layers. enterSections maps each section's palette to ids,
 * unpacks its indices and writes the layers inside the window through World::set. World::at reads
 * them back in world coordinates, and cells outside the window, the region or the added chunks
 * read as air. A chunk must be added with addChunk before its slot is passed to set.
 */
#include "frontend/tools/core/minecraft_world.h"

#include <algorithm>
#include <cstdio>

#include "frontend/tools/core/minecraft_palette.h"
#include "frontend/tools/core/minecraft_region.h"

namespace kelvaro::frontend {

namespace {

constexpr std::string_view namespacePrefix = "minecraft:";

bool listed(std::span<const std::string_view> list, std::string_view name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Rounds toward negative infinity, where plain division rounds toward zero: 17 gives 1, -1 gives
// -((15 + 1) / 16) = -1, and -17 gives -2.
int floorDiv16(int v) { return v >= 0 ? v / 16 : -((15 - v) / 16); }

}  // namespace

std::string_view blockNameOf(std::string_view paletteName) {
  // A name passes only with namespacePrefix, followed by lowercase letters, digits and
  // underscores: a prefixed "stone" gives "stone", while "Stone" or another prefix gives an empty
  // view.
  if (!paletteName.starts_with(namespacePrefix)) return {};
  const std::string_view name = paletteName.substr(namespacePrefix.size());
  if (name.empty() || name.size() > maxBlockName) return {};
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return {};
  return name;
}

std::string shownName(std::string_view paletteName) {
  constexpr std::size_t shownBytes = 64;
  std::string out;
  for (std::size_t i = 0; i < paletteName.size() && i < shownBytes; ++i) {
    const auto c = static_cast<unsigned char>(paletteName[i]);
    // Quote and backslash are escaped, printable ASCII is kept, and every other byte becomes \xNN;
    // at most 64 input bytes are shown, with "..." appended when there are more.
    if (c == '\'' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      // Five bytes hold the four characters of \xNN and the terminating null.
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (paletteName.size() > shownBytes) out += "...";
  return out;
}

// Air is interned before any palette name, so air_ is set even when no palette names it.
BlockTypes::BlockTypes() { air_ = intern("minecraft:air"); }

std::uint16_t BlockTypes::intern(std::string_view raw) {
  if (auto it = ids_.find(raw); it != ids_.end()) return it->second;
  // Ids must stay below noBlock, which World uses to mark cells that were never written.
  if (types_.size() >= noBlock) throw MinecraftError("holds more than 65535 block types.");
  BlockType t;
  t.raw = std::string(raw);
  const std::string_view name = blockNameOf(raw);
  t.valid = !name.empty();
  // An invalid name is kept in escaped form for messages and is never checked against the lists.
  t.name = t.valid ? std::string(name) : shownName(raw);
  t.excluded = t.valid && listed(excludeList, name);
  t.nonSolid = t.valid && listed(nonSolidList, name);
  const auto id = static_cast<std::uint16_t>(types_.size());
  types_.push_back(std::move(t));
  inPalette_.push_back(false);
  // The key is stored as its own string, so the map does not depend on the chunk bytes that raw
  // points into.
  ids_.emplace(std::string(raw), id);
  return id;
}

std::uint16_t BlockTypes::fromPalette(std::string_view raw) {
  const std::uint16_t id = intern(raw);
  // paletteOrder_ records each id once, in the order palettes first name it, which can differ from
  // interning order.
  if (!inPalette_[id]) {
    inPalette_[id] = true;
    paletteOrder_.push_back(id);
  }
  return id;
}

World::World(long long lowLayer, long long highLayer, std::uint16_t air) : air_(air) {
  slotOf_.fill(-1);
  // The requested range is clipped to 0 to maxLayers - 1; if nothing is left, low_ and high_ keep
  // their initial values.
  const long long lo = std::max<long long>(lowLayer, 0);
  const long long hi = std::min<long long>(highLayer, maxLayers - 1);
  if (lo <= hi) {
    low_ = static_cast<int>(lo);
    high_ = static_cast<int>(hi);
  }
}

int World::addChunk(int cx, int cz) {
  // Each column holds 256 cells per kept layer, indexed ((layer - low_) * 16 + row) * 16 + column.
  const std::size_t layers = empty() ? 0 : static_cast<std::size_t>(high_ - low_ + 1);
  int& slot = slotOf_[static_cast<std::size_t>(cx + 32 * cz)];
  if (slot < 0) {
    slot = static_cast<int>(columns_.size());
    columns_.push_back(Column{cx, cz, {}});
  }
  // Adding a chunk again reuses its slot and resets every cell to noBlock.
  columns_[static_cast<std::size_t>(slot)].types.assign(layers * 256, BlockTypes::noBlock);
  return slot;
}

void World::set(int slot, int column, int layer, int row, std::uint16_t type) {
  assert(slot >= 0 && static_cast<std::size_t>(slot) < columns_.size());
  assert(column >= 0 && column < 16 && row >= 0 && row < 16);
  // Layers outside the window are dropped without error, so callers may write a whole section.
  if (layer < low_ || layer > high_) return;
  columns_[static_cast<std::size_t>(slot)].types[static_cast<std::size_t>(((layer - low_) * 16 + row) * 16 + column)] =
      type;
}

std::uint16_t World::at(int x, int layer, int z) const {
  if (layer < low_ || layer > high_) return air_;
  const int cx = floorDiv16(x);
  // Rows count opposite to z: z = 0 gives w = 15, chunk z 0, row 15; z = -1 gives w = 16, chunk z
  // 1, row 0.
  const int w = 15 - z;  // row + 16 chunk z
  const int cz = floorDiv16(w);
  if (cx < 0 || cx >= 32 || cz < 0 || cz >= 32) return air_;
  const int slot = slotOf_[static_cast<std::size_t>(cx + 32 * cz)];
  if (slot < 0) return air_;
  const std::uint16_t t =
      columns_[static_cast<std::size_t>(slot)]
          .types[static_cast<std::size_t>(((layer - low_) * 16 + (w - 16 * cz)) * 16 + (x - 16 * cx))];
  // Cells never written hold noBlock and read as air, the same as chunks that were never added.
  return t == BlockTypes::noBlock ? air_ : t;
}

bool World::visible(const BlockPosition& p, const BlockTypes& types) const {
  // True when any of the six face neighbours is non-solid; neighbours outside the world read as
  // air.
  return types[at(p.x + 1, p.layer, p.z)].nonSolid || types[at(p.x - 1, p.layer, p.z)].nonSolid ||
         types[at(p.x, p.layer + 1, p.z)].nonSolid || types[at(p.x, p.layer - 1, p.z)].nonSolid ||
         types[at(p.x, p.layer, p.z + 1)].nonSolid || types[at(p.x, p.layer, p.z - 1)].nonSolid;
}

void enterSections(std::span<const SectionStates> sections, BlockTypes& types, World& world, int slot) {
  std::vector<std::uint16_t> ids;
  std::vector<std::uint16_t> indices(sectionBlocks);
  for (std::size_t k = 0; k < sections.size(); ++k) {
    const SectionStates& s = sections[k];
    const std::string section = "section " + std::to_string(s.listIndex);
    // A palette is required even without a data array, since index 0 then names every block.
    if (s.palette.empty()) throw MinecraftError("has no block palette names in " + section + ".");
    ids.clear();
    for (std::string_view raw : s.palette) ids.push_back(types.fromPalette(raw));
    int bits = 0;
    if (s.hasData) {
      // Without a data array, bits stays 0 and every index is set to 0 below, filling the section
      // with the first palette entry.
      bits = bitsPerIndex(s.dataCount(), s.palette.size());
      if (bits == 0)
        throw MinecraftError("has index data of " + std::to_string(s.dataCount()) + " values in " + section +
                             ", which fits no bit width from 4 to 12.");
    }
    // the layers of this section that the world keeps
    const long long first = 16 * static_cast<long long>(k);
    // Section k of the span covers layers 16k to 16k + 15; a section wholly outside the window is
    // skipped, but only after its palette has been interned.
    if (world.empty() || first > world.highLayer() || first + 15 < world.lowLayer()) continue;
    if (bits == 0) {
      std::fill(indices.begin(), indices.end(), std::uint16_t{0});
    } else {
      unpackIndices(s.data, bits, indices);
    }
    const int lo = static_cast<int>(std::max<long long>(first, world.lowLayer()));
    const int hi = static_cast<int>(std::min<long long>(first + 15, world.highLayer()));
    for (int layer = lo; layer <= hi; ++layer) {
      // Indices run layer by layer, 256 to a layer, with row = i / 16 and column = i % 16 within
      // it.
      const std::size_t base = static_cast<std::size_t>(layer - first) * 256;
      for (int i = 0; i < 256; ++i) {
        const std::uint16_t index = indices[base + static_cast<std::size_t>(i)];
        // an index beyond the palette reads as air
        const std::uint16_t t = index < ids.size() ? ids[index] : types.air();
        world.set(slot, i % 16, layer, i / 16, t);
      }
    }
  }
}

}  // namespace kelvaro::frontend
