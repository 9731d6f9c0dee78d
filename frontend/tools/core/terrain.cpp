/*
 * Edits and exports a grid of heights. The brush and the automatic shapes write cells through
 * at(x, z), and normalizeTerrain stretches generated shapes to 0 to 100. terrainFiles turns the
 * grid into OBJ and MTL texts, which writeTerrainFiles saves. Each shape draws from a
 * TerrainRandom in a fixed order, which a scripted generator has to follow.
 */
#include "frontend/tools/core/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

namespace {

void fill(Terrain& terrain, double height) { std::fill(terrain.heights.begin(), terrain.heights.end(), height); }

}  // namespace

void resizeTerrain(Terrain& terrain, int dx, int dz) {
  // Otherwise only the overlap is copied: 3x3 resized to 5x2 keeps x 0 to 2 and z 0 to 1.
  if (dx == terrain.dx && dz == terrain.dz) return;
  Terrain resized(dx, dz);
  for (int x = 0; x < std::min(dx, terrain.dx); ++x)
    for (int z = 0; z < std::min(dz, terrain.dz); ++z) resized.at(x, z) = terrain.at(x, z);
  terrain = std::move(resized);
}

std::pair<int, int> cellUnderPointer(const Terrain& terrain, double px, double py, double w, double h) {
  // far outside the grid for a canvas without size, so that a stroke there changes nothing
  auto cell = [](double v) {
    constexpr double far = -1e9;
    // A zero-size canvas gives inf or nan; these and huge values are pinned to plus or minus 1e9
    // before the int cast.
    return static_cast<int>(roundHalfEven(std::isfinite(v) ? std::clamp(v, far, -far) : far));
  };
  // The -0.5 centres the cells. With 10 cells over 350 pixels, px 35 gives 1 - 0.5 = 0.5, which
  // rounds to even, cell 0.
  return {cell(terrain.dx * px / w - 0.5), cell(terrain.dz * py / h - 0.5)};
}

void brushStroke(Terrain& terrain, int mx, int mz, int radius, double strength, int sign) {
  long long r2 = static_cast<long long>(radius) * radius;
  for (int i = -radius; i <= radius; ++i) {
    for (int j = -radius; j <= radius; ++j) {
      long long x = static_cast<long long>(mx) + i;
      long long z = static_cast<long long>(mz) + j;
      long long d2 = static_cast<long long>(i) * i + static_cast<long long>(j) * j;
      // Because the test is a strict d2 < r2, radius 1 changes only the centre and radius 0
      // changes nothing.
      if (x < 0 || z < 0 || d2 >= r2 || x >= terrain.dx || z >= terrain.dz) continue;
      double& height = terrain.at(static_cast<int>(x), static_cast<int>(z));
      // The change falls linearly from 30 x strength / 100 at the centre: radius 4, strength 50
      // and distance 2 give 15 x 0.5 = 7.5.
      double change = sign * (30 - 30 * std::sqrt(static_cast<double>(d2)) / radius) * strength / 100;
      height = std::clamp(height + change, 0.0, 100.0);
    }
  }
}

void normalizeTerrain(Terrain& terrain) {
  double lowest = 1e25, highest = -1e25;
  for (double h : terrain.heights) {
    lowest = std::min(lowest, h);
    highest = std::max(highest, h);
  }
  // An empty grid keeps the plus or minus 1e25 starts, and a flat one has highest equal to lowest;
  // both return here. Otherwise heights 20 to 60 map 40 to 50.
  if (!(highest > lowest)) return;
  for (double& h : terrain.heights) h = (h - lowest) * 100 / (highest - lowest);
}

UnseededTerrainRandom::UnseededTerrainRandom() {
  std::random_device device;
  std::seed_seq seeds{device(), device(), device(), device()};
  engine_.seed(seeds);
}

// The top 53 bits scaled by 2^-53 give evenly spaced doubles in [0, 1), never 1.
double UnseededTerrainRandom::uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

int UnseededTerrainRandom::wholeBetween(int lo, int hi) {
  // rejection sampling over the largest multiple of the range
  std::uint64_t n = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
  // Draws at or above the largest multiple of n are redrawn, so v % n is unbiased. hi - lo is
  // taken in 64 bits so the range cannot overflow.
  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max() - std::numeric_limits<std::uint64_t>::max() % n;
  std::uint64_t v;
  do v = engine_();
  while (v >= limit);
  return static_cast<int>(lo + static_cast<std::int64_t>(v % n));
}

void tSinu1(Terrain& terrain, TerrainRandom& random) {
  constexpr double pi = std::numbers::pi;
  double hsh = pi * random.uniform();
  double vsh = pi * random.uniform();
  int hsc = random.wholeBetween(8, 49);
  int vsc = random.wholeBetween(8, 49);
  // The draws come in this order: two phases, two amplitudes, then one jitter in [-0.5, 0.5) per
  // cell with x outer. Each sine covers half a period over the grid, which gives one broad hill.
  for (int x = 0; x < terrain.dx; ++x)
    for (int z = 0; z < terrain.dz; ++z)
      terrain.at(x, z) = hsc * std::sin(pi * x / terrain.dx - hsh) + vsc * std::sin(pi * z / terrain.dz - vsh) +
                         (random.uniform() - 0.5);
  normalizeTerrain(terrain);
}

