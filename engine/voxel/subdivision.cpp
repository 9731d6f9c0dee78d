#include "engine/voxel/subdivision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/format.h"
#include "engine/helpers.h"
#include "engine/stages.h"
#include "engine/voxel/solidity.h"

namespace kelvaro {
namespace {

struct Tri {
  vertex a, b, c;
  textureCoordinate ta, tb, tc;
};

double edgeLength(const vertex& p, const vertex& q) {
  double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
  return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

vertex mid(const vertex& p, const vertex& q) {
  return {(p.x + q.x) * 0.5, (p.y + q.y) * 0.5, (p.z + q.z) * 0.5};
}
textureCoordinate mid(const textureCoordinate& p, const textureCoordinate& q) {
  return {(p.u + q.u) * 0.5, (p.v + q.v) * 0.5};
}

InterpolatedFace leaf(const Tri& t, const face& source) {
  InterpolatedFace f;
  f.a = t.a;
  f.b = t.b;
  f.c = t.c;
  f.ta = t.ta;
  f.tb = t.tb;
  f.tc = t.tc;
  f.g = {(t.a.x + t.b.x + t.c.x) / 3, (t.a.y + t.b.y + t.c.y) / 3, (t.a.z + t.b.z + t.c.z) / 3};
  f.source = &source;
  return f;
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
    for (const Tri& p : pieces) emit(leaf(p, source));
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
    emit(whole);
    return;
  }
  bta(Tri{f.a, f.b, f.c, f.ta, f.tb, f.tc}, 0, limit, f, emit);
}

const InterpolationArr* built(const RunState& run) {
  const VoxelScratch* scratch = findVoxelScratch(run);
  if (!scratch || !scratch->interpolationArr.built) return nullptr;
  return &scratch->interpolationArr;
}

}  // namespace

bool densityCheck(const vertex& a, const vertex& b, const vertex& c, double limit) {
  if (edgeLength(a, b) > limit) return false;
  if (edgeLength(b, c) > limit) return false;
  if (edgeLength(c, a) > limit) return false;
  return true;
}

void interpolateFaces(RunState& run) {
  InterpolationArr& arr = voxelScratch(run).interpolationArr;
  arr.requiredDensity = interpolationRequiredDensityStuds / run.univScale;
  arr.counts.assign(run.faces.size(), 0);
  arr.built = true;

  std::int64_t total = 0;
  for (const auto& object : run.faces) total += static_cast<std::int64_t>(object.size());
  std::int64_t done = 0;
  for (std::size_t o = 0; o < run.faces.size(); ++o) {
    std::size_t count = 0;
    auto tally = [&count](const InterpolatedFace&) { ++count; };
    for (const face& f : run.faces[o]) {
      subdivide(f, arr.requiredDensity, tally);
      ++done;
      if (done > 1 && progressDue(run)) {
        double p = static_cast<double>(done * 10000 / total) / 100;
        run.out.write("Interpolated " + formatV(p) + "% of geometry\n");
      }
    }
    arr.counts[o] = count;
  }
  run.out.line("Interpolated 100.0% of geometry");
  run.out.line("");
}

std::size_t interpolatedObjectCount(const RunState& run) {
  const InterpolationArr* arr = built(run);
  return arr ? std::min(arr->counts.size(), run.faces.size()) : 0;
}

std::size_t interpolatedFaceCount(const RunState& run, std::size_t object) {
  const InterpolationArr* arr = built(run);
  if (!arr || object >= interpolatedObjectCount(run)) return 0;
  return arr->counts[object];
}

void forEachInterpolatedFace(const RunState& run, std::size_t object, const InterpolatedFaceVisitor& visit) {
  const InterpolationArr* arr = built(run);
  if (!arr || object >= interpolatedObjectCount(run)) return;
  std::size_t index = 0;
  auto emit = [&](const InterpolatedFace& f) { visit(index++, f); };
  for (const face& f : run.faces[object]) subdivide(f, arr->requiredDensity, emit);
}

std::vector<face> interpolatedFaces(const RunState& run, std::size_t object) {
  std::vector<face> out;
  out.reserve(interpolatedFaceCount(run, object));
  forEachInterpolatedFace(run, object, [&](std::size_t, const InterpolatedFace& f) {
    out.push_back(face{f.a, f.b, f.c, f.ta, f.tb, f.tc, f.g, f.m()});
  });
  return out;
}

}  // namespace kelvaro
