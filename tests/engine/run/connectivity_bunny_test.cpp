// The bunny at 60 studs with SNOT and connectivity: the model holds together and no two parts
// share a cell. The bunny's repair rounds put back exactly as the repair kept the model.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/repair.h"
#include "support/bricks_bunny.h"
#include "support/grid_fixture.h"
#include "support/placement_state.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::bunnyPreferences;
using testing::copyAssets;
using testing::generate;
using testing::PlacementState;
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

TEST(BunnyWithSNOT, RepairRoundsArePutBackExactlyAsKept) {
  // the placement passes of a run without the repair leave parts loose; the repair's rounds of a
  // SNOT sculpture run on it as run completion runs them (voxels turned, then repair iterations
  // with every part: wedge plates claim air cells), are put back, run again, kept midway and
  // put back there
  testing::TempDir dir;
  auto g = generate(bunnyPreferences(copyAssets(dir), 40, true));
  RunState& run = g->run;
  ConnectivityState st;
  PlacementScratch scratch;
  LooseRebuildMemory memory;
  auto analyze = [&] {
    processConnectivity(run, run, st);
    return analyzeConnectivity(run.settings, run.out, st, false);
  };
  auto rounds = [&](int from, int to) {
    if (from == 0) {
      memory = {};
      EXPECT_GT(rebuildLoose(run, st, scratch, memory), 0);
      analyze();
    }
    for (int iteration = from; iteration < to; ++iteration) {
      reconnect(run, st, scratch, iteration);
      analyze();
    }
  };
  ASSERT_GT(analyze(), 0) << "nothing loose to repair";
  const PlacementState start = PlacementState::of(run);
  PlacementUndo undo;
  undo.keep(run, run);
  rounds(0, 2);
  const PlacementState twice = PlacementState::of(run);
  ASSERT_NE(start.firstDifference(twice), "");
  long claimed = 0;
  for (std::size_t grid = 0; grid < 6; ++grid)
    for (std::size_t k = 0; k < start.cells[grid].size(); ++k)
      claimed += start.cells[grid][k].s == cellEmpty && twice.cells[grid][k].s == cellAirClaimed;
  EXPECT_GT(claimed, 0) << "the rounds claimed no air: the test misses the claims";
  undo.restore(run, run, scratch);
  EXPECT_EQ(start.firstDifference(PlacementState::of(run)), "");

  // the model put back is repaired as the first time
  analyze();
  rounds(0, 2);
  EXPECT_EQ(twice.firstDifference(PlacementState::of(run)), "");
  undo.keep(run, run);
  rounds(2, 4);
  ASSERT_NE(twice.firstDifference(PlacementState::of(run)), "");
  undo.restore(run, run, scratch);
  EXPECT_EQ(twice.firstDifference(PlacementState::of(run)), "");
}

}  // namespace
}  // namespace kelvaro
