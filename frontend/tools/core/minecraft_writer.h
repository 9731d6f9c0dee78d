#pragma once
// The converter's two LDraw files: the separated model (a multi-part file that places a block
// model for every visible block, each model a sub-file) and the connected model (one flat model
// of the block models' pieces after merging), and the file writing they share.
#include <filesystem>
#include <string>
#include <string_view>

#include "frontend/tools/core/minecraft_blocks.h"
#include "frontend/tools/core/minecraft_merge.h"

namespace kelvaro::frontend {

inline constexpr std::string_view separatedFileName = "Chunk Separated.mpd";
inline constexpr std::string_view connectedFileName = "Chunk Connected.ldr";

// The main model's line of a visible block at world position (x, layer, z), for a conversion
// that starts at height yStart: "1 4 <40 x> <-40 (layer - yStart)> <40 z> 1 0 0 0 1 0 0 0 1
// <name>.ldr".
void appendBlockLine(std::string& out, int x, int layer, int z, long long yStart, std::string_view name);

// A sub-file: an empty line, "0 FILE <name>.ldr" and the model's copied part lines.
void appendSubFile(std::string& out, std::string_view name, std::string_view copiedLines);

// The connected model: every piece that is not emptied, in order, then the merged parts, each
// "1 <colour> <x> <y + yShift> <z> <matrix> <part>.dat". Merged parts write x and z with ".0" and
// the unturned matrix where they lie unturned; part "33291" has its own matrix; every other line
// the quarter-turned one. Returns the number of lines.
long long appendConnectedModel(std::string& out, const WorldPieces& pieces, long long yShift, const TextIds& parts,
                               const TextIds& colours);

// Where one conversion's two models went: the number both names share (0: none).
struct ResultPair {
  std::filesystem::path separated, connected;
  int number = 0;
};

// Writes the two models into `folder` under the smallest number that both names have free
// ("Chunk Separated.mpd" with "Chunk Connected.ldr", then "Chunk Separated1.mpd" with
// "Chunk Connected1.ldr", ...), never replacing a file: each is written whole to a temporary file
// and moved to its name only if the name is still free; a name taken meanwhile moves both on to
// the next number. On failure nothing is left behind. Throws MinecraftError with the reason.
ResultPair writeResultPair(const std::filesystem::path& folder, std::string_view separated, std::string_view connected);

}  // namespace kelvaro::frontend
