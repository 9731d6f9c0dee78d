#pragma once
// The terrain sculptor's height map, which the settings store keeps while the program runs; the
// sculptor's brush, shapes and files are in frontend/tools/core/terrain.h.
#include <cassert>
#include <cstddef>
#include <utility>
#include <vector>

namespace kelvaro::frontend {

// A height map of dx by dz data points, heights 0 to 100. The chosen landscape style is the
// sculptor's setting, not the cells': every file written gives all cells that one style.
struct Terrain {
  int dx = 30;                                                      // data points across (x, to the right on the map)
  int dz = 30;                                                      // data points down (z, downward on the map)
  std::vector<double> heights = std::vector<double>(30 * 30, 0.0);  // x-major: index(x, z)

  Terrain() = default;
  Terrain(int across, int down) : dx(across), dz(down), heights(static_cast<std::size_t>(across) * down, 0.0) {}
  Terrain(int across, int down, std::vector<double> h) : dx(across), dz(down), heights(std::move(h)) {
    assert(heights.size() == static_cast<std::size_t>(across) * static_cast<std::size_t>(down));
  }

  // callers skip the cells outside the grid (a brush at the edge, a pointer beside the map)
  std::size_t index(int x, int z) const {
    assert(x >= 0 && x < dx && z >= 0 && z < dz);
    return static_cast<std::size_t>(x) * dz + z;
  }
  double& at(int x, int z) { return heights[index(x, z)]; }
  double at(int x, int z) const { return heights[index(x, z)]; }
};

}  // namespace kelvaro::frontend
