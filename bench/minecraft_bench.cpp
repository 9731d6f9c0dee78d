// The Minecraft region converter on a generated landscape of 3 x 3 chunks: rolling grass over
// dirt and stone, a lake with sandy shores and trees, converted between heights 56 and 80 with
// the shipped block models; and the merge passes alone over a field of plates of that size.
#include <cmath>
#include <random>

#include <benchmark/benchmark.h>

#include "frontend/tools/core/minecraft.h"
#include "frontend/tools/core/minecraft_blocks.h"
#include "frontend/tools/core/minecraft_merge.h"
#include "support/minecraft_region_writer.h"

namespace {

using namespace kelvaro::frontend;
namespace mc = kelvaro::testing::mc;

int groundHeight(int x, int z) {
  return 64 +
         static_cast<int>(std::lround(4 * std::sin(x / 7.0) + 3 * std::cos(z / 5.0) + 2 * std::sin((x + z) / 11.0)));
}

// the block at column x, height y and row z of the landscape
std::string landscapeBlock(int x, int y, int z) {
  const int h = groundHeight(x, z);
  const bool tree = x % 13 == 6 && z % 11 == 5 && h >= 63;
  if (y <= h - 4) return "minecraft:stone";
  if (y < h) return h <= 63 ? "minecraft:sand" : "minecraft:dirt";
  if (y == h) return h <= 62 ? "minecraft:sand" : "minecraft:grass_block";
  if (y <= 62) return "minecraft:water";
  if (tree && y <= h + 4) return "minecraft:oak_log";
  // leaves around the trunks
  for (int dx = -1; dx <= 1; ++dx)
    for (int dz = -1; dz <= 1; ++dz) {
      const int tx = x + dx, tz = z + dz;
      const int th = groundHeight(tx, tz);
      if (tx % 13 == 6 && tz % 11 == 5 && th >= 63 && (y == th + 4 || y == th + 5) &&
          !(dx == 0 && dz == 0 && y == th + 4))
        return "minecraft:oak_leaves";
    }
  return "minecraft:air";
}

mc::Chunk landscapeChunk(int cx, int cz) {
  mc::Chunk c;
  for (int s = 0; s < 24; ++s) {
    mc::Section sec;
    sec.indices.assign(4096, 0);
    for (int l = 0; l < 16; ++l)
      for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 16; ++col) {
          const std::string name = landscapeBlock(col + 16 * cx, s * 16 + l - 64, row + 16 * cz);
          std::size_t k = 0;
          while (k < sec.palette.size() && sec.palette[k] != name) ++k;
          if (k == sec.palette.size()) sec.palette.push_back(name);
          sec.indices[mc::at(col, l, row)] = static_cast<std::uint16_t>(k);
        }
    if (sec.palette.size() == 1) sec.indices.clear();
    c.sections.push_back(std::move(sec));
  }
  return c;
}

const mc::Bytes& landscapeRegion() {
  static const mc::Bytes region = [] {
    std::map<std::pair<int, int>, mc::Chunk> chunks;
    for (int x = 0; x < 3; ++x)
      for (int z = 0; z < 3; ++z) chunks.emplace(std::pair{x, z}, landscapeChunk(x, z));
    return mc::regionFile(chunks);
  }();
  return region;
}

void BM_ConvertThreeByThreeChunks(benchmark::State& state) {
  const MemoryRegionBytes bytes(landscapeRegion());
  MinecraftRequest request;
  request.blockFolder = std::filesystem::path(KELVARO_SOURCE_DIR) / "assets" / "MC Assets" / "Blocks";
  request.yStart = 56;
  request.yStop = 80;
  request.rectangle = true;
  request.corners = {0, 0, 2, 2};
  MinecraftConversion c;
  for (auto _ : state) {
    c = convertRegion(bytes, request);
    benchmark::DoNotOptimize(c.connected.data());
  }
  state.counters["blocks"] = static_cast<double>(c.blocks);
  state.counters["pieces"] = static_cast<double>(c.separatedPieces);
  state.counters["lines"] = static_cast<double>(c.connectedPieces);
}
BENCHMARK(BM_ConvertThreeByThreeChunks)->Unit(benchmark::kMillisecond);

// 96 x 96 studs (3 x 3 chunks of 2 x 2 studs a block) and 40 plates (8 blocks) of plates in
// three colours, the bigger part one colour
void BM_MergePlateField(benchmark::State& state) {
  TextIds parts, colours;
  const std::uint32_t plate = parts.id(platePart);
  const std::uint32_t palette[3] = {colours.id("71"), colours.id("70"), colours.id("2")};
  std::vector<std::uint32_t> ids;
  for (const MergePart& m : md) ids.push_back(parts.id(m.part));
  std::mt19937 rng(7);
  std::vector<PieceCell> field;
  for (int h = 0; h < 40; ++h)
    for (int x = 0; x < 96; ++x)
      for (int z = 0; z < 96; ++z) {
        const unsigned r = rng() % 16;
        field.push_back({20 * x, -8 * h, 20 * z, plate, palette[r < 12 ? 0 : r < 14 ? 1 : 2], false});
      }
  std::size_t merged = 0;
  for (auto _ : state) {
    WorldPieces pieces;
    for (const PieceCell& c : field) pieces.place(c.x, c.y, c.z, c.part, c.colour);
    for (std::size_t i = 0; i < md.size(); ++i) replaceNMC(pieces, ids[i], md[i], plate);
    merged = pieces.merged().size();
  }
  state.counters["plates"] = static_cast<double>(field.size());
  state.counters["merged"] = static_cast<double>(merged);
}
BENCHMARK(BM_MergePlateField)->Unit(benchmark::kMillisecond);

}  // namespace
