#pragma once
// Face subdivision (`interpolateFaces`): every model face with an edge longer than the surface
// sampling allows (0.49 studs) is cut into four at its edge midpoints, recursively, at most ten
// levels deep.
//
// The sub-faces (`interpolationArr`) are not stored. A 12-triangle box 200 studs wide cuts into
// millions of them, so they are replayed from the model faces `faces` whenever a pass reads them:
// the cutting is deterministic, so every replay yields the same corners, texture coordinates and
// centroids, bit for bit, in the same order. `interpolateFaces` fixes the length limit and counts
// the sub-faces of every object; `forEachInterpolatedFace` replays one object's sub-faces.
//
// Order of the sub-faces of an object: the model faces in order, each replaced by its sub-faces
// depth first (all of the first quarter's pieces, then the second's, the third's, the fourth's).
// A face that needs no cut is its own one sub-face, with its own record's centroid.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/model.h"

namespace kelvaro {

inline constexpr double interpolationRequiredDensityStuds = 0.49;  // longest edge, in studs
inline constexpr int interpolationDepthLimit = 9;

// The state behind `interpolationArr`: the edge limit in model units and the number of
// sub-faces of each object. Held in the run's VoxelScratch (solidity.h) and dropped with it.
struct InterpolationArr {
  bool built = false;
  double requiredDensity = interpolationRequiredDensityStuds;  // model units once built
  std::vector<std::size_t> counts;                              // sub-faces per object
};

// One sub-face as a pass reads it.
struct InterpolatedFace {
  vertex a, b, c;                    // corners, model units
  textureCoordinate ta, tb, tc;      // their texture coordinates
  vertex g;                          // centroid
  const face* source = nullptr;      // the model face it was cut from
  const std::string& m() const { return source->m; }  // material name
};

// true when no edge of the triangle (a-b, b-c, c-a) is longer than `limit`
bool densityCheck(const vertex& a, const vertex& b, const vertex& c, double limit);

// Fixes the edge limit (0.49 studs in model units), counts the sub-faces of every object and
// prints the progress lines. Called once per run, after the domain is sized.
void interpolateFaces(RunState& run);

// The number of objects of `interpolationArr` (0 before interpolateFaces and after the mesh
// data are dropped) and the number of sub-faces of one of them.
std::size_t interpolatedObjectCount(const RunState& run);
std::size_t interpolatedFaceCount(const RunState& run, std::size_t object);

// Calls `visit(index, subFace)` for every sub-face of `object` in order, index counting from 0.
// The face passed lives only for the call.
using InterpolatedFaceVisitor = std::function<void(std::size_t index, const InterpolatedFace& f)>;
void forEachInterpolatedFace(const RunState& run, std::size_t object, const InterpolatedFaceVisitor& visit);

// The sub-faces of one object as face records (for small meshes and tests; a large model's list
// can take gigabytes, so passes use forEachInterpolatedFace).
std::vector<face> interpolatedFaces(const RunState& run, std::size_t object);

}  // namespace kelvaro
