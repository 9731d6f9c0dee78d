/*
 * Tests reading KVVS voxel files and building with them. Each test writes a model with the
 * writer's encodeKVVS into a temporary folder and then reads it back. readKVVS covers round trips,
 * end lines and refused files. A whole engine run in process covers colours. parseKVVS followed by
 * allocateGrids, voxelStamp and createKVVSStructure covers what lands in the grid. A refused file
 * throws FatalError, and its message names the file and the line.
 */
#include "engine/import/kvvs.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/run/ldraw_writer.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/kvvs_grid.h"
#include "support/core_fixtures.h"
#include "support/testing.h"
#include "tools/kvvs-write/kvvs_writer.h"

namespace kelvaro {
namespace {

std::string writeFile(const testing::TempDir& dir, const std::string& name, const std::string& text) {
  auto path = (dir.path() / name).string();
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the path is returned and the file is read.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

KvvsModel cube3() {
  // The domain is 5 x 3 x 5. The 3 x 3 x 3 block at x and z 1 to 3 leaves a free border at 0 and
  // 4. Its top layer, y 2, is of type t, the layers below are p, and every voxel is colour 15.
  KvvsModel m{5, 3, 5, {}};
  for (int x = 1; x <= 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 1; z <= 3; ++z) m.voxels.push_back({y == 2 ? "t" : "p", x, y, z, 15});
  return m;
}

TEST(KvvsReader, RoundTripsTheWritersFile) {
  testing::TempDir dir;
  KvvsModel m = cube3();
  // These two voxels lie beyond the block. Their y values of 4 and 5 pass the header's y of 3 yet
  // still read back. The colour -3 is kept too, so readKVVS itself checks no colours.
  m.voxels.push_back({"l", 0, 4, 4, 7});
  m.voxels.push_back({"tile", 4, 5, 0, -3});
  auto got = readKVVS(writeFile(dir, "m.kvvs", kvvs::encodeKVVS(m)));
  EXPECT_EQ(got.x, 5);
  EXPECT_EQ(got.y, 3);
  EXPECT_EQ(got.z, 5);
  ASSERT_EQ(got.voxels.size(), m.voxels.size());
  for (std::size_t k = 0; k < m.voxels.size(); ++k) {
    EXPECT_EQ(got.voxels[k].t, m.voxels[k].t);
    EXPECT_EQ(got.voxels[k].mx, m.voxels[k].mx);
    EXPECT_EQ(got.voxels[k].my, m.voxels[k].my);
    EXPECT_EQ(got.voxels[k].mz, m.voxels[k].mz);
    EXPECT_EQ(got.voxels[k].c, m.voxels[k].c);
  }
}

TEST(KvvsReader, EndsTheListAtTheFirstLineBeginningWithE) {
  testing::TempDir dir;
  KvvsModel m = cube3();
  std::string text = kvvs::encodeKVVS(KvvsModel{5, 3, 5, {}});
  // These two pops strip the "e\n" that ends the encoded empty model, so each candidate end line
  // can follow the header.
  text.pop_back();
  text.pop_back();  // drop "e\n"
  for (const char* end : {"e", "end", "eof"}) {
    // The voxel line after the end line is never read, so the list stays empty for "e", "end" and
    // "eof" alike.
    auto got = readKVVS(writeFile(dir, "m.kvvs", text + end + "\np 1 2 3 4\n"));
    EXPECT_TRUE(got.voxels.empty()) << end;
  }
  // CR LF line ends read the same
  std::string crlf;
  // A CR goes before every LF of the cube's text, and all 27 voxels must still be read.
  for (char ch : kvvs::encodeKVVS(m)) {
    if (ch == '\n') crlf += '\r';
    crlf += ch;
  }
  EXPECT_EQ(readKVVS(writeFile(dir, "crlf.kvvs", crlf)).voxels.size(), m.voxels.size());
}

TEST(KvvsReader, RejectsBadFilesWithAMessageNamingTheLine) {
  testing::TempDir dir;
  std::string good = kvvs::encodeKVVS(cube3());
  auto header = good.substr(0, good.find("p "));
  // Encodes one voxel through the writer and keeps only its line. Bad cases therefore use the
  // writer's own encoding of coordinates and colour.
  auto encodeVoxel = [](pointKVVS v) {
    KvvsModel one{5, 3, 5, {v}};
    std::string s = kvvs::encodeKVVS(one);
    s = s.substr(s.find(v.t + " "));
    return s.substr(0, s.find('\n') + 1);
  };
  struct Case {
    const char* name;
    std::string text;
    const char* message;
  } cases[] = {
      {"empty", "", "line 1: the header ends early"},
      {"short header", header.substr(0, header.rfind("z ")), "line 3: the header ends early"},
      {"header without number", "x\n", "line 1: a header line needs a label and a number"},
      {"zero size", "x " + std::to_string(kvvs::kHeaderX.encode(0)) + "\n", "line 1: the domain size 0 is outside"},
      {"not a number", "x abc\n", "line 1: the domain size"},
      {"short voxel line", header + "p 1 2\n", "line 4: a voxel line needs"},
      {"outside", header + encodeVoxel({"p", 5, 0, 1, 4}), "line 4: voxel (5, 0, 1) lies outside"},
      {"negative", header + encodeVoxel({"p", 1, -1, 1, 4}), "line 4: voxel (1, -1, 1) lies outside"},
      {"above", header + encodeVoxel({"p", 1, 8, 1, 4}), "line 4: voxel (1, 8, 1) lies outside"},
      {"twice", header + encodeVoxel({"p", 1, 1, 1, 4}) + encodeVoxel({"t", 1, 1, 1, 4}),
       "line 5: voxel (1, 1, 1) is listed twice"},
  };
  // Each refusal must carry status 1 and name both the line and the file's path. A file that is
  // accepted fails the case. In the outside case, x 5 equals the domain's x size, one past the
  // last column 4.
  for (const auto& c : cases) {
    auto path = writeFile(dir, "bad.kvvs", c.text);
    try {
      readKVVS(path);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status, 1);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.name;
    }
  }
  try {
    readKVVS((dir.path() / "missing.kvvs").string());
    ADD_FAILURE() << "missing file accepted";
  } catch (const FatalError& e) {
    // A file that cannot be opened reports the system's own reason in the message.
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
}

// The written model's colours of a KVVS file whose voxels are all in `colour` (a block of 2 x 2
// studs, 3 plates high, one voxel of the type "l" in `openColour`), sent the colours 71, 15 and
// 4; or the engine's message when it refuses the file.
struct KvvsRun {
  // Holds the colour of each type-1 line of the written LDraw file, with each colour counted once.
  std::set<int> colours;
  // Holds the engine's error output, set only when the run ends with a nonzero status. colours
  // stays empty then.
  std::string error;
};
KvvsRun kvvsRunIn(int colour, int openColour = 71) {
  // Copies the catalogue assets into a fresh temporary folder, so each run finds its colour and
  // part data there.
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  // Builds a 4 x 3 x 4 domain with a 2 x 2 column at x and z 1 to 2, three layers high. The top
  // layer is tiles (t) and the plates (p) sit below. One l voxel sits at 0, 0, 0 in openColour.
  KvvsModel m{4, 3, 4, {}};
  for (int x = 1; x <= 2; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 1; z <= 2; ++z) m.voxels.push_back({y == 2 ? "t" : "p", x, y, z, colour});
  m.voxels.push_back({"l", 0, 0, 0, openColour});
  nlohmann::json prefs = testing::basePreferences(dir.withSlash(), writeFile(dir, "m.kvvs", kvvs::encodeKVVS(m)));
  prefs["format"] = "kvvs";
  // These are the only colours the run may build in. Any other catalogue colour is replaced by the
  // nearest of these.
  prefs["colors"] = {71, 15, 4};
  const testing::EngineResult r = testing::runEngineInProcess({prefs.dump()});
  KvvsRun out;
  if (r.status != 0) {
    out.error = r.err;
    return out;
  }
  // The result follows the last "FINISHED\n", whose 9 bytes are skipped. The written file's path
  // is the text before the fixed marker that follows it.
  const std::string result = r.out.substr(r.out.rfind("FINISHED\n") + 9);
  std::ifstream ldr(result.substr(0, result.find(" (8965429) ")));
  for (std::string line; std::getline(ldr, line);)
    if (line.starts_with("1 ")) out.colours.insert(std::stoi(line.substr(2)));
  return out;
}

// A voxel's colour is a colour of the catalogue, or the file is refused with its line; a colour
// the run was not sent is built in the nearest colour it was sent.
TEST(KvvsColours, AreColoursOfTheCatalogueBuiltInTheColoursSent) {
  struct Case {
    const char* name;
    int colour, openColour;
    std::set<int> written;  // the colours of the written model
    std::string message;    // the end of the engine's message when it refuses the file
  } cases[] = {
      {"a colour sent", 4, 71, {4, 71}, ""},
      {"Trans-Clear, not sent: the nearest colour sent, white", 47, 71, {15, 71}, ""},
      {"Dark Bluish Gray, not sent: the nearest colour sent, Light Bluish Gray", 72, 71, {71}, ""},
      {"an open colour of any number", 4, 9999, {4, 71}, ""},
      {"a colour no catalogue knows",
       9999,
       71,
       {},
       "m.kvvs line 4: the colour 9999 is not a colour of the colour catalogue "},
      {"a negative colour", -3, 71, {}, "m.kvvs line 4: the colour -3 is not a colour of the colour catalogue "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 71 is written in every accepted case, even with an open colour of 9999, so the l voxel's own
    // colour is never checked. Only the block's colour can make the engine refuse the file.
    const KvvsRun r = kvvsRunIn(c.colour, c.openColour);
    if (c.message.empty()) {
      EXPECT_EQ(r.error, "");
      EXPECT_EQ(r.colours, c.written);
    } else {
      EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
      // A refusal must also name the colour catalogue file that was searched.
      EXPECT_NE(r.error.find("colors.json"), std::string::npos) << r.error;
    }
  }
}

TEST(KvvsStructure, StampsPlaceholdersAndMarksMasterVoxels) {
  testing::TempDir dir;
  KvvsModel m{6, 3, 6, {}};
  // A tile, a plate and an l voxel are each placed in their own cell, and a T and an x are placed
  // elsewhere. Only t, p and l become parts below.
  m.voxels = {{"t", 1, 0, 1, 4}, {"p", 0, 1, 0, 15}, {"l", 1, 2, 0, 2}, {"T", 4, 0, 4, 14}, {"x", 5, 7, 5, 1}};
  CaptureConsole out;
  FixedClock clock{std::chrono::system_clock::time_point{}, testing::fixedLocalTime()};
  MtRandom rng;
  RunState run(out, clock, rng);
  run.settings.filePath = writeFile(dir, "m.kvvs", kvvs::encodeKVVS(m));
  // Colours 4, 15, 14 and 1 are added to the run's colour table, so those voxels pass without
  // colors.json. Colour 2, the l voxel's, is left out, yet the file is still read.
  for (int code : {4, 15, 14, 1}) run.cd[code] = color{"", {0.5, 0.5, 0.5}, true, 0, 0};
  const KvvsModel read = parseKVVS(run.settings, run, run.out, run);
  // The console gets only "5\n", which matches the five voxels listed.
  EXPECT_EQ(out.text, "5\n");
  EXPECT_EQ(run.domx, 6);
  allocateGrids(run);
  // The steps run in the run's order: the grids are allocated, point 5 is stamped, and then the
  // structure is written into point 5's cells.
  voxelStamp(run.point(5));
  createKVVSStructure(run.md, run, read);
  const auto& g = run.point(5).cells;
  // 3024 and 3070b are looked up in run.md. The t voxel becomes 3070b, while the p and l voxels
  // each become 3024.
  const PartId plate = run.md.find("3024"), tile = run.md.find("3070b");
  EXPECT_EQ(g(1, 0, 1).p, tile);
  EXPECT_EQ(g(1, 0, 1).c, 4);
  EXPECT_EQ(g(0, 1, 0).p, plate);
  EXPECT_EQ(g(1, 2, 0).p, plate);
  // The l voxel's plate takes the neutral placeholder colour, not its own colour 2.
  EXPECT_EQ(g(1, 2, 0).c, neutralColorPlaceholder);
  // other types: solid in their colour, no placeholder
  EXPECT_EQ(g(4, 0, 4).s, cellSolid);
  EXPECT_EQ(g(4, 0, 4).p, noPartId);
  EXPECT_EQ(g(4, 0, 4).c, 14);
  EXPECT_EQ(run.md.count(plate), 2);
  EXPECT_EQ(run.md.count(tile), 1);
  piID id = run.occupant(g(0, 1, 0));
  EXPECT_EQ(id.q, 1);
  EXPECT_EQ(id.or_, 5);
  EXPECT_EQ(id.y, 1);
  // the first three cells share master voxel [1][1][1]; the others lie in their own
  EXPECT_EQ(run.solidVoxels, 3);
  // solidVoxels counts three master voxels. One is [1][1][1], shared by the first three cells, and
  // [5][3][5] is another.
  EXPECT_EQ(run.pointv(1, 1, 1).s, 1);
  EXPECT_EQ(run.pointv(1, 1, 1).or_, 5);
  EXPECT_EQ(run.pointv(5, 3, 5).s, 1);
}

}  // namespace
}  // namespace kelvaro
