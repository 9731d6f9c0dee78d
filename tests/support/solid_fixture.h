#pragma once
// Small meshes and run set-ups for the solidity and orientation tests. Meshes are built straight
// into RunState::faces, as the importers leave them.
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/import/transforms.h"
#include "engine/run/run.h"
#include "engine/voxel/solidity.h"
#include "support/testing.h"

namespace kelvaro::solidtest {

inline face tri(vertex a, vertex b, vertex c, std::int32_t material = 0) {
  face f;
  f.a = a;
  f.b = b;
  f.c = c;
  f.g = {(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  f.m = material;
  return f;
}

// two triangles of the quad p0 p1 p2 p3 (in order around it)
inline void quad(std::vector<face>& out, vertex p0, vertex p1, vertex p2, vertex p3) {
  out.push_back(tri(p0, p1, p2));
  out.push_back(tri(p0, p2, p3));
}

// the 12 triangles of the box [lo, hi]
inline void box(std::vector<face>& out, vertex lo, vertex hi) {
  const double x0 = lo.x, y0 = lo.y, z0 = lo.z, x1 = hi.x, y1 = hi.y, z1 = hi.z;
  quad(out, {x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0});  // z = z0
  quad(out, {x0, y0, z1}, {x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1});  // z = z1
  quad(out, {x0, y0, z0}, {x0, y1, z0}, {x0, y1, z1}, {x0, y0, z1});  // x = x0
  quad(out, {x1, y0, z0}, {x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0});  // x = x1
  quad(out, {x0, y0, z0}, {x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0});  // y = y0
  quad(out, {x0, y1, z0}, {x1, y1, z0}, {x1, y1, z1}, {x0, y1, z1});  // y = y1
}

// a prism: the polygon (x, y points, in order) extruded from z0 to z1; the caps are fans, which
// suits convex pieces and polygons whose fan from the first point stays inside
inline void prism(std::vector<face>& out, const std::vector<std::array<double, 2>>& polygon, double z0, double z1) {
  const std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    const auto& p = polygon[i];
    const auto& q = polygon[(i + 1) % n];
    quad(out, {p[0], p[1], z0}, {q[0], q[1], z0}, {q[0], q[1], z1}, {p[0], p[1], z1});
  }
  for (std::size_t i = 1; i + 1 < n; ++i) {
    out.push_back(tri({polygon[0][0], polygon[0][1], z0}, {polygon[i][0], polygon[i][1], z0},
                      {polygon[i + 1][0], polygon[i + 1][1], z0}));
    out.push_back(tri({polygon[0][0], polygon[0][1], z1}, {polygon[i + 1][0], polygon[i + 1][1], z1},
                      {polygon[i][0], polygon[i][1], z1}));
  }
}

// a torus around the z axis through (cx, cy, cz): major radius R, tube radius r
inline void torus(std::vector<face>& out, vertex centre, double R, double r, int around, int tube) {
  const double pi = 3.141592653589793;
  auto at = [&](int i, int j) {
    double u = 2 * pi * i / around, v = 2 * pi * j / tube;
    double rho = R + r * std::cos(v);
    return vertex{centre.x + rho * std::cos(u), centre.y + rho * std::sin(u), centre.z + r * std::sin(v)};
  };
  for (int i = 0; i < around; ++i)
    for (int j = 0; j < tube; ++j) quad(out, at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
}

// The importers' tiny fixed turn, which takes faces off the axes; centroids are recomputed.
inline void perturb(std::vector<std::vector<face>>& objects) {
  for (auto& object : objects)
    for (face& f : object) {
      std::vector<vertex> corners{f.a, f.b, f.c};
      kelvaro::perturb(corners);
      f = tri(corners[0], corners[1], corners[2], f.m);
    }
}

// A clock that moves on by `step` every time it is read (to see throttled progress lines).
class SteppingClock final : public Clock {
 public:
  explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
  TimePoint now() const override {
    t_ += step_;
    return t_;
  }
  LocalTime local(TimePoint) const override { return testing::fixedLocalTime(); }

 private:
  std::chrono::milliseconds step_;
  mutable TimePoint t_{};
};

// A run with a domain of the given size in studs, model units equal to studs (univScale 1, no
// offsets) unless changed, and its grids allocated; beside it the voxelisation's scratch, which
// the run driver owns as this fixture does and hands to the stages.
struct SolidRun {
  CaptureConsole out;
  std::unique_ptr<Clock> clock;
  MtRandom rng{100};
  std::unique_ptr<RunState> state;
  VoxelScratch scratch;
  RunState& run() { return *state; }

  explicit SolidRun(std::unique_ptr<Clock> c = nullptr)
      : clock(c ? std::move(c) : std::unique_ptr<Clock>(new FixedClock(TimePoint{}, testing::fixedLocalTime()))),
        state(std::make_unique<RunState>(out, *clock, rng)) {}

  // sizes the domain and allocates the grids for the run's settings
  void domain(int domx, int domy, int domz, double univScale = 1) {
    RunState& r = run();
    r.domx = domx;
    r.domy = domy;
    r.domz = domz;
    r.univScale = univScale;
    allocateGrids(r);
  }
  void mesh(std::vector<std::vector<face>> objects) {
    run().faces = std::move(objects);
    run().objs = static_cast<int>(run().faces.size());
  }
};

}  // namespace kelvaro::solidtest
