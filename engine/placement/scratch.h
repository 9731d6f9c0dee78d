#pragma once
// Lookup tables the placers keep for the run: the master voxel of every grid cell by table, and
// the anchor indices of the plate and tile placeholders. They only speed up what the grid frames
// and the grids already say; a placer gives the same answers with or without them. The run
// driver owns one PlacementScratch for the placement passes and the repair, and hands it to every
// placer and fit test that reads it.
#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// The linked master voxel of the cells of one grid. The frames are separable: each grid axis
// index feeds exactly one master coordinate, so the master voxel's place in the master grid is
// the sum of one table entry per axis. An entry for an index whose master coordinate falls
// outside the master grid is so negative that any sum holding it stays negative.
class MasterLookup {
 public:
  // The master voxel of cell (x, y, z), which lies inside the grid; nullptr when the cell has
  // none (the grid is not linked, or the voxel lies outside the master grid).
  const pointvT* of(long x, long y, long z) const { return at(indexOf(x, y, z)); }
  // the master voxel's place in the master grid's cells (negative when it has none): a writer
  // of the voxel takes it there
  std::int64_t indexOf(long x, long y, long z) const {
    return t_[0][static_cast<std::size_t>(x)] + t_[1][static_cast<std::size_t>(y)] + t_[2][static_cast<std::size_t>(z)];
  }

  // The same lookup split for a walk along the third index: of(x, y, z) is
  // at(rowOf(x, y) + columnOf(z)).
  std::int64_t rowOf(long x, long y) const {
    return t_[0][static_cast<std::size_t>(x)] + t_[1][static_cast<std::size_t>(y)];
  }
  std::int64_t columnOf(long z) const { return t_[2][static_cast<std::size_t>(z)]; }
  const pointvT* at(std::int64_t k) const { return k < 0 ? nullptr : base_ + k; }

  // Builds the tables for the grid as it is now (cheap to call again: only a changed grid,
  // master grid or link rebuilds them).
  void update(const DomainAndGrids& domain, const OrientationGrid& grid);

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
  const pointvT* base_ = nullptr;
  std::array<std::vector<std::int64_t>, 3> t_;
};

struct PlacementScratch;

// The master lookup of a grid, brought up to date.
const MasterLookup& masterLookup(const DomainAndGrids& domain, PlacementScratch& scratch, const OrientationGrid& grid);

// An entry of an anchor list that no longer counts (dropped at the end of the walk).
inline constexpr std::uint32_t kDeadKey = UINT32_MAX;

// The anchor keys of one grid, per layer (mx * len2 + mz): made in scan order, and kept sorted
// and free of repeats after keys added later (placeholders made since).
struct LayerKeys {
  bool built = false;
  int len0 = 0, len1 = 0, len2 = 0;
  std::size_t syncedIds = 0;  // the placeholder's placements already looked at
  std::vector<std::vector<std::uint32_t>> layers;
  std::vector<std::uint8_t> unsorted;

  bool madeFor(const Grid3<pointT>& cells) const {
    return built && len0 == cells.len0() && len1 == cells.len1() && len2 == cells.len2();
  }
  // empty layers for a grid of these cells
  void start(const Grid3<pointT>& cells, std::size_t synced) {
    built = true;
    len0 = cells.len0();
    len1 = cells.len1();
    len2 = cells.len2();
    syncedIds = synced;
    layers.assign(static_cast<std::size_t>(len1), {});
    unsorted.assign(static_cast<std::size_t>(len1), 0);
  }
  // a key in scan order, while the layers are made
  void add(int mx, int my, int mz) {
    layers[static_cast<std::size_t>(my)].push_back(static_cast<std::uint32_t>(mx * len2 + mz));
  }
  // a key of a placeholder made later
  void addLate(int mx, int my, int mz) {
    add(mx, my, mz);
    unsorted[static_cast<std::size_t>(my)] = 1;
  }
  std::vector<std::uint32_t>& sortedLayer(int my) {
    auto& keys = layers[static_cast<std::size_t>(my)];
    if (unsorted[static_cast<std::size_t>(my)]) {
      std::sort(keys.begin(), keys.end());
      keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
      unsorted[static_cast<std::size_t>(my)] = 0;
    }
    return keys;
  }
};

// The tile placeholder cells of every grid, per layer, in scan order (mx * len2 + mz). A superset
// of the live tile placeholders: a scan drops an entry whose cell no longer holds one, and
// placeholders made later are picked up from the tile placeholder's placements. A grid's cells
// are read by the pass that takes its empty marks (GridMarks), shared with the near-anchor
// indices; the placements made since that pass are added on first use.
class TileAnchorIndex {
 public:
  // the layer's keys, brought up to date first (the marks are those of `scratch`)
  std::vector<std::uint32_t>& layer(PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch,
                                    const OrientationGrid& grid, int my);

 private:
  std::array<LayerKeys, 6> grids_;
};

