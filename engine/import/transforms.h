#pragma once
// The common frame of every imported mesh: the user's rotation, the scale factor that enlarges
// small models, the shift into the positive octant and the tiny fixed perturbation rotation that
// keeps faces and edges off the axes. All operations change the vertex list in place.
#include <array>
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// the perturbation angle in radians, applied about x, y and z (never in landscape mode)
inline constexpr double kPerturbationAngle = 1e-7;

struct Minima {
  double x = 0, y = 0, z = 0;
};
using Maxima = std::array<double, 3>;

// Swaps x and z of every vertex, then turns by rx about x, ry about y and rz about z (an angle
// of exactly 0 skips its turn).
void rotateProcess(std::vector<vertex>& vertices, double rx, double ry, double rz);

// Turns every vertex by `kPerturbationAngle` about x, then y, then z (no test for 0).
void perturb(std::vector<vertex>& vertices);

// The factor for a model whose smallest extent is minDim: 1 above 200, 30 for a flat model,
// else 200 / minDim, but 30 where that exceeds 100.
double scaleFactorForExtent(double minDim);

// Shifts the list into the positive octant and perturbs it (unless `landscape`), then gives the
// factor for its smallest extent. A list without vertices gets 1.
double getScaleFactor(std::vector<vertex>& vertices, bool landscape);

void scale(std::vector<vertex>& vertices, double scaleFactor);

// Subtracts from each coordinate its minimum over the list (searched from 1e12 down); returns
// the minima.
Minima vertexMakePositive(std::vector<vertex>& vertices);
void vertexMakePositivea(std::vector<vertex>& vertices, double a, double b, double c);

// Per axis the largest coordinate, searched from -1e12 up.
Maxima vertexMaxima(const std::vector<vertex>& vertices);

struct TransformResult {
  Maxima maxima{};
  Minima minima;
};
// vertexMakePositive, the perturbation rotation unless in landscape mode, then the maxima.
TransformResult vertexTransform(std::vector<vertex>& vertices, bool landscape);
// The same with the shift given (objects that share one frame).
Maxima vertexTransforma(std::vector<vertex>& vertices, double a, double b, double c, bool landscape);
// vertexMakePositive and the perturbation rotation unless in landscape mode.
void vertexTransformS(std::vector<vertex>& vertices, bool landscape);

// A face with its centroid.
face faceC(const vertex& a, const vertex& b, const vertex& c, const textureCoordinate& ta, const textureCoordinate& tb,
           const textureCoordinate& tc, std::int32_t material);

}  // namespace kelvaro
