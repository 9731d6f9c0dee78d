#pragma once
// Height maps for landscape tests, written with the terrain sculptor's own terrain writer.
// The shapes are fixed functions of the grid position (the sculptor's random shapes draw from a
// generator with a fixed seed), so a test's terrain is the same every time.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <string_view>

#include "frontend/tools/core/terrain.h"

namespace kelvaro::terrainshapes {

enum class Shape { flat, slope, hill, hills, cliff, rough, wall, terraces, holes, needles, pits };

inline std::optional<Shape> shapeNamed(std::string_view name) {
  if (name == "flat") return Shape::flat;
  if (name == "slope") return Shape::slope;
  if (name == "hill") return Shape::hill;
  if (name == "hills") return Shape::hills;
  if (name == "cliff") return Shape::cliff;
  if (name == "rough") return Shape::rough;
  if (name == "wall") return Shape::wall;
  if (name == "terraces") return Shape::terraces;
  if (name == "holes") return Shape::holes;
  if (name == "needles") return Shape::needles;
  if (name == "pits") return Shape::pits;
  return std::nullopt;
}

// The draws of the sculptor's automatic shapes from a generator with a fixed seed.
class FixedTerrainRandom final : public frontend::TerrainRandom {
 public:
  double uniform() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  int wholeBetween(int lo, int hi) override {
    return lo + static_cast<int>(engine_() % static_cast<unsigned long long>(hi - lo + 1));
  }

 private:
  std::mt19937_64 engine_{37};
};

// A dx by dz height map of the shape, heights 0 to 100: flat at 50; a slope rising along z; a
// round hill in the middle of a plain; the sculptor's "Small sinusoidal hills" with fixed draws;
// a plain at 10 with a plateau at 100 behind a cliff halfway along z; rough ground of fixed
// random heights from 20 to 80; a wall one column thick at 100 across a plain at 5, halfway
// along x; five square terraces 20 apart rising from 20 at the rim to 100 in the middle; a
// plateau at 100 with one-point holes down to 0; a plain at 0 with one-point needles up to 100; a
// plain at 50 with one-point pits to 0 and needles to 100 in turn. The one-point features are
// about 40 on 30 by 30 points (as many for each point of a smaller map), at fixed random points
// that keep off the rim and off each other's eight neighbours.
inline frontend::Terrain terrainOf(Shape shape, int dx, int dz) {
  frontend::Terrain t(dx, dz);
  if (shape == Shape::hills) {
    FixedTerrainRandom random;
    frontend::tSinu2(t, random);
    return t;
  }
  if (shape == Shape::holes || shape == Shape::needles || shape == Shape::pits) {
    const double ground = shape == Shape::holes ? 100 : shape == Shape::needles ? 0 : 50;
    for (double& h : t.heights) h = ground;
    std::mt19937_64 points(23);
    const int wanted = std::max(1, static_cast<int>(std::lround(40.0 * dx * dz / 900)));
    int placed = 0;
    for (int tries = 0; placed < wanted && tries < 100 * wanted; ++tries) {
      const int x = 1 + static_cast<int>(points() % static_cast<unsigned long long>(dx - 2));
      const int z = 1 + static_cast<int>(points() % static_cast<unsigned long long>(dz - 2));
      bool apart = true;
      for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) apart = apart && t.at(x + i, z + j) == ground;
      if (!apart) continue;
      const bool down = shape == Shape::holes || (shape == Shape::pits && placed % 2 == 0);
      t.at(x, z) = down ? 0 : 100;
      ++placed;
    }
    return t;
  }
  std::mt19937_64 rough(11);
  for (int x = 0; x < dx; ++x)
    for (int z = 0; z < dz; ++z) {
      double h = 50;
      if (shape == Shape::cliff) h = z < dz / 2 ? 10 : 100;
      if (shape == Shape::rough) h = 20 + static_cast<double>(rough() % 61);
      if (shape == Shape::wall) h = x == dx / 2 ? 100 : 5;
      if (shape == Shape::terraces) {
        const double out = std::max(std::abs(x - (dx - 1) / 2.0), std::abs(z - (dz - 1) / 2.0));
        h = 100 - 20 * std::min(4, static_cast<int>(out * 10 / std::max(dx, dz)));
      }
      if (shape == Shape::slope) h = dz > 1 ? 100.0 * z / (dz - 1) : 0;
      if (shape == Shape::hill) {
        const double u = dx > 1 ? double(x) / (dx - 1) : 0.5, v = dz > 1 ? double(z) / (dz - 1) : 0.5;
        const double r = std::hypot(u - 0.5, v - 0.5);
        h = r < 0.4 ? 50 + 50 * std::cos(std::numbers::pi * r / 0.4) : 0;
      }
      t.at(x, z) = h;
    }
  return t;
}

// Writes "KelvaroTerrain.obj" and "KelvaroTerrain.mtl" into `folder`; the error text, or empty.
inline std::string writeShape(const std::filesystem::path& folder, Shape shape, int dx, int dz, double har,
                              std::string_view materialCode) {
  const frontend::FileStatus s = frontend::writeTerrainFiles(folder, terrainOf(shape, dx, dz), har, materialCode);
  return s.error;
}

}  // namespace kelvaro::terrainshapes
