/*
 * Checks the region reader and the conversion against regions built in memory by the test writer:
 * the location table and inflation, the message for each kind of damaged file or chunk, refused
 * chunk and height requests, the inflation cap, a missing region file, and the reading of chunk
 * sections from the NBT tree. Each region comes from mc::regionFile, is wrapped in
 * MemoryRegionBytes and goes through convertRegion or the lower readers. Failures are compared by
 * their full message text, so a change of wording in the reader must be made here too.
 */
#include "frontend/tools/core/minecraft_region.h"

#include <fstream>

#include <gtest/gtest.h>

#include "frontend/tools/core/minecraft.h"
#include "frontend/tools/core/minecraft_nbt.h"
#include "support/minecraft_region_writer.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace mc = testing::mc;

// Runs a conversion of chunk (0, 0) of an in-memory region; the message of its error, or "".
std::string conversionError(const mc::Bytes& region, MinecraftRequest request = {}) {
  // Only MinecraftError is caught; any other exception escapes and fails the test. An empty result
  // therefore means the conversion finished without error.
  const MemoryRegionBytes bytes(region);
  try {
    convertRegion(bytes, request);
  } catch (const MinecraftError& e) {
    return e.what();
  }
  return "";
}

// Every one of the 140 layer names is stone, so the chunk is valid and has blocks in several
// sections.
mc::Chunk stoneChunk() { return mc::layeredChunk(std::vector<std::string>(140, "minecraft:stone")); }

// The chunk is placed at (0, 0), the chunk conversionError converts under a default request.
mc::Bytes regionWith(const mc::StoredChunk& chunk) {
  return mc::regionFile(std::map<std::pair<int, int>, mc::StoredChunk>{{{0, 0}, chunk}});
}

TEST(MinecraftRegion, ReadsTheLocationTableAndInflatesAChunk) {
  const mc::Chunk chunk = stoneChunk();
  // Offsets count 4096-byte sectors, and the first chunk written goes to sector 2, just past the
  // 8192-byte header.
  const mc::Bytes file = mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{3, 5}, chunk}, {{31, 31}, chunk}});
  const MemoryRegionBytes bytes(file);
  const RegionFile region(bytes);
  EXPECT_EQ(region.location(3, 5).offset, 2u);
  // A chunk absent from the file has an offset of 0 in its location entry.
  EXPECT_EQ(region.location(0, 0).offset, 0u);
  // The corner chunk is written after (3, 5)'s sectors, so it only needs to start beyond sector 2.
  EXPECT_GT(region.location(31, 31).offset, 2u);
  EXPECT_EQ(region.chunkData(3, 5), mc::chunkNbt(chunk, 3, 5));
  EXPECT_EQ(region.chunkData(31, 31), mc::chunkNbt(chunk, 31, 31));
}

