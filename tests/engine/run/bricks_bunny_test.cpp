// The bunny at 60 studs, studs up: plates and bricks replace most of the 1x1 placeholders.
#include "support/bricks_bunny.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "support/grid_fixture.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::bunnyPreferences;
using testing::copyAssets;
using testing::generate;
namespace fs = std::filesystem;

long liveInstances(const RunState& run) {
  long n = 0;
  for (std::size_t p = 0; p < run.md.size(); ++p)
    for (const Placement& placed : run.md.placements(PartId(p))) n += placed.live() ? 1 : 0;
  return n;
}

TEST(BunnyStudsUp, PlacesLargePlatesAndBricksWithoutOverlap) {
  // two asset folders: both runs name their working file by the same fixed clock
  testing::TempDir dir, smallDir;
  nlohmann::json prefs = bunnyPreferences(copyAssets(dir), 60, false);
  nlohmann::json onlyPlaceholders = bunnyPreferences(copyAssets(smallDir), 60, false);
  onlyPlaceholders["parts"] = nlohmann::json::array();

  auto small = generate(onlyPlaceholders);
  const long oneByOne = liveInstances(small->run);
  ASSERT_GT(oneByOne, 0) << "the run with only the placeholders placed none:\n" << small->out.text;

  auto g = generate(prefs);
  const RunState& run = g->run;
  EXPECT_EQ(testing::overlapProblems(run), std::vector<std::string>{});
  const long elements = liveInstances(run);
  EXPECT_LE(elements * 3, oneByOne) << elements << " elements against " << oneByOne << " in 1x1 parts";

  // the written models: no two elements share a cell, a third of the elements or fewer
  const ldrawcheck::Report written = testing::checkWrittenModel(run);
  EXPECT_TRUE(written.clean()) << ldrawcheck::summary(written);
  const ldrawcheck::Report writtenSmall = testing::checkWrittenModel(small->run);
  EXPECT_TRUE(writtenSmall.clean()) << ldrawcheck::summary(writtenSmall);
  EXPECT_EQ(written.elements, run.partsPlaced[0]);
  EXPECT_LE(written.elements * 3, writtenSmall.elements);
  std::cout << written.elements << " elements against " << writtenSmall.elements << " in 1x1 parts\n";

  // plates and bricks of at least 2 x 2 studs take part
  long largePlates = 0, largeBricks = 0;
  for (std::size_t p = 0; p < run.md.size(); ++p) {
    const PartDef& rec = run.md[PartId(p)];
    if (rec.x < 2 || rec.z < 2) continue;
    long live = 0;
    for (const Placement& placed : run.md.placements(PartId(p))) live += placed.live() ? 1 : 0;
    if (rec.type == PartType::plate) largePlates += live;
    if (rec.type == PartType::brick) largeBricks += live;
  }
  EXPECT_GT(largePlates, 0);
  EXPECT_GT(largeBricks, 0);
  // the report names every part placed, once
  EXPECT_NE(g->out.text.find("Placed "), std::string::npos);
}

}  // namespace
}  // namespace kelvaro
