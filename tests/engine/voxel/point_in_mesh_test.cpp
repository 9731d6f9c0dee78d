// The point-in-mesh test against a plain reference: cut every face, test every segment, search
// the cached cross-sections linearly. The indexed test must give the same answers and the same
// cross-sections, bit for bit, on random, axis-aligned and lattice-aligned meshes.
#include "engine/voxel/point_in_mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>

#include <gtest/gtest.h>

#include "engine/voxel/solidity.h"
#include "support/solid_fixture.h"

namespace kelvaro {
namespace {

using solidtest::box;
using solidtest::perturb;
using solidtest::SolidRun;
using solidtest::tri;

// ---- the reference, written straight from the algorithm -------------------------------------
struct RefPlane {
  double level = 0;
  std::vector<std::array<double, 4>> p;
};

struct Reference {
  const std::vector<std::vector<face>>* faces;
  int objs;
  std::vector<std::vector<RefPlane>> planeArr;
  std::vector<int> levels;

  Reference(const std::vector<std::vector<face>>& f, int objects)
      : faces(&f),
        objs(objects),
        planeArr(static_cast<std::size_t>(objects)),
        levels(static_cast<std::size_t>(objects), 0) {}

  static RefPlane cut(const std::vector<face>& object, double pz) {
    RefPlane pl;
    for (const face& f : object) {
      const vertex &a = f.a, &b = f.b, &c = f.c;
      double Nx = (a.y - b.y) * (a.z - c.z) - (a.z - b.z) * (a.y - c.y);
      double Ny = (a.z - b.z) * (a.x - c.x) - (a.x - b.x) * (a.z - c.z);
      double Nz = (a.x - b.x) * (a.y - c.y) - (a.y - b.y) * (a.x - c.x);
      double slope = -Ny / Nx;
      double intercept = (Nx * a.x + Ny * a.y + Nz * a.z - Nz * pz) / Nx;
      struct E {
        vertex s, d, e1, e2;
      } edges[3] = {{a, {a.x - b.x, a.y - b.y, a.z - b.z}, a, b},
                    {c, {a.x - c.x, a.y - c.y, a.z - c.z}, a, c},
                    {b, {b.x - c.x, b.y - c.y, b.z - c.z}, b, c}};
      std::vector<double> h;
      for (const E& e : edges) {
        double t = (e.s.x - slope * e.s.y - intercept) / (slope * e.d.y - e.d.x);
        double e1 = (e.e1.x - e.s.x) / e.d.x, e2 = (e.e2.x - e.s.x) / e.d.x;
        double hk = ((e1 <= t && t <= e2) || (e2 <= t && t <= e1)) ? e.s.y + e.d.y * t : 0;
        if (hk != 0) h.push_back(hk);
      }
      if (h.size() == 2) pl.p.push_back({slope, intercept, h[0], h[1]});
    }
    pl.level = pz;
    return pl;
  }

  int planeAnalyze(double pz, int o) {
    auto& list = planeArr[static_cast<std::size_t>(o)];
    list.push_back(cut((*faces)[static_cast<std::size_t>(o)], pz));
    return ++levels[static_cast<std::size_t>(o)];
  }

