// Fuzz target of the Minecraft region reader. Each input is read twice: as a whole region file,
// converting every chunk its location table names with the shipped block models, and as the
// inflated data of one chunk, whose sections are entered into a world table. Errors of the input
// are expected; anything else (a crash, a sanitizer report, an exception of another kind) is a
// finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include "frontend/tools/core/minecraft.h"
#include "frontend/tools/core/minecraft_nbt.h"
#include "frontend/tools/core/minecraft_world.h"

namespace {

using namespace kelvaro::frontend;

void asRegion(std::span<const std::uint8_t> input) {
  const MemoryRegionBytes bytes(input);
  MinecraftRequest request;
  request.blockFolder = std::filesystem::path(KELVARO_SOURCE_DIR) / "assets" / "MC Assets" / "Blocks";
  // the lowest 24 layers keep a run short
  request.yStart = -64;
  request.yStop = -41;
  request.chunks.clear();
  try {
    const RegionFile region(bytes);
    for (int z = 0; z < regionChunks; ++z)
      for (int x = 0; x < regionChunks; ++x)
        if (region.location(x, z).offset != 0) request.chunks.push_back({x, z});
  } catch (const MinecraftError&) {
    return;
  }
  if (request.chunks.empty()) return;
  try {
    const MinecraftConversion c = convertRegion(bytes, request);
    if (c.connectedPieces < 0 || c.blocks < 0) __builtin_trap();
  } catch (const MinecraftError&) {
  }
}

void asChunk(std::span<const std::uint8_t> input) {
  try {
    const auto sections = readChunkSections(input);
    BlockTypes types;
    World world(0, maxLayers - 1, types.air());
    enterSections(sections, types, world, world.addChunk(31, 31));
    long long visible = 0;
    world.forEach([&](const BlockPosition& p, std::uint16_t) { visible += world.visible(p, types); });
    if (visible < 0) __builtin_trap();
  } catch (const MinecraftError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> input(data, size);
  asRegion(input);
  asChunk(input);
  return 0;
}