// One bit per cell of a grid, in lines: `words` 64-bit words for each (first, second) index
// pair, in memory order, the third index along the bits (bit z % 64 of word z / 64). Bits past
// the third length in a line's last word stay clear.
struct CellBitLines {
  int len0 = 0, len1 = 0, len2 = 0, words = 0;
  std::vector<std::uint64_t> bits;

  bool shapedFor(const Grid3<pointT>& cells) const {
    return len0 == cells.len0() && len1 == cells.len1() && len2 == cells.len2() && !bits.empty();
  }
  // all bits clear, shaped for the cells
  void assign(const Grid3<pointT>& cells) {
    len0 = cells.len0();
    len1 = cells.len1();
    len2 = cells.len2();
    words = (len2 + 63) / 64;
    bits.assign(static_cast<std::size_t>(len0) * len1 * words, 0);
  }
  std::size_t lineOf(int x, int y) const { return (static_cast<std::size_t>(x) * len1 + y) * words; }
  bool test(int x, int y, int z) const { return bits[lineOf(x, y) + (z >> 6)] >> (z & 63) & 1; }
  void set(int x, int y, int z) { bits[lineOf(x, y) + (z >> 6)] |= std::uint64_t{1} << (z & 63); }
  // Sets every bit within box distance `radius` of a set bit (clipped to the grid); `scratch`
  // is working space.
  void dilate(int radius, std::vector<std::uint64_t>& scratch);
};

// The marked cells of one grid for every near-anchor index of that mark, with the plate (and,
// with the empty marks, the tile) placeholder cells as they were when the marks were taken and
// the number of each placeholder's placements then (placeholders made since are found from
// the placements).
struct GridMarks {
  CellBitLines marks, plates, tiles;
  std::size_t ids = 0, tileIds = 0;
  bool made = false;
};

// The plate placeholder anchors of every grid that lie within `radius` (whole-cell box
// distance) of a marked cell, per layer, in scan order. Two kinds of mark:
// - empty cells: a template part whose every turn needs some empty cell within the radius of its
//   anchor can only fit at an anchor near one. While parts are placed no cell becomes empty
//   again, so an anchor far from every empty cell stays so.
// - cells whose master voxel is solid and built in another grid's direction: a sideways part's
//   side studs point into such cells. The master voxels do not change while parts are placed.
// The marks of a grid are taken once and shared by the indices of every radius: marks taken
// earlier are never fewer than now, so the index stays a superset of the anchors that can take
// the part (an anchor it holds in excess fails the part's own fit test). Placeholders made later
// are picked up from the plate placeholder's placements, with the same marks.
class NearAnchorIndex {
 public:
  enum class Mark { empty, foreignMaster };
  NearAnchorIndex(Mark mark, int radius) : mark_(mark), radius_(radius) {}
  int radius() const { return radius_; }
  // the anchor keys (mx * len2 + mz, ascending) of a layer, brought up to date first; the marks
  // (and the indices of smaller radii) are those of `scratch`
  std::vector<std::uint32_t>& layer(PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch,
                                    const OrientationGrid& grid, int my);
  // Forgets every grid (after cells became empty again).
  void reset() { grids_ = {}; }
  // the near cells of a grid whose index is made (nullptr when it is not)
  const CellBitLines* nearOf(const OrientationGrid& grid) const {
    const PerGrid& g = grids_[static_cast<std::size_t>(grid.id - 1)];
    return g.madeFor(grid.cells) ? &g.near : nullptr;
  }

 private:
  struct PerGrid : LayerKeys {
    CellBitLines near;  // per cell: a marked cell lies within the radius
  };
  void build(const PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch, const OrientationGrid& grid,
             PartId plate, PerGrid& g);
  Mark mark_;
  int radius_;
  std::array<PerGrid, 6> grids_;
};

// Visits, in scan order, the cells of layer `my` listed in `keys` (first index x len2 + third
// index, sorted) with first index below dx and third below dz that hold part `holder` when they
// are reached: `visit(mx, mz)`. A listed cell that no longer holds it never will again as the
// same entry, so it is dropped from the list; cells covered during the visit are skipped.
template <class Visit>
void forEachHeldKey(std::vector<std::uint32_t>& keys, const OrientationGrid& grid, int my, int dx, int dz,
                    PartId holder, Visit&& visit) {
  const auto len2 = static_cast<std::uint32_t>(grid.cells.len2());
  bool dropped = false;
  for (std::uint32_t& key : keys) {
    if (key == kDeadKey) continue;
    const int mx = static_cast<int>(key / len2), mz = static_cast<int>(key % len2);
    if (mx >= dx) break;
    if (mz >= dz) continue;
    if (grid.cells.atUnchecked(mx, my, mz).p != holder) {
      key = kDeadKey;
      dropped = true;
      continue;
    }
    visit(mx, mz);
  }
  if (dropped) std::erase(keys, kDeadKey);
}