  bool polyAnalyze(const std::array<double, 3>& q) {
    const double px = q[0], py = q[1], pz = q[2];
    for (int o = 0; o < objs; ++o) {
      auto& list = planeArr[static_cast<std::size_t>(o)];
      const RefPlane* found = nullptr;
      for (const RefPlane& pl : list)
        if (!pl.p.empty() && pl.level == pz) {
          found = &pl;
          break;
        }
      if (!found) {
        levels[static_cast<std::size_t>(o)] = planeAnalyze(pz, o);
        found = &list[static_cast<std::size_t>(levels[static_cast<std::size_t>(o)] - 1)];
      }
      if (found->p.empty()) continue;
      const double dirs[3][2] = {{1, 1}, {-1, 1}, {0, -1}};
      bool allOdd = true;
      for (const auto& d : dirs) {
        int count = 0;
        for (const auto& s : found->p) {
          double t = (px - s[0] * py - s[1]) / (s[0] * d[1] - d[0]);
          double yp = py + d[1] * t;
          if (t >= 0 && std::min(s[2], s[3]) <= yp && yp <= std::max(s[2], s[3])) ++count;
        }
        if (count % 2 == 0) allOdd = false;
      }
      if (allOdd) return true;
    }
    return false;
  }
};

bool sameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Runs the same queries through both tests; then every cross-section the indexed test cut must
// equal the reference's cut at its height, segment for segment. Returns the number of
// cross-sections that were indexed.
std::size_t expectSameAnswers(std::vector<std::vector<face>> objects, const std::vector<std::array<double, 3>>& queries,
                              const char* what, int* insideCount = nullptr,
                              const std::function<void(const PointInMesh&)>& inspect = {}) {
  SolidRun sr;
  sr.mesh(objects);
  Reference ref(sr.run().faces, sr.run().objs);
  int inside = 0, mismatches = 0;
  for (std::size_t i = 0; i < queries.size(); ++i) {
    const bool want = ref.polyAnalyze(queries[i]);
    const bool got = polyAnalyze(sr.run(), sr.scratch.pointInMesh, queries[i]);
    inside += want ? 1 : 0;
    if (want != got && ++mismatches <= 5)
      ADD_FAILURE() << what << ": query " << i << " (" << queries[i][0] << ", " << queries[i][1] << ", "
                    << queries[i][2] << ") reference " << want << " indexed " << got;
  }
  EXPECT_EQ(mismatches, 0) << what;
  int badPlanes = 0;
  for (int o = 0; o < sr.run().objs; ++o) {
    for (const plane& pl : planeArr(sr.scratch.pointInMesh, o)) {
      RefPlane want = Reference::cut(sr.run().faces[static_cast<std::size_t>(o)], pl.level);
      bool same = pl.p.size() == want.p.size();
      for (std::size_t k = 0; same && k < want.p.size(); ++k) {
        const auto& seg = pl.p[k];
        same = sameBits(seg.slope, want.p[k][0]) && sameBits(seg.intercept, want.p[k][1]) &&
               sameBits(seg.y1, want.p[k][2]) && sameBits(seg.y2, want.p[k][3]);
      }
      if (!same && ++badPlanes <= 3) ADD_FAILURE() << what << ": cross-section at z = " << pl.level << " differs";
    }
  }
  EXPECT_EQ(badPlanes, 0) << what;
  if (insideCount) *insideCount = inside;
  if (inspect) inspect(sr.scratch.pointInMesh);

  // the fast paths were taken: big cross-sections are indexed, few segments and faces are
  // tested every time
  std::size_t indexed = 0, segments = 0, always = 0, faces = 0, everyHeight = 0;
  for (const auto& obj : sr.scratch.pointInMesh.objects) {
    faces += obj.cuts.size();
    everyHeight += obj.zalways.size();
    for (const plane& pl : obj.planes) {
      if (!pl.indexed) continue;
      ++indexed;
      segments += 3 * pl.p.size();
      for (const RayIndex& r : pl.rays) always += r.always.size();
    }
  }
  std::printf(
      "%s: %zu indexed cross-sections, %zu of %zu ray entries always tested, %zu of %zu faces cut at every height\n",
      what, indexed, always, segments, everyHeight, faces);
  // (axis-aligned faces as modelled cut no segments at all: nothing to index)
  if (segments > 0) {
    EXPECT_LE(always * 20, segments) << what;
  }
  return indexed;
}

// queries at a few shared heights (as the voxel passes ask) and at random ones
std::vector<std::array<double, 3>> randomQueries(std::mt19937_64& gen, int n, double lo, double hi,
                                                 const std::vector<double>& heights) {
  std::uniform_real_distribution<double> u(lo, hi);
  std::uniform_int_distribution<std::size_t> pick(0, heights.size() - 1);
  std::vector<std::array<double, 3>> q;
  for (int i = 0; i < n; ++i) q.push_back({u(gen), u(gen), (i % 4 == 3) ? u(gen) : heights[pick(gen)]});
  return q;
}

std::vector<double> evenHeights(double lo, double hi, double step) {
  std::vector<double> h;
  for (double z = lo; z <= hi; z += step) h.push_back(z);
  return h;
}

TEST(PointInMeshIndex, AgreesWithTheReferenceOnRandomTriangles) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> corner(0, 10), spread(-1.5, 1.5);
  std::vector<face> soup;
  for (int i = 0; i < 400; ++i) {
    vertex a{corner(gen), corner(gen), corner(gen)};
    soup.push_back(tri(a, {a.x + spread(gen), a.y + spread(gen), a.z + spread(gen)},
                       {a.x + spread(gen), a.y + spread(gen), a.z + spread(gen)}));
  }
  // a closed shape too, so that many answers are "inside"
  std::vector<face> shell;
  solidtest::torus(shell, {5, 5, 5}, 3, 1.5, 48, 24);
  std::vector<double> heights = evenHeights(-0.5, 10.5, 0.5);
  auto q = randomQueries(gen, 6000, -1, 11, heights);
  int inside = 0;
  EXPECT_GT(expectSameAnswers({soup}, q, "triangle soup"), 100u);
  EXPECT_GT(expectSameAnswers({shell}, q, "torus", &inside), 100u);
  EXPECT_GT(inside, 300);
  expectSameAnswers({soup, shell}, q, "two objects");
}

TEST(PointInMeshIndex, AgreesWithTheReferenceOnNearlyVerticalFaces) {
  // faces that nearly contain the z direction cut with a badly conditioned parameter, and
  // heights at and a few units of the last place around their corners
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> corner(0, 10), unit(-1, 1);
  std::vector<face> slivers;
  std::vector<double> heights;
  const double tilts[] = {1e-3, 1e-6, 1e-9, 1e-12, 1e-15, 0};
  for (int i = 0; i < 300; ++i) {
    const double e = tilts[i % 6];
    vertex a{corner(gen), corner(gen), corner(gen)};
    vertex b{a.x + e * unit(gen), a.y + e * unit(gen), a.z + 2 * unit(gen)};
    vertex c{a.x + unit(gen), a.y + unit(gen), a.z + unit(gen)};
    slivers.push_back(tri(a, b, c));
    for (double z : {a.z, b.z, c.z}) {
      heights.push_back(z);
      heights.push_back(std::nextafter(z, 100.0));
      heights.push_back(std::nextafter(std::nextafter(z, -100.0), -100.0));
      heights.push_back(z + 1e-9);
    }
  }
  std::uniform_real_distribution<double> u(-1, 11);
  std::uniform_int_distribution<std::size_t> pick(0, heights.size() - 1);
  std::vector<std::array<double, 3>> q;
  for (int i = 0; i < 8000; ++i) q.push_back({u(gen), u(gen), heights[pick(gen)]});
  expectSameAnswers({slivers}, q, "nearly vertical faces");
}

TEST(PointInMeshIndex, AgreesWithTheReferenceOnAxisAlignedBoxes) {
  std::mt19937_64 gen(11);
  std::vector<std::vector<face>> boxes(1);
  for (int i = 0; i < 6; ++i) {
    double x = i * 3.0, y = (i % 3) * 2.0, z = (i % 2) * 4.0;
    box(boxes[0], {x, y, z}, {x + 2.5, y + 5, z + 3});
  }
  std::vector<std::array<double, 3>> q;
  // lattice and half-lattice points, which lie on faces, edges and corners
  for (double x = -1; x <= 19; x += 0.5)
    for (double y = -1; y <= 10; y += 0.5)
      for (double z : {0.0, 1.0, 2.5, 3.0, 4.0, 5.5}) q.push_back({x, y, z});
  auto more = randomQueries(gen, 3000, -1, 19, {0.5, 1.5, 3.5, 6});
  q.insert(q.end(), more.begin(), more.end());
  expectSameAnswers(boxes, q, "boxes as modelled");
  auto turned = boxes;
  perturb(turned);
  int inside = 0;
  EXPECT_GT(expectSameAnswers(turned, q, "boxes turned off the axes", &inside), 100u);
  EXPECT_GT(inside, 500);
  // many objects, each at its own heights: objects without faces at a height are skipped
  std::vector<std::vector<face>> separate;
  std::uniform_real_distribution<double> at(0, 16), size(0.5, 3);
  for (int i = 0; i < 40; ++i) {
    separate.emplace_back();
    const double x = at(gen), y = at(gen) / 2, z = at(gen) / 3;
    box(separate.back(), {x, y, z}, {x + size(gen), y + size(gen), z + size(gen)});
  }
  perturb(separate);
  int separateInside = 0;
  expectSameAnswers(separate, q, "boxes as separate objects", &separateInside);
  EXPECT_GT(separateInside, 100);
}

// A closed surface of unit squares around a random set of lattice cubes.
std::vector<face> latticeSurface(std::mt19937_64& gen, int n) {
  std::vector<char> solid(static_cast<std::size_t>(n * n * n));
  std::bernoulli_distribution coin(0.45);
  auto at = [&](int x, int y, int z) -> char {
    if (x < 0 || y < 0 || z < 0 || x >= n || y >= n || z >= n) return 0;
    return solid[static_cast<std::size_t>((x * n + y) * n + z)];
  };
  for (auto& s : solid) s = coin(gen) ? 1 : 0;
  std::vector<face> out;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z) {
        if (!at(x, y, z)) continue;
        const double X = x, Y = y, Z = z;
        if (!at(x - 1, y, z)) solidtest::quad(out, {X, Y, Z}, {X, Y + 1, Z}, {X, Y + 1, Z + 1}, {X, Y, Z + 1});
        if (!at(x + 1, y, z))
          solidtest::quad(out, {X + 1, Y, Z}, {X + 1, Y, Z + 1}, {X + 1, Y + 1, Z + 1}, {X + 1, Y + 1, Z});
        if (!at(x, y - 1, z)) solidtest::quad(out, {X, Y, Z}, {X, Y, Z + 1}, {X + 1, Y, Z + 1}, {X + 1, Y, Z});
        if (!at(x, y + 1, z))
          solidtest::quad(out, {X, Y + 1, Z}, {X + 1, Y + 1, Z}, {X + 1, Y + 1, Z + 1}, {X, Y + 1, Z + 1});
        if (!at(x, y, z - 1)) solidtest::quad(out, {X, Y, Z}, {X + 1, Y, Z}, {X + 1, Y + 1, Z}, {X, Y + 1, Z});
        if (!at(x, y, z + 1))
          solidtest::quad(out, {X, Y, Z + 1}, {X, Y + 1, Z + 1}, {X + 1, Y + 1, Z + 1}, {X + 1, Y, Z + 1});
      }
  return out;
}

