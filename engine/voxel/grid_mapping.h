#pragma once
// The frames that tie the orientation grids to the master voxel grid and to space. Every pass
// that converts between grids (fills, placers, connectivity, the LDraw writer) uses these.
#include <array>
#include <cstdint>
#include <optional>

#include "engine/base/model.h"

namespace kelvaro {

// Which master voxel axis (0 x, 1 y, 2 z) each index of grid g feeds, row g - 1. In every grid
// frame each master index follows from exactly one of the cell's three indices.
inline constexpr std::array<std::array<int, 3>, 6> kMasterAxis = {{
    {0, 2, 1},  // 1 forward: x from mx, z (plates) from my, y from mz
    {2, 0, 1},  // 2 left: z from mx, x (plates) from my, y from mz
    {0, 2, 1},  // 3 backward
    {2, 0, 1},  // 4 right
    {0, 1, 2},  // 5 upward
    {0, 1, 2},  // 6 downward
}};
inline const std::array<int, 3>& masterAxesOf(int gridId) { return kMasterAxis[static_cast<std::size_t>(gridId - 1)]; }

// Master index of a stud position n: n - r + 1 with r = n mod 2 (sign of n).
// 0, 1 -> 1; 2, 3 -> 3; -1 -> 1; -2, -3 -> -1.
inline int oddIndex(int n) { return n - n % 2 + 1; }

// Master index of a plate position p: intRound(1 + q - r), q = p / 2.5, r = fmod(q, 2), which
// equals 1 + 2 * (p / 5) in whole-number division for every int (a test sweeps the two forms).
// The hot loops use the integer form.
inline int plateIndex(int p) { return 1 + 2 * (p / 5); }
int plateIndexByRemainder(int p);

// Plate counts of the domain along x, y and z (P(domx), P(domy), P(domz)).
struct PlateCounts {
  int px = 0, py = 0, pz = 0;
};
inline PlateCounts plateCounts(const DomainAndGrids& domain) {
  return {platesFor(domain.domx), platesFor(domain.domy), platesFor(domain.domz)};
}

// The master voxel [x, y, z] that cell (mx, my, mz) of grid `gridId` maps to by the grid's
// frame, whether or not it lies inside the master grid.
inline std::array<int, 3> masterIndexOf(const DomainAndGrids& domain, int gridId, int mx, int my, int mz) {
  switch (gridId) {
    case 1: return {oddIndex(domain.domx - 1 - mx), oddIndex(mz), plateIndex(my)};
    case 2: return {plateIndex(platesFor(domain.domx) - 1 - my), oddIndex(mz), oddIndex(domain.domz - mx)};
    case 3: return {oddIndex(mx), oddIndex(mz), plateIndex(platesFor(domain.domz) - 1 - my)};
    case 4: return {plateIndex(my), oddIndex(mz), oddIndex(mx)};
    case 5: return {oddIndex(mx), plateIndex(my), oddIndex(mz)};
    case 6: return {oddIndex(domain.domx - mx), plateIndex(platesFor(domain.domy) - 1 - my), oddIndex(mz)};
    default: return {0, 0, 0};
  }
}

// The cell's master voxel link `v`: the master voxel when the grid has been linked and the index
// lies inside the master grid (all three above 0, below the lengths), else nothing.
inline std::optional<std::array<int, 3>> masterOf(const DomainAndGrids& domain, const OrientationGrid& grid, int mx,
                                                  int my, int mz) {
  if (!grid.linked) return std::nullopt;
  const auto m = masterIndexOf(domain, grid.id, mx, my, mz);
  if (m[0] > 0 && m[1] > 0 && m[2] > 0 && m[0] < domain.pointv.len0() && m[1] < domain.pointv.len1() &&
      m[2] < domain.pointv.len2())
    return m;
  return std::nullopt;
}
namespace detail {
template <class Domain>
auto* linkedMasterVoxel(Domain& domain, const OrientationGrid& grid, int mx, int my, int mz) {
  decltype(&domain.pointv(0, 0, 0)) none = nullptr;
  if (!grid.linked) return none;
  const auto m = masterIndexOf(domain, grid.id, mx, my, mz);
  if (m[0] > 0 && m[1] > 0 && m[2] > 0 && m[0] < domain.pointv.len0() && m[1] < domain.pointv.len1() &&
      m[2] < domain.pointv.len2())
    return &domain.pointv.atUnchecked(m[0], m[1], m[2]);
  return none;
}
}  // namespace detail

// The linked master voxel itself, or nullptr.
inline pointvT* masterVoxelOf(DomainAndGrids& domain, const OrientationGrid& grid, int mx, int my, int mz) {
  return detail::linkedMasterVoxel(domain, grid, mx, my, mz);
}
inline const pointvT* masterVoxelOf(const DomainAndGrids& domain, const OrientationGrid& grid, int mx, int my, int mz) {
  return detail::linkedMasterVoxel(domain, grid, mx, my, mz);
}

// Stud-face position of a cell in studs of the upright frame (x, y, z).
inline std::array<double, 3> studFacePosition(const DomainAndGrids& domain, int gridId, int mx, int my, int mz) {
  switch (gridId) {
    case 1: return {(domain.domx - 1 - mx) + 0.5, mz + 0.5, my / 2.5 + 0.4};
    case 2: return {(platesFor(domain.domx) - 1 - my) / 2.5, mz + 0.5, (domain.domz - mx) + 0.5};
    case 3: return {mx + 0.5, mz + 0.5, (platesFor(domain.domz) - 1 - my) / 2.5};
    case 4: return {my / 2.5 + 0.4, mz + 0.5, mx + 0.5};
    case 5: return {mx + 0.5, my / 2.5 + 0.4, mz + 0.5};
    case 6: return {(domain.domx - mx) + 0.5, (platesFor(domain.domy) - 1 - my) / 2.5, mz + 0.5};
    default: return {0, 0, 0};
  }
}

// The stud-face position in model units; empty (nullopt) for a grid id outside 1-6.
inline std::optional<std::array<double, 3>> getAbsoluteCoordinates(const DomainAndGrids& domain, int gridId, int mx,
                                                                   int my, int mz) {
  if (gridId < 1 || gridId > 6) return std::nullopt;
  const auto s = studFacePosition(domain, gridId, mx, my, mz);
  return std::array<double, 3>{s[0] / domain.univScale - domain.studOffsetI,
                               s[1] / domain.univScale - domain.studOffsetJ,
                               s[2] / domain.univScale - domain.studOffsetK};
}

void voxelStamp(OrientationGrid& grid);

}  // namespace kelvaro
