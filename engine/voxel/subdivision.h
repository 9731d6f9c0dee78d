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
#include <type_traits>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

inline constexpr double interpolationRequiredDensityStuds = 0.49;  // longest edge, in studs
inline constexpr int interpolationDepthLimit = 9;

// The state behind `interpolationArr`: the edge limit in model units and the number of
// sub-faces of each object. Part of the VoxelScratch (solidity.h) that the run driver owns for
// the voxelisation and drops with the mesh.
struct InterpolationArr {
  bool built = false;
  double requiredDensity = interpolationRequiredDensityStuds;  // model units once built
  std::vector<std::size_t> counts;                             // sub-faces per object
};

// One sub-face as a pass reads it.
struct InterpolatedFace {
  vertex a, b, c;                               // corners, model units
  textureCoordinate ta, tb, tc;                 // their texture coordinates
  vertex g;                                     // centroid
  const face* source = nullptr;                 // the model face it was cut from
  std::int32_t m() const { return source->m; }  // material index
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

// Fixes the edge limit of `arr` (0.49 studs in model units at the domain's scale), counts the sub-faces of every
// object into it and prints the progress lines. Called once per run, after the domain is sized.
void interpolateFaces(RunServices& services, const MeshAndPictures& mesh, double univScale, InterpolationArr& arr);

// The number of objects of `arr` (0 before interpolateFaces and once the mesh is cleared) and the
// number of sub-faces of one of them.
std::size_t interpolatedObjectCount(const MeshAndPictures& mesh, const InterpolationArr& arr);
std::size_t interpolatedFaceCount(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object);

// What a pass reads of its sub-faces besides the corners and the source face: flags for
// `forEachInterpolatedFace`. Fields not asked for are not computed and hold no meaning.
enum SubFaceFields : unsigned { kCornersOnly = 0, kTexture = 1, kCentroid = 2, kAllFields = kTexture | kCentroid };

// Where a sub-face lies in its cut: one of the four pieces (0-3) that a cut into four makes, or
// the whole model face. The pieces of one cut share their corners, bit for bit: piece 1's third
// corner is piece 0's second; piece 2's second and third are piece 0's third and piece 1's
// second; piece 3's corners are piece 0's second, piece 1's second and piece 0's third.
inline constexpr int kWholeFace = -1;

namespace detail {

template <bool Tex>
struct Tri;
template <>
struct Tri<true> {
  vertex a, b, c;
  textureCoordinate ta, tb, tc;
};
template <>
struct Tri<false> {
  vertex a, b, c;
};

inline vertex mid(const vertex& p, const vertex& q) {
  return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5};
}
inline textureCoordinate mid(const textureCoordinate& p, const textureCoordinate& q) {
  return {(p.u + q.u) * 0.5, (p.v + q.v) * 0.5};
}

// `bta`: cuts t into four at the edge midpoints; recurses while the pieces are too long and the
// depth allows, else hands the four pieces to `leaves`.
template <bool Tex, class Leaves>
void bta(const Tri<Tex>& t, int depth, double limit, Leaves& leaves) {
  ++depth;
  const vertex ab = mid(t.a, t.b), bc = mid(t.b, t.c), ac = mid(t.a, t.c);
  Tri<Tex> pieces[4];
  if constexpr (Tex) {
    const textureCoordinate tab = mid(t.ta, t.tb), tbc = mid(t.tb, t.tc), tac = mid(t.ta, t.tc);
    pieces[0] = {t.a, ab, ac, t.ta, tab, tac};
    pieces[1] = {t.b, bc, ab, t.tb, tbc, tab};
    pieces[2] = {t.c, ac, bc, t.tc, tac, tbc};
    pieces[3] = {ab, bc, ac, tab, tbc, tac};
  } else {
    pieces[0] = {t.a, ab, ac};
    pieces[1] = {t.b, bc, ab};
    pieces[2] = {t.c, ac, bc};
    pieces[3] = {ab, bc, ac};
  }
  // the four pieces have the same edges up to rounding; the first stands for all
  if (!densityCheck(pieces[0].a, pieces[0].b, pieces[0].c, limit) && depth <= interpolationDepthLimit) {
    for (const Tri<Tex>& p : pieces) bta(p, depth, limit, leaves);
  } else {
    leaves(static_cast<const Tri<Tex>(&)[4]>(pieces));
  }
}

// The number of sub-faces of one model face.
inline std::size_t subFaceCount(const face& f, double limit) {
  if (densityCheck(f.a, f.b, f.c, limit)) return 1;
  std::size_t n = 0;
  auto leaves = [&n](const Tri<false>(&)[4]) { n += 4; };
  bta(Tri<false>{f.a, f.b, f.c}, 0, limit, leaves);
  return n;
}

// The edge limit of the subdivision into `limit`; false when `object` has nothing to replay.
bool replayLimit(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object, double& limit);

}  // namespace detail

// Calls `visit(index, subFace)` or `visit(index, subFace, piece)` for every sub-face of `object`
// of the mesh that `arr` counted, in order, index counting from 0; `piece` is the place of the
// sub-face in its cut (0-3) or kWholeFace. The face passed lives only for the call and holds the
// corners, the source and the `Fields` asked for (a whole model face holds all its fields). A
// template, so that the per-face work of a pass is compiled into the walk.
template <unsigned Fields = kAllFields, class Visit>
void forEachInterpolatedFace(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object,
                             Visit&& visit) {
  constexpr bool tex = (Fields & kTexture) != 0, centroid = (Fields & kCentroid) != 0;
  double limit = 0;
  if (!detail::replayLimit(mesh, arr, object, limit)) return;
  std::size_t index = 0;
  InterpolatedFace f;
  auto emit = [&](int piece) {
    if constexpr (std::is_invocable_v<Visit&, std::size_t, const InterpolatedFace&, int>)
      visit(index++, static_cast<const InterpolatedFace&>(f), piece);
    else visit(index++, static_cast<const InterpolatedFace&>(f));
  };
  auto leaves = [&](const detail::Tri<tex>(&pieces)[4]) {
    for (int k = 0; k < 4; ++k) {
      const detail::Tri<tex>& t = pieces[k];
      f.a = t.a;
      f.b = t.b;
      f.c = t.c;
      if constexpr (tex) {
        f.ta = t.ta;
        f.tb = t.tb;
        f.tc = t.tc;
      }
      if constexpr (centroid)
        f.g = {(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3};
      emit(k);
    }
  };
  for (const face& src : mesh.faces[object]) {
    f.source = &src;
    if (densityCheck(src.a, src.b, src.c, limit)) {
      // a face that needs no cut is its own sub-face, with its own record's centroid
      f.a = src.a;
      f.b = src.b;
      f.c = src.c;
      f.ta = src.ta;
      f.tb = src.tb;
      f.tc = src.tc;
      f.g = src.g;
      emit(kWholeFace);
      continue;
    }
    if constexpr (tex) detail::bta(detail::Tri<true>{src.a, src.b, src.c, src.ta, src.tb, src.tc}, 0, limit, leaves);
    else detail::bta(detail::Tri<false>{src.a, src.b, src.c}, 0, limit, leaves);
  }
}

// The sub-faces of one object as face records (for small meshes and tests; a large model's list
// can take gigabytes, so passes use forEachInterpolatedFace).
std::vector<face> interpolatedFaces(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object);

}  // namespace kelvaro