TEST(PointInMeshIndex, AgreesWithTheReferenceOnLatticeMeshes) {
  std::mt19937_64 gen(23);
  // random triangles with small whole-number corners: rays through corners, points on lines
  std::uniform_int_distribution<int> coord(0, 6);
  std::vector<face> lattice;
  for (int i = 0; i < 300; ++i)
    lattice.push_back(tri({double(coord(gen)), double(coord(gen)), double(coord(gen))},
                          {double(coord(gen)), double(coord(gen)), double(coord(gen))},
                          {double(coord(gen)), double(coord(gen)), double(coord(gen))}));
  std::vector<std::array<double, 3>> q;
  std::uniform_int_distribution<int> half(-2, 14);
  for (int i = 0; i < 6000; ++i)
    q.push_back({half(gen) * 0.5, half(gen) * 0.5, (half(gen) / 2) * 0.5 + 0.25 * (i % 2)});
  expectSameAnswers({lattice}, q, "lattice triangles");

  std::vector<std::vector<face>> staircase{latticeSurface(gen, 7)};
  std::vector<std::array<double, 3>> q2;
  for (int i = 0; i < 6000; ++i) q2.push_back({half(gen) * 0.5, half(gen) * 0.5, half(gen) * 0.5});
  expectSameAnswers(staircase, q2, "lattice cubes as modelled");
  perturb(staircase);
  int inside = 0;
  EXPECT_GT(expectSameAnswers(staircase, q2, "lattice cubes turned off the axes", &inside), 10u);
  EXPECT_GT(inside, 500);
}

