// Master voxel solidity: the surface voxels of the sub-faces, the corner sampling, the counts.
// Test meshes are placed with their faces inside master voxel blocks, away from the sampled
// corners (even stud positions), so that which voxels they touch is plain from the geometry.
// Corners are also kept off the diagonals through the sampled corners (x - y and x + y not even):
// a ray that passes a mesh corner within rounding may count one of its two segments, which makes
// the answer there a matter of rounding.
#include "engine/voxel/solidity.h"

#include <cmath>
#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/base/helpers.h"
#include "engine/import/transforms.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/subdivision.h"
#include "support/solid_fixture.h"

namespace kelvaro {
namespace {

using solidtest::box;
using solidtest::perturb;
using solidtest::SolidRun;
using solidtest::tri;

struct Box {
  double x0, y0, z0, x1, y1, z1;
  bool contains(double x, double y, double z) const { return x0 < x && x < x1 && y0 < y && y < y1 && z0 < z && z < z1; }
  // the box meets the master voxel's block (studs mx - 1 to mx + 1 on each axis)
  bool meets(int mx, int my, int mz) const {
    return mx + 1 > x0 && mx - 1 < x1 && my + 1 > y0 && my - 1 < y1 && mz + 1 > z0 && mz - 1 < z1;
  }
};

using VoxelTest = std::function<bool(int, int, int)>;

// the four corners vGen samples
const int kCorners[4][3] = {{1, 1, 1}, {-1, 1, -1}, {1, -1, -1}, {-1, -1, 1}};

VoxelTest anyCorner(const std::function<bool(double, double, double)>& inside) {
  return [inside](int x, int y, int z) {
    for (const auto& c : kCorners)
      if (inside(x + c[0], y + c[1], z + c[2])) return true;
    return false;
  };
}
VoxelTest allCorners(const std::function<bool(double, double, double)>& inside) {
  return [inside](int x, int y, int z) {
    for (const auto& c : kCorners)
      if (!inside(x + c[0], y + c[1], z + c[2])) return false;
    return true;
  };
}

void solidify(SolidRun& sr) {
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, sr.scratch.interpolationArr);
  edgeGenV(sr.run(), sr.scratch.interpolationArr);
  vGen(sr.run(), sr.scratch.pointInMesh);
}

// Every master voxel of the domain is solid exactly when `solid` says, full when `full` says.
void expectVoxels(RunState& run, const VoxelTest& solid, const VoxelTest& full, const char* what) {
  int wrong = 0;
  std::ostringstream report;
  for (int x = 1; x < run.domx; x += 2)
    for (int y = 1; y < run.domy; y += 2)
      for (int z = 1; z < run.domz; z += 2) {
        const pointvT& v = run.pointv(x, y, z);
        const bool wantSolid = solid(x, y, z), wantFull = full(x, y, z);
        if ((v.s == 1) != wantSolid || v.full != wantFull) {
          if (++wrong <= 8)
            report << " [" << x << " " << y << " " << z << "] s=" << int(v.s) << " full=" << v.full
                   << " want s=" << wantSolid << " full=" << wantFull;
        }
        // every solid voxel that is not full is a surface voxel
        if (v.s == 1 && !v.full) {
          EXPECT_EQ(v.edge, 1) << what << " [" << x << " " << y << " " << z << "]";
        }
      }
  EXPECT_EQ(wrong, 0) << what << report.str();
}

long countVoxels(const RunState& run, const VoxelTest& test) {
  long n = 0;
  for (int x = 1; x < run.domx; x += 2)
    for (int y = 1; y < run.domy; y += 2)
      for (int z = 1; z < run.domz; z += 2) n += test(x, y, z) ? 1 : 0;
  return n;
}

TEST(Solidity, BoxShapesGiveTheVoxelsTheyMeet) {
  struct Case {
    const char* what;
    std::vector<Box> parts;  // disjoint boxes, each its own closed surface
    int dom;
  } cases[] = {
      {"cube", {{3.3, 3.6, 3.4, 12.7, 12.6, 12.8}}, 16},
      {"slab", {{3.3, 3.6, 3.4, 28.7, 8.6, 28.8}}, 32},
      {"two cubes apart", {{3.3, 3.6, 3.4, 6.7, 6.6, 6.8}, {11.3, 3.6, 3.4, 14.7, 8.6, 8.8}}, 18},
  };
  for (const Case& c : cases) {
    SolidRun sr;
    sr.domain(c.dom, c.dom, c.dom);
    std::vector<std::vector<face>> mesh(1);
    for (const Box& b : c.parts) box(mesh[0], {b.x0, b.y0, b.z0}, {b.x1, b.y1, b.z1});
    perturb(mesh);
    sr.mesh(mesh);
    solidify(sr);
    auto inside = [&](double x, double y, double z) {
      for (const Box& b : c.parts)
        if (b.contains(x, y, z)) return true;
      return false;
    };
    auto meets = [&](int x, int y, int z) {
      for (const Box& b : c.parts)
        if (b.meets(x, y, z)) return true;
      return false;
    };
    expectVoxels(sr.run(), meets, allCorners(inside), c.what);
    // surface voxels counted once by edgeGenV, every voxel with a corner inside once by vGen
    auto surfaceOnly = [&](int x, int y, int z) { return meets(x, y, z) && !allCorners(inside)(x, y, z); };
    EXPECT_EQ(sr.run().solidVoxels, countVoxels(sr.run(), surfaceOnly) + countVoxels(sr.run(), anyCorner(inside)))
        << c.what;
  }
}

TEST(Solidity, LStepFollowsTheInnerCorner) {
  SolidRun sr;
  sr.domain(24, 24, 16);
  std::vector<std::vector<face>> mesh(1);
  solidtest::prism(mesh[0], {{3.3, 3.6}, {20.7, 3.6}, {20.7, 8.6}, {9.3, 8.6}, {9.3, 20.6}, {3.3, 20.6}}, 3.4, 12.8);
  perturb(mesh);
  sr.mesh(mesh);
  solidify(sr);
  const Box arm1{3.3, 3.6, 3.4, 20.7, 8.6, 12.8}, arm2{3.3, 8.6, 3.4, 9.3, 20.6, 12.8};
  auto inside = [&](double x, double y, double z) { return arm1.contains(x, y, z) || arm2.contains(x, y, z); };
  auto meets = [&](int x, int y, int z) { return arm1.meets(x, y, z) || arm2.meets(x, y, z); };
  expectVoxels(sr.run(), meets, allCorners(inside), "L-step");
  EXPECT_EQ(sr.run().pointv(11, 11, 7).s, 0);  // the block beyond the inner corner
  EXPECT_EQ(sr.run().pointv(9, 9, 7).s, 1);
}

TEST(Solidity, ThinWallIsOnlyItsSurfaceVoxels) {
  // 0.8 studs thick, inside the voxel column x = 7 and clear of its sampled corners (x 6 and 8)
  SolidRun sr;
  sr.domain(16, 16, 16);
  std::vector<std::vector<face>> mesh(1);
  box(mesh[0], {6.6, 3.6, 3.4}, {7.4, 12.4, 12.8});
  perturb(mesh);
  sr.mesh(mesh);
  solidify(sr);
  auto wall = [](int x, int y, int z) { return x == 7 && y >= 3 && y <= 13 && z >= 3 && z <= 13; };
  expectVoxels(
      sr.run(), wall, [](int, int, int) { return false; }, "thin wall");
  EXPECT_EQ(sr.run().solidVoxels, 36);  // all from edgeGenV; vGen finds no corner inside
}

TEST(Solidity, TorusHoleStaysEmpty) {
  SolidRun sr;
  sr.domain(28, 28, 28);
  const double cx = 14, cy = 14, cz = 14, R = 8, r = 3;
  std::vector<std::vector<face>> mesh(1);
  solidtest::torus(mesh[0], {cx, cy, cz}, R, r, 96, 48);
  perturb(mesh);
  sr.mesh(mesh);
  solidify(sr);
  // signed distance to the ideal torus; the facets lie within 0.01 of it
  auto distance = [&](double x, double y, double z) {
    double ring = std::hypot(x - cx, y - cy) - R;
    return std::hypot(ring, z - cz) - r;
  };
  int checked = 0;
  for (int x = 1; x < 28; x += 2)
    for (int y = 1; y < 28; y += 2)
      for (int z = 1; z < 28; z += 2) {
        const pointvT& v = sr.run().pointv(x, y, z);
        int in = 0, out = 0;
        for (const auto& c : kCorners) {
          double d = distance(x + c[0], y + c[1], z + c[2]);
          in += d < -0.05 ? 1 : 0;
          out += d > 0.05 ? 1 : 0;
        }
        if (in + out < 4) continue;  // a corner too near the surface to call
        ++checked;
        EXPECT_EQ(v.full, in == 4) << x << " " << y << " " << z;
        if (in > 0) {
          EXPECT_EQ(v.s, 1) << x << " " << y << " " << z;
        }
        // no corner inside and the surface more than 0.25 studs from the block: empty
        double nearest = 1e9;
        for (double dx = -1; dx <= 1; dx += 0.25)
          for (double dy = -1; dy <= 1; dy += 0.25)
            for (double dz = -1; dz <= 1; dz += 0.25)
              nearest = std::min(nearest, std::fabs(distance(x + dx, y + dy, z + dz)));
        if (in == 0 && nearest > 0.25) {
          EXPECT_EQ(v.s, 0) << x << " " << y << " " << z;
        }
      }
  EXPECT_GT(checked, 2000);
  // the hole: the blocks around the axis
  for (auto [x, y] : {std::pair{13, 13}, {13, 15}, {15, 13}, {15, 15}, {11, 13}, {13, 11}, {17, 15}})
    EXPECT_EQ(sr.run().pointv(x, y, 13).s, 0) << x << " " << y;
  EXPECT_EQ(sr.run().pointv(5, 13, 13).full, true);  // in the tube, on the -x side
}

TEST(Solidity, NoFacesInTheDomainLeavesNothingSolid) {
  SolidRun sr;
  sr.domain(10, 10, 10);
  std::vector<std::vector<face>> mesh(1);
  box(mesh[0], {40, 40, 40}, {50, 50, 50});  // beyond the master grid
  perturb(mesh);
  sr.mesh(mesh);
  solidify(sr);
  EXPECT_EQ(sr.run().solidVoxels, 0);
}

// ---- edgeGenV ---------------------------------------------------------------------------------

// the master voxel that one point marks
std::array<int, 3> markedBy(vertex p, double univScale = 1, double offset = 0) {
  SolidRun sr;
  sr.domain(30, 30, 30, univScale);
  sr.run().studOffsetI = sr.run().studOffsetJ = sr.run().studOffsetK = offset;
  sr.mesh({{tri(p, p, p)}});
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, sr.scratch.interpolationArr);
  edgeGenV(sr.run(), sr.scratch.interpolationArr);
  for (int x = 1; x < 30; x += 2)
    for (int y = 1; y < 30; y += 2)
      for (int z = 1; z < 30; z += 2)
        if (sr.run().pointv(x, y, z).s == 1) return {x, y, z};
  return {0, 0, 0};
}

