#pragma once
// Lookup tables the placers keep for the run: the master voxel of every grid cell by table, and
// the anchor index of the tile placeholders. Both only speed up what the grid frames and the
// grids already say; a placer gives the same answers with or without them.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/model.h"

namespace kelvaro {

// The linked master voxel of the cells of one grid. The frames are separable: each grid axis
// index feeds exactly one master coordinate, so the master voxel's place in the master grid is
// the sum of one table entry per axis. An entry for an index whose master coordinate falls
// outside the master grid is so negative that any sum holding it stays negative.
class MasterLookup {
 public:
  // The master voxel of cell (x, y, z), which lies inside the grid; nullptr when the cell has
  // none (the grid is not linked, or the voxel lies outside the master grid).
  pointvT* of(long x, long y, long z) const {
    const std::int64_t k = t_[0][static_cast<std::size_t>(x)] + t_[1][static_cast<std::size_t>(y)] +
                           t_[2][static_cast<std::size_t>(z)];
    return k < 0 ? nullptr : base_ + k;
  }

  // Builds the tables for the grid as it is now (cheap to call again: only a changed grid,
  // master grid or link rebuilds them).
  void update(RunState& run, const OrientationGrid& grid);

 private:
  static constexpr std::int64_t kOutside = INT64_MIN / 4;
  struct Key {
    bool linked = false;
    std::array<int, 3> lens{}, masterLens{};
    std::array<int, 3> domain{};
    const pointvT* base = nullptr;
    bool operator==(const Key&) const = default;
  };
  bool built_ = false;
  Key key_;
  pointvT* base_ = nullptr;
  std::array<std::vector<std::int64_t>, 3> t_;
};

// The master lookup of a grid, brought up to date.
const MasterLookup& masterLookup(RunState& run, const OrientationGrid& grid);

// The tile placeholder cells of every grid, per layer, in scan order (mx * len2 + mz). A superset
// of the live tile placeholders: a scan drops an entry whose cell no longer holds one, and
// placeholders made later are picked up from the tile placeholder record's ids.
class TileAnchorIndex {
 public:
  std::vector<std::uint32_t>& layer(RunState& run, const OrientationGrid& grid, int my);

 private:
  struct PerGrid {
    bool built = false;
    int len0 = 0, len1 = 0, len2 = 0;
    std::size_t syncedIds = 0;
    std::vector<std::vector<std::uint32_t>> layers;
    std::vector<std::uint8_t> unsorted;
  };
  std::array<PerGrid, 6> grids_;
};

// The plate placeholder anchors of every grid that lie near a marked cell, per layer, in scan
// order. Two kinds of mark:
// - empty cells: a template part whose every turn needs some empty cell within `reach`
//   (whole-cell box distance) of its anchor can only fit at an anchor near one. While parts are
//   placed no cell becomes empty again, so an anchor far from every empty cell stays so.
// - cells whose master voxel is solid and built in another grid's direction: a sideways part's
//   side studs point into such cells. The master voxels do not change while parts are placed.
// So the index stays a superset of the anchors that can take the part. Placeholders made later
// are picked up from the plate placeholder record's ids with the distances measured when the
// index was made (never smaller than they are now).
class NearAnchorIndex {
 public:
  enum class Mark { empty, foreignMaster };
  static constexpr int kNear = 2, kFar = 5;  // the two reach classes kept
  struct Entry {
    std::uint32_t key;   // mx * len2 + mz
    std::uint8_t reach;  // kNear or kFar: a marked cell lies within this distance
  };
  explicit NearAnchorIndex(Mark mark) : mark_(mark) {}
  std::vector<Entry>& layer(RunState& run, const OrientationGrid& grid, int my);
  // Forgets every grid (after cells became empty again).
  void reset() { grids_ = {}; }

 private:
  struct PerGrid {
    bool built = false;
    int len0 = 0, len1 = 0, len2 = 0;
    std::size_t syncedIds = 0;
    std::vector<std::uint8_t> reach;  // per cell: 0 (no marked cell within kFar), kNear or kFar
    std::vector<std::vector<Entry>> layers;
    std::vector<std::uint8_t> unsorted;
  };
  void build(RunState& run, const OrientationGrid& grid, PerGrid& g);
  Mark mark_;
  std::array<PerGrid, 6> grids_;
  std::array<std::vector<std::uint8_t>, 3> scratch_;  // reused by every build
};

// Visits, in scan order, the cells of layer `my` (first index below dx, third below dz) of the
// index's entries with reach class at most `maxClass` that hold a plate placeholder when they
// are reached. `visit(mx, mz)`.
template <class Visit>
void forEachNearAnchor(RunState& run, NearAnchorIndex& index, const OrientationGrid& grid, int my, int dx,
                       int dz, int maxClass, PartId plate, Visit&& visit) {
  constexpr std::uint32_t dead = UINT32_MAX;
  const auto len2 = static_cast<std::uint32_t>(grid.cells.len2());
  std::vector<NearAnchorIndex::Entry>& entries = index.layer(run, grid, my);
  bool dropped = false;
  for (NearAnchorIndex::Entry& e : entries) {
    if (e.key == dead || e.reach > maxClass) continue;
    const int mx = static_cast<int>(e.key / len2), mz = static_cast<int>(e.key % len2);
    if (mx >= dx) break;
    if (mz >= dz) continue;
    if (grid.cells(mx, my, mz).p != plate) {
      e.key = dead;
      dropped = true;
      continue;
    }
    visit(mx, mz);
  }
  if (dropped) std::erase_if(entries, [](const NearAnchorIndex::Entry& e) { return e.key == dead; });
}

// The reach class (kNear or kFar) that holds `reach`, or 0 when it is beyond kFar.
inline int reachClass(int reach) {
  return reach <= NearAnchorIndex::kNear ? NearAnchorIndex::kNear : reach <= NearAnchorIndex::kFar ? NearAnchorIndex::kFar : 0;
}

// The smallest reach within which every turn of a sideways part has a side stud, or a value
// above kFar when some turn has none.
int sideStudReachOf(const part& rec);

// The smallest reach within which every turn of a template part needs an empty cell (claimed
// air or verified empty), or a value above kFar when some turn needs none.
int emptyReachOf(const part& rec);

struct PlacementScratch {
  std::array<MasterLookup, 6> master;
  TileAnchorIndex tiles;
  NearAnchorIndex nearEmpty{NearAnchorIndex::Mark::empty};
  NearAnchorIndex nearForeign{NearAnchorIndex::Mark::foreignMaster};
};

PlacementScratch& placementScratch(RunState& run);

}  // namespace kelvaro