TEST(PointInMeshIndex, AgreesWithTheReferenceFarOutsideAndAtOddHeights) {
  std::vector<std::vector<face>> shell(1);
  solidtest::torus(shell[0], {5, 5, 5}, 3, 1.5, 32, 16);
  perturb(shell);
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::array<double, 3>> q = {
      {5, 1.2, 5},  {5, 1.2, 5},    {1e6, 5, 5},    {-1e9, 1e9, 5},  {5, 5, -0.0}, {5, 5, 0.0},
      {2, 5, 5},    {inf, 5, 5},    {5, 5, inf},    {2.0, 5.0, 5.0}, {8, 5, 5},    {5, 8, 5.25},
      {5, 8, 5.25}, {5, 1e-300, 5}, {5e-324, 5, 5}, {5, 5, 1e300},
  };
  expectSameAnswers(shell, q, "edge queries");
  SolidRun sr;
  sr.mesh(shell);
  EXPECT_TRUE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2, 5, 5}));   // in the tube
  EXPECT_FALSE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {5, 5, 5}));  // in the hole
  EXPECT_FALSE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {5, 5, std::numeric_limits<double>::quiet_NaN()}));
}

// Many objects of a few faces each (as a file with a group line before every second face
// makes), among objects without faces: a point is tested only against the objects whose
// segments can reach it, and an object is cut only where its faces reach, with the answers of
// testing every object.
TEST(PointInMeshIndex, AgreesWithTheReferenceOnManySmallObjects) {
  std::mt19937_64 gen(31);
  std::vector<face> shell;
  solidtest::torus(shell, {8, 8, 6}, 5, 2.5, 32, 16);
  std::vector<std::vector<face>> pairs;
  for (std::size_t i = 0; i < shell.size(); i += 2) {
    pairs.push_back({shell[i], shell[i + 1]});
    if (i % 32 == 0) pairs.emplace_back();  // now and then an object without faces
  }
  std::vector<std::vector<face>> boxes;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y)
      for (int z = 0; z < 3; ++z) {
        boxes.emplace_back();
        box(boxes.back(), {4.0 * x, 4.0 * y, 4.0 * z}, {4.0 * x + 3, 4.0 * y + 2.5, 4.0 * z + 3});
      }
  for (auto* mesh : {&pairs, &boxes}) perturb(*mesh);
  // queries at shared heights, as the voxel passes ask (the reference cuts an object again at a
  // height it has no segments at, so the queries are few)
  const std::vector<double> heights = evenHeights(-0.5, 12.5, 0.5);
  std::uniform_real_distribution<double> u(-1, 17);
  std::uniform_int_distribution<std::size_t> pick(0, heights.size() - 1);
  std::vector<std::array<double, 3>> q;
  for (int i = 0; i < 1500; ++i) q.push_back({u(gen), u(gen), heights[pick(gen)]});
  for (double x = -0.25; x <= 16; x += 0.75)
    for (double y = -0.25; y <= 16; y += 0.75) q.push_back({x, y, 1.5});
  auto fewCuts = [&](const std::vector<std::vector<face>>& mesh, std::size_t most) {
    return [&mesh, most](const PointInMesh& pim) {
      std::size_t cut = 0, indexedLevels = 0;
      for (int o = 0; o < static_cast<int>(mesh.size()); ++o) {
        cut += planeArr(pim, o).size();
        if (mesh[static_cast<std::size_t>(o)].empty()) {
          EXPECT_TRUE(planeArr(pim, o).empty()) << o;
        }
      }
      for (const LevelObjects& level : pim.levels) indexedLevels += level.byX.buckets > 0 ? 1 : 0;
      EXPECT_LT(cut, most);
      EXPECT_GT(indexedLevels, 10u);
    };
  };
  int pairsInside = 0, boxesInside = 0;
  // a pair of faces of the torus spans a small part of its height: cut at few of the heights
  expectSameAnswers(pairs, q, "pairs of faces as objects", &pairsInside,
                    fewCuts(pairs, pairs.size() * heights.size() / 4));
  // a box of 3 reaches 7 of the 27 heights
  expectSameAnswers(boxes, q, "boxes as objects", &boxesInside, fewCuts(boxes, boxes.size() * heights.size() / 3));
  EXPECT_GT(boxesInside, 500);
}

