// A landscape is never repaired, so what it says of how much of it holds comes from the analysis
// of the parts it wrote: the share in one piece the landscape checker measures on the file (the
// objects' parts count as held with the terrain they stand on), said below 97 per cent without a
// hint at settings a landscape run does not use.
#include <cmath>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "ldraw_check.h"
#include "ldraw_shape.h"
#include "support/terrain_run.h"
#include "terrain_check.h"

namespace kelvaro {
namespace {

using terrainshapes::Shape;

TEST(LandscapeHolding, TheShareSaidIsTheCheckersOfTheWrittenFile) {
  struct Case {
    Shape shape;
    const char* code;
    int size;
  } cases[] = {{Shape::hill, "lushplain1", 24}, {Shape::cliff, "forest1", 24}, {Shape::rough, "snow1", 24}};
  ldrawshape::Library library(testing::ldrawDir());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    testing::TempDir dir;
    const auto r = testing::runTerrain(dir, c.shape, c.code, c.size);
    ASSERT_EQ(r->status, 0) << r->error;
    const auto catalogue = ldrawcheck::Catalogue::load(dir.path() / "parts.json");
    const terraincheck::Measures m = terraincheck::measure(r->ldr, catalogue, library);
    ASSERT_GT(m.elements, 0);
    const double measured = 100.0 * static_cast<double>(m.largestPiece) / static_cast<double>(m.elements);
    const std::string& out = r->out.text;
    const std::string result = out.substr(out.rfind('\n', out.size() - 2) + 1);
    std::smatch said;
    if (std::regex_search(result, said,
                          std::regex(R"(\$Only ([0-9]+)% of the parts hold together; the rest )"
                                     R"(would come loose\.\$Time)"))) {
      // an object part the checker finds floating is the one difference the count allows
      EXPECT_NEAR(std::stoi(said[1]), std::floor(measured), 1) << terraincheck::report(m);
    } else {
      EXPECT_EQ(result.find("hold together"), std::string::npos) << result;
      EXPECT_GE(measured, 96) << terraincheck::report(m);
    }
  }
}

}  // namespace
}  // namespace kelvaro
