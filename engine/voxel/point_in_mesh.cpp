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
// heights with fewer objects are tested object by object
constexpr std::size_t kIndexedObjects = 8;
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

// Buckets `items`, each with the finite range [lo[i], hi[i]], over the whole of their ranges into
// the number of buckets `bucketsFor` (min, max, items) gives; an item that would span more than
// kMaxSpan buckets goes to `wide` instead. The buckets list their items in the order given.
template <class BucketsFor>
void buildIntervalIndex(IntervalIndex& index, const std::vector<std::uint32_t>& items, const std::vector<double>& lo,
                        const std::vector<double>& hi, BucketsFor bucketsFor, std::vector<std::uint32_t>& wide) {
  index = {};
  if (items.empty()) return;
  index.min = std::numeric_limits<double>::infinity();
  index.max = -index.min;
  for (std::uint32_t i : items) {
    index.min = std::min(index.min, lo[i]);
    index.max = std::max(index.max, hi[i]);
  }
  index.buckets = std::clamp(bucketsFor(index.min, index.max, items), 1, kMaxBuckets);
  index.origin = index.min;
  index.scale = index.max > index.min ? index.buckets / (index.max - index.min) : 0;
  if (!finite(index.scale)) index.scale = 0;
  // count, prefix sum, fill
  std::vector<std::uint32_t> count(static_cast<std::size_t>(index.buckets) + 1, 0);
  std::vector<std::uint32_t> inBuckets;
  for (std::uint32_t i : items) {
    const int b1 = bucketOf(lo[i], index.origin, index.scale, index.buckets);
    const int b2 = bucketOf(hi[i], index.origin, index.scale, index.buckets);
    if (b2 - b1 >= kMaxSpan) {
      wide.push_back(i);
      continue;
    }
    inBuckets.push_back(i);
    for (int b = b1; b <= b2; ++b) ++count[static_cast<std::size_t>(b) + 1];
  }
  for (std::size_t b = 1; b < count.size(); ++b) count[b] += count[b - 1];
  index.start = count;
  index.ids.resize(count.back());
  for (std::uint32_t i : inBuckets) {
    const int b1 = bucketOf(lo[i], index.origin, index.scale, index.buckets);
    const int b2 = bucketOf(hi[i], index.origin, index.scale, index.buckets);
    for (int b = b1; b <= b2; ++b) index.ids[count[static_cast<std::size_t>(b)]++] = i;
  }
}

// Buckets about as high as the items are on average, so that an item falls in a few of them
// (one bucket per item would leave the items of a mesh that is wide across z in many buckets
// each, and so in the list every cut searches). At most four per item.
int bucketsByMeanHeight(double min, double max, const std::vector<std::uint32_t>& items, const std::vector<double>& lo,
                        const std::vector<double>& hi) {
  double heights = 0;
  for (std::uint32_t i : items) heights += hi[i] - lo[i];
  const double mean = heights / static_cast<double>(items.size());
  const std::size_t most = std::min<std::size_t>(4 * items.size(), kMaxBuckets);
  const double wanted = mean > 0 ? (max - min) / mean : static_cast<double>(most);
  return static_cast<int>(wanted >= static_cast<double>(most)
                              ? most
                              : std::max<std::size_t>(1, static_cast<std::size_t>(wanted >= 1 ? wanted : 1)));
}

// one bucket per item
int bucketPerItem(double, double, const std::vector<std::uint32_t>& items) {
  return static_cast<int>(std::min<std::size_t>(items.size(), kMaxBuckets));
}