// ---- edge cases: points on faces, edges and vertices, open and degenerate meshes ------------

TEST(PointInMesh, AxisAlignedCubeWithoutTheTurnHasNoInside) {
  SolidRun sr;
  std::vector<std::vector<face>> cube(1);
  box(cube[0], {1, 1, 1}, {3, 3, 3});
  sr.mesh(cube);
  EXPECT_FALSE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2, 2, 2}));
  ASSERT_EQ(planeArr(sr.scratch.pointInMesh, 0).size(), 1u);
  EXPECT_TRUE(planeArr(sr.scratch.pointInMesh, 0)[0].p.empty());
  EXPECT_EQ(planeArr(sr.scratch.pointInMesh, 0)[0].level, 2);

  SolidRun turned;
  perturb(cube);
  turned.mesh(cube);
  EXPECT_TRUE(polyAnalyze(turned.run(), turned.scratch.pointInMesh, {2, 2, 2}));
  EXPECT_FALSE(polyAnalyze(turned.run(), turned.scratch.pointInMesh, {4, 2, 2}));
}

TEST(PointInMesh, CachesEveryHeightOnceEmptyOnesToo) {
  SolidRun sr;
  std::vector<std::vector<face>> mesh(1);
  box(mesh[0], {1, 1, 1}, {3, 3, 3});
  box(mesh[0], {1, 1, 5}, {3, 3, 7});  // the same object, with a gap at z 3 to 5
  perturb(mesh);
  sr.mesh(mesh);
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2, 2, 2}));
    EXPECT_FALSE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2.5, 3.5, 2}));
    EXPECT_FALSE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2, 2, 4}));   // in the gap: no face reaches it
    EXPECT_FALSE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2, 2, 10}));  // above every face: nothing to cut
  }
  const auto& planes = planeArr(sr.scratch.pointInMesh, 0);
  ASSERT_EQ(planes.size(), 1u);
  EXPECT_EQ(planes[0].level, 2);
  EXPECT_EQ(planes[0].p.size(), 8u);                                    // two triangles of each of the four sides
  EXPECT_EQ(planeAnalyze(sr.run(), sr.scratch.pointInMesh, 10, 0), 2);  // a direct cut always appends
  EXPECT_TRUE(planeArr(sr.scratch.pointInMesh, 0)[1].p.empty());

  // a height a face reaches that gives no segment (a triangle cut through its corner) is cut
  // once and kept empty
  SolidRun corner;
  corner.mesh({{tri({0, 0, 0}, {4, 1, 2}, {1, 3, 1})}});
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(polyAnalyze(corner.run(), corner.scratch.pointInMesh, {1, 1, 1}));
  ASSERT_EQ(planeArr(corner.scratch.pointInMesh, 0).size(), 1u);
  EXPECT_TRUE(planeArr(corner.scratch.pointInMesh, 0)[0].p.empty());
}

