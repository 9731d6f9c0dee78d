#include "engine/voxel/grid_mapping.h"

#include <cmath>

#include "engine/helpers.h"
#include "engine/stages.h"

namespace kelvaro {

int plateIndexByRemainder(int p) {
  double q = p / 2.5;
  double r = std::fmod(q, 2.0);
  return static_cast<int>(intRound(1 + q - r));
}

std::array<double, 3> studFacePosition(const RunState& run, int gridId, int mx, int my, int mz) {
  const PlateCounts pc = plateCounts(run);
  switch (gridId) {
    case 1: return {(run.domx - 1 - mx) + 0.5, mz + 0.5, my / 2.5 + 0.4};
    case 2: return {(pc.px - 1 - my) / 2.5, mz + 0.5, (run.domz - mx) + 0.5};
    case 3: return {mx + 0.5, mz + 0.5, (pc.pz - 1 - my) / 2.5};
    case 4: return {my / 2.5 + 0.4, mz + 0.5, mx + 0.5};
    case 5: return {mx + 0.5, my / 2.5 + 0.4, mz + 0.5};
    case 6: return {(run.domx - mx) + 0.5, (pc.py - 1 - my) / 2.5, mz + 0.5};
    default: return {0, 0, 0};
  }
}

std::optional<std::array<double, 3>> getAbsoluteCoordinates(const RunState& run, int gridId, int mx,
                                                            int my, int mz) {
  if (gridId < 1 || gridId > 6) return std::nullopt;
  auto s = studFacePosition(run, gridId, mx, my, mz);
  return std::array<double, 3>{s[0] / run.univScale - run.studOffsetI,
                               s[1] / run.univScale - run.studOffsetJ,
                               s[2] / run.univScale - run.studOffsetK};
}

// Linking is a property of the frames: the link of every cell follows from its indices, so
// stamping a grid only marks it linked.
void voxelStamp(RunState&, OrientationGrid& grid) { grid.linked = true; }

}  // namespace kelvaro
