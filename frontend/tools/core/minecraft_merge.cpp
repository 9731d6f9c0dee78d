#include "frontend/tools/core/minecraft_merge.h"

namespace kelvaro::frontend {

std::uint64_t WorldPieces::hash(int x, int y, int z) {
  std::uint64_t h = static_cast<std::uint32_t>(x) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint32_t>(z) * 0x165667B19E3779F9ull;
  return h ^ (h >> 29);
}

int WorldPieces::find(int x, int y, int z) const {
  if (slots_.empty()) return -1;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t s = hash(x, y, z) & mask;; s = (s + 1) & mask) {
    const int i = slots_[s];
    if (i < 0) return -1;
    const PieceCell& c = cells_[static_cast<std::size_t>(i)];
    if (c.x == x && c.y == y && c.z == z) return i;
  }
}

void WorldPieces::grow() {
  std::vector<int> slots(slots_.empty() ? 1024 : slots_.size() * 2, -1);
  const std::size_t mask = slots.size() - 1;
  for (std::size_t i = 0; i < cells_.size(); ++i) {
    const PieceCell& c = cells_[i];
    std::size_t s = hash(c.x, c.y, c.z) & mask;
    while (slots[s] >= 0) s = (s + 1) & mask;
    slots[s] = static_cast<int>(i);
  }
  slots_ = std::move(slots);
}

void WorldPieces::place(int x, int y, int z, std::uint32_t part, std::uint32_t colour) {
  if (const int i = find(x, y, z); i >= 0) {
    PieceCell& c = cells_[static_cast<std::size_t>(i)];
    c.part = part;
    c.colour = colour;
    c.emptied = false;
    return;
  }
  // keep the table at most half full
  if (2 * (cells_.size() + 1) > slots_.size()) {
    cells_.push_back({x, y, z, part, colour, false});
    grow();
    return;
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t s = hash(x, y, z) & mask;
  while (slots_[s] >= 0) s = (s + 1) & mask;
  slots_[s] = static_cast<int>(cells_.size());
  cells_.push_back({x, y, z, part, colour, false});
}

namespace {

// isFree for one box: every cell (mx + 20 b, my - 8 h, mz + 20 w), b below `along`, w below
// `across`, h below `up`, holds a live plate of the anchor's colour.
bool boxFree(const WorldPieces& pieces, const PieceCell& anchor, int along, int up, int across,
             std::uint32_t plate) {
  const auto holds = [&](int b, int h, int w) {
    const int i = pieces.find(anchor.x + 20 * b, anchor.y - 8 * h, anchor.z + 20 * w);
    if (i < 0) return false;
    const PieceCell& c = pieces.cells()[static_cast<std::size_t>(i)];
    return !c.emptied && c.part == plate && c.colour == anchor.colour;
  };
  // the far corner first: most boxes that do not fit fail there
  if (!holds(along - 1, up - 1, across - 1)) return false;
  for (int h = 0; h < up; ++h)
    for (int b = 0; b < along; ++b)
      for (int w = 0; w < across; ++w)
        if (!holds(b, h, w)) return false;
  return true;
}

// updatePosition: empties every cell of the box.
void updatePosition(WorldPieces& pieces, const PieceCell& anchor, int along, int up, int across) {
  for (int h = 0; h < up; ++h)
    for (int b = 0; b < along; ++b)
      for (int w = 0; w < across; ++w)
        pieces.cells()[static_cast<std::size_t>(pieces.find(anchor.x + 20 * b, anchor.y - 8 * h, anchor.z + 20 * w))]
            .emptied = true;
}

}  // namespace

void replaceNMC(WorldPieces& pieces, std::uint32_t part, const MergePart& size, std::uint32_t plate) {
  // merged parts are appended apart from the cells, so the pass sees the cells it started with
  const std::size_t count = pieces.cells().size();
  for (std::size_t i = 0; i < count; ++i) {
    const PieceCell anchor = pieces.cells()[i];
    if (anchor.emptied || anchor.part != plate) continue;
    const bool unturnedFirst = anchor.y % 16 == 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool unturned = (attempt == 0) == unturnedFirst;
      const int along = unturned ? size.x : size.z;
      const int across = unturned ? size.z : size.x;
      if (!boxFree(pieces, anchor, along, size.y, across, plate)) continue;
      updatePosition(pieces, anchor, along, size.y, across);
      // the top centre of the box: 20 x (n / 2 - 0.5) = 10 (n - 1) units from the anchor
      pieces.addMerged({anchor.x + 10 * (along - 1), anchor.y - 8 * (size.y - 1), anchor.z + 10 * (across - 1), part,
                        anchor.colour, unturned});
      break;
    }
  }
}

}  // namespace kelvaro::frontend
