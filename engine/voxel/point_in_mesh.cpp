#include "engine/voxel/point_in_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/base/grid_memory.h"

namespace kelvaro {
namespace {

// the three rays (dx, dy)
constexpr double kRayDx[3] = {1, -1, 0};
constexpr double kRayDy[3] = {1, 1, -1};

// cross-sections with fewer segments are tested segment by segment
constexpr std::size_t kIndexedSegments = 16;
// an item spanning more buckets than this is kept in the list tested every time
constexpr long kMaxSpan = 64;
constexpr int kMaxBuckets = 1 << 16;
// slots of the memo of recent heights
constexpr int kRecentBits = 12;

bool finite(double v) { return std::isfinite(v); }

// ---- cutting ---------------------------------------------------------------------------------

FaceCut cutOf(const face& f) {
  const vertex &a = f.a, &b = f.b, &c = f.c;
  const double nx = (a.y - b.y) * (a.z - c.z) - (a.z - b.z) * (a.y - c.y);
  const double ny = (a.z - b.z) * (a.x - c.x) - (a.x - b.x) * (a.z - c.z);
  const double nz = (a.x - b.x) * (a.y - c.y) - (a.y - b.y) * (a.x - c.x);
  FaceCut cut;
  cut.slope = -ny / nx;
  cut.k = nx * a.x + ny * a.y + nz * a.z;
  cut.nz = nz;
  cut.nx = nx;
  // edges: (start, direction, first end, second end)
  const vertex ab{a.x - b.x, a.y - b.y, a.z - b.z};
  const vertex ac{a.x - c.x, a.y - c.y, a.z - c.z};
  const vertex bcd{b.x - c.x, b.y - c.y, b.z - c.z};
  const vertex* starts[3] = {&a, &c, &b};
  const vertex* dirs[3] = {&ab, &ac, &bcd};
  const vertex* ends1[3] = {&a, &a, &b};
  const vertex* ends2[3] = {&b, &c, &c};
  for (int k = 0; k < 3; ++k) {
    const vertex &s = *starts[k], &d = *dirs[k];
    FaceCut::Edge& e = cut.edges[static_cast<std::size_t>(k)];
    e.a = s.x - cut.slope * s.y;
    e.den = cut.slope * d.y - d.x;
    e.e1 = (ends1[k]->x - s.x) / d.x;
    e.e2 = (ends2[k]->x - s.x) / d.x;
    e.sy = s.y;
    e.dy = d.y;
  }
  return cut;
}

double interceptAt(const FaceCut& cut, double pz) { return (cut.k - cut.nz * pz) / cut.nx; }

double crossingParameter(const FaceCut::Edge& e, double intercept) { return (e.a - intercept) / e.den; }

bool withinEdge(const FaceCut::Edge& e, double t) { return (e.e1 <= t && t <= e.e2) || (e.e2 <= t && t <= e.e1); }

// The segment a face gives at height pz, if any: exactly two of its edges must cross.
bool segmentAt(const FaceCut& cut, double pz, CrossSectionSegment& out) {
  const double intercept = interceptAt(cut, pz);
  double found[3];
  int n = 0;
  for (const FaceCut::Edge& e : cut.edges) {
    const double t = crossingParameter(e, intercept);
    const double h = withinEdge(e, t) ? e.sy + e.dy * t : 0;
    if (h != 0) found[n++] = h;
  }
  if (n != 2) return false;
  out = {cut.slope, intercept, found[0], found[1]};
  return true;
}

// Whether an edge crosses at no height at all: a NaN end parameter (both ends at the same x)
// fails every comparison, and a zero denominator gives an infinite or undefined parameter that
// lies outside any finite parameter range.
bool edgeNeverCrosses(const FaceCut::Edge& e) {
  if (std::isnan(e.e1) || std::isnan(e.e2)) return true;
  return e.den == 0 && finite(e.e1) && finite(e.e2);
}

// The heights outside which a face provably gives no segment, when the probes prove it.
// The computed parameter t(pz) of an edge is monotone in pz (every step is one correctly rounded
// operation with one variable operand), so when t just below the edge's z range and t just above
// it lie on opposite sides outside the edge's parameter range, no height outside the probes can
// give a crossing.
bool boundedHeights(const FaceCut& cut, const face& f, double& zlo, double& zhi, bool& never) {
  never = false;
  if (!finite(cut.slope) || !finite(cut.k) || !finite(cut.nz) || !finite(cut.nx) || cut.nx == 0) return false;
  const vertex* ends[3][2] = {{&f.a, &f.b}, {&f.a, &f.c}, {&f.b, &f.c}};
  double scale = 0;
  for (const vertex* v : {&f.a, &f.b, &f.c})
    scale = std::max({scale, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
  if (!finite(scale)) return false;
  if (scale == 0) scale = 1;
  int capable = 0;
  zlo = std::numeric_limits<double>::infinity();
  zhi = -zlo;
  for (int k = 0; k < 3; ++k) {
    const FaceCut::Edge& e = cut.edges[static_cast<std::size_t>(k)];
    if (edgeNeverCrosses(e)) continue;
    if (!finite(e.a) || !finite(e.den) || !finite(e.e1) || !finite(e.e2)) return false;
    ++capable;
    const double lo = std::min(e.e1, e.e2), hi = std::max(e.e1, e.e2);
    const double z1 = std::min(ends[k][0]->z, ends[k][1]->z), z2 = std::max(ends[k][0]->z, ends[k][1]->z);
    bool proven = false;
    for (double rel : {1e-9, 1e-6, 1e-3}) {
      const double p1 = z1 - rel * scale, p2 = z2 + rel * scale;
      const double t1 = crossingParameter(e, interceptAt(cut, p1));
      const double t2 = crossingParameter(e, interceptAt(cut, p2));
      if ((t1 < lo && t2 > hi) || (t1 > hi && t2 < lo)) {
        zlo = std::min(zlo, p1);
        zhi = std::max(zhi, p2);
        proven = true;
        break;
      }
    }
    if (!proven) return false;
  }
  if (capable < 2) never = true;  // fewer than two edges can ever cross: no segment at any height
  return true;
}

// bucket of a value: monotone in the value, so an item spanning [lo, hi] is found from every
// value in between
int bucketOf(double v, double origin, double scale, int buckets) {
  const double b = std::floor((v - origin) * scale);
  if (!(b >= 0)) return 0;
  if (b >= buckets - 1) return buckets - 1;
  return static_cast<int>(b);
}

void prepareObject(const MeshAndPictures& mesh, ObjectCrossSections& obj, int objID) {
  obj.prepared = true;
  const auto index = static_cast<std::size_t>(objID);
  if (index >= mesh.faces.size()) return;
  const std::vector<face>& faces = mesh.faces[index];
  const std::size_t n = faces.size();
  reserveLarge(obj.cuts, n);  // on huge pages where it is large
  obj.cuts.resize(n);
  obj.zlo.assign(n, 0);
  obj.zhi.assign(n, 0);
  std::vector<std::uint32_t> bounded;
  double extent = 1;
  for (std::size_t i = 0; i < n; ++i) {
    const face& f = faces[i];
    for (const vertex* v : {&f.a, &f.b, &f.c})
      extent = std::max({extent, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
    obj.cuts[i] = cutOf(f);
    double lo = 0, hi = 0;
    bool never = false;
    if (!boundedHeights(obj.cuts[i], f, lo, hi, never)) {
      obj.zalways.push_back(static_cast<std::uint32_t>(i));
    } else if (!never) {
      obj.zlo[i] = lo;
      obj.zhi[i] = hi;
      bounded.push_back(static_cast<std::uint32_t>(i));
    }
  }
  obj.queryBound = finite(extent) ? 8 * extent : 0;
  if (bounded.empty()) return;

  obj.zmin = std::numeric_limits<double>::infinity();
  obj.zmax = -obj.zmin;
  for (std::uint32_t i : bounded) {
    obj.zmin = std::min(obj.zmin, obj.zlo[i]);
    obj.zmax = std::max(obj.zmax, obj.zhi[i]);
  }
  // Buckets about as high as the faces are on average, so that a face falls in a few of them
  // (one bucket per face would leave the faces of a mesh that is wide across z in many buckets
  // each, and so in the list every cut searches). At most four per face.
  double heights = 0;
  for (std::uint32_t i : bounded) heights += obj.zhi[i] - obj.zlo[i];
  const double mean = heights / static_cast<double>(bounded.size());
  const std::size_t most = std::min<std::size_t>(4 * bounded.size(), kMaxBuckets);
  const double wanted = mean > 0 ? (obj.zmax - obj.zmin) / mean : static_cast<double>(most);
  obj.zbuckets = static_cast<int>(wanted >= static_cast<double>(most)
                                      ? most
                                      : std::max<std::size_t>(1, static_cast<std::size_t>(wanted >= 1 ? wanted : 1)));
  obj.z0 = obj.zmin;
  obj.zscale = obj.zmax > obj.zmin ? obj.zbuckets / (obj.zmax - obj.zmin) : 0;
  if (!finite(obj.zscale)) obj.zscale = 0;
  // count, prefix sum, fill
  std::vector<std::uint32_t> count(static_cast<std::size_t>(obj.zbuckets) + 1, 0);
  std::vector<std::uint32_t> inBuckets;
  for (std::uint32_t i : bounded) {
    const int b1 = bucketOf(obj.zlo[i], obj.z0, obj.zscale, obj.zbuckets);
    const int b2 = bucketOf(obj.zhi[i], obj.z0, obj.zscale, obj.zbuckets);
    if (b2 - b1 >= kMaxSpan) {
      obj.zlong.push_back(i);
      continue;
    }
    inBuckets.push_back(i);
    for (int b = b1; b <= b2; ++b) ++count[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
  obj.zstart = count;
  obj.zids.resize(count.back());
  for (std::uint32_t i : inBuckets) {
    const int b1 = bucketOf(obj.zlo[i], obj.z0, obj.zscale, obj.zbuckets);
    const int b2 = bucketOf(obj.zhi[i], obj.z0, obj.zscale, obj.zbuckets);
    for (int b = b1; b <= b2; ++b) obj.zids[count[static_cast<std::size_t>(b)]++] = i;
  }
}

ObjectCrossSections& objectOf(const MeshAndPictures& mesh, PointInMesh& pim, int objID) {
  const auto index = static_cast<std::size_t>(objID);
  if (pim.objects.size() <= index) pim.objects.resize(std::max(index + 1, static_cast<std::size_t>(mesh.objs)));
  ObjectCrossSections& obj = pim.objects[index];
  if (!obj.prepared) prepareObject(mesh, obj, objID);
  return obj;
}

// The faces that can give a segment at pz, in face order.
void candidateFaces(const ObjectCrossSections& obj, double pz, std::vector<std::uint32_t>& out) {
  out.clear();
  if (!finite(pz)) {
    for (std::size_t i = 0; i < obj.cuts.size(); ++i) out.push_back(static_cast<std::uint32_t>(i));
    return;
  }
  auto inRange = [&](std::uint32_t i) { return obj.zlo[i] <= pz && pz <= obj.zhi[i]; };
  if (obj.zbuckets > 0 && pz >= obj.zmin && pz <= obj.zmax) {
    const auto b = static_cast<std::size_t>(bucketOf(pz, obj.z0, obj.zscale, obj.zbuckets));
    for (std::uint32_t k = obj.zstart[b]; k < obj.zstart[b + 1]; ++k)
      if (inRange(obj.zids[k])) out.push_back(obj.zids[k]);
    for (std::uint32_t i : obj.zlong)
      if (inRange(i)) out.push_back(i);
  }
  out.insert(out.end(), obj.zalways.begin(), obj.zalways.end());
  std::sort(out.begin(), out.end());
}

// ---- rays ------------------------------------------------------------------------------------

bool crossesRay(const CrossSectionSegment& s, double px, double py, double dx, double dy) {
  const double t = (px - s.slope * py - s.intercept) / (s.slope * dy - dx);
  if (!(t >= 0)) return false;
  const double yp = py + dy * t;
  return std::min(s.y1, s.y2) <= yp && yp <= std::max(s.y1, s.y2);
}

// The coordinate that stays constant along a ray: dy * x - dx * y.
double across(double x, double y, double dx, double dy) { return dy * x - dx * y; }

// Buckets the segments of a cross-section by their span across one ray. The span of a segment,
// widened by its margin, holds the point of every query that its crossing test can pass.
//
// Why: along the ray q = dy * x - dx * y is constant, and on the segment's line q(y) = D * y +
// dy * c with D = m * dy - dx, the test's denominator. When the computed test passes, its
// computed y' lies in [y1, y2], and the exact crossing y* (where q(y*) is the point's q) differs
// from y' by err with |D| * err <= about 6u (|px| + |m| |py| + |c|) + 2u (|m| + 1) |y'| (u the
// unit roundoff, 1.1e-16). So the point's q lies within |D| * err of q([y1, y2]). For points
// within `bound` of the origin on x and y the margin below exceeds that, and the rounding of q
// and of the span's ends, more than a thousand times over; other points are tested against every
// segment.
void buildRayIndex(const std::vector<CrossSectionSegment>& segs, double bound, double dx, double dy, RayIndex& index) {
  std::vector<std::uint32_t> kept;
  std::vector<double> lo(segs.size()), hi(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const CrossSectionSegment& s = segs[i];
    const auto id = static_cast<std::uint32_t>(i);
    if (!finite(s.slope) || !finite(s.intercept) || !finite(s.y1) || !finite(s.y2)) {
      index.always.push_back(id);
      continue;
    }
    // a ray parallel to the segment gets an infinite or undefined parameter: never crossed
    if (s.slope * dy - dx == 0) continue;
    const double y = std::max({bound, std::fabs(s.y1), std::fabs(s.y2)});
    const double margin = 1e-11 * ((std::fabs(s.slope) + 2) * y + std::fabs(s.intercept));
    const double q1 = across(s.slope * s.y1 + s.intercept, s.y1, dx, dy);
    const double q2 = across(s.slope * s.y2 + s.intercept, s.y2, dx, dy);
    lo[i] = std::min(q1, q2) - margin;
    hi[i] = std::max(q1, q2) + margin;
    if (!finite(lo[i]) || !finite(hi[i])) {
      index.always.push_back(id);
      continue;
    }
    kept.push_back(id);
  }
  index.buckets = 0;
  if (kept.empty()) return;
  index.qmin = std::numeric_limits<double>::infinity();
  index.qmax = -index.qmin;
  for (std::uint32_t i : kept) {
    index.qmin = std::min(index.qmin, lo[i]);
    index.qmax = std::max(index.qmax, hi[i]);
  }
  index.buckets = static_cast<int>(std::clamp<std::size_t>(kept.size(), 1, kMaxBuckets));
  index.q0 = index.qmin;
  index.scale = index.qmax > index.qmin ? index.buckets / (index.qmax - index.qmin) : 0;
  if (!finite(index.scale)) index.scale = 0;
  std::vector<std::uint32_t> count(static_cast<std::size_t>(index.buckets) + 1, 0);
  std::vector<std::uint32_t> inBuckets;
  for (std::uint32_t i : kept) {
    const int b1 = bucketOf(lo[i], index.q0, index.scale, index.buckets);
    const int b2 = bucketOf(hi[i], index.q0, index.scale, index.buckets);
    if (b2 - b1 >= kMaxSpan) {
      index.always.push_back(i);
      continue;
    }
    inBuckets.push_back(i);
    for (int b = b1; b <= b2; ++b) ++count[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
  index.start = count;
  index.ids.resize(count.back());
  for (std::uint32_t i : inBuckets) {
    const int b1 = bucketOf(lo[i], index.q0, index.scale, index.buckets);
    const int b2 = bucketOf(hi[i], index.q0, index.scale, index.buckets);
    for (int b = b1; b <= b2; ++b) index.ids[count[static_cast<std::size_t>(b)]++] = i;
  }
}

// parity of the crossings of ray r from (px, py); `useIndex`: the cross-section is indexed and
// the point lies within the bound of the index
bool oddCrossings(const plane& pl, bool useIndex, int r, double px, double py) {
  const double dx = kRayDx[r], dy = kRayDy[r];
  const auto& segs = pl.p;
  bool odd = false;
  if (!useIndex) {
    for (const CrossSectionSegment& s : segs)
      if (crossesRay(s, px, py, dx, dy)) odd = !odd;
    return odd;
  }
  const RayIndex& index = pl.rays[static_cast<std::size_t>(r)];
  const double q = across(px, py, dx, dy);
  if (index.buckets > 0 && q >= index.qmin && q <= index.qmax) {
    const auto b = static_cast<std::size_t>(bucketOf(q, index.q0, index.scale, index.buckets));
    for (std::uint32_t k = index.start[b]; k < index.start[b + 1]; ++k)
      if (crossesRay(segs[index.ids[k]], px, py, dx, dy)) odd = !odd;
  }
  for (std::uint32_t i : index.always)
    if (crossesRay(segs[i], px, py, dx, dy)) odd = !odd;
  return odd;
}

std::uint64_t levelKey(double z) { return std::bit_cast<std::uint64_t>(z == 0 ? 0.0 : z); }

// The cross-section of an object at height pz, cut when not cached; nullptr when the object
// provably has none there: a height that equals nothing (NaN), or one outside the heights at
// which any of its faces can give a segment.
plane* crossSectionAt(const MeshAndPictures& mesh, PointInMesh& pim, int objID, double pz) {
  if (std::isnan(pz)) return nullptr;
  ObjectCrossSections& obj = objectOf(mesh, pim, objID);
  if (obj.zalways.empty() && !(obj.zbuckets > 0 && pz >= obj.zmin && pz <= obj.zmax)) return nullptr;
  const std::uint64_t key = levelKey(pz);
  auto& recent = pim.recent;
  if (recent.empty()) recent.resize(std::size_t{1} << kRecentBits);
  PointInMesh::Recent& slot =
      recent[((key + static_cast<std::uint64_t>(objID)) * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
  if (slot.key == key && slot.object == static_cast<std::uint32_t>(objID)) return &obj.planes[slot.plane];
  std::uint32_t at;
  auto it = obj.byLevel.find(key);
  if (it != obj.byLevel.end()) {
    at = it->second;
  } else {
    planeAnalyze(mesh, pim, pz, objID);
    at = static_cast<std::uint32_t>(obj.planes.size() - 1);
    obj.byLevel.emplace(key, at);
  }
  slot.key = key;
  slot.object = static_cast<std::uint32_t>(objID);
  slot.plane = at;
  plane& pl = obj.planes[at];
  if (!pl.indexed && pl.p.size() >= kIndexedSegments) {
    for (int r = 0; r < 3; ++r)
      buildRayIndex(pl.p, obj.queryBound, kRayDx[r], kRayDy[r], pl.rays[static_cast<std::size_t>(r)]);
    pl.indexed = true;
  }
  return &pl;
}

}  // namespace

int planeAnalyze(const MeshAndPictures& mesh, PointInMesh& pim, double pz, int objID) {
  ObjectCrossSections& obj = objectOf(mesh, pim, objID);
  plane pl;
  pl.level = pz;
  std::vector<std::uint32_t> candidates;
  candidateFaces(obj, pz, candidates);
  CrossSectionSegment s;
  for (std::uint32_t i : candidates)
    if (segmentAt(obj.cuts[i], pz, s)) pl.p.push_back(s);
  obj.planes.push_back(std::move(pl));
  return static_cast<int>(obj.planes.size());
}

bool polyAnalyze(const MeshAndPictures& mesh, PointInMesh& pim, const std::array<double, 3>& pointi) {
  const double px = pointi[0], py = pointi[1], pz = pointi[2];
  for (int o = 0; o < mesh.objs; ++o) {
    plane* pl = crossSectionAt(mesh, pim, o, pz);
    if (!pl || pl->p.empty()) continue;
    const double bound = pim.objects[static_cast<std::size_t>(o)].queryBound;
    const bool useIndex = pl->indexed && std::fabs(px) <= bound && std::fabs(py) <= bound;
    // all three counts must be odd: stop at the first even one
    if (oddCrossings(*pl, useIndex, 0, px, py) && oddCrossings(*pl, useIndex, 1, px, py) &&
        oddCrossings(*pl, useIndex, 2, px, py))
      return true;
  }
  return false;
}

const std::vector<plane>& planeArr(const PointInMesh& pim, int objID) {
  static const std::vector<plane> none;
  if (objID < 0) return none;
  const auto& objects = pim.objects;
  const auto index = static_cast<std::size_t>(objID);
  return index < objects.size() ? objects[index].planes : none;
}

}  // namespace kelvaro
