#pragma once
// The terrain sculptor's height map, its brush and automatic shapes, and the terrain OBJ and MTL
// files it hands to a landscape run. No widgets: the sculptor page draws and edits through these.
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/core/file_ops.h"
#include "frontend/core/terrain_map.h"

namespace kelvaro::frontend {

// The same terrain at dx by dz: every cell that exists in both grids keeps its height, new cells
// are 0. An unchanged size leaves the terrain as it is.
void resizeTerrain(Terrain& terrain, int dx, int dz);

// The cell under a pointer at (px, py) on a map canvas of w by h pixels (rounded half to even);
// it may lie outside the grid.
std::pair<int, int> cellUnderPointer(const Terrain& terrain, double px, double py, double w, double h);

// One brush stroke centred on cell (mx, mz): every cell closer than `radius` to the centre moves
// by sign x (30 - 30 x distance / radius) x strength / 100, clamped to 0 to 100; cells outside the
// grid are skipped. `sign` is 1 to raise, -1 to lower.
void brushStroke(Terrain& terrain, int mx, int mz, int radius, double strength, int sign);

// Stretches the heights to 0 to 100; a flat terrain is left as it is.
void normalizeTerrain(Terrain& terrain);

// The draws of the automatic shapes. The sculptor's own generator is not seeded; tests script one.
class TerrainRandom {
 public:
  virtual ~TerrainRandom() = default;
  virtual double uniform() = 0;                  // in [0, 1)
  virtual int wholeBetween(int lo, int hi) = 0;  // lo to hi inclusive
};

// A Mersenne twister seeded from the system's entropy, with unbiased mappings of its own.
class UnseededTerrainRandom final : public TerrainRandom {
 public:
  UnseededTerrainRandom();
  double uniform() override;
  int wholeBetween(int lo, int hi) override;

 private:
  std::mt19937_64 engine_;
};

// The five automatic shapes on the terrain's current size, drawing in the order the sculptor
// defines: a random sinusoidal hill, small sinusoidal hills, a random linear slope, a low plain
// (all 0) and a high plain (all 100).
void tSinu1(Terrain& terrain, TerrainRandom& random);
void tSinu2(Terrain& terrain, TerrainRandom& random);
void tSlope1(Terrain& terrain, TerrainRandom& random);
void tFlatLow(Terrain& terrain);
void tFlatHigh(Terrain& terrain);

// Two upper-case hexadecimal digits of the grey of a height: 0 "00", 50 "80", 100 "FF".
std::string kvlHex(double height);

// The map canvas in whole pixels for a window scale `ws`: 350 x ws along the longer side.
std::pair<int, int> mapCanvasSize(int dx, int dz, double ws);

struct TerrainFiles {
  std::string obj;
  std::string mtl;
};

inline constexpr const char* terrainObjName = "KelvaroTerrain.obj";
inline constexpr const char* terrainMtlName = "KelvaroTerrain.mtl";

// The texts of "KelvaroTerrain.obj" and "KelvaroTerrain.mtl": one vertex per data point at
// y = height x max(dx, dz) / (100 x har), two triangles per square, all under one material,
// `materialCode` (a code of the landscape materials table).
TerrainFiles terrainFiles(const Terrain& terrain, double har, std::string_view materialCode);

// Writes both files into `folder`, each replaced as one step (the OBJ first).
FileStatus writeTerrainFiles(const std::filesystem::path& folder, const Terrain& terrain, double har,
                             std::string_view materialCode);

}  // namespace kelvaro::frontend
