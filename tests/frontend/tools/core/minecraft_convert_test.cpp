/*
 * Tests the conversion of a game region file into two LDraw models: a separated multi-part file
 * and a connected one. SetUp builds a block folder with small models for stone and dirt and sets
 * the request's paths. writeRegion serialises chunks to disk for tests that run kelvaroMinecraft,
 * which writes the files and reports progress. mainLines feeds the same bytes from memory to
 * convertRegion and keeps the main model's type-1 lines. The expected positions follow x = 40 ×
 * (16 × chunk x + column), y = -2560 - 40 × (height - yStart) and z = 40 × ((15 - row) - 16 ×
 * chunk z).
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "frontend/tools/core/minecraft.h"
#include "support/minecraft_region_writer.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace mc = testing::mc;

using testing::readFile;
using testing::writeFile;

// A folder with a region file, a block folder of small models and an output folder.
class MinecraftConversionTest : public ::testing::Test {
 protected:
  // Stone has two pieces, a 3005 and a 3024 at y 24. Dirt has one piece and is written with CR LF
  // line ends.
  void SetUp() override {
    blocks = dir.path() / "MC Assets" / "Blocks";
    std::filesystem::create_directories(blocks);
    std::filesystem::create_directories(dir.path() / "region");
    std::filesystem::create_directories(dir.path() / "out");
    writeFile(blocks / "stone.ldr",
              "0 Stone\n0 NumOfBricks 2\n1 71 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n"
              "1 72 0 24 0 1 0 0 0 1 0 0 0 1 3024.dat\n");
    writeFile(blocks / "dirt.ldr", "0 Dirt\r\n0 NumOfBricks 1\r\n1 70 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\r\n");
    request.regionFile = dir.path() / "region" / "r.6.-2.mca";
    request.blockFolder = blocks;
    request.outputFolder = dir.path() / "out";
  }

  // Serialises the chunks with the test helper and writes them to request.regionFile, for tests
  // that read the region from disk.
  void writeRegion(const std::map<std::pair<int, int>, mc::Chunk>& chunks) {
    const mc::Bytes file = mc::regionFile(chunks);
    std::ofstream out(request.regionFile, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  }

  // the main model's block lines of a conversion of the region held in memory
  std::vector<std::string> mainLines(const std::map<std::pair<int, int>, mc::Chunk>& chunks) {
    // convertRegion on in-memory bytes writes no file. Reading stops at the first empty line,
    // which ends the main model in the separated text.
    const mc::Bytes file = mc::regionFile(chunks);
    const MemoryRegionBytes bytes(file);
    const MinecraftConversion c = convertRegion(bytes, request);
    std::vector<std::string> lines;
    std::istringstream in(c.separated);
    for (std::string line; std::getline(in, line) && !line.empty();)
      if (line.starts_with("1 ")) lines.push_back(line);
    return lines;
  }

  testing::TempDir dir;
  std::filesystem::path blocks;
  MinecraftRequest request;
};

TEST_F(MinecraftConversionTest, WritesBothModelsLineForLine) {
  // chunk (1, 2): x = column + 16, z = (15 - row) - 32; heights 64 and 65 are layers 128 and 129
  writeRegion({{{1, 2},
                mc::sparseChunk({{0, 128, 0, "minecraft:stone"},
                                 {1, 128, 0, "minecraft:gravel"},
                                 {2, 128, 0, "minecraft:glow_lichen"},
                                 {3, 128, 0, "minecraft:Stone"},
                                 {0, 129, 0, "minecraft:dirt"},
                                 {5, 130, 0, "minecraft:stone"}},
                                9)}});
  // Only heights 64 and 65; the stone at layer 130 (height 66) lies outside and is not written.
  request.yStart = 64;
  request.yStop = 65;
  request.chunks = {{1, 2}};
  std::vector<int> progress;
  const MinecraftOutcome o = kelvaroMinecraft(request, [&](int p) { progress.push_back(p); });
  ASSERT_TRUE(o.result) << o.error;

  // Each name met gets a subfile after main, empty when no model exists for it. Only type-1 lines
  // of a model are copied, and dirt's CR LF becomes LF. Column 1 of chunk (1, 2) gives x = 40 × 17
  // = 680, and row 0 gives z = 40 × (15 - 32) = -680.
  EXPECT_EQ(readFile(request.outputFolder / "Chunk Separated.mpd"),
            "0 FILE main.ldr\n"
            "1 4 640 -2560 -680 1 0 0 0 1 0 0 0 1 stone.ldr\n"
            "1 4 680 -2560 -680 1 0 0 0 1 0 0 0 1 gravel.ldr\n"
            "1 4 640 -2600 -680 1 0 0 0 1 0 0 0 1 dirt.ldr\n"
            "\n0 FILE air.ldr\n"
            "\n0 FILE stone.ldr\n"
            "1 71 0 0 0 1 0 0 0 1 0 0 0 1 3005.dat\n"
            "1 72 0 24 0 1 0 0 0 1 0 0 0 1 3024.dat\n"
            "\n0 FILE gravel.ldr\n"
            "\n0 FILE glow_lichen.ldr\n"
            "\n0 FILE dirt.ldr\n"
            "1 70 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n");
  // the brick is broken into three plates, which merge back into one brick at the top plate's
  // position; y moves by 8 x (64 + 64)
  EXPECT_EQ(readFile(request.outputFolder / "Chunk Connected.ldr"),
            "1 72 640 -1512 -680 0 0 -1 0 1 0 1 0 0 3024.dat\n"
            "1 70 640 -1576 -680 0 0 -1 0 1 0 1 0 0 3024.dat\n"
            "1 71 640.0 -1536 -680.0 1 0 0 0 1 0 0 0 1 3005.dat\n");
  // Three blocks placed; stone gives two pieces and dirt one, in each model.
  EXPECT_EQ(o.result->text,
            "Placed 3 blocks containing 3 pieces in disconnected model and 3 pieces in connected model");
  // Names are listed in first-seen order after air; the capitalised name keeps its namespace.
  EXPECT_EQ(excludedBlocksText(o.result->excluded),
            "Excluded blocks: ['air', 'gravel', 'glow_lichen', 'minecraft:Stone']");
  EXPECT_EQ(o.result->separatedFile, request.outputFolder / "Chunk Separated.mpd");
  EXPECT_EQ(o.result->connectedFile, request.outputFolder / "Chunk Connected.ldr");

  // Sixty-seven progress calls, never falling, from 0 to 100.
  ASSERT_EQ(progress.size(), 67u);
  EXPECT_EQ((std::vector<int>(progress.begin(), progress.begin() + 5)), (std::vector<int>{0, 12, 13, 15, 16}));
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

// By the cases below, glow_lichen, water, cave_air and snow above the dirt leave it visible, while
// stone, gravel, grass_block and the capitalised Stone cover it.
TEST_F(MinecraftConversionTest, ABlockIsWrittenWhenANeighbourLeavesItVisible) {
  // a stone cube of 3 x 3 x 3 in layers 4 to 6 around a dirt block; one neighbour changes
  const auto cube = [](const std::string& neighbour, int dc, int dl, int dr) {
    std::vector<mc::Block> b;
    for (int l = 4; l <= 6; ++l)
      for (int r = 4; r <= 6; ++r)
        for (int c = 4; c <= 6; ++c) {
          std::string name = "minecraft:stone";
          if (c == 5 && l == 5 && r == 5) name = "minecraft:dirt";
          if (c == 5 + dc && l == 5 + dl && r == 5 + dr) name = neighbour;
          b.push_back({c, l, r, name});
        }
    return mc::sparseChunk(b, 1);
  };
  // Heights -60 to -58 are layers 4 to 6, the layers the cube fills.
  request.yStart = -60;
  request.yStop = -58;
  const auto dirtWritten = [&](const mc::Chunk& c) {
    for (const std::string& l : mainLines({{{0, 0}, c}}))
      if (l.ends_with("dirt.ldr")) return true;
    return false;
  };
  struct Case {
    std::string neighbour;
    bool visible;
  };
  const std::vector<Case> cases{{"minecraft:stone", false}, {"minecraft:glow_lichen", true},
                                {"minecraft:water", true},  {"minecraft:cave_air", true},
                                {"minecraft:snow", true},   {"minecraft:gravel", false},
                                {"minecraft:Stone", false}, {"minecraft:grass_block", false}};
  for (const Case& c : cases) EXPECT_EQ(dirtWritten(cube(c.neighbour, 0, 1, 0)), c.visible) << c.neighbour;
  // Air on any one of the six sides shows the centre.
  const int directions[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& d : directions)
    EXPECT_TRUE(dirtWritten(cube("minecraft:air", d[0], d[1], d[2]))) << d[0] << d[1] << d[2];
  // the cube's centre is hidden; every one of the other 26 blocks is written
  EXPECT_EQ(mainLines({{{0, 0}, cube("minecraft:stone", 0, 0, 0)}}).size(), 26u);
  // at the top of the converted layers the block above reads as air
  request.yStop = -59;
  EXPECT_TRUE(dirtWritten(cube("minecraft:stone", 0, 1, 0)));
}

// With all three chunks converted, the dirt in column 15, row 15 is covered on every side.
// Converting only the home chunk and one neighbour leaves a side uncovered, and the dirt is
// written.
TEST_F(MinecraftConversionTest, NeighboursAcrossChunkEdgesFollowTheMirroredZ) {
  // dirt in the corner column 15, row 15 of chunk (0, 0): x + 1 lies in chunk (1, 0), z - 1 in
  // chunk (0, 1), at its row 0
  const auto chunk = [](std::vector<mc::Block> b) { return mc::sparseChunk(b, 1); };
  std::vector<mc::Block> home{{15, 5, 15, "minecraft:dirt"},
                              {14, 5, 15, "minecraft:stone"},
                              {15, 5, 14, "minecraft:stone"},
                              {15, 4, 15, "minecraft:stone"},
                              {15, 6, 15, "minecraft:stone"}};
  const mc::Chunk east = chunk({{0, 5, 15, "minecraft:stone"}});
  const mc::Chunk south = chunk({{15, 5, 0, "minecraft:stone"}});
  request.yStart = -60;
  request.yStop = -58;
  const auto dirtWritten = [&](const std::vector<std::array<long long, 2>>& chunks) {
    request.chunks = chunks;
    for (const std::string& l : mainLines({{{0, 0}, chunk(home)}, {{1, 0}, east}, {{0, 1}, south}}))
      if (l.ends_with("dirt.ldr")) return true;
    return false;
  };
  EXPECT_FALSE(dirtWritten({{0, 0}, {1, 0}, {0, 1}}));
  EXPECT_TRUE(dirtWritten({{0, 0}, {1, 0}}));
  EXPECT_TRUE(dirtWritten({{0, 0}, {0, 1}}));
  // the stone of chunk (0, 1) at row 0 lies at z = -1
  request.chunks = {{0, 1}};
  // Column 15 gives x = 600; row 0 of chunk z 1 gives z = 40 × (15 - 16) = -40; height -59 is one
  // above yStart, so y = -2600.
  EXPECT_EQ(mainLines({{{0, 1}, south}}), (std::vector<std::string>{"1 4 600 -2600 -40 1 0 0 0 1 0 0 0 1 stone.ldr"}));
}

// Heights 64 through 200 inclusive are 137 layers, from y = -2560 down to -2560 - 40 × 136 =
// -8000.
TEST_F(MinecraftConversionTest, HeightsSixtyFourToTwoHundredAreLayers128To264) {
  std::vector<mc::Block> column;
  for (int l = 0; l < 384; ++l) column.push_back({0, l, 0, "minecraft:stone"});
  request.yStart = 64;
  request.yStop = 200;
  const auto lines = mainLines({{{0, 0}, mc::sparseChunk(column)}});
  ASSERT_EQ(lines.size(), 137u);
  EXPECT_EQ(lines.front(), "1 4 0 -2560 600 1 0 0 0 1 0 0 0 1 stone.ldr");
  EXPECT_EQ(lines.back(), "1 4 0 -8000 600 1 0 0 0 1 0 0 0 1 stone.ldr");
}

// Section 0 is replaced by one that holds only stone under a single name. Its layers must still be
// written block by block, and the dirt in a higher section must keep its own height.
TEST_F(MinecraftConversionTest, AOneNameSectionFillsItsLayersAndTheSectionsAboveKeepTheirHeights) {
  mc::Chunk c = mc::sparseChunk({{2, 19, 2, "minecraft:dirt"}}, 2);
  c.sections[0] = mc::filled("minecraft:stone");
  request.yStart = -64;
  request.yStop = -24;
  const auto lines = mainLines({{{0, 0}, c}});
  // the bottom and top layers of stone whole, the 14 between them at the chunk's edges
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.ends_with("stone.ldr"); }),
            256 + 256 + 14 * 60);
  // Dirt at column 2, layer 19, row 2: x = 80, y = -2560 - 40 × 19 = -3320, z = 40 × 13 = 520.
  EXPECT_EQ(lines.back(), "1 4 80 -3320 520 1 0 0 0 1 0 0 0 1 dirt.ldr");
}

// Corners are inclusive, and a rectangle of one chunk gives that chunk alone.
TEST_F(MinecraftConversionTest, RectanglesRunXInTheOuterLoop) {
  MinecraftRequest r;
  r.rectangle = true;
  r.corners = {0, 0, 1, 1};
  EXPECT_EQ(requestedChunks(r), (std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  r.corners = {3, 7, 3, 7};
  EXPECT_EQ(requestedChunks(r), (std::vector<std::pair<int, int>>{{3, 7}}));

  const mc::Chunk one = mc::sparseChunk({{0, 0, 0, "minecraft:stone"}}, 1);
  request.rectangle = true;
  request.corners = {0, 0, 1, 1};
  request.yStart = -64;
  request.yStop = -64;
  // Output follows the chunk order, and chunk (0, 1) puts its row 0 block at z = -40.
  EXPECT_EQ(mainLines({{{0, 0}, one}, {{0, 1}, one}, {{1, 0}, one}, {{1, 1}, one}}),
            (std::vector<std::string>{
                "1 4 0 -2560 600 1 0 0 0 1 0 0 0 1 stone.ldr", "1 4 0 -2560 -40 1 0 0 0 1 0 0 0 1 stone.ldr",
                "1 4 640 -2560 600 1 0 0 0 1 0 0 0 1 stone.ldr", "1 4 640 -2560 -40 1 0 0 0 1 0 0 0 1 stone.ldr"}));
  // the list is read in its own order; a chunk named twice is converted once
  request.rectangle = false;
  request.chunks = {{1, 1}, {0, 0}, {1, 1}};
  // (1, 1) comes first as listed, and its repeat adds no third line.
  EXPECT_EQ(mainLines({{{0, 0}, one}, {{1, 1}, one}}),
            (std::vector<std::string>{"1 4 640 -2560 -40 1 0 0 0 1 0 0 0 1 stone.ldr",
                                      "1 4 0 -2560 600 1 0 0 0 1 0 0 0 1 stone.ldr"}));
}

// Gravel's model has an unreadable coordinate on its second piece, and sand's NumOfBricks is no
// number. Stone, ../secret, another namespace and the non-ASCII name are refused by name, so
// Stone.ldr and secret.ldr are never opened.
TEST_F(MinecraftConversionTest, AModelThatCannotBeReadIsExcludedAndKeepsWhatWasWritten) {
  writeFile(blocks / "gravel.ldr",
            "0 NumOfBricks 2\n1 8 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n1 8 zero 8 0 1 0 0 0 1 0 0 0 1 3024.dat\n"
            "1 8 0 16 0 1 0 0 0 1 0 0 0 1 3024.dat\n");
  writeFile(blocks / "sand.ldr", "0 NumOfBricks many\n1 19 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n");
  // a model named by a refused palette text is never opened
  writeFile(blocks / "Stone.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n");
  writeFile(dir.path() / "MC Assets" / "secret.ldr", "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n");
  const mc::Chunk c = mc::sparseChunk({{0, 0, 0, "minecraft:gravel"},
                                       {2, 0, 0, "minecraft:sand"},
                                       {4, 0, 0, "minecraft:Stone"},
                                       {6, 0, 0, "minecraft:../secret"},
                                       {8, 0, 0, "othermod:stone"},
                                       {10, 0, 0, std::string("minecraft:st\xC3\xB6ne")}},
                                      1);
  const mc::Bytes file = mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{0, 0}, c}});
  request.yStart = -64;
  request.yStop = -64;
  const MemoryRegionBytes bytes(file);
  const MinecraftConversion out = convertRegion(bytes, request);
  // Gravel and sand stay in main. Gravel's subfile keeps the lines copied up to and including the
  // bad one, and sand's keeps none. The refused names get neither a line nor a subfile.
  EXPECT_EQ(out.separated,
            "0 FILE main.ldr\n"
            "1 4 0 -2560 600 1 0 0 0 1 0 0 0 1 gravel.ldr\n"
            "1 4 80 -2560 600 1 0 0 0 1 0 0 0 1 sand.ldr\n"
            "\n0 FILE air.ldr\n"
            "\n0 FILE gravel.ldr\n"
            "1 8 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\n"
            "1 8 zero 8 0 1 0 0 0 1 0 0 0 1 3024.dat\n"
            "\n0 FILE sand.ldr\n");
  // Refused names are shown whole, with non-ASCII bytes written as \x escapes.
  EXPECT_EQ(excludedBlocksText(out.excluded),
            "Excluded blocks: ['air', 'gravel', 'sand', 'minecraft:Stone', 'minecraft:../secret', 'othermod:stone', "
            "'minecraft:st\\xc3\\xb6ne']");
  // the piece read before the bad line stays in the connected model
  EXPECT_EQ(out.connected, "1 8 0 -2560 600 0 0 -1 0 1 0 1 0 0 3024.dat\n");
  // Only gravel and sand count as blocks, and the two lines in gravel's subfile count as pieces.
  EXPECT_EQ(out.blocks, 2);
  EXPECT_EQ(out.separatedPieces, 2);
}

// Each conversion takes the smallest number n for which neither Chunk Separated<n>.mpd nor Chunk
// Connected<n>.ldr exists, with the bare names as the first choice. A failed conversion writes
// neither file.
TEST_F(MinecraftConversionTest, EachConversionTakesTheNextNumberBothFilesShareAndFailuresWriteNothing) {
  writeRegion({{{0, 0}, mc::sparseChunk({{0, 0, 0, "minecraft:stone"}}, 1)}});
  request.yStart = -64;
  request.yStop = -64;
  auto names = [&] {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(request.outputFolder))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  };
  // an earlier separated model alone: the pair takes 1, although the connected name is free
  writeFile(request.outputFolder / "Chunk Separated.mpd", "an earlier conversion\n");
  const MinecraftOutcome first = kelvaroMinecraft(request);
  ASSERT_TRUE(first.result) << first.error;
  EXPECT_EQ(readFile(request.outputFolder / "Chunk Separated.mpd"), "an earlier conversion\n");
  EXPECT_TRUE(readFile(request.outputFolder / "Chunk Separated1.mpd").starts_with("0 FILE main.ldr\n1 4 0 -2560 600 "));
  EXPECT_EQ(first.result->separatedFile, request.outputFolder / "Chunk Separated1.mpd");
  EXPECT_EQ(first.result->connectedFile, request.outputFolder / "Chunk Connected1.ldr");
  EXPECT_EQ(savedModelsText(*first.result),
            "The models are saved as \"Chunk Separated1.mpd\" and \"Chunk Connected1.ldr\" "
            "in the folder " +
                request.outputFolder.string() + ".");
  // the next one: 2, even with a lone connected model at 3
  writeFile(request.outputFolder / "Chunk Connected3.ldr", "another earlier one\n");
  const MinecraftOutcome second = kelvaroMinecraft(request);
  ASSERT_TRUE(second.result) << second.error;
  EXPECT_EQ(second.result->connectedFile, request.outputFolder / "Chunk Connected2.ldr");
  EXPECT_EQ(names(), (std::vector<std::string>{"Chunk Connected1.ldr", "Chunk Connected2.ldr", "Chunk Connected3.ldr",
                                               "Chunk Separated.mpd", "Chunk Separated1.mpd", "Chunk Separated2.mpd"}));

  // a chunk that fails writes nothing
  const std::vector<std::string> before = names();
  // (4, 4) was never written into the region, so the whole conversion fails and neither file is
  // made, although (0, 0) converts.
  request.chunks = {{0, 0}, {4, 4}};
  const MinecraftOutcome failed = kelvaroMinecraft(request);
  EXPECT_FALSE(failed.result);
  EXPECT_EQ(failed.error, "Chunk (4, 4) has not been generated: its location entry is empty.");
  EXPECT_EQ(names(), before);

  request.chunks = {{0, 0}};
  // An output folder that does not exist makes the write fail, and the system's error text ends
  // the message.
  request.outputFolder = dir.path() / "missing";
  const MinecraftOutcome unwritable = kelvaroMinecraft(request);
  EXPECT_FALSE(unwritable.result);
  EXPECT_TRUE(unwritable.error.starts_with("The models cannot be written: ")) << unwritable.error;
  EXPECT_TRUE(unwritable.error.ends_with(": No such file or directory.")) << unwritable.error;
}

}  // namespace
}  // namespace kelvaro::frontend
