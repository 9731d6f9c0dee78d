/*
 * Reads block model files. Each "1 " line is copied as written and parsed into pieces, whose part
 * and colour texts get numbers from the `TextIds` the caller passes in, so they are shared across
 * every model of a conversion. Parts in `breakList` are recorded as several 1x1 plates at fixed
 * offsets. A "NumOfBricks" line sets the pieces one block counts for. Reading stops at the first
 * line that cannot be parsed.
 */
#include "frontend/tools/core/minecraft_blocks.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <system_error>

#include "frontend/core/file_ops.h"

namespace kelvaro::frontend {

namespace {

// A block model larger than this is not read.
constexpr std::uintmax_t maxModelBytes = std::uintmax_t{16} << 20;

struct Offset {
  double x, y, z;
};

// The four cell centres ±10 in x and z, at y 0, 8 and 16: three layers of four 1x1 plates.
constexpr std::array<Offset, 12> brick2x2Plates{{{10, 0, 10},
                                                 {-10, 0, 10},
                                                 {10, 0, -10},
                                                 {-10, 0, -10},
                                                 {10, 8, 10},
                                                 {-10, 8, 10},
                                                 {10, 8, -10},
                                                 {-10, 8, -10},
                                                 {10, 16, 10},
                                                 {-10, 16, 10},
                                                 {10, 16, -10},
                                                 {-10, 16, -10}}};
constexpr std::array<Offset, 3> brick1x1Plates{{{0, 0, 0}, {0, 8, 0}, {0, 16, 0}}};
constexpr std::array<Offset, 4> plate2x2Plates{{{10, 0, 10}, {-10, 0, 10}, {10, 0, -10}, {-10, 0, -10}}};

// breakList: the parts recorded as 1x1 plates at these offsets from their position
struct Broken {
  std::string_view part;
  std::span<const Offset> plates;
};
// Looked up by a linear scan on the part text without ".dat"; "3022" and "87580" share the same
// four offsets.
constexpr std::array<Broken, 4> breakList{
    {{"3003", brick2x2Plates}, {"3005", brick1x1Plates}, {"3022", plate2x2Plates}, {"87580", plate2x2Plates}}};

// Splits at every single space, so two spaces in a row give an empty field ("1 4  0" gives "1",
// "4", "", "0"). An empty field fails the number checks, and a trailing space leaves an empty last
// field.
std::vector<std::string_view> splitBlanks(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t blank = line.find(' ', start);
    if (blank == std::string_view::npos) {
      fields.push_back(line.substr(start));
      return fields;
    }
    fields.push_back(line.substr(start, blank - start));
    start = blank + 1;
  }
}

// a decimal number with an optional sign, point and exponent; finite and within the offset limit
std::optional<double> readCoordinate(std::string_view s) {
  // from_chars takes no leading '+', so one '+' is dropped unless a '-' follows; "+-3" and a lone
  // "+" stay as they are and are refused.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  double v = 0;
  // An out-of-range value such as "1e400" sets ec, and "inf" or "nan" parse but fail isfinite.
  // Text left over after the number, as in "1.5x", is refused by the end check.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v) ||
      std::fabs(v) > maxPieceOffset)
    return std::nullopt;
  return v;
}

std::optional<long long> readWhole(std::string_view s) {
  if (s.size() > 1 && s[0] == '+' && s[1] != '-') s.remove_prefix(1);
  long long v = 0;
  // A value beyond long long sets ec and is refused.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// Records one "1 " line; false when it cannot be read.
bool recordPieceLine(std::string_view line, TextIds& parts, TextIds& colours, std::vector<ModelPiece>& pieces) {
  const auto fields = splitBlanks(line);
  // a part line: type, colour, position, nine matrix numbers, file
  if (fields.size() < 15) return false;
  const auto colour = readWhole(fields[1]);
  const auto x = readCoordinate(fields[2]);
  const auto y = readCoordinate(fields[3]);
  const auto z = readCoordinate(fields[4]);
  if (!colour || !x || !y || !z) return false;
  // The last field is the file even when there are more than 15. The nine matrix numbers are never
  // read, so a rotated part still gets the unrotated offsets.
  std::string_view part = fields.back();
  if (part.size() >= 4) {
    const std::string_view ext = part.substr(part.size() - 4);
    if (ext == ".dat" || ext == ".DAT") part.remove_suffix(4);
  }
  if (part.empty()) return false;
  // The colour is numbered by its text as written; the parsed value only checks that it is a whole
  // number.
  const std::uint32_t colourId = colours.id(fields[1]);
  for (const Broken& b : breakList) {
    if (b.part != part) continue;
    const std::uint32_t plate = parts.id(platePart);
    // For example, "1 4 0 0 0 … 3005.dat" records three plates of colour 4 at y 0, 8 and 16.
    for (const Offset& o : b.plates) pieces.push_back({plate, *x + o.x, *y + o.y, *z + o.z, colourId});
    return true;
  }
  pieces.push_back({parts.id(part), *x, *y, *z, colourId});
  return true;
}

}  // namespace

// Found through the transparent hash without building a string. A new text gets the count of texts
// so far: "4", "15", "4" give 0, 1, 0, which is also its index in texts_.
std::uint32_t TextIds::id(std::string_view text) {
  if (auto it = ids_.find(text); it != ids_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(texts_.size());
  texts_.emplace_back(text);
  ids_.emplace(std::string(text), id);
  return id;
}

BlockModel readBlockModel(const std::filesystem::path& file, TextIds& parts, TextIds& colours) {
  BlockModel model;
  std::string text;
  // A file that fails to read, or is over 16 MiB, gives an empty model with `readable` false.
  if (!readWholeFile(file, text, maxModelBytes).ok()) return model;

  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A last line with no '\n' is still handled; a trailing '\n' leaves rest empty and ends the
    // loop.
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with("1 ")) {
      // Copied before it is parsed, so a line that cannot be read is still in `copied`.
      model.copied.append(line);
      model.copied += '\n';
      if (!recordPieceLine(line, parts, colours, model.pieces)) return model;
    } else if (line.find("NumOfBricks") != std::string_view::npos) {
      const std::size_t blank = line.rfind(' ');
      // A line with no blank is read whole. A later "NumOfBricks" line replaces an earlier one,
      // and `piecesPerBlock` stays 0 when there is none.
      const auto n = readWhole(blank == std::string_view::npos ? line : line.substr(blank + 1));
      if (!n || *n < 0) return model;
      model.piecesPerBlock = *n;
    }
  }
  model.readable = true;
  return model;
}

}  // namespace kelvaro::frontend
