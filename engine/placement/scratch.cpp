#include "engine/placement/scratch.h"

#include <algorithm>

#include "engine/voxel/grid_mapping.h"

namespace kelvaro {
namespace {

// Which master voxel coordinate each axis of a grid feeds (grid id - 1, grid axis).
constexpr int kMasterComponent[6][3] = {{0, 2, 1}, {2, 0, 1}, {0, 2, 1}, {2, 0, 1}, {0, 1, 2}, {0, 1, 2}};

}  // namespace

void MasterLookup::update(RunState& run, const OrientationGrid& grid) {
  const Grid3<pointvT>& master = run.pointv;
  Key key;
  key.linked = grid.linked;
  key.lens = {grid.cells.len0(), grid.cells.len1(), grid.cells.len2()};
  key.masterLens = {master.len0(), master.len1(), master.len2()};
  key.domain = {run.domx, run.domy, run.domz};
  key.base = master.raw().data();
  if (built_ && key == key_) return;
  built_ = true;
  key_ = key;
  base_ = run.pointv.raw().data();
  const std::array<std::int64_t, 3> stride = {std::int64_t(master.len1()) * master.len2(), master.len2(), 1};
  const int g = grid.id;
  for (int axis = 0; axis < 3; ++axis) {
    auto& table = t_[static_cast<std::size_t>(axis)];
    table.assign(static_cast<std::size_t>(key.lens[static_cast<std::size_t>(axis)]), kOutside);
    if (!grid.linked || g < 1 || g > 6) continue;
    const int comp = kMasterComponent[g - 1][axis];
    const int len = key.masterLens[static_cast<std::size_t>(comp)];
    for (int i = 0; i < key.lens[static_cast<std::size_t>(axis)]; ++i) {
      const std::array<int, 3> m = axis == 0   ? masterIndexOf(run, g, i, 0, 0)
                                   : axis == 1 ? masterIndexOf(run, g, 0, i, 0)
                                               : masterIndexOf(run, g, 0, 0, i);
      const int v = m[static_cast<std::size_t>(comp)];
      if (v > 0 && v < len) table[static_cast<std::size_t>(i)] = v * stride[static_cast<std::size_t>(comp)];
    }
  }
}

PlacementScratch& placementScratch(RunState& run) {
  if (!run.placementScratch) run.placementScratch = std::make_shared<PlacementScratch>();
  return *run.placementScratch;
}

const MasterLookup& masterLookup(RunState& run, const OrientationGrid& grid) {
  MasterLookup& m = placementScratch(run).master[static_cast<std::size_t>(grid.id - 1)];
  m.update(run, grid);
  return m;
}

std::vector<std::uint32_t>& TileAnchorIndex::layer(RunState& run, const OrientationGrid& grid, int my) {
  PerGrid& g = grids_[static_cast<std::size_t>(grid.id - 1)];
  const Grid3<pointT>& cells = grid.cells;
  const PartId tile = run.md.intern(tilePlaceholder);
  const std::vector<piID>& ids = run.md[tile].ids;
  if (!g.built || g.len0 != cells.len0() || g.len1 != cells.len1() || g.len2 != cells.len2()) {
    g = PerGrid{};
    g.built = true;
    g.len0 = cells.len0();
    g.len1 = cells.len1();
    g.len2 = cells.len2();
    g.layers.assign(static_cast<std::size_t>(g.len1), {});
    g.unsorted.assign(static_cast<std::size_t>(g.len1), 0);
    g.syncedIds = ids.size();
    const std::vector<pointT>& raw = cells.raw();
    std::size_t k = 0;
    for (int mx = 0; mx < g.len0; ++mx)
      for (int y = 0; y < g.len1; ++y)
        for (int mz = 0; mz < g.len2; ++mz, ++k)
          if (raw[k].p == tile)
            g.layers[static_cast<std::size_t>(y)].push_back(static_cast<std::uint32_t>(mx * g.len2 + mz));
  } else {
    // tile placeholders made since the last look: each appended its cell to the ids
    for (std::size_t k = g.syncedIds; k < ids.size(); ++k) {
      const piID& id = ids[k];
      if (id.or_ != grid.id || !cells.inBounds(id.x, id.y, id.z)) continue;
      g.layers[static_cast<std::size_t>(id.y)].push_back(static_cast<std::uint32_t>(id.x * g.len2 + id.z));
      g.unsorted[static_cast<std::size_t>(id.y)] = 1;
    }
    g.syncedIds = ids.size();
  }
  auto& keys = g.layers[static_cast<std::size_t>(my)];
  if (g.unsorted[static_cast<std::size_t>(my)]) {
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    g.unsorted[static_cast<std::size_t>(my)] = 0;
  }
  return keys;
}

}  // namespace kelvaro