// Prepares every object with faces: the faces' cuts, and the faces of all objects by height.
void prepare(const MeshAndPictures& mesh, PointInMesh& pim) {
  pim.prepared = true;
  pim.slotOf.assign(mesh.faces.size(), -1);
  std::size_t total = 0;
  for (const std::vector<face>& faces : mesh.faces) total += faces.size();
  pim.zlo.assign(total, 0);
  pim.zhi.assign(total, 0);
  std::vector<std::uint32_t> bounded;
  double extent = 1;
  std::uint32_t next = 0;  // the number of the next face among all objects' faces
  for (std::size_t o = 0; o < mesh.faces.size(); ++o) {
    const std::vector<face>& faces = mesh.faces[o];
    if (faces.empty()) continue;  // an object without faces is never cut
    pim.slotOf[o] = static_cast<std::int32_t>(pim.objects.size());
    ObjectCrossSections& obj = pim.objects.emplace_back();
    obj.firstFace = next;
    reserveLarge(obj.cuts, faces.size());  // on huge pages where it is large
    obj.cuts.resize(faces.size());
    for (std::size_t i = 0; i < faces.size(); ++i, ++next) {
      const face& f = faces[i];
      for (const vertex* v : {&f.a, &f.b, &f.c})
        extent = std::max({extent, std::fabs(v->x), std::fabs(v->y), std::fabs(v->z)});
      obj.cuts[i] = cutOf(f);
      bool never = false;
      if (!boundedHeights(obj.cuts[i], f, pim.zlo[next], pim.zhi[next], never))
        obj.zalways.push_back(static_cast<std::uint32_t>(i));
      else if (!never) bounded.push_back(next);
    }
    if (!obj.zalways.empty()) pim.everyHeight.push_back(static_cast<std::uint32_t>(pim.objects.size() - 1));
  }
  pim.queryBound = finite(extent) ? 8 * extent : 0;
  buildIntervalIndex(
      pim.heights, bounded, pim.zlo, pim.zhi,
      [&](double min, double max, const auto& items) { return bucketsByMeanHeight(min, max, items, pim.zlo, pim.zhi); },
      pim.heightsLong);
}

ObjectCrossSections* objectOf(const MeshAndPictures& mesh, PointInMesh& pim, int objID) {
  if (!pim.prepared) prepare(mesh, pim);
  const auto index = static_cast<std::size_t>(objID);
  if (objID < 0 || index >= pim.slotOf.size() || pim.slotOf[index] < 0) return nullptr;
  return &pim.objects[static_cast<std::size_t>(pim.slotOf[index])];
}

// The faces of all objects with proven bounded heights that can give a segment at pz (finite),
// by their numbers among all objects' faces, in order.
void facesAt(const PointInMesh& pim, double pz, std::vector<std::uint32_t>& out) {
  out.clear();
  if (!pim.heights.covers(pz)) return;
  auto inRange = [&](std::uint32_t i) { return pim.zlo[i] <= pz && pz <= pim.zhi[i]; };
  for (std::uint32_t i : pim.heights.at(pz))
    if (inRange(i)) out.push_back(i);
  for (std::uint32_t i : pim.heightsLong)
    if (inRange(i)) out.push_back(i);
  std::sort(out.begin(), out.end());
}

// The faces of one object that can give a segment at pz, in face order: of `atHeight` (facesAt's
// list, or the part of it that is this object's) those of the object, and the faces cut at every
// height; every face at a height that is not finite.
void candidateFaces(const ObjectCrossSections& obj, double pz, std::span<const std::uint32_t> atHeight,
                    std::vector<std::uint32_t>& out) {
  out.clear();
  if (!finite(pz)) {
    for (std::size_t i = 0; i < obj.cuts.size(); ++i) out.push_back(static_cast<std::uint32_t>(i));
    return;
  }
  const std::uint32_t first = obj.firstFace, end = first + static_cast<std::uint32_t>(obj.cuts.size());
  for (std::uint32_t i : atHeight)
    if (i >= first && i < end) out.push_back(i - first);
  if (obj.zalways.empty()) return;
  const auto bounded = static_cast<std::ptrdiff_t>(out.size());
  out.insert(out.end(), obj.zalways.begin(), obj.zalways.end());
  std::inplace_merge(out.begin(), out.begin() + bounded, out.end());
}

