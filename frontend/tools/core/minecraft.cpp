/*
 * Converts chosen chunks of a Minecraft region file into two LDraw texts, a separated model and a
 * connected one. checkRequest checks the height range and requestedChunks the chunk choice,
 * throwing MinecraftError with a message for the user. convertRegion loads each chunk once into a
 * World and writes every visible block into the separated text. It then reads each palette type's
 * block model, places the models' pieces for the connected text and runs replaceNMC once for each
 * entry of md. kelvaroMinecraft adds reading the region file and writing the results, turning
 * MinecraftError, bad_alloc and other std::exception into an error text.
 */
#include "frontend/tools/core/minecraft.h"

#include <algorithm>
#include <cmath>

#include "frontend/tools/core/minecraft_blocks.h"
#include "frontend/tools/core/minecraft_merge.h"
#include "frontend/tools/core/minecraft_nbt.h"
#include "frontend/tools/core/minecraft_world.h"
#include "frontend/tools/core/minecraft_writer.h"

namespace kelvaro::frontend {

namespace {

// A chunk coordinate lies inside the region from 0 up to regionChunks less one.
bool inRegion(long long v) { return v >= 0 && v < regionChunks; }

std::string pairText(long long a, long long b) { return "(" + std::to_string(a) + ", " + std::to_string(b) + ")"; }

// The progress callback may be empty, and an empty one is skipped.
void report(const MinecraftProgress& progress, int percent) {
  if (progress) progress(percent);
}

// A visible block and its type.
struct VisibleBlock {
  BlockPosition at;
  std::uint16_t type;
};

}  // namespace

// A rectangle yields every chunk from corner to corner inclusive, x outer and z inner: corners (0,
// 0, 1, 2) give (0,0), (0,1), (0,2), (1,0), (1,1), (1,2). A list is kept in its own order,
// duplicates included.
std::vector<std::pair<int, int>> requestedChunks(const MinecraftRequest& request) {
  std::vector<std::pair<int, int>> out;
  if (request.rectangle) {
    const auto [x0, z0, x1, z1] = request.corners;
    // All four corners are checked first, so a corner out of range is reported before a reversed
    // rectangle.
    for (long long v : request.corners)
      if (!inRegion(v))
        throw MinecraftError("The rectangle corner " + std::to_string(v) +
                             " lies outside the region: chunk coordinates run from 0 to 31.");
    if (x0 > x1 || z0 > z1)
      throw MinecraftError("The rectangle from " + pairText(x0, z0) + " to " + pairText(x1, z1) +
                           " holds no chunks: its first corner must not lie beyond its second.");
    for (long long h = x0; h <= x1; ++h)
      for (long long k = z0; k <= z1; ++k) out.emplace_back(static_cast<int>(h), static_cast<int>(k));
    return out;
  }
  if (request.chunks.empty()) throw MinecraftError("The chunk list is empty.");
  for (const auto& [x, z] : request.chunks) {
    if (!inRegion(x) || !inRegion(z))
      throw MinecraftError("Chunk " + pairText(x, z) + " lies outside the region: chunk coordinates run from 0 to 31.");
    out.emplace_back(static_cast<int>(x), static_cast<int>(z));
  }
  return out;
}

std::vector<std::pair<int, int>> checkRequest(const MinecraftRequest& request) {
  const long long ys = request.yStart;
  const long long ye = request.yStop;
  if (std::llabs(ys) > maxConversionHeight || std::llabs(ye) > maxConversionHeight)
    throw MinecraftError("Y Start and Y Stop must lie from -" + std::to_string(maxConversionHeight) + " to " +
                         std::to_string(maxConversionHeight) + ".");
  // Equal values pass and convert a single layer.
  if (ys > ye)
    throw MinecraftError("Y Start (" + std::to_string(ys) + ") lies above Y Stop (" + std::to_string(ye) + ").");
  return requestedChunks(request);
}

MinecraftConversion convertRegion(const RegionBytes& bytes, const MinecraftRequest& request,
                                  const MinecraftProgress& progress) {
  const long long ys = request.yStart;
  // The request is checked here as well, so a direct call with RegionBytes refuses the same
  // requests.
  const auto chunks = checkRequest(request);
  report(progress, 0);

  // the world: a chunk named twice gives the same positions again, which keep their place
  const RegionFile region(bytes);
  BlockTypes types;
  World world(ys + layerOfHeightZero, request.yStop + layerOfHeightZero, types.air());
  std::array<bool, regionChunks * regionChunks> seen{};
  for (const auto& [cx, cz] : chunks) {
    // cx + regionChunks * cz differs for every chunk because both coordinates are below
    // regionChunks.
    bool& done = seen[static_cast<std::size_t>(cx + regionChunks * cz)];
    if (done) continue;
    done = true;
    const std::vector<std::uint8_t> data = region.chunkData(cx, cz);
    try {
      const auto sections = readChunkSections(data);
      enterSections(sections, types, world, world.addChunk(cx, cz));
    } catch (const MinecraftError& e) {
      // The chunk's name goes in front of the message, so the user learns which chunk failed.
      throw MinecraftError(chunkName(cx, cz) + " " + e.what());
    }
  }

  MinecraftConversion out;
  // the separated model's main file: every visible block that is written
  std::vector<VisibleBlock> visible;
  std::vector<long long> visibleCount(types.size(), 0);
  out.separated = "0 FILE main.ldr\n";
  world.forEach([&](const BlockPosition& p, std::uint16_t t) {
    const BlockType& type = types[t];
    // Invalid, excluded and hidden blocks are left out of both models.
    if (!type.valid || type.excluded || !world.visible(p, types)) return;
    ++visibleCount[t];
    visible.push_back({p, t});
    appendBlockLine(out.separated, p.x, p.layer, p.z, ys, type.name);
  });
  out.blocks = static_cast<long long>(visible.size());

  // the block models of every type met in a palette; refused names are never opened
  TextIds parts, colours;
  const std::uint32_t plate = parts.id(platePart);
  std::vector<BlockModel> models(types.size());
  // An invalid type is listed as excluded and its file is never opened. An unreadable model is
  // still appended as a sub-file but is also listed.
  for (const std::uint16_t t : types.paletteOrder()) {
    const BlockType& type = types[t];
    if (!type.valid) {
      out.excluded.push_back(type.name);
      continue;
    }
    models[t] = readBlockModel(request.blockFolder / (type.name + ".ldr"), parts, colours);
    appendSubFile(out.separated, type.name, models[t].copied);
    if (!models[t].readable) out.excluded.push_back(type.name);
    // For example, 10 visible blocks of a type whose model has 3 pieces add 30.
    out.separatedPieces += visibleCount[t] * models[t].piecesPerBlock;
  }

  // the connected model's pieces
  WorldPieces pieces;
  for (const VisibleBlock& b : visible) {
    // Each block spans 40 units, and y is negated: layer ys + 2 gives by = -80.
    const double bx = 40.0 * b.at.x;
    const double by = -40.0 * static_cast<double>(b.at.layer - ys);
    const double bz = 40.0 * b.at.z;
    for (const ModelPiece& m : models[b.type].pieces)
      pieces.place(static_cast<int>(bx + m.x), static_cast<int>(by + m.y), static_cast<int>(bz + m.z), m.part,
                   m.colour);
  }

  report(progress, 12);
  for (std::size_t i = 0; i < md.size(); ++i) {
    replaceNMC(pieces, parts.id(md[i].part), md[i], plate);
    // Progress starts at 12 and then grows with each entry: for i = 0, 12 + 88 / 65 = 13.35 rounds
    // to 13.
    report(progress, static_cast<int>(std::nearbyint(12.0 + 88.0 * static_cast<double>(i + 1) / 65.0)));
  }
  out.connectedPieces = appendConnectedModel(out.connected, pieces, 8 * (ys + layerOfHeightZero), parts, colours);
  return out;
}

MinecraftOutcome kelvaroMinecraft(const MinecraftRequest& request, const MinecraftProgress& progress) {
  MinecraftOutcome outcome;
  try {
    // the choice is checked before the region file is opened
    checkRequest(request);
    const FileRegionBytes bytes(request.regionFile);
    MinecraftConversion conversion = convertRegion(bytes, request, progress);
    MinecraftResult result;
    ResultPair written = writeResultPair(request.outputFolder, conversion.separated, conversion.connected);
    result.separatedFile = written.separated;
    result.connectedFile = written.connected;
    result.text = minecraftResultText(conversion);
    result.excluded = std::move(conversion.excluded);
    outcome.result = std::move(result);
  } catch (const MinecraftError& e) {
    outcome.error = e.what();
  } catch (const std::bad_alloc&) {
    // This handler must stay before std::exception, which bad_alloc derives from, or it would
    // never be reached.
    outcome.error = "The conversion needs more memory than is free.";
  } catch (const std::exception& e) {
    outcome.error = std::string("The conversion failed: ") + e.what();
  }
  return outcome;
}

std::string minecraftResultText(const MinecraftConversion& c) {
  return "Placed " + std::to_string(c.blocks) + " blocks containing " + std::to_string(c.separatedPieces) +
         " pieces in disconnected model and " + std::to_string(c.connectedPieces) + " pieces in connected model";
}

// For example, {"stone", "dirt"} gives Excluded blocks: ['stone', 'dirt'].
std::string excludedBlocksText(const std::vector<std::string>& excluded) {
  std::string s = "Excluded blocks: [";
  for (std::size_t i = 0; i < excluded.size(); ++i) {
    if (i) s += ", ";
    s += '\'';
    s += excluded[i];
    s += '\'';
  }
  return s + "]";
}

}  // namespace kelvaro::frontend

namespace kelvaro::frontend {

// The folder named is the separated file's parent.
std::string savedModelsText(const MinecraftResult& result) {
  return "The models are saved as \"" + result.separatedFile.filename().string() + "\" and \"" +
         result.connectedFile.filename().string() + "\" in the folder " + result.separatedFile.parent_path().string() +
         ".";
}

}  // namespace kelvaro::frontend
