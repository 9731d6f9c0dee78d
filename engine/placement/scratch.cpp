#include "engine/placement/scratch.h"

#include <algorithm>
#include <cstdlib>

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
  LayerKeys& g = grids_[static_cast<std::size_t>(grid.id - 1)];
  const Grid3<pointT>& cells = grid.cells;
  const PartId tile = run.md.intern(tilePlaceholder);
  const std::vector<piID>& ids = run.md[tile].ids;
  if (!g.madeFor(cells)) {
    g.start(cells, ids.size());
    const std::vector<pointT>& raw = cells.raw();
    std::size_t k = 0;
    for (int mx = 0; mx < g.len0; ++mx)
      for (int y = 0; y < g.len1; ++y)
        for (int mz = 0; mz < g.len2; ++mz, ++k)
          if (raw[k].p == tile) g.add(mx, y, mz);
  } else {
    // tile placeholders made since the last look: each appended its cell to the ids
    for (std::size_t k = g.syncedIds; k < ids.size(); ++k) {
      const piID& id = ids[k];
      if (id.or_ != grid.id || !cells.inBounds(id.x, id.y, id.z)) continue;
      g.addLate(id.x, id.y, id.z);
    }
    g.syncedIds = ids.size();
  }
  return g.sortedLayer(my);
}

namespace {

// out = 1 where some cell of `in` within r along one axis is set (a sliding count per line).
// The grid is n0 x n1 x n2 with the third index fastest; `axis` picks the line direction.
void dilateAxis(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out, int n0, int n1, int n2,
                int axis, int r) {
  out.resize(in.size());  // every entry is written below
  const std::size_t s1 = static_cast<std::size_t>(n2), s0 = static_cast<std::size_t>(n1) * n2;
  if (axis == 2) {
    for (std::size_t line = 0; line < in.size(); line += s1) {
      const std::uint8_t* a = in.data() + line;
      std::uint8_t* b = out.data() + line;
      int count = 0;
      for (int k = 0; k < std::min(r, n2); ++k) count += a[k];
      for (int z = 0; z < n2; ++z) {
        if (z + r < n2) count += a[z + r];
        if (z - r - 1 >= 0) count -= a[z - r - 1];
        b[z] = count > 0;
      }
    }
    return;
  }
  // lines along the first or second index: a count per cell of the third index, advanced plane
  // by plane so that the inner loop runs over contiguous memory
  const int outer = axis == 1 ? n0 : 1, len = axis == 1 ? n1 : n0;
  const std::size_t step = axis == 1 ? s1 : s0, base = axis == 1 ? s0 : 0;
  const std::size_t width = axis == 1 ? s1 : s0;
  std::vector<int> count(width);
  for (int o = 0; o < outer; ++o) {
    const std::uint8_t* a = in.data() + o * base;
    std::uint8_t* b = out.data() + o * base;
    std::fill(count.begin(), count.end(), 0);
    for (int k = 0; k < std::min(r, len); ++k)
      for (std::size_t w = 0; w < width; ++w) count[w] += a[k * step + w];
    for (int i = 0; i < len; ++i) {
      if (i + r < len)
        for (std::size_t w = 0; w < width; ++w) count[w] += a[(i + r) * step + w];
      if (i - r - 1 >= 0)
        for (std::size_t w = 0; w < width; ++w) count[w] -= a[(i - r - 1) * step + w];
      for (std::size_t w = 0; w < width; ++w) b[i * step + w] = count[w] > 0;
    }
  }
}

int boxDistance(const Pt& o) { return std::max({std::abs(o.x()), std::abs(o.y()), std::abs(o.z())}); }

}  // namespace

int sideStudReachOf(const part& rec) {
  constexpr int none = kFarRadius + 1;
  if (rec.sv.size() < 4) return none;
  int reach = 0;
  for (std::size_t q = 0; q < 4; ++q) {
    int nearest = none;
    for (const Pt& o : rec.sv[q]) nearest = std::min(nearest, boxDistance(o));
    reach = std::max(reach, nearest);
  }
  return reach;
}