// Every damaged region ends the conversion with a message that names what is wrong.
TEST(MinecraftRegion, BadInputEndsTheConversionWithAMessage) {
  // Every damaged case below starts from this stored chunk and changes one thing, so each message
  // is caused by that one change.
  const mc::StoredChunk good = mc::stored(stoneChunk());
  const mc::Bytes goodFile = regionWith(good);
  const auto withChunk = [&](auto change) {
    mc::StoredChunk s = good;
    change(s);
    return regionWith(s);
  };
  const auto nbtChunk = [&](const mc::Bytes& nbt) { return regionWith(mc::StoredChunk{mc::zlibCompress(nbt)}); };
  // Keeping 100 bytes past the 8192-byte header leaves 95 bytes of compressed data once the 4-byte
  // length and the 1-byte compression type are read, the 95 in the expected message.
  mc::Bytes truncatedChunk = goodFile;
  truncatedChunk.resize(8192 + 100);
  mc::Bytes truncatedNbt = mc::chunkNbt(stoneChunk());
  truncatedNbt.resize(300);
  mc::Chunk emptyPalette = stoneChunk();
  // The message names section 3 for index 2 here, as it names section 2 for index 1 below.
  emptyPalette.sections[2].palette.clear();
  mc::Chunk badWidth = mc::sparseChunk({{0, 0, 0, "minecraft:stone"}}, 2);
  // With 64 / w values per long, width 4 needs 256 longs for 4096 values and width 5 needs 342, so
  // 300 longs matches no width.
  badWidth.sections[1].rawData = std::vector<std::uint64_t>(300, 0);
  // A root compound holding a Level compound with an empty Sections list (element type 0, count
  // 0), the layout of chunks from game versions before 1.18, which the reader refuses by its
  // missing "sections" list.
  mc::Bytes noSections;
  mc::putTag(noSections, 10, "");
  mc::putTag(noSections, 10, "Level");
  mc::putTag(noSections, 9, "Sections");
  mc::putU8(noSections, 0);
  mc::putU32(noSections, 0);
  mc::putEnd(noSections);
  mc::putEnd(noSections);
  mc::Bytes damagedZlib = good.payload;
  // Starting at index 2 leaves the two-byte zlib header intact, so the damage is found inside the
  // deflate stream rather than in the header.
  for (std::size_t i = 2; i < damagedZlib.size(); i += 7) damagedZlib[i] ^= 0x5A;
  mc::Bytes cutZlib = good.payload;
  // Half a stream is valid up to its cut, so it reads as data that ends early rather than as
  // damaged data.
  cutZlib.resize(cutZlib.size() / 2);

  // One byte short of the location table is enough to refuse the file.
  const std::string tooShort =
      "The region file is too short: it holds 4095 bytes, less than the 4096 bytes of its location table.";
  struct Case {
    const char* what;
    mc::Bytes region;
    std::string message;
  };
  // The length field counts the compression type byte: 0x7FFFFFF0 is 2147483632, reported as
  // 2147483631 bytes of data, and the file holds its size minus the header and the 5 length and
  // type bytes; likewise an offset of 4000 sectors is byte 16384000.
  const std::vector<Case> cases{
      {"empty file",
       {},
       "The region file is too short: it holds 0 bytes, less than the 4096 bytes of its location table."},
      {"truncated header", mc::Bytes(goodFile.begin(), goodFile.begin() + 4095), tooShort},
      {"chunk not generated", mc::Bytes(8192, 0), "Chunk (0, 0) has not been generated: its location entry is empty."},
      {"offset into the header", withChunk([](mc::StoredChunk& s) { s.offset = 1; }),
       "Chunk (0, 0) points into the header of the region file."},
      {"offset past the end", withChunk([](mc::StoredChunk& s) { s.offset = 4000; }),
       "Chunk (0, 0) starts at byte 16384000, past the end of the region file (" + std::to_string(goodFile.size()) +
           " bytes)."},
      {"truncated file", truncatedChunk,
       "Chunk (0, 0) claims " + std::to_string(good.payload.size()) +
           " bytes of compressed data, but the region file ends after 95."},
      {"length past the end", withChunk([](mc::StoredChunk& s) { s.length = 0x7FFFFFF0; }),
       "Chunk (0, 0) claims 2147483631 bytes of compressed data, but the region file ends after " +
           std::to_string(goodFile.size() - 8192 - 5) + "."},
      {"zero-length chunk", withChunk([](mc::StoredChunk& s) { s.length = 0; }),
       "Chunk (0, 0) holds no data (its length is 0)."},
      {"length of the type byte alone", withChunk([](mc::StoredChunk& s) { s.length = 1; }),
       "Chunk (0, 0) holds no data (its length is 1)."},
      {"gzip", withChunk([](mc::StoredChunk& s) { s.compression = 1; }),
       "Chunk (0, 0) uses compression type 1 (gzip), which is not supported: only zlib (type 2) is read."},
      {"uncompressed", withChunk([](mc::StoredChunk& s) { s.compression = 3; }),
       "Chunk (0, 0) uses compression type 3 (none), which is not supported: only zlib (type 2) is read."},
      {"LZ4", withChunk([](mc::StoredChunk& s) { s.compression = 4; }),
       "Chunk (0, 0) uses compression type 4 (LZ4), which is not supported: only zlib (type 2) is read."},
      {"unknown type", withChunk([](mc::StoredChunk& s) { s.compression = 9; }),
       "Chunk (0, 0) uses compression type 9 (unknown), which is not supported: only zlib (type 2) is read."},
      {"chunk in a file of its own", withChunk([](mc::StoredChunk& s) { s.compression = 130; }),
       "Chunk (0, 0) is stored in a file of its own beside the region, which is not supported."},
      {"damaged zlib data", withChunk([&](mc::StoredChunk& s) { s.payload = damagedZlib; }),
       "Chunk (0, 0) holds damaged zlib data."},
      {"zlib data cut short", withChunk([&](mc::StoredChunk& s) { s.payload = cutZlib; }),
       "Chunk (0, 0) holds zlib data that ends early."},
      {"truncated chunk data", nbtChunk(truncatedNbt),
       "Chunk (0, 0) holds damaged data: a byte array that runs past the end at byte 209."},
      {"chunk of an old game version", nbtChunk(noSections),
       "Chunk (0, 0) holds no \"sections\" list (chunks saved by game versions before 1.18 are not read)."},
      {"section without palette names", regionWith(mc::stored(emptyPalette)),
       "Chunk (0, 0) has no block palette names in section 3."},
      {"index data of no width", regionWith(mc::stored(badWidth)),
       "Chunk (0, 0) has index data of 300 values in section 2, which fits no bit width from 4 to 12."},
  };
  // Every case runs under a default request, so only the damage decides the outcome.
  for (const Case& c : cases) EXPECT_EQ(conversionError(c.region), c.message) << c.what;
  // The undamaged file converts, so each failure above comes from its own change alone.
  EXPECT_EQ(conversionError(goodFile), "");
}