// Appends the cross-section of an object at pz, cut from the candidate faces, to its list.
void cutAt(ObjectCrossSections& obj, double pz, const std::vector<std::uint32_t>& candidates) {
  plane pl;
  pl.level = pz;
  CrossSectionSegment s;
  for (std::uint32_t i : candidates)
    if (segmentAt(obj.cuts[i], pz, s)) pl.p.push_back(s);
  obj.planes.push_back(std::move(pl));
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

// What a ray's crossing test can make of a segment: it never crosses it, it may cross it only
// for a point whose coordinate across the ray lies in [lo, hi], or it is tested on every query.
enum class SpanKind { never, span, always };

// The span across the ray (dx, dy) of a segment, widened by its margin: it holds the point of
// every query that its crossing test can pass.
//
// Why: along the ray q = dy * x - dx * y is constant, and on the segment's line q(y) = D * y +
// dy * c with D = m * dy - dx, the test's denominator. When the computed test passes, its
// computed y' lies in [y1, y2], and the exact crossing y* (where q(y*) is the point's q) differs
// from y' by err with |D| * err <= about 6u (|px| + |m| |py| + |c|) + 2u (|m| + 1) |y'| (u the
// unit roundoff, 1.1e-16). So the point's q lies within |D| * err of q([y1, y2]). For points
// within `bound` of the origin on x and y the margin below exceeds that, and the rounding of q
// and of the span's ends, more than a thousand times over; other points are tested against every
// segment.
SpanKind segmentSpan(const CrossSectionSegment& s, double bound, double dx, double dy, double& lo, double& hi) {
  if (!finite(s.slope) || !finite(s.intercept) || !finite(s.y1) || !finite(s.y2)) return SpanKind::always;
  // a ray parallel to the segment gets an infinite or undefined parameter: never crossed
  if (s.slope * dy - dx == 0) return SpanKind::never;
  const double y = std::max({bound, std::fabs(s.y1), std::fabs(s.y2)});
  const double margin = 1e-11 * ((std::fabs(s.slope) + 2) * y + std::fabs(s.intercept));
  const double q1 = across(s.slope * s.y1 + s.intercept, s.y1, dx, dy);
  const double q2 = across(s.slope * s.y2 + s.intercept, s.y2, dx, dy);
  lo = std::min(q1, q2) - margin;
  hi = std::max(q1, q2) + margin;
  return finite(lo) && finite(hi) ? SpanKind::span : SpanKind::always;
}

// Buckets the segments of a cross-section by their span across one ray.
void buildRayIndex(const std::vector<CrossSectionSegment>& segs, double bound, double dx, double dy, RayIndex& index) {
  std::vector<std::uint32_t> kept;
  std::vector<double> lo(segs.size()), hi(segs.size());
  for (std::size_t i = 0; i < segs.size(); ++i) {
    const SpanKind kind = segmentSpan(segs[i], bound, dx, dy, lo[i], hi[i]);
    if (kind == SpanKind::always) index.always.push_back(static_cast<std::uint32_t>(i));
    else if (kind == SpanKind::span) kept.push_back(static_cast<std::uint32_t>(i));
  }
  buildIntervalIndex(index.spans, kept, lo, hi, bucketPerItem, index.always);
}

// The span across each ray of all the segments of a cross-section, [lo, hi] per ray; infinite
// when some segment is tested on every query, empty (lo > hi) when the ray crosses none.
std::array<double, 6> crossSectionSpans(const std::vector<CrossSectionSegment>& segs, double bound) {
  const double inf = std::numeric_limits<double>::infinity();
  std::array<double, 6> spans{inf, -inf, inf, -inf, inf, -inf};
  for (int r = 0; r < 3; ++r) {
    double& lo = spans[static_cast<std::size_t>(2 * r)];
    double& hi = spans[static_cast<std::size_t>(2 * r + 1)];
    for (const CrossSectionSegment& s : segs) {
      double a = 0, b = 0;
      const SpanKind kind = segmentSpan(s, bound, kRayDx[r], kRayDy[r], a, b);
      if (kind == SpanKind::always) {
        lo = -inf;
        hi = inf;
        break;
      }
      if (kind == SpanKind::never) continue;
      lo = std::min(lo, a);
      hi = std::max(hi, b);
    }
  }
  return spans;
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
  if (index.spans.covers(q))
    for (std::uint32_t i : index.spans.at(q))
      if (crossesRay(segs[i], px, py, dx, dy)) odd = !odd;
  for (std::uint32_t i : index.always)
    if (crossesRay(segs[i], px, py, dx, dy)) odd = !odd;
  return odd;
}

std::uint64_t levelKey(double z) { return std::bit_cast<std::uint64_t>(z == 0 ? 0.0 : z); }

// The cross-section of an object at height pz, cut from its candidate faces there when not
// cached, and indexed when it is large.
std::uint32_t crossSectionAt(PointInMesh& pim, ObjectCrossSections& obj, double pz,
                             const std::vector<std::uint32_t>& candidates) {
  const std::uint64_t key = levelKey(pz);
  std::uint32_t at;
  auto it = obj.byLevel.find(key);
  if (it != obj.byLevel.end()) {
    at = it->second;
  } else {
    cutAt(obj, pz, candidates);
    at = static_cast<std::uint32_t>(obj.planes.size() - 1);
    obj.byLevel.emplace(key, at);
  }
  plane& pl = obj.planes[at];
  if (!pl.indexed && pl.p.size() >= kIndexedSegments) {
    for (int r = 0; r < 3; ++r)
      buildRayIndex(pl.p, pim.queryBound, kRayDx[r], kRayDy[r], pl.rays[static_cast<std::size_t>(r)]);
    pl.indexed = true;
  }
  return at;
}

// The objects with segments at height pz (not NaN), each cut there; found once per height.
const LevelObjects& objectsAt(PointInMesh& pim, double pz) {
  const std::uint64_t key = levelKey(pz);
  if (pim.recent.empty()) pim.recent.resize(std::size_t{1} << kRecentBits);
  PointInMesh::Recent& slot = pim.recent[(key * 0x9E3779B97F4A7C15ull) >> (64 - kRecentBits)];
  if (slot.key == key) return pim.levels[slot.level];
  auto [it, fresh] = pim.levelAt.try_emplace(key, static_cast<std::uint32_t>(pim.levels.size()));
  slot.key = key;
  slot.level = it->second;
  if (!fresh) return pim.levels[it->second];

  // the objects some face of which can give a segment at pz, in object order, each with its
  // candidate faces
  std::vector<std::uint32_t> faces, candidates;
  if (finite(pz)) facesAt(pim, pz, faces);
  LevelObjects level;
  auto visit = [&](std::uint32_t k, std::span<const std::uint32_t> own) {
    ObjectCrossSections& obj = pim.objects[k];
    candidateFaces(obj, pz, own, candidates);
    const std::uint32_t at = crossSectionAt(pim, obj, pz, candidates);
    if (obj.planes[at].p.empty()) return;
    level.objects.push_back(k);
    level.planes.push_back(at);
    level.spans.push_back(crossSectionSpans(obj.planes[at].p, pim.queryBound));
  };
  // the faces are in object order: each object's run of them, merged with the objects cut at
  // every height
  std::size_t f = 0, e = 0;
  while (f < faces.size() || e < pim.everyHeight.size()) {
    std::uint32_t k;
    if (f < faces.size()) {
      const auto owner =
          std::upper_bound(pim.objects.begin(), pim.objects.end(), faces[f],
                           [](std::uint32_t i, const ObjectCrossSections& o) { return i < o.firstFace; });
      k = static_cast<std::uint32_t>(owner - pim.objects.begin() - 1);
      if (e < pim.everyHeight.size() && pim.everyHeight[e] < k) k = pim.everyHeight[e];
    } else {
      k = pim.everyHeight[e];
    }
    std::size_t run = f;
    const std::uint32_t end = pim.objects[k].firstFace + static_cast<std::uint32_t>(pim.objects[k].cuts.size());
    while (run < faces.size() && faces[run] < end) ++run;
    visit(k, std::span<const std::uint32_t>(faces.data() + f, run - f));
    f = run;
    if (e < pim.everyHeight.size() && pim.everyHeight[e] == k) ++e;
  }
  // many objects at this height: bucketed by their span across the ray (0, -1), that is by -x
  if (level.objects.size() >= kIndexedObjects) {
    std::vector<std::uint32_t> items;
    std::vector<double> lo(level.objects.size()), hi(level.objects.size());
    for (std::size_t k = 0; k < level.objects.size(); ++k) {
      lo[k] = level.spans[k][4];
      hi[k] = level.spans[k][5];
      if (!finite(lo[k]) || !finite(hi[k])) level.wide.push_back(static_cast<std::uint32_t>(k));
      else if (lo[k] <= hi[k]) items.push_back(static_cast<std::uint32_t>(k));
    }
    buildIntervalIndex(level.byX, items, lo, hi, bucketPerItem, level.wide);
    std::sort(level.wide.begin(), level.wide.end());
  }
  pim.levels.push_back(std::move(level));
  return pim.levels.back();
}

// Whether the point is inside the object of level entry k (its spans hold the point when
// `spanned`, else untested): all three counts odd.
bool insideObject(const PointInMesh& pim, const LevelObjects& level, std::size_t k, double px, double py,
                  bool spanned) {
  const std::array<double, 6>& sp = level.spans[k];
  if (spanned) {
    const double q[3] = {across(px, py, kRayDx[0], kRayDy[0]), across(px, py, kRayDx[1], kRayDy[1]),
                         across(px, py, kRayDx[2], kRayDy[2])};
    for (std::size_t r = 0; r < 3; ++r)
      if (!(sp[2 * r] <= q[r] && q[r] <= sp[2 * r + 1])) return false;  // no segment crossed on this ray
  }
  const plane& pl = pim.objects[level.objects[k]].planes[level.planes[k]];
  const bool useIndex = pl.indexed && spanned;
  // all three counts must be odd: stop at the first even one
  return oddCrossings(pl, useIndex, 0, px, py) && oddCrossings(pl, useIndex, 1, px, py) &&
         oddCrossings(pl, useIndex, 2, px, py);
}

}  // namespace

