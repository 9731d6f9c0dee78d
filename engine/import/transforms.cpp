/*
 * Each import path changes its vertex list in place: rotateProcess applies the user's turns,
 * getScaleFactor measures the model after shifting and perturbing that same list, and scale
 * multiplies by the result. vertexTransform or vertexTransforma then shifts the list and perturbs
 * it outside landscape mode, and reports the bounds. The private turns share one rotation form per
 * axis and take the cosine and sine already computed, so perturb evaluates them only once for all
 * three axes. faceC packs three corners, their texture coordinates and a material together with
 * their centroid.
 */
#include "engine/import/transforms.h"

#include <cmath>

namespace kelvaro {
namespace {

// Each turn computes both new coordinates from the values before it.
void turnAboutX(std::vector<vertex>& vs, double c, double s) {
  for (vertex& v : vs) {
    double y = c * v.y - s * v.z;
    double z = c * v.z + s * v.y;
    v.y = y;
    v.z = z;
  }
}

void turnAboutY(std::vector<vertex>& vs, double c, double s) {
  for (vertex& v : vs) {
    double x = c * v.x + s * v.z;
    double z = c * v.z - s * v.x;
    v.x = x;
    v.z = z;
  }
}

void turnAboutZ(std::vector<vertex>& vs, double c, double s) {
  for (vertex& v : vs) {
    double x = c * v.x - s * v.y;
    double y = c * v.y + s * v.x;
    v.x = x;
    v.y = y;
  }
}

}  // namespace

void rotateProcess(std::vector<vertex>& vertices, double rx, double ry, double rz) {
  // The axis swap comes before every turn, so rx, ry and rz act on the swapped frame.
  for (vertex& v : vertices) std::swap(v.x, v.z);
  if (rx != 0) turnAboutX(vertices, std::cos(rx), std::sin(rx));
  if (ry != 0) turnAboutY(vertices, std::cos(ry), std::sin(ry));
  if (rz != 0) turnAboutZ(vertices, std::cos(rz), std::sin(rz));
}

void perturb(std::vector<vertex>& vertices) {
  // The sine and cosine are computed once and shared by the three turns, which always run in the
  // order x, y, z.
  const double c = std::cos(kPerturbationAngle), s = std::sin(kPerturbationAngle);
  turnAboutX(vertices, c, s);
  turnAboutY(vertices, c, s);
  turnAboutZ(vertices, c, s);
}

double scaleFactorForExtent(double minDim) {
  if (minDim > 200) return 1;
  if (minDim == 0) return 30;
  // For example, minDim 4 gives 200 / 4 = 50, and minDim 1 gives 200, which is above 100, so the
  // factor is 30. minDim 2 gives exactly 100, which is kept.
  double f = 200 / minDim;
  return f > 100 ? 30 : f;
}

double getScaleFactor(std::vector<vertex>& vertices, bool landscape) {
  if (vertices.empty()) return 1;
  // This moves the caller's list into the positive octant and perturbs it, so the list is changed
  // even though only a factor is returned.
  vertexTransformS(vertices, landscape);
  Maxima mx = vertexMaxima(vertices);
  double mn[3] = {1e12, 1e12, 1e12};
  for (const vertex& v : vertices) {
    if (v.x < mn[0]) mn[0] = v.x;
    if (v.y < mn[1]) mn[1] = v.y;
    if (v.z < mn[2]) mn[2] = v.z;
  }
  // The smallest of the three extents decides, so a 400 x 300 x 4 model gives minDim 4.
  double ex = mx[0] - mn[0], ey = mx[1] - mn[1], ez = mx[2] - mn[2];
  double minDim = ex;
  if (ey < minDim) minDim = ey;
  if (ez < minDim) minDim = ez;
  return scaleFactorForExtent(minDim);
}

void scale(std::vector<vertex>& vertices, double scaleFactor) {
  for (vertex& v : vertices) {
    v.x *= scaleFactor;
    v.y *= scaleFactor;
    v.z *= scaleFactor;
  }
}

Minima vertexMakePositive(std::vector<vertex>& vertices) {
  Minima m{1e12, 1e12, 1e12};
  for (const vertex& v : vertices)
    if (v.x < m.x) m.x = v.x;
  for (vertex& v : vertices) v.x -= m.x;
  for (const vertex& v : vertices)
    if (v.y < m.y) m.y = v.y;
  for (vertex& v : vertices) v.y -= m.y;
  for (const vertex& v : vertices)
    if (v.z < m.z) m.z = v.z;
  for (vertex& v : vertices) v.z -= m.z;
  return m;
}

// The list is shifted by the given amounts instead of its own minima, so several lists moved by
// the same a, b and c keep their relative positions.
void vertexMakePositivea(std::vector<vertex>& vertices, double a, double b, double c) {
  for (vertex& v : vertices) {
    v.x -= a;
    v.y -= b;
    v.z -= c;
  }
}

Maxima vertexMaxima(const std::vector<vertex>& vertices) {
  Maxima m{-1e12, -1e12, -1e12};
  for (const vertex& v : vertices) {
    if (v.x > m[0]) m[0] = v.x;
    if (v.y > m[1]) m[1] = v.y;
    if (v.z > m[2]) m[2] = v.z;
  }
  return m;
}

TransformResult vertexTransform(std::vector<vertex>& vertices, bool landscape) {
  TransformResult r;
  // The minima are taken before the perturbation and the maxima after it, so the two bounds lie in
  // slightly different frames.
  r.minima = vertexMakePositive(vertices);
  if (!landscape) perturb(vertices);
  r.maxima = vertexMaxima(vertices);
  return r;
}

Maxima vertexTransforma(std::vector<vertex>& vertices, double a, double b, double c, bool landscape) {
  vertexMakePositivea(vertices, a, b, c);
  if (!landscape) perturb(vertices);
  return vertexMaxima(vertices);
}

void vertexTransformS(std::vector<vertex>& vertices, bool landscape) {
  vertexMakePositive(vertices);
  if (!landscape) perturb(vertices);
}

face faceC(const vertex& a, const vertex& b, const vertex& c, const textureCoordinate& ta, const textureCoordinate& tb,
           const textureCoordinate& tc, std::int32_t material) {
  face f;
  f.a = a;
  f.b = b;
  f.c = c;
  f.ta = ta;
  f.tb = tb;
  f.tc = tc;
  // The centroid is the mean of the three corners on each axis.
  f.g = vertex{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
  f.m = material;
  return f;
}

}  // namespace kelvaro
