/*
 * Tests the vertex transforms of model import: rotation checked against explicit rotation
 * matrices, the scale factor taken from the smallest extent, the shift into the positive octant
 * with and without a small perturbation, the maxima helpers and faceC's centroid. mul and
 * rotatedByMatrices give a reference that is independent of the code under test.
 */
#include "engine/import/transforms.h"

#include <array>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

using M3 = std::array<std::array<double, 3>, 3>;

// Row-by-row product of a 3 x 3 matrix with a column vector.
std::array<double, 3> mul(const M3& m, const std::array<double, 3>& p) {
  return {m[0][0] * p[0] + m[0][1] * p[1] + m[0][2] * p[2], m[1][0] * p[0] + m[1][1] * p[1] + m[1][2] * p[2],
          m[2][0] * p[0] + m[2][1] * p[1] + m[2][2] * p[2]};
}

// the user's rotation as matrices: swap x and z, then about x, y and z in turn
std::array<double, 3> rotatedByMatrices(std::array<double, 3> p, double rx, double ry, double rz) {
  std::swap(p[0], p[2]);
  M3 x{{{1, 0, 0}, {0, std::cos(rx), -std::sin(rx)}, {0, std::sin(rx), std::cos(rx)}}};
  M3 y{{{std::cos(ry), 0, std::sin(ry)}, {0, 1, 0}, {-std::sin(ry), 0, std::cos(ry)}}};
  M3 z{{{std::cos(rz), -std::sin(rz), 0}, {std::sin(rz), std::cos(rz), 0}, {0, 0, 1}}};
  // Applies x first, then y, then z, because each product takes the result of the inner one.
  return mul(z, mul(y, mul(x, p)));
}

TEST(RotateProcess, WithoutAnglesOnlyExchangesXAndZ) {
  std::vector<vertex> vs{{1, 2, 3}, {-4, 5.5, 0}};
  rotateProcess(vs, 0, 0, 0);
  EXPECT_EQ(vs[0].x, 3);
  EXPECT_EQ(vs[0].y, 2);
  EXPECT_EQ(vs[0].z, 1);
  EXPECT_EQ(vs[1].x, 0);
  EXPECT_EQ(vs[1].y, 5.5);
  EXPECT_EQ(vs[1].z, -4);
}

TEST(RotateProcess, TurnsAboutXThenYThenZ) {
  struct Case {
    double rx, ry, rz;
  } cases[] = {{0.3, 0, 0}, {0, -1.2, 0}, {0, 0, 2.5}, {0.3, -0.2, 0.5}, {-1.5707963267948966, 0.7, -3}};
  for (const auto& c : cases) {
    std::vector<vertex> vs{{1, 2, 3}, {-7, 0.25, 11}};
    std::vector<vertex> in = vs;
    rotateProcess(vs, c.rx, c.ry, c.rz);
    for (std::size_t i = 0; i < vs.size(); ++i) {
      auto want = rotatedByMatrices({in[i].x, in[i].y, in[i].z}, c.rx, c.ry, c.rz);
      EXPECT_NEAR(vs[i].x, want[0], 1e-12) << c.rx << " " << c.ry << " " << c.rz;
      EXPECT_NEAR(vs[i].y, want[1], 1e-12);
      EXPECT_NEAR(vs[i].z, want[2], 1e-12);
    }
  }
}

TEST(ScaleFactor, EnlargesSmallModelsUpToAHundredfold) {
  struct Case {
    double minDim, want;
  } cases[] = {{250, 1}, {200, 1}, {100, 2}, {2, 100}, {1.99, 30}, {0, 30}, {50, 4}, {0.001, 30}};
  for (const auto& c : cases) EXPECT_EQ(scaleFactorForExtent(c.minDim), c.want) << c.minDim;
}

