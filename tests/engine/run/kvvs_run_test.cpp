// A KVVS model run from the preferences to the written LDraw file.
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/bricks_bunny.h"
#include "support/core_fixtures.h"
#include "support/testing.h"
#include "tools/kvvs-write/kvvs_writer.h"
#include "tools/ldraw-check/ldraw_check.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> resultFields(const std::string& out) {
  auto finished = out.find("FINISHED\n");
  if (finished == std::string::npos) return {};
  std::string line = out.substr(finished + 9);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  std::vector<std::string> fields;
  const std::string sep = " (8965429) ";
  for (std::size_t pos = 0;;) {
    auto next = line.find(sep, pos);
    fields.push_back(line.substr(pos, next - pos));
    if (next == std::string::npos) break;
    pos = next + sep.size();
  }
  return fields;
}

TEST(KvvsRun, WritesTheFilesVoxelsAsPlaceholders) {
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  KvvsModel m{5, 3, 5, {}};
  for (int x = 1; x <= 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 1; z <= 3; ++z) m.voxels.push_back({y == 2 ? "t" : (x == 2 ? "l" : "p"), x, y, z, 4});
  const auto model = dir.path() / "cube.kvvs";
  std::ofstream(model, std::ios::binary) << kvvs::encodeKVVS(m);

  auto prefs = testing::basePreferences(dir.withSlash(), model.string());
  prefs["format"] = "kvvs";
  prefs["kvl"] = true;  // a KVVS run is never a landscape run
  auto r = testing::runEngineInProcess(std::vector<std::string>{prefs.dump()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("KVVS Mode\n"), std::string::npos);
  EXPECT_NE(r.out.find("\n27\n"), std::string::npos) << r.out;
  // a KVVS run prints no import lines, no memory estimate and no coloration line
  EXPECT_EQ(r.out.find("Parsing"), std::string::npos);
  EXPECT_EQ(r.out.find("RAM recommended"), std::string::npos);
  EXPECT_EQ(r.out.find("Postprocessing coloration"), std::string::npos);

  auto fields = resultFields(r.out);
  ASSERT_EQ(fields.size(), 3u) << r.out;
  EXPECT_EQ(fields[1], "27");
  auto catalogue = ldrawcheck::Catalogue::load(dir.path() / "parts.json", true);
  auto report = ldrawcheck::checkFile(fields[0], catalogue, ldrawcheck::Domain{5, 3, 5});
  EXPECT_TRUE(report.clean()) << ldrawcheck::summary(report);
  EXPECT_EQ(report.partCounts["3024"], 18);
  EXPECT_EQ(report.partCounts["3070b"], 9);
}

// A KVVS model run with the parts the desktop program sends by default, the repair on or off,
// and its written file read back by the model checker.
struct KvvsResult {
  std::string out, summary;
  ldrawcheck::Report report;
};

KvvsResult runKvvs(const testing::TempDir& dir, const KvvsModel& m, bool repair, bool brick = false,
                   const nlohmann::json& parts = testing::presetParts(2, false)) {
  const auto model = dir.path() / "model.kvvs";
  std::ofstream(model, std::ios::binary) << kvvs::encodeKVVS(m);
  auto prefs = testing::basePreferences(dir.withSlash(), model.string());
  prefs["format"] = "kvvs";
  prefs["parts"] = parts;
  prefs["connectivity"] = repair;
  prefs["brick"] = brick;
  prefs["colors"] = {71, 1, 4};  // the colours of the models here, which stay as they are
  KvvsResult r;
  auto run = testing::runEngineInProcess(std::vector<std::string>{prefs.dump()});
  EXPECT_EQ(run.status, 0) << run.err;
  r.out = run.out;
  const auto fields = resultFields(run.out);
  if (fields.size() != 3) {
    ADD_FAILURE() << run.out;
    return r;
  }
  r.summary = fields[2];
  r.report = ldrawcheck::checkFile(fields[0], ldrawcheck::Catalogue::load(dir.path() / "parts.json", true),
                                   ldrawcheck::Domain{int(m.x), int(m.y), int(m.z)});
  EXPECT_TRUE(r.report.clean()) << ldrawcheck::summary(r.report);
  fs::remove(fields[0]);
  return r;
}

// Square layers of plates, one plate thick, centred on a base of `base` studs, each two studs
// narrower than the one under it.
KvvsModel platePyramid(int base) {
  KvvsModel m{base + 2, (base + 1) / 2, base + 2, {}};
  for (int y = 0; 2 * y < base; ++y)
    for (int x = 1 + y; x <= base - y; ++x)
      for (int z = 1 + y; z <= base - y; ++z) m.voxels.push_back({"p", x, y, z, 4});
  return m;
}

// The share a summary states of the parts that hold together, or -1 when it states none.
int statedShare(const std::string& summary) {
  const auto at = summary.find("% of the parts hold together");
  if (at == std::string::npos) return -1;
  const auto start = summary.rfind(' ', at);
  return std::stoi(summary.substr(start + 1, at - start - 1));
}

TEST(KvvsRun, TheRepairNeverLeavesAPlatePyramidHoldingLess) {
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  for (int base : {10, 12}) {
    SCOPED_TRACE(base);
    const KvvsModel m = platePyramid(base);
    const KvvsResult without = runKvvs(dir, m, false), with = runKvvs(dir, m, true);
    EXPECT_GE(with.report.largestPieceShare, without.report.largestPieceShare) << with.out;
    // each says the share of the file it wrote
    for (const KvvsResult* r : {&without, &with}) {
      if (r->report.largestPieceShare < 97)
        EXPECT_EQ(statedShare(r->summary), static_cast<int>(std::floor(r->report.largestPieceShare))) << r->summary;
      else EXPECT_EQ(statedShare(r->summary), -1) << r->summary;
    }
  }
}

TEST(KvvsRun, AnArmOverhangingAPillarIsTiedAcrossTheJoint) {
  // a pillar of 2 x 2 studs and ten plates, an arm of 8 x 2 studs and two plates on top: brick
  // mode lays bricks in bands of three plates, which leave the arm's plates beside the band
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  KvvsModel m{10, 6, 4, {}};
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x <= (y < 10 ? 2 : 8); ++x)
      for (int z = 1; z <= 2; ++z) m.voxels.push_back({"p", x, y, z, 4});
  const KvvsResult without = runKvvs(dir, m, false);
  EXPECT_LT(without.report.largestPieceShare, 50);
  EXPECT_EQ(statedShare(without.summary), static_cast<int>(std::floor(without.report.largestPieceShare)));
  const KvvsResult with = runKvvs(dir, m, true);
  EXPECT_EQ(with.report.pieces, 1) << ldrawcheck::summary(with.report);
  EXPECT_EQ(statedShare(with.summary), -1) << with.summary;
}

