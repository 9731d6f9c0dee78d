#pragma once
// The connected model's pieces and the merge passes that turn runs of same-coloured 1x1 plates
// into larger plates and bricks. Positions are LDraw units with y pointing down; a 1x1 plate
// cell is 20 units across and 8 high, so the cells above a plate have smaller y.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvaro::frontend {

// A part of the merge table and its size: x and z in studs, y in plates.
struct MergePart {
  std::string_view part;
  int x, y, z;
};

// md: the merge table, in merge order.
inline constexpr std::array<MergePart, 65> md{{
    {"30072", 24, 3, 12}, {"4204", 16, 3, 8},   {"4201", 8, 3, 8},   {"30400", 18, 3, 4}, {"4202", 12, 3, 4},
    {"6212", 10, 3, 4},   {"2356", 6, 3, 4},    {"3006", 10, 3, 2},  {"3007", 8, 3, 2},   {"2456", 6, 3, 2},
    {"30144", 4, 9, 2},   {"3001", 4, 3, 2},    {"3002", 3, 3, 2},   {"30145", 2, 9, 2},  {"3003", 2, 3, 2},
    {"2465", 16, 3, 1},   {"6112", 12, 3, 1},   {"6111", 10, 3, 1},  {"3008", 8, 3, 1},   {"3754", 6, 15, 1},
    {"3009", 6, 3, 1},    {"3010", 4, 3, 1},    {"3755", 3, 15, 1},  {"3622", 3, 3, 1},   {"2454", 2, 15, 1},
    {"22886", 2, 9, 1},   {"3245c", 2, 6, 1},   {"3004", 2, 3, 1},   {"2453b", 1, 15, 1}, {"14716", 1, 9, 1},
    {"3005", 1, 3, 1},    {"91405", 16, 1, 16}, {"92438", 16, 1, 8}, {"728", 11, 1, 8},   {"41539", 8, 1, 8},
    {"3026", 24, 1, 6},   {"3027", 16, 1, 6},   {"3456", 14, 1, 6},  {"3028", 12, 1, 6},  {"3033", 10, 1, 6},
    {"3036", 8, 1, 6},    {"3958", 6, 1, 6},    {"3029", 12, 1, 4},  {"3030", 10, 1, 4},  {"3035", 8, 1, 4},
    {"3032", 6, 1, 4},    {"3031", 4, 1, 4},    {"11212", 3, 1, 3},  {"4282", 16, 1, 2},  {"91988", 14, 1, 2},
    {"2445", 12, 1, 2},   {"3832", 10, 1, 2},   {"3034", 8, 1, 2},   {"3795", 6, 1, 2},   {"3020", 4, 1, 2},
    {"3021", 3, 1, 2},    {"3022", 2, 1, 2},    {"60479", 12, 1, 1}, {"4477", 10, 1, 1},  {"3460", 8, 1, 1},
    {"3666", 6, 1, 1},    {"78329", 5, 1, 1},   {"3710", 4, 1, 1},   {"3623", 3, 1, 1},   {"3023", 2, 1, 1},
}};

// One entry of worldPieces that holds a piece: its position, part and colour (numbers of the
// conversion's part and colour texts); emptied once a merged part has taken its cell.
struct PieceCell {
  int x = 0, y = 0, z = 0;
  std::uint32_t part = 0;
  std::uint32_t colour = 0;
  bool emptied = false;
};

// A merged part, appended after the pieces: its top-centre position, and whether it lies
// unturned (its x along LDraw x) or turned a quarter.
struct MergedPart {
  int x = 0, y = 0, z = 0;
  std::uint32_t part = 0;
  std::uint32_t colour = 0;
  bool unturned = false;
};

// worldPieces: the pieces by position in the order of first insertion, then the merged parts.
class WorldPieces {
 public:
  // Puts a piece at a position; a piece already there is replaced and keeps its place.
  void place(int x, int y, int z, std::uint32_t part, std::uint32_t colour);
  // The index of the piece at a position, or -1.
  int find(int x, int y, int z) const;

  const std::vector<PieceCell>& cells() const { return cells_; }
  std::vector<PieceCell>& cells() { return cells_; }
  const std::vector<MergedPart>& merged() const { return merged_; }
  void addMerged(const MergedPart& p) { merged_.push_back(p); }

  // The neighbours of every cell one plate cell along +x, +z and up (-8 in y), -1 where there is
  // none; made once the pieces are placed, for the merge passes to walk their boxes.
  struct Links {
    std::vector<int> alongX, alongZ, up;
  };
  const Links& links();

 private:
  static std::uint64_t hash(int x, int y, int z);
  void grow();

  std::vector<PieceCell> cells_;
  std::vector<MergedPart> merged_;
  // open addressing over cell indices, -1 for a free slot; a power of two in size
  std::vector<int> slots_;
  Links links_;
};

// replaceNMC: one merge pass of a part of size (x, y, z) over every 1x1 plate `plate` in the order
// of the pieces as the pass starts. An anchor plate of colour c takes the part where every cell
// of its box holds a plate of colour c: unturned (x studs along LDraw x, z along z) or turned
// (z along x, x along z), y plates upward; the unturned box is tried first where the anchor's y
// is a multiple of 16, else the turned one. The box's cells are emptied and the part appended at
// the box's top centre.
void replaceNMC(WorldPieces& pieces, std::uint32_t part, const MergePart& size, std::uint32_t plate);

}  // namespace kelvaro::frontend