void tSinu2(Terrain& terrain, TerrainRandom& random) {
  constexpr double pi = std::numbers::pi;
  double hsh = pi * random.uniform();
  double vsh = pi * random.uniform();
  int ama = random.wholeBetween(6, 14);
  int amb = random.wholeBetween(6, 14);
  int hsc = random.wholeBetween(8, 49);
  int vsc = random.wholeBetween(8, 49);
  // Dividing the angle by ama / 20 or amb / 20 (0.3 to 0.7) shortens the period, so several hills
  // fit across the grid.
  for (int x = 0; x < terrain.dx; ++x)
    for (int z = 0; z < terrain.dz; ++z)
      terrain.at(x, z) = hsc * std::sin((pi * x / terrain.dx - hsh) / (ama / 20.0)) +
                         vsc * std::sin((pi * z / terrain.dz - vsh) / (amb / 20.0)) + (random.uniform() - 0.5);
  normalizeTerrain(terrain);
}

void tSlope1(Terrain& terrain, TerrainRandom& random) {
  int a = random.wholeBetween(-4, 3);
  int b = random.wholeBetween(-4, 3);
  // Zero becomes 1 so the divisions are defined; a negative divisor slopes the other way.
  if (a == 0) a = 1;
  if (b == 0) b = 1;
  for (int x = 0; x < terrain.dx; ++x)
    for (int z = 0; z < terrain.dz; ++z) terrain.at(x, z) = static_cast<double>(z) / a + static_cast<double>(x) / b;
  normalizeTerrain(terrain);
}

void tFlatLow(Terrain& terrain) { fill(terrain, 0); }
void tFlatHigh(Terrain& terrain) { fill(terrain, 100); }

std::string kvlHex(double height) {
  static constexpr char digits[] = "0123456789ABCDEF";
  double grey = height * 255 / 100;
  // Negative or NaN heights give 0, and grey is capped at 255. Height 50 gives 127.5, which rounds
  // to even 128, "80".
  int v = grey >= 0 ? static_cast<int>(roundHalfEven(std::min(grey, 255.0))) : 0;
  return {digits[v / 16], digits[v % 16]};
}

std::pair<int, int> mapCanvasSize(int dx, int dz, double ws) {
  double cw = 350, ch = 350;
  // dx 20 and dz 10 give 350 by 175 before the ws scale; the cast truncates.
  if (dx > dz) ch = 350.0 * dz / dx;
  else cw = 350.0 * dx / dz;
  return {static_cast<int>(ws * cw), static_cast<int>(ws * ch)};
}

TerrainFiles terrainFiles(const Terrain& terrain, double har, std::string_view materialCode) {
  const int dx = terrain.dx, dz = terrain.dz;
  const int longest = std::max(dx, dz);
  TerrainFiles files;
  std::string& obj = files.obj;
  obj.reserve(static_cast<std::size_t>(dx) * dz * 24 + static_cast<std::size_t>(dx) * dz * 2 * 32);
  // one vertex per data point, numbered x * dz + z + 1
  for (int x = 0; x < dx; ++x) {
    for (int z = 0; z < dz; ++z) {
      obj += "v ";
      obj += std::to_string(x);
      obj += ' ';
      // Height 100 becomes max(dx, dz) / har: on a 50x30 grid with har 2 it sits at y 25.
      obj += doubleText(terrain.at(x, z) * longest / (100 * har));
      obj += ' ';
      obj += std::to_string(z);
      obj += '\n';
    }
  }
  obj += "vn 0 1 0\nvt 0 0\n";
  obj += "usemtl ";
  obj += materialCode;
  obj += '\n';
  // two triangles per square, all of the one style
  auto vertex = [dz](int x, int z) { return std::to_string(x * dz + z + 1) + "/1/1"; };
  auto face = [&obj, &vertex](int x0, int z0, int x1, int z1, int x2, int z2) {
    obj += "f ";
    obj += vertex(x0, z0);
    obj += ' ';
    obj += vertex(x1, z1);
    obj += ' ';
    obj += vertex(x2, z2);
    obj += '\n';
  };
  for (int x = 0; x + 1 < dx; ++x) {
    for (int z = 0; z + 1 < dz; ++z) {
      // Each square is cut along its diagonal from (x+1, z) to (x, z+1); a grid with a side under
      // 2 gets no faces.
      face(x, z, x + 1, z, x, z + 1);
      face(x + 1, z + 1, x, z + 1, x + 1, z);
    }
  }
  files.mtl = "newmtl ";
  files.mtl += materialCode;
  files.mtl += "\n\n";
  return files;
}

FileStatus writeTerrainFiles(const std::filesystem::path& folder, const Terrain& terrain, double har,
                             std::string_view materialCode) {
  TerrainFiles files = terrainFiles(terrain, har, materialCode);
  // The MTL is written only after the OBJ succeeded.
  if (FileStatus s = writeFileSafely(folder / terrainObjName, files.obj); !s.ok()) return s;
  return writeFileSafely(folder / terrainMtlName, files.mtl);
}

}  // namespace kelvaro::frontend