TEST(MinecraftRegion, ChosenChunksAndHeightsOutsideTheirRangesAreRefused) {
  const mc::Bytes file = regionWith(mc::stored(stoneChunk()));
  struct Case {
    const char* what;
    MinecraftRequest request;
    std::string message;
  };
  // A request holding only an explicit chunk list.
  const auto list = [](std::vector<std::array<long long, 2>> chunks) {
    MinecraftRequest r;
    r.chunks = std::move(chunks);
    return r;
  };
  // The corners are the first corner's x and z, then the second corner's x and z, as the
  // empty-rectangle message shows.
  const auto rectangle = [](std::array<long long, 4> corners) {
    MinecraftRequest r;
    r.rectangle = true;
    r.corners = corners;
    return r;
  };
  const auto heights = [](long long ys, long long ye) {
    MinecraftRequest r;
    r.yStart = ys;
    r.yStop = ye;
    return r;
  };
  // 1 << 40 is reported as 1099511627776, so a coordinate is range-checked at its full width and
  // not cut to a smaller integer first.
  const std::vector<Case> cases{
      {"x past 31", list({{0, 0}, {32, 0}}),
       "Chunk (32, 0) lies outside the region: chunk coordinates run from 0 to 31."},
      {"negative z", list({{0, -1}}), "Chunk (0, -1) lies outside the region: chunk coordinates run from 0 to 31."},
      {"huge x", list({{1LL << 40, 0}}),
       "Chunk (1099511627776, 0) lies outside the region: chunk coordinates run from 0 to 31."},
      {"empty list", list({}), "The chunk list is empty."},
      {"corner past 31", rectangle({0, 0, 40, 1}),
       "The rectangle corner 40 lies outside the region: chunk coordinates run from 0 to 31."},
      {"negative corner", rectangle({-2, 0, 1, 1}),
       "The rectangle corner -2 lies outside the region: chunk coordinates run from 0 to 31."},
      {"empty rectangle", rectangle({2, 0, 1, 1}),
       "The rectangle from (2, 0) to (1, 1) holds no chunks: its first corner must not lie beyond its second."},
      {"start above stop", heights(70, 69), "Y Start (70) lies above Y Stop (69)."},
      {"height out of range", heights(-2000000, 5), "Y Start and Y Stop must lie from -1000000 to 1000000."},
  };
  // The region itself is valid, so each refusal comes from the request.
  for (const Case& c : cases) EXPECT_EQ(conversionError(file, c.request), c.message) << c.what;
}

