#pragma once
// Block models: one LDraw file per block type, "<name>.ldr" in the block folder. The converter
// copies its part lines into the separated model and records its pieces for the connected model;
// a line "0 NumOfBricks N" gives the pieces one block counts for.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kelvaro::frontend {

// Texts (part numbers, colours) numbered in the order they are first met.
class TextIds {
 public:
  std::uint32_t id(std::string_view text);
  const std::string& text(std::uint32_t id) const { return texts_[id]; }
  std::size_t size() const { return texts_.size(); }

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::vector<std::string> texts_;
  std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>> ids_;
};

// The 1x1 plate that pieces are broken into and merged from.
inline constexpr std::string_view platePart = "3024";
// Offsets of a block model's pieces are refused beyond this many LDraw units.
inline constexpr double maxPieceOffset = 100000;

// One recorded piece of a block model, relative to the block's position.
struct ModelPiece {
  std::uint32_t part = 0;  // part number, in the conversion's TextIds of parts
  double x = 0, y = 0, z = 0;
  std::uint32_t colour = 0;  // colour text, in the conversion's TextIds of colours
};

struct BlockModel {
  bool readable = false;  // the file was opened and every line read
  std::string copied;     // its lines beginning "1 ", each ended by "\n"
  std::vector<ModelPiece> pieces;
  long long piecesPerBlock = 0;
};

// Reads a block model. Lines beginning "1 " are copied, then recorded: field 2 (counted from 1)
// is the colour, fields 3 to 5 the position, the last field without ".dat" the part number;
// "3003", "3005", "3022" and "87580" are recorded as the 1x1 plates they are broken into. A line
// that does not begin "1 " but holds "NumOfBricks" gives the pieces per block in its last field.
// A file that cannot be opened, or a line that cannot be read, leaves `readable` false; what was
// copied and recorded up to there stays.
BlockModel readBlockModel(const std::filesystem::path& file, TextIds& parts, TextIds& colours);

}  // namespace kelvaro::frontend