// A tower of 4 x 4 studs and twelve plates whose layers change colour, so that no brick fits.
KvvsModel stripedTower() {
  KvvsModel m{6, 5, 6, {}};
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x <= 4; ++x)
      for (int z = 1; z <= 4; ++z) m.voxels.push_back({"p", x, y, z, y % 2 ? 1 : 4});
  return m;
}

TEST(KvvsRun, BrickModeBuildsThePlateCellsFromPlates) {
  // brick mode narrows the parts of whole bricks only: the plates sent tie the columns of plate
  // cells together, as without brick mode
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  const KvvsResult r = runKvvs(dir, stripedTower(), false, true);
  EXPECT_EQ(r.report.pieces, 1) << ldrawcheck::summary(r.report);
  EXPECT_EQ(statedShare(r.summary), -1) << r.summary;
  EXPECT_GT(r.report.elements, 0);
  EXPECT_LT(r.report.partCounts.at("3024"), r.report.elements) << "plates larger than 1 x 1";
}

TEST(KvvsRun, TheHintNamesTheRepairOnlyWhereItCouldJoinWhatIsLoose) {
  // bricks alone: the striped tower's columns of 1 x 1 plates stay apart, and no brick fits its
  // bands, so the repair could change nothing
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  const nlohmann::json bricks = {"3001", "3003", "3004", "3005"};
  const KvvsResult striped = runKvvs(dir, stripedTower(), false, true, bricks);
  EXPECT_EQ(striped.report.pieces, 16) << ldrawcheck::summary(striped.report);
  EXPECT_EQ(statedShare(striped.summary), 6) << striped.summary;
  EXPECT_EQ(striped.summary.find("Optimize connectivity"), std::string::npos) << striped.summary;
  EXPECT_NE(striped.summary.find("\"Chunks\""), std::string::npos) << striped.summary;
  // with plates an arm beside a pillar's band comes loose, and the repair ties it
  KvvsModel arm{10, 6, 4, {}};
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x <= (y < 10 ? 2 : 8); ++x)
      for (int z = 1; z <= 2; ++z) arm.voxels.push_back({"p", x, y, z, 4});
  const KvvsResult loose = runKvvs(dir, arm, false, true);
  EXPECT_GT(loose.report.pieces, 1);
  EXPECT_NE(loose.summary.find("Optimize connectivity"), std::string::npos) << loose.summary;
}