int emptyReachOf(const part& rec) {
  constexpr int none = kFarRadius + 1;
  if (rec.aa.size() < 4 || rec.av.size() < 4) return none;
  int reach = 0;
  for (std::size_t q = 0; q < 4; ++q) {
    int nearest = none;
    for (const Pt& o : rec.aa[q]) nearest = std::min(nearest, boxDistance(o));
    for (const Pt& o : rec.av[q]) nearest = std::min(nearest, boxDistance(o));
    reach = std::max(reach, nearest);
  }
  return reach;
}

void NearAnchorIndex::build(RunState& run, const OrientationGrid& grid, PerGrid& g) {
  const Grid3<pointT>& cells = grid.cells;
  const PartId plate = run.md.intern(platePlaceholder);
  g = PerGrid{};
  g.start(cells, run.md[plate].ids.size());
  const std::vector<pointT>& raw = cells.raw();
  // the marks and their dilation live in byte maps shared by every index; the index keeps one
  // bit per cell
  auto& maps = placementScratch(run).nearMaps;
  std::vector<std::uint8_t>& marked = maps[0];
  marked.resize(raw.size());
  if (mark_ == Mark::empty) {
    for (std::size_t k = 0; k < raw.size(); ++k) marked[k] = raw[k].s == cellEmpty;
  } else {
    const MasterLookup& master = masterLookup(run, grid);
    std::size_t k = 0;
    for (int x = 0; x < g.len0; ++x)
      for (int y = 0; y < g.len1; ++y)
        for (int z = 0; z < g.len2; ++z, ++k) {
          const pointvT* v = master.of(x, y, z);
          marked[k] = v && v->s == 1 && v->or_ != grid.id;
        }
  }
  // dilate along the third, second and first index; the result ends in `marked`
  std::vector<std::uint8_t>& tmp = maps[1];
  dilateAxis(marked, tmp, g.len0, g.len1, g.len2, 2, radius_);
  dilateAxis(tmp, marked, g.len0, g.len1, g.len2, 1, radius_);
  dilateAxis(marked, tmp, g.len0, g.len1, g.len2, 0, radius_);
  const std::vector<std::uint8_t>& near = tmp;
  g.near.assign((raw.size() + 63) / 64, 0);
  for (std::size_t w = 0; w < g.near.size(); ++w) {
    const std::size_t first = w * 64, end = std::min(raw.size(), first + 64);
    std::uint64_t bits = 0;
    for (std::size_t k = first; k < end; ++k) bits |= std::uint64_t{near[k] != 0} << (k - first);
    g.near[w] = bits;
  }
  std::size_t k = 0;
  for (int mx = 0; mx < g.len0; ++mx)
    for (int y = 0; y < g.len1; ++y)
      for (int mz = 0; mz < g.len2; ++mz, ++k)
        if (raw[k].p == plate && near[k])
          g.add(mx, y, mz);
}

std::vector<std::uint32_t>& NearAnchorIndex::layer(RunState& run, const OrientationGrid& grid, int my) {
  PerGrid& g = grids_[static_cast<std::size_t>(grid.id - 1)];
  const Grid3<pointT>& cells = grid.cells;
  if (!g.madeFor(cells)) {
    build(run, grid, g);
  } else {
    // plate placeholders made since the last look
    const std::vector<piID>& ids = run.md[run.md.intern(platePlaceholder)].ids;
    for (std::size_t k = g.syncedIds; k < ids.size(); ++k) {
      const piID& id = ids[k];
      if (id.or_ != grid.id || !cells.inBounds(id.x, id.y, id.z)) continue;
      const std::size_t cell = cells.index(id.x, id.y, id.z);
      if (!(g.near[cell >> 6] >> (cell & 63) & 1)) continue;
      g.addLate(id.x, id.y, id.z);
    }
    g.syncedIds = ids.size();
  }
  return g.sortedLayer(my);
}

}  // namespace kelvaro
