#pragma once
// Point-in-mesh test: a crossing-parity test in the plane of constant z through the point. Each
// model face that meets the plane gives one segment; three rays from the point, in the
// directions (1, 1), (-1, 1) and (0, -1), count the segments they cross, and the point is inside
// an object when all three counts are odd.
//
// Cross-sections (`plane`) are cut once per object and exact height and cached, empty ones too.
// Two indices keep the work small while giving the same answers, bit for bit, as cutting every
// face and testing every segment:
// - Faces by height. The computed crossing parameter of an edge is a chain of correctly rounded
//   operations with one variable operand, so it is a monotone function of the height. Probing it
//   just below and just above the edge's z range proves that no other height gives a crossing;
//   a face whose probes do not prove it (parallel to the z axis, degenerate, not finite) is cut
//   at every height.
// - Segments by ray. A ray can only cross a segment whose coordinate across the ray
//   (x - y, x + y or -x) spans the point's. Each segment's span is widened by a margin that
//   bounds the rounding of the crossing test many times over, and segments that are not finite
//   or span too much are tested on every query. Points far outside the object's extent are
//   tested against every segment.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// A segment of a cross-section: the points x = slope * y + intercept with y between y1 and y2.
struct CrossSectionSegment {
  double slope = 0, intercept = 0, y1 = 0, y2 = 0;
};

// The segments of one cross-section bucketed by their coordinate across one ray direction.
struct RayIndex {
  double q0 = 0, qmin = 0, qmax = 0, scale = 0;  // bucket(q) = floor((q - q0) * scale)
  int buckets = 0;
  std::vector<std::uint32_t> start;   // buckets + 1 offsets into ids (CSR)
  std::vector<std::uint32_t> ids;     // segment indices per bucket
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

// Everything the test keeps for one object.
struct ObjectCrossSections {
  bool prepared = false;
  std::vector<FaceCut> cuts;  // one per model face of the object
  double queryBound = 0;      // points beyond this on x or y are tested against every segment
  // faces by height: faces whose heights are proven bounded, bucketed by [zlo, zhi]
  std::vector<double> zlo, zhi;
  double z0 = 0, zscale = 0, zmin = 0, zmax = 0;
  int zbuckets = 0;
  std::vector<std::uint32_t> zstart, zids;
  std::vector<std::uint32_t> zlong;    // bounded faces spanning many buckets
  std::vector<std::uint32_t> zalways;  // faces cut at every height
  // the cross-sections in the order they were cut (`planeArr`), found by exact height
  std::vector<plane> planes;
  std::unordered_map<std::uint64_t, std::uint32_t> byLevel;
};

// The cross-section cache of a mesh (`planeArr` and `levels`), per object. Part of the
// VoxelScratch (solidity.h) that the run driver owns for the voxelisation and drops with the
// mesh. It caches the cuts of one mesh and is always handed that mesh with it.
struct PointInMesh {
  std::vector<ObjectCrossSections> objects;
  // a direct-mapped memo of the cross-sections asked for recently (the passes cycle through a
  // few hundred heights)
  struct Recent {
    std::uint64_t key = ~0ull;  // the bits of a NaN: never a height
    std::uint32_t object = 0;
    std::uint32_t plane = 0;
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