TEST(KvvsRun, TheRepairKeepsSeparatePiecesWholeWithOneChunkAllowed) {
  // two pieces apart, one chunk allowed: the repair can join nothing, and rebuilding the one not
  // kept into more or fewer parts must not count as holding more
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  KvvsModel towers{9, 4, 4, {}}, cubes{14, 6, 7, {}};
  for (int y = 0; y < 9; ++y)
    for (int x : {1, 2, 6, 7})
      for (int z = 1; z <= 2; ++z) towers.voxels.push_back({"p", x, y, z, 4});
  for (int y = 0; y < 12; ++y)
    for (int x = 1; x <= 12; ++x)
      for (int z = 1; z <= 5; ++z)
        if (x <= 5 || x >= 8) cubes.voxels.push_back({y == 11 ? "t" : "p", x, y, z, x <= 5 ? 4 : 1});
  for (const KvvsModel* m : {&towers, &cubes}) {
    const KvvsResult without = runKvvs(dir, *m, false), with = runKvvs(dir, *m, true);
    EXPECT_EQ(with.report.pieces, 2) << ldrawcheck::summary(with.report);
    EXPECT_EQ(with.report.partCounts, without.report.partCounts) << with.out;
    EXPECT_EQ(statedShare(with.summary), statedShare(without.summary)) << with.summary;
  }
}

TEST(KvvsRun, TheShapeCountIsThePartNumbersTheFileHolds) {
  // colours alternating cell by cell: every cell a 1 x 1 plate, one shape
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  KvvsModel checker{8, 2, 8, {}};
  for (int x = 1; x <= 6; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 1; z <= 6; ++z) checker.voxels.push_back({"p", x, y, z, (x + y + z) % 2 ? 4 : 1});
  for (const KvvsModel& m : {checker, platePyramid(10)}) {
    const KvvsResult r = runKvvs(dir, m, false);
    const std::string shapes = std::to_string(r.report.partCounts.size());
    EXPECT_NE(r.summary.find(" in " + shapes + (shapes == "1" ? " shape." : " shapes.")), std::string::npos)
        << r.summary << "\n"
        << ldrawcheck::summary(r.report);
  }
}

TEST(KvvsRun, ABadFileEndsTheRunWithoutAResultLine) {
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  const auto model = dir.path() / "bad.kvvs";
  std::ofstream(model, std::ios::binary) << "x 1\n";
  auto prefs = testing::basePreferences(dir.withSlash(), model.string());
  prefs["format"] = "kvvs";
  auto r = testing::runEngineInProcess(std::vector<std::string>{prefs.dump()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("KVVS file"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("FINISHED"), std::string::npos);
  prefs["filepath"] = (dir.path() / "missing.kvvs").string();
  r = testing::runEngineInProcess(std::vector<std::string>{prefs.dump()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("No such file or directory"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kelvaro
