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
#include <cmath>
#include <cstddef>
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
inline bool densityCheck(const vertex& a, const vertex& b, const vertex& c, double limit) {
  auto edgeLength = [](const vertex& p, const vertex& q) {
    double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
  };
  if (edgeLength(a, b) > limit) return false;
  if (edgeLength(b, c) > limit) return false;
  if (edgeLength(c, a) > limit) return false;
  return true;
}

// Fixes the edge limit (0.49 studs in model units), counts the sub-faces of every object and
// prints the progress lines. Called once per run, after the domain is sized.
void interpolateFaces(RunState& run);

// The number of objects of `interpolationArr` (0 before interpolateFaces and after the mesh
// data are dropped) and the number of sub-faces of one of them.
std::size_t interpolatedObjectCount(const RunState& run);
std::size_t interpolatedFaceCount(const RunState& run, std::size_t object);

namespace detail {

struct Tri {
  vertex a, b, c;
  textureCoordinate ta, tb, tc;
};

inline vertex mid(const vertex& p, const vertex& q) {
  return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5};
}
inline textureCoordinate mid(const textureCoordinate& p, const textureCoordinate& q) {
  return {(p.u + q.u) * 0.5, (p.v + q.v) * 0.5};
}

inline void leaf(const Tri& t, const face& source, InterpolatedFace& f) {
  f.a = t.a;
  f.b = t.b;
  f.c = t.c;
  f.ta = t.ta;
  f.tb = t.tb;
  f.tc = t.tc;
  f.g = {(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3};
  f.source = &source;
}

// `bta`: cuts t into four at the edge midpoints; recurses while the pieces are too long and the
// depth allows, else emits the four pieces.
template <class Emit>
void bta(const Tri& t, int depth, double limit, const face& source, Emit& emit) {
  ++depth;
  const vertex ab = mid(t.a, t.b), bc = mid(t.b, t.c), ac = mid(t.a, t.c);
  const textureCoordinate tab = mid(t.ta, t.tb), tbc = mid(t.tb, t.tc), tac = mid(t.ta, t.tc);
  const Tri pieces[4] = {{t.a, ab, ac, t.ta, tab, tac},
                         {t.b, bc, ab, t.tb, tbc, tab},
                         {t.c, ac, bc, t.tc, tac, tbc},
                         {ab, bc, ac, tab, tbc, tac}};
  // the four pieces have the same edges up to rounding; the first stands for all
  if (!densityCheck(pieces[0].a, pieces[0].b, pieces[0].c, limit) && depth <= interpolationDepthLimit) {
    for (const Tri& p : pieces) bta(p, depth, limit, source, emit);
  } else {
    InterpolatedFace f;
    for (const Tri& p : pieces) {
      leaf(p, source, f);
      emit(static_cast<const InterpolatedFace&>(f));
    }
  }
}

// Emits the sub-faces of one model face in order.
template <class Emit>
void subdivide(const face& f, double limit, Emit& emit) {
  if (densityCheck(f.a, f.b, f.c, limit)) {
    InterpolatedFace whole;
    whole.a = f.a;
    whole.b = f.b;
    whole.c = f.c;
    whole.ta = f.ta;
    whole.tb = f.tb;
    whole.tc = f.tc;
    whole.g = f.g;
    whole.source = &f;
    emit(static_cast<const InterpolatedFace&>(whole));
    return;
  }
  bta(Tri{f.a, f.b, f.c, f.ta, f.tb, f.tc}, 0, limit, f, emit);
}

// The edge limit of the run's subdivision into `limit`; false when `object` has nothing to replay.
bool replayLimit(const RunState& run, std::size_t object, double& limit);

}  // namespace detail

// Calls `visit(index, subFace)` for every sub-face of `object` in order, index counting from 0.
// The face passed lives only for the call. A template, so that the per-face work of a pass is
// compiled into the walk (no indirect call per sub-face).
template <class Visit>
void forEachInterpolatedFace(const RunState& run, std::size_t object, Visit&& visit) {
  double limit = 0;
  if (!detail::replayLimit(run, object, limit)) return;
  std::size_t index = 0;
  auto emit = [&](const InterpolatedFace& f) { visit(index++, f); };
  for (const face& f : run.faces[object]) detail::subdivide(f, limit, emit);
}

// The sub-faces of one object as face records (for small meshes and tests; a large model's list
// can take gigabytes, so passes use forEachInterpolatedFace).
std::vector<face> interpolatedFaces(const RunState& run, std::size_t object);

}  // namespace kelvaro
