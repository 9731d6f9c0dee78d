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

const WorldPieces::Links& WorldPieces::links() {
  if (links_.up.size() != cells_.size()) {
    const std::size_t n = cells_.size();
    links_.alongX.resize(n);
    links_.alongZ.resize(n);
    links_.up.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
      const PieceCell& c = cells_[i];
      links_.alongX[i] = find(c.x + 20, c.y, c.z);
      links_.alongZ[i] = find(c.x, c.y, c.z + 20);
      links_.up[i] = find(c.x, c.y - 8, c.z);
    }
  }
  return links_;
}

namespace {

// Walks the box of `up` plates, `along` cells in +x and `across` cells in +z from the anchor,
// calling visit(cell index) for each; false as soon as a position holds no piece or visit says
// false.
template <class Visit>
bool walkBox(const WorldPieces::Links& links, int anchor, int along, int up, int across, Visit&& visit) {
  int level = anchor;
  for (int h = 0; h < up; ++h) {
    if (h > 0 && (level = links.up[static_cast<std::size_t>(level)]) < 0) return false;
    int row = level;
    for (int b = 0; b < along; ++b) {
      if (b > 0 && (row = links.alongX[static_cast<std::size_t>(row)]) < 0) return false;
      int cell = row;
      for (int w = 0; w < across; ++w) {
        if (w > 0 && (cell = links.alongZ[static_cast<std::size_t>(cell)]) < 0) return false;
        if (!visit(cell)) return false;
      }
    }
  }
  return true;
}

}  // namespace

void replaceNMC(WorldPieces& pieces, std::uint32_t part, const MergePart& size, std::uint32_t plate) {
  const WorldPieces::Links& links = pieces.links();
  std::vector<PieceCell>& cells = pieces.cells();
  // merged parts are appended apart from the cells, so the pass sees the cells it started with
  const std::size_t count = cells.size();
  for (std::size_t i = 0; i < count; ++i) {
    const PieceCell anchor = cells[i];
    if (anchor.emptied || anchor.part != plate) continue;
    // isFree: every cell of the box holds a plate of the anchor's colour
    const auto holds = [&](int c) {
      const PieceCell& p = cells[static_cast<std::size_t>(c)];
      return !p.emptied && p.part == plate && p.colour == anchor.colour;
    };
    const bool unturnedFirst = anchor.y % 16 == 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
      const bool unturned = (attempt == 0) == unturnedFirst;
      const int along = unturned ? size.x : size.z;
      const int across = unturned ? size.z : size.x;
      if (!walkBox(links, static_cast<int>(i), along, size.y, across, holds)) continue;
      // updatePosition: the box's cells are emptied
      walkBox(links, static_cast<int>(i), along, size.y, across, [&](int c) {
        cells[static_cast<std::size_t>(c)].emptied = true;
        return true;
      });
      // the top centre of the box: 20 x (n / 2 - 0.5) = 10 (n - 1) units from the anchor
      pieces.addMerged({anchor.x + 10 * (along - 1), anchor.y - 8 * (size.y - 1), anchor.z + 10 * (across - 1), part,
                        anchor.colour, unturned});
      break;
    }
  }
}

}  // namespace kelvaro::frontend
