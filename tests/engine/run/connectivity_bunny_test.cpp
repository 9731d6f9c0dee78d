// The bunny at 60 studs with SNOT and connectivity: the model holds together and no two parts
// share a cell.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/placement/connectivity.h"
#include "support/bricks_bunny.h"
#include "support/grid_fixture.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::bunnyPreferences;
using testing::copyAssets;
using testing::generate;
namespace fs = std::filesystem;

// The share of the last "%v% connected" line of the output, or -1.
int reportedShare(const std::string& out) {
  const auto at = out.rfind("% connected");
  if (at == std::string::npos) return -1;
  const auto start = out.rfind('\n', at);
  return std::stoi(out.substr(start + 1, at - start - 1));
}

TEST(BunnyWithSNOT, HoldsTogetherAfterTheConnectivityRounds) {
  // sideways parts and brackets are what tie the sideways regions to the rest of the model
  {
    std::ifstream catalogue(fs::path(testing::assetDir()) / "parts.json");
    const nlohmann::json entries = nlohmann::json::parse(catalogue);
    bool sideways = false, brackets = false;
    for (auto& [number, entry] : entries.items()) {
      sideways = sideways || entry.value("technicalCategory", "") == "SNOT";
      brackets = brackets || entry.value("technicalCategory", "") == "SNOT bracket";
    }
    ASSERT_TRUE(sideways && brackets) << "the part catalogue has no sideways parts or no brackets";
  }
  testing::TempDir dir;
  nlohmann::json prefs = bunnyPreferences(copyAssets(dir), 60, true);
  prefs["connectivity"] = true;
  prefs["c_iterations"] = 4;
  prefs["c_chunks"] = 1;
  auto g = generate(prefs);
  RunState& run = g->run;
  long placeholders = 0;
  for (const char* number : {platePlaceholder, tilePlaceholder})
    if (run.md.contains(number)) placeholders += run.md.count(run.md.find(number));
  ASSERT_GT(placeholders, 0) << "the run placed no placeholder:\n" << g->out.text;

  const int share = reportedShare(g->out.text);
  EXPECT_GE(share, 99) << g->out.text.substr(g->out.text.rfind("Analyzing connectivity"));
  EXPECT_EQ(testing::overlapProblems(run), std::vector<std::string>{});
  const ldrawcheck::Report written = testing::checkWrittenModel(run);
  EXPECT_TRUE(written.clean()) << ldrawcheck::summary(written);
  std::cout << "connected share " << share << "%\n";
}

}  // namespace
}  // namespace kelvaro