TEST(EdgeGenV, MapsPointsToStudColumnsAndPlateLayers) {
  struct Case {
    vertex p;
    std::array<int, 3> want;
  } cases[] = {
      {{3.0, 5, 5}, {3, 5, 5}},        // stud 3 exactly: column 3
      {{2.999, 5, 5}, {3, 5, 5}},      // column 2, same master voxel
      {{1.999, 5, 5}, {1, 5, 5}},      // column 1
      {{2.0, 5, 5}, {3, 5, 5}},        // column 2 starts at stud 2
      {{5, 5.2 / 2.5, 5}, {5, 1, 5}},  // plate coordinate 5.2: layer 1
      {{5, 5.6 / 2.5, 5}, {5, 3, 5}},  // plate coordinate 5.6: layer 3
      {{5, 5, 11.5}, {5, 5, 11}},
  };
  for (const Case& c : cases) {
    auto got = markedBy(c.p);
    EXPECT_EQ(got, c.want) << c.p.x << " " << c.p.y << " " << c.p.z;
  }
  // offsets and scale: (x + offset) * scale studs
  EXPECT_EQ(markedBy({1, 1, 1}, 2, 1.5), (std::array<int, 3>{5, 5, 5}));
}

TEST(EdgeGenV, MarksSurfaceVoxelsAndPrintsPerObject) {
  SolidRun sr;
  sr.domain(16, 16, 16);
  sr.mesh({{tri({3.2, 3.2, 3.2}, {3.4, 3.2, 3.2}, {3.2, 3.4, 3.2})}, {}, {tri({9, 9, 9}, {9, 9, 9}, {9, 9, 9})}});
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, sr.scratch.interpolationArr);
  sr.out.text.clear();
  edgeGenV(sr.run(), sr.scratch.interpolationArr);
  EXPECT_EQ(sr.out.text,
            "Scoped 0.00% of points for object 1\nScoped 100.00% of points for object 1\n\n"
            "Scoped 0.00% of points for object 2\nScoped 100.00% of points for object 2\n\n"
            "Scoped 0.00% of points for object 3\nScoped 100.00% of points for object 3\n\n");
  const pointvT& v = sr.run().pointv(3, 3, 3);
  EXPECT_EQ(v.s, 1);
  EXPECT_EQ(v.edge, 1);
  EXPECT_FALSE(v.full);
  EXPECT_EQ(sr.run().pointv(9, 9, 9).s, 1);  // y 9: plate round(8.6 * 2.5) = 22, layer 9
  EXPECT_EQ(sr.run().solidVoxels, 2);
}

