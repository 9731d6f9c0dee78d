#pragma once
// One Minecraft region conversion: the requested chunks of a region file between two heights
// become the separated model "Chunk Separated.mpd" and the connected model "Chunk Connected.ldr"
// in an output folder, both with the next number they share free when earlier conversions are
// there. Any error ends the conversion with a message and writes nothing.
#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/tools/core/minecraft_region.h"

namespace kelvaro::frontend {

// Heights beyond this are refused, which keeps every LDraw coordinate in range.
inline constexpr long long maxConversionHeight = 1000000;

struct MinecraftRequest {
  std::filesystem::path regionFile;                      // the ".mca" file
  std::filesystem::path blockFolder;                     // the block models, "<name>.ldr"
  std::filesystem::path outputFolder;                    // where the two models are written
  long long yStart = 64;                                 // lowest block height converted
  long long yStop = 200;                                 // highest block height converted
  bool rectangle = false;                                // the chunks come from `corners` instead of `chunks`
  std::array<long long, 4> corners{0, 0, 2, 2};          // x0, z0, x1, z1, in chunks
  std::vector<std::array<long long, 2>> chunks{{0, 0}};  // [x, z] pairs, in chunks
};

// The models of one conversion, before they are written.
struct MinecraftConversion {
  std::string separated;              // the text of "Chunk Separated.mpd"
  std::string connected;              // the text of "Chunk Connected.ldr"
  long long blocks = 0;               // visible blocks written
  long long separatedPieces = 0;      // the blocks' pieces by their models' "NumOfBricks"
  long long connectedPieces = 0;      // lines of the connected model
  std::vector<std::string> excluded;  // block types whose model cannot be read
};

struct MinecraftResult {
  std::string text;  // "Placed ... in connected model"
  std::vector<std::string> excluded;
  std::filesystem::path separatedFile, connectedFile;
};

// The outcome of `kelvaroMinecraft`: a result, or the message of the error that ended it.
struct MinecraftOutcome {
  std::optional<MinecraftResult> result;
  std::string error;
};

// Progress of a conversion in percent: 0 at the start, 12 before the merging, then after each of
// the 65 merge passes.
using MinecraftProgress = std::function<void(int percent)>;

// The chunks a request converts, in order: the rectangle's with x in the outer loop, or the list.
// Throws MinecraftError for a coordinate outside 0 to 31 or an empty choice.
std::vector<std::pair<int, int>> requestedChunks(const MinecraftRequest& request);

// The chunks of a request after its heights are checked: Y Start at most Y Stop, both within
// the height limit. Throws MinecraftError.
std::vector<std::pair<int, int>> checkRequest(const MinecraftRequest& request);

// Converts the requested chunks of a region held by `region`; the request's region path and
// output folder are not used. Throws MinecraftError.
MinecraftConversion convertRegion(const RegionBytes& region, const MinecraftRequest& request,
                                  const MinecraftProgress& progress = {});

// kelvaroMinecraft: one whole conversion, with its two files written.
MinecraftOutcome kelvaroMinecraft(const MinecraftRequest& request, const MinecraftProgress& progress = {});

// "Placed %s blocks containing %s pieces in disconnected model and %s pieces in connected model".
std::string minecraftResultText(const MinecraftConversion& conversion);
// "Excluded blocks: ['a', 'b']".
std::string excludedBlocksText(const std::vector<std::string>& excluded);
// "The models are saved as "Chunk Separated1.mpd" and "Chunk Connected1.ldr" in the folder <folder>."
std::string savedModelsText(const MinecraftResult& result);

}  // namespace kelvaro::frontend
