#pragma once
// The world table of one conversion: the block name at every position (x, L, z) of the requested
// chunks between two layers, the block types met in the chunks' palettes, and which blocks can be
// seen. A chunk's entries are counted from its lowest layer, 256 to a layer and 16 to a row; the
// layer L is the block height + 64, and a block's position is x = column + 16 chunk x,
// z = (15 - row) - 16 chunk z, so the region's z axis is mirrored.
#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "frontend/tools/core/minecraft_nbt.h"

namespace kelvaro::frontend {

// Layers of a chunk that are read; entries above them are dropped.
inline constexpr int maxLayers = 394;
// Block heights start at -64: layer 0.
inline constexpr int layerOfHeightZero = 64;
// The longest block name (after the namespace) that is taken as a name.
inline constexpr std::size_t maxBlockName = 64;

// Block types that are never written.
inline constexpr std::array<std::string_view, 2> excludeList{"air", "glow_lichen"};
// Block types that leave a neighbour visible.
inline constexpr std::array<std::string_view, 72> nonSolidList{"water",
                                                               "air",
                                                               "glow_lichen",
                                                               "grass",
                                                               "vines",
                                                               "cave_vines",
                                                               "pointed_dripstone",
                                                               "cave_vines_plant",
                                                               "medium_amethyst_bud",
                                                               "big_dripleaf",
                                                               "cave_air",
                                                               "cave_vines_plant",
                                                               "hanging_roots",
                                                               "moss_carpet",
                                                               "spore_blossom",
                                                               "vine",
                                                               "azalea",
                                                               "large_amethyst_bud",
                                                               "small_amethyst_bud",
                                                               "sugar_cane",
                                                               "flowering_azalea",
                                                               "tall_grass",
                                                               "big_dripleaf_stem",
                                                               "small_dripleaf",
                                                               "poppy",
                                                               "dead_bush",
                                                               "large_fern",
                                                               "fern",
                                                               "torch",
                                                               "oak_sign",
                                                               "acacia_sign",
                                                               "spruce_sign",
                                                               "birch_sign",
                                                               "jungle_sign",
                                                               "dark_oak_sign",
                                                               "cobblestone_stairs",
                                                               "red_mushroom",
                                                               "sweet_berry_bush",
                                                               "damaged_anvil",
                                                               "spruce_fence",
                                                               "spruce_fence_gate",
                                                               "oak_wall_sign",
                                                               "birch_wall_sign",
                                                               "spruce_wall_sign",
                                                               "jungle_wall_sign",
                                                               "acacia_wall_sign",
                                                               "dark_oak_wall_sign",
                                                               "stone_pressure_plate",
                                                               "snow",
                                                               "brown_mushroom",
                                                               "beetroots",
                                                               "cobblestone_slab",
                                                               "glass_pane",
                                                               "wall_torch",
                                                               "spruce_slab",
                                                               "repeater",
                                                               "wheat",
                                                               "candle",
                                                               "lantern",
                                                               "lever",
                                                               "brewing_stand",
                                                               "hopper",
                                                               "spruce_door",
                                                               "ladder",
                                                               "nether_portal",
                                                               "white_bed",
                                                               "redstone_wire",
                                                               "carrots",
                                                               "spruce_stairs",
                                                               "spruce_trapdoor",
                                                               "sugar_cane"};

// The block name in a palette entry: the text after "minecraft:", when it is 1 to 64 characters
// of [a-z0-9_]; empty for any other text.
std::string_view blockNameOf(std::string_view paletteName);

// A palette text in a form safe to show: printable ASCII kept, other bytes as \xNN, quotes and
// backslashes escaped, cut after 64 bytes with "...".
std::string shownName(std::string_view paletteName);

// One block type met in the chunks.
struct BlockType {
  std::string raw;        // the palette text, "minecraft:stone"
  std::string name;       // the block name, "stone"; the shown form when the text is refused
  bool valid = false;     // the name is a block name; refused names are never written or opened
  bool excluded = false;  // in excludeList
  bool nonSolid = false;  // in nonSolidList; the positions never set read as "air", which is
};

// Block types by palette text, numbered in the order they are first met.
class BlockTypes {
 public:
  static constexpr std::uint16_t noBlock = 0xFFFF;

  BlockTypes();
  // The number of a palette text; throws MinecraftError past 65535 types.
  std::uint16_t intern(std::string_view raw);
  // Interns a palette text met in a palette and notes it in paletteOrder() on its first meeting.
  std::uint16_t fromPalette(std::string_view raw);
  std::uint16_t air() const { return air_; }
  const BlockType& operator[](std::uint16_t id) const {
    assert(id < types_.size());
    return types_[id];
  }
  std::size_t size() const { return types_.size(); }
  // The types met in palettes, in the order of first meeting.
  const std::vector<std::uint16_t>& paletteOrder() const { return paletteOrder_; }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<BlockType> types_;
  std::vector<bool> inPalette_;
  std::vector<std::uint16_t> paletteOrder_;
  std::unordered_map<std::string, std::uint16_t, TextHash, std::equal_to<>> ids_;
  std::uint16_t air_ = 0;
};

// A world position.
struct BlockPosition {
  int x = 0, layer = 0, z = 0;
};

// The block types of the requested chunks between two layers, both included.
class World {
 public:
  // Keeps layers lowLayer to highLayer, cut to the layers that are read (0 to 393).
  World(long long lowLayer, long long highLayer, std::uint16_t air);

  bool empty() const { return low_ > high_; }
  int lowLayer() const { return low_; }
  int highLayer() const { return high_; }

  // Adds chunk (cx, cz), 0 to 31 each, with every position unset; returns its slot. A chunk
  // added again keeps its slot and is cleared.
  int addChunk(int cx, int cz);
  // blockSet: the type at column, layer and row of the chunk in `slot`; layers outside the kept
  // ones are ignored.
  void set(int slot, int column, int layer, int row, std::uint16_t type);
  // blockCheck: the type at a world position; "air" where none was set.
  std::uint16_t at(int x, int layer, int z) const;
  // blockVisible: one of the six face neighbours holds a type of nonSolidList.
  bool visible(const BlockPosition& p, const BlockTypes& types) const;

  // Visits every set position in the order of first insertion: chunk by chunk as added, then
  // by layer, row and column.
  template <class Visit>
  void forEach(Visit&& visit) const {
    const int layers = high_ - low_ + 1;
    for (const Column& c : columns_)
      for (int l = 0; l < layers; ++l)
        for (int row = 0; row < 16; ++row)
          for (int col = 0; col < 16; ++col) {
            const std::uint16_t t = c.types[static_cast<std::size_t>((l * 16 + row) * 16 + col)];
            if (t != BlockTypes::noBlock) visit(BlockPosition{col + 16 * c.cx, low_ + l, (15 - row) - 16 * c.cz}, t);
          }
  }

 private:
  struct Column {
    int cx = 0, cz = 0;
    std::vector<std::uint16_t> types;  // [layer - low][row][column]
  };
  int low_ = 0, high_ = -1;
  std::uint16_t air_ = 0;
  std::array<int, 32 * 32> slotOf_{};
  std::vector<Column> columns_;
};

// Enters a chunk's sections into `world` at slot `slot`: section k holds layers 16 k to
// 16 k + 15. Every palette text is interned (and so listed in the palette order) whatever the
// layers kept. Throws MinecraftError (message without a chunk name) for a section without palette
// names or with index data that fits no bit width from 4 to 12.
void enterSections(std::span<const SectionStates> sections, BlockTypes& types, World& world, int slot);

}  // namespace kelvaro::frontend