TEST(EdgeGenV, MarksTheVoxelOfEveryCornerAndCentroid) {
  // Many small faces around voxel boundaries, some reaching out of the domain: the marked voxels
  // are exactly those of the sub-faces' corners and centroids (the pass skips a centroid whose
  // corners share one voxel).
  struct Case {
    double univScale, offset;
  } cases[] = {{1, 0}, {1.37, 0.61}, {0.5, -0.3}};
  for (const Case& c : cases) {
    SolidRun sr;
    sr.domain(12, 12, 12);
    sr.run().univScale = c.univScale;
    sr.run().studOffsetI = sr.run().studOffsetJ = sr.run().studOffsetK = c.offset;
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> where(-1, 13 / c.univScale), step(-0.6, 0.6);
    std::vector<face> faces;
    for (int k = 0; k < 400; ++k) {
      const vertex a{where(gen), where(gen), where(gen)};
      faces.push_back(tri(a, {a.x + step(gen), a.y + step(gen), a.z + step(gen)},
                          {a.x + step(gen), a.y + step(gen), a.z + step(gen)}));
    }
    // faces about the edges where four voxels meet (studs 2n across, plate coordinate 2.2 + 2n up)
    // whose centroid lies in a voxel that none of its corners is in
    for (int x = 2; x <= 10; x += 2)
      for (int y = 0; y < 5; ++y) {
        const double ex = x / c.univScale - c.offset, ey = (2.2 + 2 * y) / c.univScale - c.offset;
        const double z = 5.3 / c.univScale - c.offset, d = 0.05 / c.univScale, e = 0.15 / c.univScale;
        faces.push_back(tri({ex - d, ey - d, z}, {ex + e, ey - d / 2, z}, {ex - d, ey + e, z}));
      }
    sr.mesh({faces});
    interpolateFaces(sr.run(), sr.run(), sr.run().univScale, sr.scratch.interpolationArr);
    RunState& run = sr.run();
    Grid3<std::uint8_t> want;
    want.assign(run.pointv.len0(), run.pointv.len1(), run.pointv.len2(), 0);
    long solid = 0;
    auto mark = [&](const vertex& p) {
      const double x = std::round((p.x + c.offset) * c.univScale - 0.5);
      const double y = std::round(((p.y + c.offset) * c.univScale - 0.4) * 2.5);
      const double z = std::round((p.z + c.offset) * c.univScale - 0.5);
      if (std::uint8_t* w = want.find(oddIndex(int(x)), plateIndex(int(y)), oddIndex(int(z))); w && !*w) {
        *w = 1;
        ++solid;
      }
    };
    for (const face& f : interpolatedFaces(run, sr.scratch.interpolationArr, 0))
      for (const vertex* p : {&f.a, &f.b, &f.c, &f.g}) mark(*p);
    edgeGenV(run, sr.scratch.interpolationArr);
    EXPECT_EQ(run.solidVoxels, solid) << c.univScale;
    int wrong = 0;
    for (int x = 0; x < want.len0(); ++x)
      for (int y = 0; y < want.len1(); ++y)
        for (int z = 0; z < want.len2(); ++z)
          if ((run.pointv(x, y, z).s == 1) != (want(x, y, z) != 0) ||
              (run.pointv(x, y, z).edge == 1) != (want(x, y, z) != 0))
            ++wrong;
    EXPECT_EQ(wrong, 0) << c.univScale;
    EXPECT_GT(solid, 50);
  }
}

