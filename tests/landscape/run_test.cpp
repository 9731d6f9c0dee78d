// Whole landscape runs through the engine's driver on terrains written by the terrain writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "landscape/landscape_fixture.h"
#include "landscape/terrain_run.h"

namespace kelvaro {
namespace {

using terrainshapes::Shape;
using testing::parseElement;

TEST(LandscapeDriver, AOneMaterialTerrainIsSurfacedInTheColoursOfItsMaterial) {
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "KVL");
  testing::writeFile(dir.path() / "KVL" / ls::dataTableName,
                     std::string(testing::kTableHeader) + "meadow,2;10,0,lsBP+lsWP+lsSS,0,2,,0,,0,0,0,,\n");
  const testing::TerrainRun r = testing::runTerrain(dir, Shape::flat, "meadow", 12, 12, 4, true);
  ASSERT_EQ(r.result.status, 0) << r.result.err;
  EXPECT_THAT(r.result.out, ::testing::HasSubstr("FINISHED\n"));
  ASSERT_FALSE(r.lines.empty());
  // the top layer of a flat terrain: every element there is in a colour of the material
  double top = 1e9;
  for (const std::string& line : r.lines) top = std::min(top, parseElement(line).y);
  std::set<int> topColours;
  long onTop = 0;
  for (const std::string& line : r.lines) {
    const auto e = parseElement(line);
    if (e.y != top) continue;
    ++onTop;
    topColours.insert(e.colour);
  }
  EXPECT_GT(onTop, 0);
  for (int c : topColours) EXPECT_TRUE(c == 2 || c == 10) << "colour " << c << " on the surface";
}

}  // namespace
}  // namespace kelvaro
