#include "engine/run/hidden_parts.h"

#include <array>
#include <optional>

#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

constexpr std::array<std::array<int, 3>, 6> kFaces = {
    {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

// the step toward the ground in a grid's indices: down the plate layers of the upward grid, up
// them in the downward one, down the third index (the height) in the sideways grids
std::array<int, 3> downOf(int gridId) {
  if (gridId == 5) return {0, -1, 0};
  if (gridId == 6) return {0, 1, 0};
  return {0, 0, -1};
}

// The master voxels whose cells, in the grid of their stud direction, are all solid or hollowed;
// one flag per master voxel (odd indices halved).
class FullMasters {
 public:
  explicit FullMasters(const RunState& run) : run_(run) {
    const Grid3<pointvT>& v = run.pointv;
    n0_ = v.len0() / 2 + 1;
    n1_ = v.len1() / 2 + 1;
    n2_ = v.len2() / 2 + 1;
    open_.assign(static_cast<std::size_t>(n0_) * n1_ * n2_, 0);
    for (const OrientationGrid& grid : run.grids) {
      if (grid.empty()) continue;
      const Grid3<pointT>& cells = grid.cells;
      for (int x = 0; x < cells.len0(); ++x)
        for (int y = 0; y < cells.len1(); ++y)
          for (int z = 0; z < cells.len2(); ++z) {
            const std::uint8_t s = cells.atUnchecked(x, y, z).s;
            if (s == cellSolid || s == cellVoid) continue;
            const auto m = masterIndexOf(run, grid.id, x, y, z);
            const pointvT* master = v.find(m[0], m[1], m[2]);
            if (master && master->or_ == grid.id) open_[slot(m)] = 1;
          }
    }
  }

  // whether the master voxel [m] has a grid in use for its direction and no open cell there
  bool full(const std::array<int, 3>& m) const {
    const pointvT* master = run_.pointv.find(m[0], m[1], m[2]);
    if (!master || master->or_ < 1 || master->or_ > 6 || run_.point(master->or_).empty()) return false;
    return !open_[slot(m)];
  }

 private:
  std::size_t slot(const std::array<int, 3>& m) const {
    return (static_cast<std::size_t>(m[0] / 2) * n1_ + m[1] / 2) * n2_ + m[2] / 2;
  }

  const RunState& run_;
  int n0_ = 0, n1_ = 0, n2_ = 0;
  std::vector<std::uint8_t> open_;
};

}  // namespace

HiddenParts hiddenParts(const RunState& run) {
  const PlaceholderIds ph = knownPlaceholderIds(run);
  int gridsInUse = 0;
  for (const OrientationGrid& grid : run.grids) gridsInUse += grid.empty() ? 0 : 1;
  // with one grid every neighbour of another direction is outside the model
  std::optional<FullMasters> masters;
  if (gridsInUse > 1) masters.emplace(run);

  std::vector<std::vector<bool>> candidate(run.md.size()), shows(run.md.size());
  for (std::size_t p = 0; p < run.md.size(); ++p) {
    const std::size_t n = run.md.placements(static_cast<PartId>(p)).size();
    candidate[p].assign(n, false);
    shows[p].assign(n, false);
  }
  const bool landscape = run.settings.landscape;
  for (const OrientationGrid& grid : run.grids) {
    if (grid.empty()) continue;
    const Grid3<pointT>& cells = grid.cells;
    const std::array<int, 3> down = downOf(grid.id);
    auto covered = [&](int x, int y, int z) {
      const pointT* n = cells.find(x, y, z);
      if (!n) return false;
      if (n->s == cellSolid)
        return n->p != objectCellMarkId && n->p >= 0 &&
               (isPlaceholder(ph, n->p) || partTypeRule(run.md[n->p].type).fillsCells);
      if (n->s == cellVoid) return true;
      if (!masters) return false;
      const auto m = masterIndexOf(run, grid.id, x, y, z);
      const pointvT* master = run.pointv.find(m[0], m[1], m[2]);
      return master && master->or_ != grid.id && masters->full(m);
    };
    for (int x = 0; x < cells.len0(); ++x)
      for (int y = 0; y < cells.len1(); ++y)
        for (int z = 0; z < cells.len2(); ++z) {
          const pointT& cell = cells.atUnchecked(x, y, z);
          if (cell.s != cellSolid || cell.p == noPartId || cell.p == objectCellMarkId || cell.p < 0) continue;
          const auto p = static_cast<std::size_t>(cell.p);
          if (p >= candidate.size() || cell.i < 0 || static_cast<std::size_t>(cell.i) >= candidate[p].size()) continue;
          const auto i = static_cast<std::size_t>(cell.i);
          if (shows[p][i]) continue;
          // a placeholder's colour is its cell's, a larger part's its placement's
          const int colour = isPlaceholder(ph, cell.p) ? cell.c : run.md.placements(cell.p)[i].c;
          if (!isPlaceholderColor(colour) || !run.md.placements(cell.p)[i].live()) continue;
          candidate[p][i] = true;
          for (const auto& d : kFaces) {
            if (landscape && d == down) continue;
            if (!covered(x + d[0], y + d[1], z + d[2])) {
              shows[p][i] = true;
              break;
            }
          }
        }
  }
  HiddenParts result;
  result.hidden_.resize(run.md.size());
  for (std::size_t p = 0; p < candidate.size(); ++p) {
    result.hidden_[p].assign(candidate[p].size(), false);
    for (std::size_t i = 0; i < candidate[p].size(); ++i) result.hidden_[p][i] = candidate[p][i] && !shows[p][i];
  }
  return result;
}

}  // namespace kelvaro
