// The stud rule of the model checker: which studs the catalogue gives a part, and which elements
// they hold together.
#include "holding.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ldraw_shape.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using namespace ldrawcheck;

// a stud as text, to a tenth of an LDU
std::string studText(const Point& foot, const Point& way) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(1);
  auto clean = [](double v) { return std::fabs(v) < 0.05 ? 0.0 : v; };
  s << clean(foot[0]) << " " << clean(foot[1]) << " " << clean(foot[2]) << " way " << clean(way[0]) << " "
    << clean(way[1]) << " " << clean(way[2]);
  return s.str();
}

// Every part of the catalogue, in every orientation, carries the studs its LDraw library part
// has: where they stand and the way they point.
TEST(Holding, TheCatalogueStudsAreTheLibraryParts) {
  const auto parts = testing::sourceDir() / "assets" / "parts.json";
  const auto catalogue = Catalogue::load(parts);
  std::ifstream in(parts);
  const nlohmann::json doc = nlohmann::json::parse(in);
  ldrawshape::Library library(testing::ldrawDir());
  long compared = 0;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const ldrawshape::Shape* shape = library.find(it.key() + ".dat");
    if (!shape) continue;
    const PartGeometry& geometry = *catalogue.find(it.key());
    for (int g = 1; g <= 6; ++g)
      for (int k = 1; k <= 4; ++k) {
        if (geometry.bracket && g != 5) continue;  // a bracket stands only in the upward grid
        const int code = 10 * g + k;
        const Point position{30, -16, 50};
        std::vector<std::string> want, got;
        ldrawshape::Placement at;
        at.position = position;
        const auto m = matrixOfCode(code);
        std::copy(m.begin(), m.end(), at.matrix.begin());
        for (const ldrawshape::Stud& s : shape->studs) {
          ldrawshape::Vec way = ldrawshape::turn(at.matrix, s.up);
          const double n = std::sqrt(way[0] * way[0] + way[1] * way[1] + way[2] * way[2]);
          for (double& w : way) w /= n;
          want.push_back(studText(ldrawshape::apply(at, s.base), way));
        }
        for (const Stud& s : elementConnectors(geometry, code, position).studs) got.push_back(studText(s.foot, s.way));
        std::sort(want.begin(), want.end());
        std::sort(got.begin(), got.end());
        std::ostringstream w, o;
        for (const auto& t : want) w << "\n  " << t;
        for (const auto& t : got) o << "\n  " << t;
        EXPECT_EQ(got, want) << it.key() << " code " << code << "\nlibrary:" << w.str() << "\ncatalogue:" << o.str();
        if (got != want) break;
        ++compared;
      }
  }
  EXPECT_GT(compared, 24 * 100);
}

const Catalogue& realCatalogue() {
  static const Catalogue catalogue = Catalogue::load(testing::sourceDir() / "assets" / "parts.json");
  return catalogue;
}

// an element line of `part` written with orientation code `code` at (x, y, z)
std::string element(const char* part, int code, double x, double y, double z) {
  std::ostringstream s;
  s << "1 15 " << x << " " << y << " " << z;
  for (int v : matrixOfCode(code)) s << " " << v;
  s << " " << part << ".dat\n";
  return s.str();
}

// Which studs hold, on two or three elements: LDraw y points down, a 1 x 1 plate of the upward
// grid (code 53) at (10, -8, 10) fills x 0-20, y -8-0, z 0-20 and has its stud at (10, -8, 10).
TEST(Holding, AStudHoldsOnlyWhereItEntersAnUndersideAlongThePartsUpAxis) {
  const std::string below = element("3024", 53, 10, -8, 10);
  // a 1 x 1 x 1 brick with a stud on one side: at code 51 its side stud stands at (10, -14, 20)
  // and points along +z, into the forward grid (whose studs point +z)
  const std::string sideStudBrick = element("87087", 51, 10, -24, 10);
  // a bracket at code 53 with its footprint at y -8-0: its vertical plate rises to y -28 between
  // z -4 and 4, with its two studs at (-10, -18, -4) and (10, -18, -4) pointing along -z
  const std::string bracket = element("41682", 53, 0, -8, 0);
  struct Case {
    const char* what;
    std::string model;
    long pieces;
  } cases[] = {
      {"a stud into an underside", below + element("3024", 53, 10, -16, 10), 1},
      {"a stud into the underside of a tile", below + element("3070b", 53, 10, -16, 10), 1},
      {"a plate one plate above the stud", below + element("3024", 53, 10, -24, 10), 2},
      {"a plate half a stud off the stud", below + element("3024", 53, 20, -16, 10), 2},
      {"a stud against a top (a plate upside down above it)", below + element("3024", 61, 10, -8, 10), 2},
      {"a stud against a side (a sideways plate above it)", below + element("3024", 31, 10, -18, 6), 2},
      {"a tile's top under a plate", element("3070b", 53, 10, -8, 10) + element("3024", 53, 10, -16, 10), 2},
      {"a 1 x 2 brick over two plates joins the three",
       below + element("3024", 53, 30, -8, 10) + element("3004", 53, 20, -32, 10), 1},
      {"a side stud into a sideways plate's underside", sideStudBrick + element("3024", 11, 10, -14, 28), 1},
      {"a side stud 4 LDU off a sideways plate's centre", sideStudBrick + element("3024", 11, 10, -18, 28), 2},
      {"a side stud into a sideways plate's side", sideStudBrick + element("3024", 41, 10, -14, 30), 2},
      {"a bracket's vertical plate holds a sideways plate", bracket + element("3024", 31, 10, -18, -12), 1},
      {"the back of a bracket's vertical plate holds nothing", bracket + element("3024", 11, 10, -18, 12), 2},
  };
  for (const Case& c : cases) {
    const Report r = checkText(c.model, realCatalogue());
    EXPECT_EQ(r.pieces, c.pieces) << c.what;
    EXPECT_EQ(r.overlappingCells, 0) << c.what;
  }
}

}  // namespace
}  // namespace kelvaro