// The anchors of layer `my` of a near-anchor index that still hold a plate placeholder.
template <class Visit>
void forEachNearAnchor(PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch, NearAnchorIndex& index,
                       const OrientationGrid& grid, int my, int dx, int dz, PartId plate, Visit&& visit) {
  forEachHeldKey(index.layer(md, domain, scratch, grid, my), grid, my, dx, dz, plate, std::forward<Visit>(visit));
}

// The largest reach an index is kept for.
inline constexpr int kFarRadius = 5;

// The smallest reach within which every turn of a sideways part has a side stud, or a value
// above kFarRadius when some turn has none.
int sideStudReachOf(const PartDef& rec);

// The smallest reach within which every turn of a template part needs an empty cell (claimed
// air or verified empty), or a value above kFarRadius when some turn needs none.
int emptyReachOf(const PartDef& rec);

// The plate placeholder cells of every grid, per layer: the only cells that can anchor a
// plate, brick or template part. Kept as a superset of the live anchors: entries whose cell no
// longer holds a plate placeholder are dropped when a scan meets them, and placeholders made
// later are picked up from the placeholder's placements.
class PlateAnchorIndex {
 public:
  // The anchor keys (mx * len2 + mz, ascending) of a layer, brought up to date first.
  std::vector<std::uint32_t>& layer(PartTable& md, const OrientationGrid& grid, int my);
  // Drops every grid's index (after cells were written without the placeholder record).
  void reset();
  // Marks the keys of a layer changed by their user (entries dropped).
  void touch(const OrientationGrid& grid, int my);
  // The plate placeholder's part id (interned on first use; an id never changes once given).
  PartId plate(PartTable& md) {
    if (plate_ < 0) plate_ = md.intern(platePlaceholder);
    return plate_;
  }

  // The lengths of the runs of consecutive keys of a layer: `row[k]` counts the keys from k on
  // in one unbroken run, `next[k]` the run starting at the same third index in the next row (0
  // when that cell has no key). They follow from the keys alone, so they are kept while the
  // layer's keys stay the same (`generation` tells).
  struct Runs {
    std::uint64_t generation = 0;
    std::vector<std::uint32_t> row, next;
  };
  // the runs of layer `my` (as layer() left it), made again when its keys changed since
  Runs& runs(const OrientationGrid& grid, int my);

 private:
  void sync(PartTable& md, const OrientationGrid& grid, LayerKeys& g);
  std::array<LayerKeys, 6> grids_;
  // per grid and layer: a number that changes whenever the layer's keys may have changed
  std::array<std::vector<std::uint64_t>, 6> generations_;
  std::array<std::vector<Runs>, 6> runs_;
  std::uint64_t lastGeneration_ = 0;
  PartId plate_ = -1;  // not looked up yet
};

struct PlacementScratch {
  PlacementScratch();
  PlateAnchorIndex plateAnchors;
  std::array<MasterLookup, 6> master;
  TileAnchorIndex tiles;
  // per mark, the index of each radius 0 .. kFarRadius
  std::vector<NearAnchorIndex> emptyNear, foreignNear;
  // per mark and grid, the marks every radius shares
  std::array<GridMarks, 6> emptyMarks, foreignMarks;
  // working space of the dilation
  std::vector<std::uint64_t> dilateScratch;

  // the part ids of the placeholders, interned once (an id never changes within a run)
  PartId plateId(PartTable& md) { return internOnce(md, plate_, platePlaceholder); }
  PartId tileId(PartTable& md) { return internOnce(md, tile_, tilePlaceholder); }

  // the index of marks within `reach` (the smallest radius that holds it), or nullptr when no
  // kept radius does
  NearAnchorIndex* nearAnchors(NearAnchorIndex::Mark mark, int reach) {
    if (reach > kFarRadius) return nullptr;
    auto& byRadius = mark == NearAnchorIndex::Mark::empty ? emptyNear : foreignNear;
    return &byRadius[static_cast<std::size_t>(std::max(reach, 0))];
  }
  // Cells became empty again: the empty marks and every index made from them are taken anew.
  void cellsEmptiedAgain() {
    for (NearAnchorIndex& index : emptyNear) index.reset();
    emptyMarks = {};
  }
  // Parts were taken away and their cells hold plate placeholders again: the marks and the
  // near-anchor indices are taken anew (the anchor indices find the new placeholders in their
  // placements).
  void partsTakenAway() {
    cellsEmptiedAgain();
    for (NearAnchorIndex& index : foreignNear) index.reset();
    foreignMarks = {};
  }
  // Master voxels changed direction and cells were emptied and written: every mark, anchor
  // index and master table is taken anew.
  void mastersChanged() {
    cellsEmptiedAgain();
    for (NearAnchorIndex& index : foreignNear) index.reset();
    foreignMarks = {};
    plateAnchors.reset();
    tiles = {};
  }

 private:
  static PartId internOnce(PartTable& md, PartId& id, const char* number) {
    if (id < 0) id = md.intern(number);
    // the scratch serves one run: the id it keeps is that run's
    assert(md.name(id) == number);
    return id;
  }
  PartId plate_ = -1, tile_ = -1;
};

}  // namespace kelvaro