TEST(EdgeGenV, LandscapeVoxelsTakeTheFaceMaterial) {
  SolidRun sr;
  sr.run().settings.landscape = true;
  sr.domain(16, 16, 16);
  const std::int32_t grass = testing::materialIndex(sr.run(), "grass"), rock = testing::materialIndex(sr.run(), "rock");
  sr.mesh({{tri({3.2, 3.2, 3.2}, {3.2, 3.2, 3.2}, {3.2, 3.2, 3.2}, grass),
            tri({7.2, 3.2, 3.2}, {7.2, 3.2, 3.2}, {7.2, 3.2, 3.2}, rock),
            tri({11.2, 3.2, 3.2}, {11.2, 3.2, 3.2}, {11.2, 3.2, 3.2}, grass)}});
  interpolateFaces(sr.run(), sr.run(), sr.run().univScale, sr.scratch.interpolationArr);
  edgeGenV(sr.run(), sr.scratch.interpolationArr);
  const auto& names = sr.run().lsMaterialNames;
  auto nameAt = [&](int x) { return names[sr.run().pointvL(x, 3, 3)]; };
  EXPECT_EQ(nameAt(3), "grass");
  EXPECT_EQ(nameAt(7), "rock");
  EXPECT_EQ(nameAt(11), "grass");
  EXPECT_EQ(names.size(), 3u);  // "0", "grass", "rock"
}

