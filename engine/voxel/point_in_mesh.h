#pragma once
// Point-in-mesh test: a crossing-parity test in the plane of constant z through the point. Each
// model face that meets the plane gives one segment; three rays from the point, in the
// directions (1, 1), (-1, 1) and (0, -1), count the segments they cross, and the point is inside
// an object when all three counts are odd.
//
// Cross-sections (`plane`) are cut once per object and exact height and cached, empty ones too.
// Indices keep the work to what the geometry needs while giving the same answers, bit for bit,
// as cutting every face of every object and testing every segment:
// - Faces by height. The computed crossing parameter of an edge is a chain of correctly rounded
//   operations with one variable operand, so it is a monotone function of the height. Probing it
//   just below and just above the edge's z range proves that no other height gives a crossing;
//   a face whose probes do not prove it (parallel to the z axis, degenerate, not finite) is cut
//   at every height.
// - Objects by height. An object is cut only at the heights some face of it can give a segment
//   at; an object without faces is never visited.
// - Segments by ray. A ray can only cross a segment whose coordinate across the ray
//   (x - y, x + y or -x) spans the point's. Each segment's span is widened by a margin that
//   bounds the rounding of the crossing test many times over, and segments that are not finite
//   or span too much are tested on every query. Points far outside the mesh's extent are tested
//   against every segment.
// - Objects by ray. At each height the objects with segments there are bucketed by the span of
//   their segments across the ray (0, -1); a point is tested only against the objects whose
//   spans across all three rays hold it, since every other object crosses no segment on some
//   ray and so answers outside.
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// Items with a value range each, bucketed by their ranges so that the items whose range may hold
// a value are found without visiting the others. bucket(v) = floor((v - origin) * scale).
struct IntervalIndex {
  double origin = 0, scale = 0, min = 0, max = 0;
  int buckets = 0;
  std::vector<std::uint32_t> start;  // buckets + 1 offsets into ids
  std::vector<std::uint32_t> ids;    // the items of each bucket, in the order they were given
  // whether v lies within the items' ranges at all
  bool covers(double v) const { return buckets > 0 && v >= min && v <= max; }
  // the items of v's bucket, among them every item whose range holds v (v must be covered)
  std::span<const std::uint32_t> at(double v) const;
};

// A segment of a cross-section: the points x = slope * y + intercept with y between y1 and y2.
struct CrossSectionSegment {
  double slope = 0, intercept = 0, y1 = 0, y2 = 0;
};

// The segments of one cross-section bucketed by their coordinate across one ray direction.
struct RayIndex {
  IntervalIndex spans;
  std::vector<std::uint32_t> always;  // segments tested on every query
};

// One cross-section of one object (`plane`).
struct plane {
  double level = 0;
  std::vector<CrossSectionSegment> p;
  // per-ray segment index, built on the first query that needs it
  bool indexed = false;
  std::array<RayIndex, 3> rays;
};

// The precomputed, height-independent parts of one face's cut.
struct FaceCut {
  double slope = 0, k = 0, nz = 0, nx = 0;  // intercept(pz) = (k - nz * pz) / nx
  struct Edge {
    double a = 0, den = 0, e1 = 0, e2 = 0, sy = 0, dy = 0;  // t = (a - intercept) / den
  };
  std::array<Edge, 3> edges;
};

// Everything the test keeps for one object with faces.
struct ObjectCrossSections {
  std::uint32_t firstFace = 0;         // the number of its first face among all objects' faces
  std::vector<FaceCut> cuts;           // one per model face of the object
  std::vector<std::uint32_t> zalways;  // faces cut at every height (numbers within the object)
  // the cross-sections in the order they were cut (`planeArr`), found by exact height
  std::vector<plane> planes;
  std::unordered_map<std::uint64_t, std::uint32_t> byLevel;
};

// The objects with segments at one height, each with its cross-section there and the spans of
// its segments across the three rays (lo, hi per ray; infinite for segments tested on every
// query), in object order.
struct LevelObjects {
  std::vector<std::uint32_t> objects;  // indices into PointInMesh::objects
  std::vector<std::uint32_t> planes;   // the cross-section of each, in its object's planes
  std::vector<std::array<double, 6>> spans;
  IntervalIndex byX;                // by the span across the ray (0, -1), when many
  std::vector<std::uint32_t> wide;  // those spanning too many of byX's buckets
};

// The cross-section cache of a mesh (`planeArr` and `levels`), per object. Part of the
// VoxelScratch (solidity.h) that the run driver owns for the voxelisation and drops with the
// mesh. It caches the cuts of one mesh and is always handed that mesh with it.
struct PointInMesh {
  bool prepared = false;
  std::vector<ObjectCrossSections> objects;  // the objects with faces, in object order
  std::vector<std::int32_t> slotOf;          // per object number its index in `objects`, or -1
  double queryBound = 0;                     // points beyond this on x or y are tested against every segment
  // the faces of all objects (numbered in object order) whose heights are proven bounded, by
  // [zlo, zhi]; those spanning many buckets; the objects with faces cut at every height
  std::vector<double> zlo, zhi;
  IntervalIndex heights;
  std::vector<std::uint32_t> heightsLong, everyHeight;
  // the objects at each height asked for, found by exact height
  std::vector<LevelObjects> levels;
  std::unordered_map<std::uint64_t, std::uint32_t> levelAt;
  // a direct-mapped memo of the heights asked for recently (the passes cycle through a few
  // hundred heights)
  struct Recent {
    std::uint64_t key = ~0ull;  // the bits of a NaN: never a height
    std::uint32_t level = 0;
  };
  std::vector<Recent> recent;
};

// Cuts object `objID` of `mesh` at z = pz, appends the cross-section to the object's list in
// `pim` and returns the new number of cross-sections of the object (`levels`).
int planeAnalyze(const MeshAndPictures& mesh, PointInMesh& pim, double pz, int objID);

// true when the point (model units) lies inside some object of `mesh`; cuts and caches in `pim`
// the cross-sections it needs.
bool polyAnalyze(const MeshAndPictures& mesh, PointInMesh& pim, const std::array<double, 3>& pointi);

// The cross-sections cut so far for an object (empty when none).
const std::vector<plane>& planeArr(const PointInMesh& pim, int objID);

}  // namespace kelvaro
