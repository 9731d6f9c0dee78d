// A KVVS model run from the preferences to the written LDraw file.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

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
