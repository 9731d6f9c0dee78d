#include "engine/voxel/subdivision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/format.h"
#include "engine/base/helpers.h"

namespace kelvaro {

void interpolateFaces(RunState& run, InterpolationArr& arr) {
  arr.requiredDensity = interpolationRequiredDensityStuds / run.univScale;
  arr.counts.assign(run.faces.size(), 0);
  arr.built = true;

  std::int64_t total = 0;
  for (const auto& object : run.faces) total += static_cast<std::int64_t>(object.size());
  std::int64_t done = 0;
  for (std::size_t o = 0; o < run.faces.size(); ++o) {
    std::size_t count = 0;
    for (const face& f : run.faces[o]) {
      count += detail::subFaceCount(f, arr.requiredDensity);
      ++done;
      if (done > 1 && progressDue(run)) {
        double p = static_cast<double>(done * 10000 / total) / 100;
        run.out.write("Interpolated " + formatNumber(p) + "% of geometry\n");
      }
    }
    arr.counts[o] = count;
  }
  run.out.line("Interpolated 100.0% of geometry");
  run.out.line("");
}

std::size_t interpolatedObjectCount(const MeshAndPictures& mesh, const InterpolationArr& arr) {
  return arr.built ? std::min(arr.counts.size(), mesh.faces.size()) : 0;
}

std::size_t interpolatedFaceCount(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object) {
  if (object >= interpolatedObjectCount(mesh, arr)) return 0;
  return arr.counts[object];
}

bool detail::replayLimit(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object, double& limit) {
  if (object >= interpolatedObjectCount(mesh, arr)) return false;
  limit = arr.requiredDensity;
  return true;
}

std::vector<face> interpolatedFaces(const MeshAndPictures& mesh, const InterpolationArr& arr, std::size_t object) {
  std::vector<face> out;
  out.reserve(interpolatedFaceCount(mesh, arr, object));
  forEachInterpolatedFace(mesh, arr, object, [&](std::size_t, const InterpolatedFace& f) {
    out.push_back(face{f.a, f.b, f.c, f.ta, f.tb, f.tc, f.g, f.m()});
  });
  return out;
}

}  // namespace kelvaro