TEST(MinecraftRegion, InflationStopsAtSixtyFourMebibytes) {
  // 64 MiB is 67108864 bytes.
  EXPECT_EQ(chunkInflationCap, std::size_t{64} * 1024 * 1024);
  // One zero byte past the cap compresses to a small stream at level 9, so only the inflated size
  // exceeds the limit.
  const mc::Bytes overCap(chunkInflationCap + 1, 0);
  EXPECT_EQ(conversionError(regionWith(mc::StoredChunk{mc::zlibCompress(overCap, 9)})),
            "Chunk (0, 0) inflates to more than 64 MiB.");
  // a stream that fills the cap exactly is whole; one byte more is refused
  const mc::Bytes small = mc::zlibCompress(mc::Bytes(1000, 7));
  // Output of exactly the cap's size is accepted, and a larger cap gives the same bytes.
  EXPECT_EQ(inflateZlib(small, 1000), mc::Bytes(1000, 7));
  EXPECT_EQ(inflateZlib(small, 5000), mc::Bytes(1000, 7));
  try {
    inflateZlib(small, 999);
    ADD_FAILURE() << "inflated past the cap";
  } catch (const MinecraftError& e) {
    // inflateZlib's own message has no chunk name; the conversion adds "Chunk (0, 0)" in front, as
    // the message checked above shows.
    EXPECT_STREQ(e.what(), "inflates to more than 999 bytes.");
  }
}

TEST(MinecraftRegion, MissingRegionFileIsReportedAndNothingIsWritten) {
  testing::TempDir dir;
  MinecraftRequest r;
  // Neither the region folder nor the file exists.
  r.regionFile = dir.path() / "region" / "r.6.-2.mca";
  r.blockFolder = dir.path();
  r.outputFolder = dir.path();
  const MinecraftOutcome o = kelvaroMinecraft(r);
  EXPECT_FALSE(o.result);
  EXPECT_EQ(o.error, "Cannot open the region file " + r.regionFile.string() + ".");
  // A directory at the file's path cannot be opened as a file either, and gives the same message.
  std::filesystem::create_directories(r.regionFile);
  EXPECT_EQ(kelvaroMinecraft(r).error, "Cannot open the region file " + r.regionFile.string() + ".");
  // Neither output file is written when the region cannot be opened.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Chunk Separated.mpd"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "Chunk Connected.ldr"));
}

// The sections come from the NBT tree, not from a search for their names: texts elsewhere that
// hold "block_states", "Name", "data" or "pale" change nothing, and neither does the order of
// palette and data.
TEST(MinecraftNbt, SectionsComeFromTheTreeWhateverTheTextsAndOrder) {
  // The block at y 17 lies in another 16-block section from the two at y 0, which is why two
  // sections are read.
  mc::Chunk chunk = mc::sparseChunk(
      {{0, 0, 0, "minecraft:pale_oak_log"}, {1, 0, 0, "minecraft:stone"}, {2, 17, 0, "minecraft:dirt"}}, 2);
  // Extra text holding the key names and a block name, so a reader that searched for names in the
  // bytes would find false matches.
  chunk.extra = "block_states palette Name minecraft:gold_block data pale";
  // This section writes its palette before its data, the reverse of the usual order.
  chunk.sections[1].paletteFirst = true;
  const mc::Bytes nbt = mc::chunkNbt(chunk);
  const auto sections = readChunkSections(nbt);
  ASSERT_EQ(sections.size(), 2u);
  EXPECT_EQ(sections[0].listIndex, 1);  // after the light-only section
  ASSERT_EQ(sections[0].palette.size(), 3u);
  EXPECT_EQ(sections[0].palette[1], "minecraft:pale_oak_log");
  // The smallest width, 4 bits, puts 16 values in a long, so 4096 values need 256 longs.
  EXPECT_EQ(sections[0].dataCount(), 256u);
  EXPECT_EQ(sections[1].palette.size(), 2u);
  EXPECT_EQ(sections[1].dataCount(), 256u);
}

// Chunk data cut at every length is refused with a message, never read past its end; a cut
// after the sections list leaves what was read whole.
TEST(MinecraftNbt, EveryTruncationIsRefusedOrReadsTheWholeSections) {
  mc::Chunk chunk = mc::sparseChunk({{0, 0, 0, "minecraft:oak_log"}, {5, 3, 9, "minecraft:stone"}}, 1);
  const mc::Bytes nbt = mc::chunkNbt(chunk);
  const auto whole = readChunkSections(nbt);
  ASSERT_EQ(whole.size(), 1u);
  // The views point into nbt, which lives to the end of the test.
  const std::vector<std::string_view> palette = whole[0].palette;
  const std::vector<std::uint8_t> data(whole[0].data.begin(), whole[0].data.end());
  std::size_t refused = 0;
  // Every prefix, from no bytes to one byte short of the whole, is read once.
  for (std::size_t n = 0; n < nbt.size(); ++n) {
    const mc::Bytes cut(nbt.begin(), nbt.begin() + static_cast<std::ptrdiff_t>(n));
    try {
      // A prefix that is read must give the same section as the whole data; one that is refused
      // only counts.
      const auto s = readChunkSections(cut);
      ASSERT_EQ(s.size(), 1u) << n << " bytes";
      EXPECT_EQ(s[0].palette, palette) << n << " bytes";
      EXPECT_EQ(std::vector<std::uint8_t>(s[0].data.begin(), s[0].data.end()), data) << n << " bytes";
    } catch (const MinecraftError&) {
      ++refused;
    }
  }
  // everything up to the end of the sections list is refused
  EXPECT_GT(refused, nbt.size() - 40);
}

