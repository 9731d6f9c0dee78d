#pragma once
// Interior fill passes: behind the surface placeholders, every empty cell of a grid that lies in
// a master voxel of the grid's own stud direction becomes a 1x1 placeholder when its sample point
// is inside the mesh or its master voxel is full. One algorithm in six frames (grids 1-6).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

struct PointInMesh;  // engine/voxel/point_in_mesh.h

// The master voxel links of one orientation grid, by axis. In every grid frame each of the three
// master indices follows from exactly one of the cell's indices, so the links are three small
// tables instead of a frame evaluation per cell. Indices run to the axis length inclusive, so the
// cell one beyond the last (the cell above the top layer) can be looked up too.
class MasterLinks {
 public:
  MasterLinks(const DomainAndGrids& domain, const OrientationGrid& grid);
  // the master voxel [x, y, z] of cell (mx, my, mz), whether or not it lies in the master grid
  std::array<int, 3> index(int mx, int my, int mz) const {
    std::array<int, 3> m{};
    m[static_cast<std::size_t>(axes_[0])] = byAxis_[0][static_cast<std::size_t>(mx)];
    m[static_cast<std::size_t>(axes_[1])] = byAxis_[1][static_cast<std::size_t>(my)];
    m[static_cast<std::size_t>(axes_[2])] = byAxis_[2][static_cast<std::size_t>(mz)];
    return m;
  }
  // the cell's master voxel link: nothing for an unlinked grid, an index outside the tables, or a
  // master index outside the master grid (0 or below, or at or beyond its length)
  std::optional<std::array<int, 3>> link(int mx, int my, int mz) const {
    std::array<int, 3> m;
    if (!linkInto(mx, my, mz, m)) return std::nullopt;
    return m;
  }
  // link() into `out`; false for no link
  bool linkInto(int mx, int my, int mz, std::array<int, 3>& out) const {
    if (!linked_ || !inTable(0, mx) || !inTable(1, my) || !inTable(2, mz)) return false;
    const auto a = static_cast<std::size_t>(mx), b = static_cast<std::size_t>(my), c = static_cast<std::size_t>(mz);
    if (!(inside_[0][a] & inside_[1][b] & inside_[2][c])) return false;
    out = index(mx, my, mz);
    return true;
  }
  // The position of the cell's master voxel link in the master grid's storage
  // (run.pointv.raw()), or -1 for no link; every index must lie within 0 .. its axis length
  // (inclusive). The position is the sum of one term per index, tabled.
  std::ptrdiff_t offsetAt(int mx, int my, int mz) const {
    const std::ptrdiff_t a = offset_[0][static_cast<std::size_t>(mx)], b = offset_[1][static_cast<std::size_t>(my)],
                         c = offset_[2][static_cast<std::size_t>(mz)];
    return (a | b | c) < 0 ? -1 : a + b + c;
  }
  // which master axis (0 x, 1 y, 2 z) the grid's first, second and third index feed
  const std::array<int, 3>& axes() const { return axes_; }
  // the master index that cell index k of the grid's axis `axis` (0-2) feeds (k up to the length)
  int masterAt(int axis, int k) const { return byAxis_[static_cast<std::size_t>(axis)][static_cast<std::size_t>(k)]; }

 private:
  bool inTable(int axis, int k) const {
    return k >= 0 && static_cast<std::size_t>(k) < byAxis_[static_cast<std::size_t>(axis)].size();
  }

  std::array<int, 3> axes_{};
  std::array<std::vector<int>, 3> byAxis_;
  // per axis and index: the master index lies above 0 and below the master grid's length
  std::array<std::vector<std::uint8_t>, 3> inside_;
  // per axis and index: the index's term of the storage position, -1 where it is not inside
  // (everywhere for an unlinked grid)
  std::array<std::vector<std::ptrdiff_t>, 3> offset_;
  std::array<int, 3> masterLen_{};
  bool linked_ = false;
};

// The point-in-mesh test of a point in model units.
using InsideTest = std::function<bool(const std::array<double, 3>&)>;

// The fill pass of grid `gridId` (1-6) with the given inside test; `fiveGen` and its five
// siblings call it with the mesh's test (`polyAnalyze`, its cross-sections cached in `pim`).
// Prints the pass's progress lines.
void fillGrid(RunState& run, int gridId, const InsideTest& inside);

void oneGen(RunState& run, PointInMesh& pim);
void twoGen(RunState& run, PointInMesh& pim);
void threeGen(RunState& run, PointInMesh& pim);
void fourGen(RunState& run, PointInMesh& pim);
void sixGen(RunState& run, PointInMesh& pim);
void fiveGen(RunState& run, PointInMesh& pim);
// The interior fill and gap fill of the sideways grids 1 to 4, then grid 6 when building upside down.
void sidewaysFills(RunState& run, PointInMesh& pim, bool upsideDown);

}  // namespace kelvaro
