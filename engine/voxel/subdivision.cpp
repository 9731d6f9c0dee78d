/*
 * Counts the sub-faces of every object and answers what the replay in the header needs:
 * `interpolateFaces` fixes the edge limit and stores a count per object, then marks the state
 * built. Until then, or once the mesh's object list shrinks, the count and limit queries give zero
 * or false. `interpolatedFaces` collects one object's replay into face records.
 */
#include "engine/voxel/subdivision.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/base/format.h"
#include "engine/base/helpers.h"

namespace kelvaro {

void interpolateFaces(RunServices& services, const MeshAndPictures& mesh, double univScale, InterpolationArr& arr) {
  // The limit in model units: at univScale 2 it is 0.245.
  arr.requiredDensity = interpolationRequiredDensityStuds / univScale;
  arr.counts.assign(mesh.faces.size(), 0);
  arr.built = true;

  std::int64_t total = 0;
  for (const auto& object : mesh.faces) total += static_cast<std::int64_t>(object.size());
  std::int64_t done = 0;
  for (std::size_t o = 0; o < mesh.faces.size(); ++o) {
    std::size_t count = 0;
    for (const face& f : mesh.faces[o]) {
      count += detail::subFaceCount(f, arr.requiredDensity);
      ++done;
      if (done > 1 && progressDue(services)) {
        // Integer division keeps two decimals: 1 face done of 3 gives 3333, then 33.33.
        double p = static_cast<double>(done * 10000 / total) / 100;
        services.out.write("Interpolated " + formatNumber(p) + "% of geometry\n");
      }
    }
    arr.counts[o] = count;
  }
  services.out.line("Interpolated 100.0% of geometry");
  services.out.line("");
}

std::size_t interpolatedObjectCount(const MeshAndPictures& mesh, const InterpolationArr& arr) {
  // The smaller size keeps indices valid when the mesh has fewer objects than were counted.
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
    // The centroid comes from the replay, and the material from the source face.
    out.push_back(face{f.a, f.b, f.c, f.ta, f.tb, f.tc, f.g, f.m()});
  });
  return out;
}

}  // namespace kelvaro