// ---- vGen -------------------------------------------------------------------------------------

TEST(VGen, PrintsThrottledLayerPercentages) {
  SolidRun sr(std::make_unique<solidtest::SteppingClock>(std::chrono::milliseconds(1500)));
  sr.domain(8, 16, 8);
  sr.mesh({{}});
  vGen(sr.run(), sr.scratch.pointInMesh);
  // layers 15, 13, ..., 1 of a domain 16 studs high
  EXPECT_EQ(sr.out.text,
            "Analyzed 0.00% of geometry for SNOT voxels\n"
            "Analyzed 6.25% of geometry for SNOT voxels\n"
            "Analyzed 18.75% of geometry for SNOT voxels\n"
            "Analyzed 31.25% of geometry for SNOT voxels\n"
            "Analyzed 43.75% of geometry for SNOT voxels\n"
            "Analyzed 56.25% of geometry for SNOT voxels\n"
            "Analyzed 68.75% of geometry for SNOT voxels\n"
            "Analyzed 81.25% of geometry for SNOT voxels\n"
            "Analyzed 93.75% of geometry for SNOT voxels\n"
            "Analyzed 100.00% of geometry for SNOT voxels\n\n");
}

TEST(VGen, LandscapeColumnsFillDownFromTheSurface) {
  SolidRun sr;
  sr.run().settings.landscape = true;
  sr.domain(8, 12, 8);
  RunState& run = sr.run();
  run.lsMaterialNames = {"0", "grass", "rock"};
  run.pointv(3, 7, 3).s = 1;  // the only surface voxel of its column
  run.pointv(3, 7, 3).edge = 1;
  run.pointvL(3, 7, 3) = 1;
  run.pointvL(3, 3, 3) = 2;  // a voxel below with its own material
  vGen(run, sr.scratch.pointInMesh);
  for (int y : {7, 5, 3, 1}) {
    EXPECT_EQ(run.pointv(3, y, 3).s, 1) << y;
    EXPECT_TRUE(run.pointv(3, y, 3).full) << y;
  }
  EXPECT_EQ(run.pointv(3, 9, 3).s, 0);
  EXPECT_EQ(run.pointv(5, 7, 3).s, 0);
  EXPECT_EQ(run.pointvL(3, 5, 3), 1);
  EXPECT_EQ(run.pointvL(3, 3, 3), 2);  // kept its own
  EXPECT_EQ(run.pointvL(3, 1, 3), 2);  // and passed it on
  EXPECT_EQ(run.solidVoxels, 4);
}

// ---- solid-cell counts -------------------------------------------------------------------------