TEST(MinecraftNbt, DamagedTreesAreRefused) {
  // The message of the refusal, or "" when the data is read.
  const auto error = [](const mc::Bytes& nbt) -> std::string {
    try {
      readChunkSections(nbt);
    } catch (const MinecraftError& e) {
      return e.what();
    }
    return "";
  };
  // a root compound holding one tag of `type` named "x" with the given payload
  const auto root = [](unsigned type, const mc::Bytes& payload) {
    mc::Bytes b;
    mc::putTag(b, 10, "");
    mc::putTag(b, type, "x");
    b.insert(b.end(), payload.begin(), payload.end());
    mc::putEnd(b);
    return b;
  };
  // Each nested compound header takes 4 bytes after the 3-byte root, so byte 2055 in the expected
  // message is 3 + 513 * 4; the 601 ends close all 600 nested compounds and the root.
  mc::Bytes deep;
  mc::putTag(deep, 10, "");
  for (int i = 0; i < 600; ++i) mc::putTag(deep, 10, "n");
  for (int i = 0; i < 601; ++i) mc::putEnd(deep);

  EXPECT_EQ(error(root(13, {})), "holds damaged data: unknown tag type 13 at byte 7.");
  // 0x80 as the first byte of the big-endian count makes it negative as a signed 32-bit value.
  EXPECT_EQ(error(root(7, {0x80, 0, 0, 0})), "holds damaged data: a negative count at byte 7.");
  // A long array of 9 values needs 72 bytes but has 2; its data starts at byte 11, after the
  // 4-byte count.
  EXPECT_EQ(error(root(12, {0, 0, 0, 9, 1, 2})), "holds damaged data: a long array that runs past the end at byte 11.");
  // Element type 0 with a count of 3; byte 12 follows the type byte and the 4-byte count.
  EXPECT_EQ(error(root(9, {0, 0, 0, 0, 3})), "holds damaged data: a list of end tags at byte 12.");
  // Element type 3 with a count of 0x10000000, far more than the bytes left.
  EXPECT_EQ(error(root(9, {3, 0x10, 0, 0, 0})), "holds damaged data: a list that runs past the end at byte 12.");
  EXPECT_EQ(error(deep), "holds damaged data: nesting deeper than 512 levels at byte 2055.");
  // A string tag (type 8) as the root.
  EXPECT_EQ(error(mc::Bytes{8, 0, 0}), "holds damaged data: a root that is not a compound at byte 1.");

  // a palette entry without a name, and a palette longer than a section has blocks
  mc::Chunk nameless = mc::sparseChunk({{0, 0, 0, "minecraft:stone"}}, 1);
  mc::Bytes nbt = mc::chunkNbt(nameless);
  const std::string key = "Name";
  // The first "Name" in the data; the assertion makes sure one is there.
  auto at = std::search(nbt.begin(), nbt.end(), key.begin(), key.end());
  ASSERT_NE(at, nbt.end());
  *at = 'n';
  EXPECT_NE(error(nbt).find("a palette entry without a name"), std::string::npos) << error(nbt);
  mc::Chunk long_palette = mc::sparseChunk({}, 1);
  // 4097 is one more than the 4096 blocks of a 16 x 16 x 16 section.
  long_palette.sections[0].palette.assign(4097, "minecraft:stone");
  EXPECT_NE(error(mc::chunkNbt(long_palette)).find("a palette of 4097 names, more than a section has blocks"),
            std::string::npos);
}

}  // namespace
}  // namespace kelvaro::frontend