TEST(ScaleFactor, MeasuresTheSmallestExtentOfTheListItShiftsInPlace) {
  // The smallest extent is 4 on x, so the factor is 200 / 4 = 50.
  std::vector<vertex> vs{{-2, 10, 5}, {2, 20, 25}, {0, 15, 10}};  // extents 4, 10, 20
  EXPECT_EQ(getScaleFactor(vs, true), 50);
  EXPECT_EQ(vs[0].x, 0);  // shifted into the positive octant
  EXPECT_EQ(vs[0].y, 0);
  EXPECT_EQ(vs[0].z, 0);
  std::vector<vertex> none;
  // An empty list gives the neutral factor 1.
  EXPECT_EQ(getScaleFactor(none, false), 1);
  std::vector<vertex> flat{{0, 0, 0}, {10, 0, 10}};  // extent 0 on y, in landscape mode
  EXPECT_EQ(getScaleFactor(flat, true), 30);
}

TEST(VertexTransform, InLandscapeModeShiftsToExactlyZero) {
  std::vector<vertex> vs{{-3, 4, 1.5}, {5, -2, 7}};
  // Minima are reported from before the shift; maxima are the extents: x 5 - (-3) = 8, y 4 - (-2)
  // = 6, z 7 - 1.5 = 5.5.
  TransformResult r = vertexTransform(vs, true);
  EXPECT_EQ(r.minima.x, -3);
  EXPECT_EQ(r.minima.y, -2);
  EXPECT_EQ(r.minima.z, 1.5);
  EXPECT_EQ(vs[0].x, 0);
  EXPECT_EQ(vs[1].y, 0);
  EXPECT_EQ(vs[0].z, 0);
  EXPECT_EQ(r.maxima, (Maxima{8, 6, 5.5}));
}

TEST(VertexTransform, OtherwisePerturbsAfterTheShiftAndTakesTheMaximaAfterwards) {
  std::vector<vertex> vs{{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {0, 0, 100}, {100, 100, 100}};
  std::vector<vertex> shifted = vs;
  // Without landscape mode the perturbation follows the shift, so some coordinates can dip just
  // below zero.
  TransformResult r = vertexTransform(vs, false);
  // the tiny turn moves points off the axes by about 1e-7 of the extent
  bool moved = false, belowZero = false;
  for (std::size_t i = 0; i < vs.size(); ++i) {
    EXPECT_NEAR(vs[i].x, shifted[i].x, 1e-4);
    EXPECT_NEAR(vs[i].y, shifted[i].y, 1e-4);
    EXPECT_NEAR(vs[i].z, shifted[i].z, 1e-4);
    moved = moved || vs[i].x != shifted[i].x || vs[i].y != shifted[i].y || vs[i].z != shifted[i].z;
    belowZero = belowZero || vs[i].x < 0 || vs[i].y < 0 || vs[i].z < 0;
  }
  EXPECT_TRUE(moved);
  EXPECT_TRUE(belowZero);
  EXPECT_EQ(r.maxima, vertexMaxima(vs));
  // The x maximum is not exactly 100, so the maxima really come from the perturbed points.
  EXPECT_NE(r.maxima[0], 100);
}

TEST(VertexTransform, SharedShiftAndNoVertexMaxima) {
  std::vector<vertex> vs{{5, 6, 7}};
  // Subtracting the given shift 1, 2, 3 from 5, 6, 7 leaves 4 on each axis.
  Maxima m = vertexTransforma(vs, 1, 2, 3, true);
  EXPECT_EQ(m, (Maxima{4, 4, 4}));
  std::vector<vertex> none;
  // An empty list returns the -1e12 starting values unchanged.
  EXPECT_EQ(vertexMaxima(none), (Maxima{-1e12, -1e12, -1e12}));
}

TEST(FaceC, KeepsCornersAndComputesTheCentroid) {
  // The centroid averages the corners: x (0 + 3 + 0) / 3 = 1, y (0 + 0 + 9) / 3 = 3, z (0 + 6 + 3)
  // / 3 = 3.
  face f = faceC({0, 0, 0}, {3, 0, 6}, {0, 9, 3}, {0.1, 0.2}, {0.3, 0.4}, {0.5, 0.6}, 7);
  EXPECT_EQ(f.g.x, 1);
  EXPECT_EQ(f.g.y, 3);
  EXPECT_EQ(f.g.z, 3);
  EXPECT_EQ(f.b.z, 6);
  EXPECT_EQ(f.tc.v, 0.6);
  EXPECT_EQ(f.m, 7);
}

}  // namespace
}  // namespace kelvaro