TEST(SnotInterior, CountsSolidCellsOfEveryGridIntoTheirMasterVoxels) {
  SolidRun sr;
  sr.run().settings.doSNOT = true;
  sr.run().settings.doUpsideDown = true;
  sr.domain(9, 7, 11);
  RunState& run = sr.run();
  std::uint32_t seed = 1;
  Grid3<int> want(run.pointv.len0(), run.pointv.len1(), run.pointv.len2(), 0);
  for (int g = 1; g <= 6; ++g) {
    OrientationGrid& grid = run.point(g);
    voxelStamp(grid);
    auto& cells = grid.cells;
    for (int a = 0; a < cells.len0(); ++a)
      for (int b = 0; b < cells.len1(); ++b)
        for (int c = 0; c < cells.len2(); ++c) {
          seed = seed * 1103515245u + 12345u;
          const int pick = (seed >> 16) % 4;
          cells(a, b, c).s = pick == 0 ? cellSolid : pick == 1 ? cellVoid : pick == 2 ? cellAirClaimed : cellEmpty;
          const bool counted = a < cells.len0() - to && b < cells.len1() - to && c < cells.len2() - to;
          if (counted && cells(a, b, c).s == cellSolid)
            if (auto m = masterOf(run, grid, a, b, c)) ++want((*m)[0], (*m)[1], (*m)[2]);
        }
    snotInterior(run, grid);
  }
  int wrong = 0, total = 0;
  for (int x = 0; x < run.pointv.len0(); ++x)
    for (int y = 0; y < run.pointv.len1(); ++y)
      for (int z = 0; z < run.pointv.len2(); ++z) {
        total += want(x, y, z);
        if (run.pointv(x, y, z).sPtCt != want(x, y, z) && ++wrong < 5)
          ADD_FAILURE() << x << " " << y << " " << z << ": " << int(run.pointv(x, y, z).sPtCt) << " want "
                        << want(x, y, z);
      }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(total, 1000);
}

TEST(SnotInterior, UnlinkedGridCountsNothing) {
  SolidRun sr;
  sr.domain(6, 6, 6);
  OrientationGrid& grid = sr.run().point(5);
  for (auto& c : grid.cells.raw()) c.s = cellSolid;
  snotInterior(sr.run(), grid);
  for (const pointvT& v : sr.run().pointv.raw()) ASSERT_EQ(v.sPtCt, 0);
}

TEST(SnotInterior2, MarksFullVoxelsBesideSparseOnes) {
  struct Case {
    const char* what;
    std::array<int, 3> at;
    std::vector<std::pair<std::array<int, 3>, int>> counts;  // other voxels' counts
    int own, want;
  } cases[] = {
      {"beside an empty voxel", {5, 5, 5}, {}, 20, 77},
      {"among voxels of 9 or more",
       {5, 5, 5},
       {{{3, 5, 5}, 9}, {{7, 5, 5}, 20}, {{5, 3, 5}, 12}, {{5, 7, 5}, 40}, {{5, 5, 3}, 9}, {{5, 5, 7}, 77}},
       20,
       20},
      {"one neighbour of 8",
       {5, 5, 5},
       {{{3, 5, 5}, 9}, {{7, 5, 5}, 20}, {{5, 3, 5}, 12}, {{5, 7, 5}, 40}, {{5, 5, 3}, 9}, {{5, 5, 7}, 8}},
       20,
       77},
      {"not exactly full", {5, 5, 5}, {}, 19, 19},
      {"on the first layer", {5, 1, 5}, {}, 20, 20},
      {"at x 1", {1, 5, 5}, {}, 20, 20},
      {"at z 1", {5, 5, 1}, {}, 20, 20},
      {"top layer, the voxel above beyond the domain",
       {5, 9, 5},
       {{{3, 9, 5}, 20}, {{7, 9, 5}, 20}, {{5, 7, 5}, 20}, {{5, 9, 3}, 20}, {{5, 9, 7}, 20}},
       20,
       77},
  };
  for (const Case& c : cases) {
    SolidRun sr;
    sr.domain(11, 11, 11);
    RunState& run = sr.run();
    for (const auto& [at, n] : c.counts) run.pointv(at[0], at[1], at[2]).sPtCt = static_cast<std::uint8_t>(n);
    run.pointv(c.at[0], c.at[1], c.at[2]).sPtCt = static_cast<std::uint8_t>(c.own);
    snotInterior2(run);
    EXPECT_EQ(run.pointv(c.at[0], c.at[1], c.at[2]).sPtCt, c.want) << c.what;
  }
}

}  // namespace
}  // namespace kelvaro
