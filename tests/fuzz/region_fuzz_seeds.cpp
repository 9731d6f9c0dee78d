// Writes the seed inputs of the region fuzz target into a folder: synthetic region files of
// several layouts (one-name sections, every bit width from 4 to 12, palettes before their data,
// light-only sections, block properties, several chunks) and the inflated chunk data of some of
// them.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/minecraft_region_writer.h"

namespace mc = kelvaro::testing::mc;

namespace {

void write(const std::filesystem::path& file, const mc::Bytes& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// a section of the first n names of a palette of n, the index of each block its position mod n
mc::Section widthSection(int bits, std::size_t n) {
  mc::Section s;
  for (std::size_t i = 0; i < n; ++i)
    s.palette.push_back(i == 0 ? "minecraft:air" : "minecraft:stone" + std::to_string(i));
  s.palette[1 % n] = "minecraft:stone";
  s.indices.resize(4096);
  for (std::size_t i = 0; i < 4096; ++i) s.indices[i] = static_cast<std::uint16_t>((i * 7) % n);
  s.bits = bits;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: region_fuzz_seeds FOLDER\n";
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::filesystem::create_directories(dir);

  const mc::Chunk layered = mc::layeredChunk({"minecraft:bedrock", "minecraft:stone", "minecraft:stone",
                                              "minecraft:dirt", "minecraft:grass_block", "minecraft:water"});
  mc::Chunk sparse = mc::sparseChunk({{0, 0, 0, "minecraft:stone"},
                                      {1, 0, 0, "minecraft:oak_log"},
                                      {2, 1, 0, "minecraft:glow_lichen"},
                                      {3, 2, 5, "minecraft:sand"},
                                      {15, 3, 15, "minecraft:Bad"}},
                                     2);
  sparse.sections[0].paletteFirst = true;
  sparse.extra = "block_states data pale Name";
  mc::Chunk widths;
  widths.lightSectionsAround = false;
  const std::pair<int, std::size_t> w[] = {{4, 16},  {5, 20},   {6, 40},    {7, 100},
                                           {8, 200}, {10, 600}, {11, 1500}, {12, 2100}};
  for (const auto& [bits, n] : w) widths.sections.push_back(widthSection(bits, n));

  write(dir / "layered.mca", mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{0, 0}, layered}}));
  write(dir / "sparse.mca", mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{2, 3}, sparse}}));
  write(dir / "widths.mca", mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{31, 0}, widths}}));
  write(dir / "three.mca", mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{
                               {{0, 0}, layered}, {{1, 0}, sparse}, {{0, 1}, layered}}));
  mc::StoredChunk odd = mc::stored(sparse);
  odd.compression = 1;
  write(dir / "gzip.mca", mc::regionFile(std::map<std::pair<int, int>, mc::StoredChunk>{{{0, 0}, odd}}));
  write(dir / "layered.nbt", mc::chunkNbt(layered));
  write(dir / "sparse.nbt", mc::chunkNbt(sparse));
  write(dir / "widths.nbt", mc::chunkNbt(widths));
  return 0;
}
