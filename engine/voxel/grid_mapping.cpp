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

PlateCounts plateCounts(const RunState& run) {
  return {platesFor(run.domx), platesFor(run.domy), platesFor(run.domz)};
}

std::array<int, 3> masterIndexOf(const RunState& run, int gridId, int mx, int my, int mz) {
  const PlateCounts pc = plateCounts(run);
  switch (gridId) {
    case 1: return {oddIndex(run.domx - 1 - mx), oddIndex(mz), plateIndex(my)};
    case 2: return {plateIndex(pc.px - 1 - my), oddIndex(mz), oddIndex(run.domz - mx)};
    case 3: return {oddIndex(mx), oddIndex(mz), plateIndex(pc.pz - 1 - my)};
    case 4: return {plateIndex(my), oddIndex(mz), oddIndex(mx)};
    case 5: return {oddIndex(mx), plateIndex(my), oddIndex(mz)};
    case 6: return {oddIndex(run.domx - mx), plateIndex(pc.py - 1 - my), oddIndex(mz)};
    default: return {0, 0, 0};
  }
}

std::optional<std::array<int, 3>> masterOf(const RunState& run, const OrientationGrid& grid, int mx,
                                           int my, int mz) {
  if (!grid.linked) return std::nullopt;
  auto m = masterIndexOf(run, grid.id, mx, my, mz);
  if (m[0] > 0 && m[1] > 0 && m[2] > 0 && m[0] < run.pointv.len0() && m[1] < run.pointv.len1() &&
      m[2] < run.pointv.len2())
    return m;
  return std::nullopt;
}

pointvT* masterVoxelOf(RunState& run, const OrientationGrid& grid, int mx, int my, int mz) {
  auto m = masterOf(run, grid, mx, my, mz);
  return m ? &run.pointv((*m)[0], (*m)[1], (*m)[2]) : nullptr;
}

const pointvT* masterVoxelOf(const RunState& run, const OrientationGrid& grid, int mx, int my, int mz) {
  auto m = masterOf(run, grid, mx, my, mz);
  return m ? &run.pointv((*m)[0], (*m)[1], (*m)[2]) : nullptr;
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
