// The parts the converter writes, checked against the geometry of the real LDraw library: the
// merge table's sizes, and the shipped block models, which must fill their block exactly and look
// the same in the connected model, where every piece is written quarter-turned.
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "frontend/tools/core/minecraft_blocks.h"
#include "frontend/tools/core/minecraft_merge.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

using Point = std::array<double, 3>;
using Matrix = std::array<double, 9>;

constexpr Matrix identity{1, 0, 0, 0, 1, 0, 0, 0, 1};
constexpr Matrix quarterTurn{0, 0, -1, 0, 1, 0, 1, 0, 0};

struct Box {
  Point lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
  void add(const Point& p) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
};

Point apply(const Matrix& m, const Point& t, const Point& p) {
  return {m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + t[0], m[3] * p[0] + m[4] * p[1] + m[5] * p[2] + t[1],
          m[6] * p[0] + m[7] * p[1] + m[8] * p[2] + t[2]};
}

// The points of the lines, triangles and quads of an LDraw file and of every file it refers to,
// in the file's own frame.
class LDrawPoints {
 public:
  explicit LDrawPoints(std::filesystem::path root) : root_(std::move(root)) {}

  const std::vector<Point>& of(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    std::replace(name.begin(), name.end(), '\\', '/');
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::vector<Point> points;
    std::ifstream in = open(name);
    if (!in) throw std::runtime_error("the LDraw library has no " + name);
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      int type = -1;
      s >> type;
      if (type == 1) {
        std::string colour;
        Point t;
        Matrix m;
        std::string file;
        s >> colour >> t[0] >> t[1] >> t[2];
        for (double& v : m) s >> v;
        s >> file;
        for (const Point& p : of(file)) points.push_back(apply(m, t, p));
      } else if (type >= 2 && type <= 4) {
        std::string colour;
        s >> colour;
        for (int i = 0; i < type; ++i) {
          Point p;
          s >> p[0] >> p[1] >> p[2];
          points.push_back(p);
        }
      }
    }
    return cache_.emplace(name, std::move(points)).first->second;
  }

  Box box(const std::string& part, const Matrix& m = identity, const Point& at = {0, 0, 0}) {
    Box b;
    for (const Point& p : of(part)) b.add(apply(m, at, p));
    return b;
  }

 private:
  std::ifstream open(const std::string& name) const {
    for (const char* folder : {"parts", "p"}) {
      std::ifstream in(root_ / folder / name);
      if (in) return in;
    }
    return {};
  }

  std::filesystem::path root_;
  std::map<std::string, std::vector<Point>> cache_;
};

void expectNear(const Point& a, const Point& b, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 0.01) << what << " axis " << k;
}

TEST(MinecraftParts, MergeTableSizesMatchTheLibraryParts) {
  LDrawPoints lib(testing::ldrawDir());
  for (const MergePart& m : md) {
    const Box b = lib.box(std::string(m.part) + ".dat");
    // x and z studs of 20 units centred on the origin, y plates of 8 below the top; the studs
    // stand above y = 0
    expectNear({b.lo[0], b.hi[1], b.lo[2]}, {-10.0 * m.x, 8.0 * m.y, -10.0 * m.z}, std::string(m.part));
    expectNear({b.hi[0], 0, b.hi[2]}, {10.0 * m.x, 0, 10.0 * m.z}, std::string(m.part));
    EXPECT_LT(b.lo[1], 0) << m.part;
  }
  // the pieces the converter breaks up and writes
  const Box plate = lib.box("3024.dat");
  expectNear({plate.lo[0], plate.hi[1], plate.hi[2]}, {-10, 8, 10}, "3024");
}

TEST(MinecraftParts, ShippedBlockModelsFillTheirBlockAndKeepTheirLookWhenTurned) {
  LDrawPoints lib(testing::ldrawDir());
  const auto folder = testing::sourceDir() / "assets" / "MC Assets" / "Blocks";
  std::ifstream colourFile(testing::sourceDir() / "assets" / "colors.json");
  const auto colourTable = nlohmann::json::parse(colourFile);
  int models = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    ++models;
    TextIds parts, colours;
    const BlockModel model = readBlockModel(entry.path(), parts, colours);
    ASSERT_TRUE(model.readable);

    // a block is 40 units in every direction: x and z from -20 to 20, y from its top at 0 down
    // to 40; its pieces are counted in 20 x 8 x 20 cells
    std::set<std::array<int, 3>> cells;
    long long lines = 0;
    std::istringstream in(model.copied);
    for (std::string line; std::getline(in, line); ++lines) {
      std::istringstream s(line);
      int type = 0;
      std::string colour, file;
      Point at;
      Matrix m;
      s >> type >> colour >> at[0] >> at[1] >> at[2];
      for (double& v : m) s >> v;
      s >> file;
      EXPECT_TRUE(colourTable.contains(colour)) << line;
      const Box own = lib.box(file, m, at);
      // the connected model writes every piece with the quarter-turned matrix
      const Box turned = lib.box(file, quarterTurn, at);
      expectNear(own.lo, turned.lo, line);
      expectNear(own.hi, turned.hi, line);
      // the body below the studs, cell by cell
      const int x0 = static_cast<int>(std::lround(own.lo[0])), x1 = static_cast<int>(std::lround(own.hi[0]));
      const int z0 = static_cast<int>(std::lround(own.lo[2])), z1 = static_cast<int>(std::lround(own.hi[2]));
      const int y0 = static_cast<int>(std::lround(at[1])), y1 = static_cast<int>(std::lround(own.hi[1]));
      ASSERT_TRUE(x0 >= -20 && x1 <= 20 && z0 >= -20 && z1 <= 20 && y0 >= 0 && y1 <= 40) << line;
      for (int x = x0; x < x1; x += 20)
        for (int y = y0; y < y1; y += 8)
          for (int z = z0; z < z1; z += 20) EXPECT_TRUE(cells.insert({x, y, z}).second) << "overlap at " << line;
    }
    EXPECT_EQ(model.piecesPerBlock, lines);
    // a snow layer is the one partial block
    EXPECT_EQ(cells.size(), name == "snow" ? 4u : 20u);
  }
  EXPECT_GE(models, 6);
  EXPECT_LE(models, 10);
}

}  // namespace
}  // namespace kelvaro::frontend