std::span<const std::uint32_t> IntervalIndex::at(double v) const {
  const auto b = static_cast<std::size_t>(bucketOf(v, origin, scale, buckets));
  return {ids.data() + start[b], ids.data() + start[b + 1]};
}

int planeAnalyze(const MeshAndPictures& mesh, PointInMesh& pim, double pz, int objID) {
  ObjectCrossSections* obj = objectOf(mesh, pim, objID);
  if (!obj) return 0;  // an object without faces keeps no cross-sections
  std::vector<std::uint32_t> faces, candidates;
  if (finite(pz)) facesAt(pim, pz, faces);
  candidateFaces(*obj, pz, faces, candidates);
  cutAt(*obj, pz, candidates);
  return static_cast<int>(obj->planes.size());
}

bool polyAnalyze(const MeshAndPictures& mesh, PointInMesh& pim, const std::array<double, 3>& pointi) {
  const double px = pointi[0], py = pointi[1], pz = pointi[2];
  if (std::isnan(pz)) return false;  // a height that equals nothing has no cross-section
  if (!pim.prepared) prepare(mesh, pim);
  const LevelObjects& level = objectsAt(pim, pz);
  // the spans hold for points within the bound; others are tested against every object here
  const bool spanned = std::fabs(px) <= pim.queryBound && std::fabs(py) <= pim.queryBound;
  if (!spanned || level.objects.size() < kIndexedObjects) {
    for (std::size_t k = 0; k < level.objects.size(); ++k)
      if (insideObject(pim, level, k, px, py, spanned)) return true;
    return false;
  }
  const double qx = across(px, py, kRayDx[2], kRayDy[2]);
  if (level.byX.covers(qx))
    for (std::uint32_t k : level.byX.at(qx))
      if (insideObject(pim, level, k, px, py, true)) return true;
  for (std::uint32_t k : level.wide)
    if (insideObject(pim, level, k, px, py, true)) return true;
  return false;
}

const std::vector<plane>& planeArr(const PointInMesh& pim, int objID) {
  static const std::vector<plane> none;
  const auto index = static_cast<std::size_t>(objID);
  if (objID < 0 || index >= pim.slotOf.size() || pim.slotOf[index] < 0) return none;
  return pim.objects[static_cast<std::size_t>(pim.slotOf[index])].planes;
}

}  // namespace kelvaro