TEST(PointInMesh, ObjectsAreTestedSeparately) {
  std::vector<std::vector<face>> two(2);
  box(two[0], {0, 0, 0}, {2, 2, 2});
  box(two[1], {1, 0, 0}, {3, 2, 2});  // overlaps the first on 1 <= x <= 2
  perturb(two);
  SolidRun sr;
  sr.mesh(two);
  EXPECT_TRUE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {0.5, 1, 1}));  // first only
  EXPECT_TRUE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {2.5, 1, 1}));  // second only
  EXPECT_TRUE(polyAnalyze(sr.run(), sr.scratch.pointInMesh, {1.5, 1, 1}));  // both: parities are not mixed
  std::vector<std::vector<face>> merged(1);
  merged[0] = two[0];
  merged[0].insert(merged[0].end(), two[1].begin(), two[1].end());
  SolidRun one;
  one.mesh(merged);
  EXPECT_FALSE(polyAnalyze(one.run(), one.scratch.pointInMesh, {1.5, 1, 1}));  // one object: the overlap counts even
}

TEST(PointInMesh, CornerSliceGivesNoSegment) {
  // a triangle cut exactly through its corner c: the two edges at c report it, the third edge
  // crosses too, three values give nothing
  std::vector<std::vector<face>> one(1);
  one[0].push_back(tri({0, 0, 0}, {4, 1, 2}, {1, 3, 1}));
  SolidRun sr;
  sr.mesh(one);
  planeAnalyze(sr.run(), sr.scratch.pointInMesh, 1, 0);
  EXPECT_TRUE(planeArr(sr.scratch.pointInMesh, 0)[0].p.empty());
  planeAnalyze(sr.run(), sr.scratch.pointInMesh, 0.5, 0);
  EXPECT_EQ(planeArr(sr.scratch.pointInMesh, 0)[1].p.size(), 1u);
}

}  // namespace
}  // namespace kelvaro
