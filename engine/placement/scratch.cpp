#include "engine/placement/scratch.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/voxel/grid_mapping.h"

namespace kelvaro {
namespace {

// Bits of the n <= 64 cells from c on (bit j for cell c[j]): the cell holds part `p`, holds part
// `p2`, is empty.
struct RunBits {
  std::uint64_t holds = 0, holds2 = 0, empty = 0;
};

void addRunBitsOneByOne(const pointT* c, int from, int n, PartId p, PartId p2, RunBits& b) {
  for (int j = from; j < n; ++j) {
    b.holds |= std::uint64_t{c[j].p == p} << j;
    b.holds2 |= std::uint64_t{c[j].p == p2} << j;
    b.empty |= std::uint64_t{c[j].s == cellEmpty} << j;
  }
}

RunBits runBits(const pointT* c, int n, PartId p, PartId p2) {
  RunBits b;
  int j = 0;
#if defined(__SSE2__)
  // four cells at a time: their occupant and state words gathered into two vectors, compared
  // lane by lane and read back as four bits each (the same tests as one by one)
  static_assert(sizeof(pointT) == 16 && offsetof(pointT, p) == 8 && offsetof(pointT, s) == 12 && sizeof(PartId) == 4);
  const __m128i part = _mm_set1_epi32(p), part2 = _mm_set1_epi32(p2), state = _mm_set1_epi32(cellEmpty),
                low = _mm_set1_epi32(0xff);
  auto bits = [](__m128i equal) { return std::uint64_t(_mm_movemask_ps(_mm_castsi128_ps(equal))); };
  for (; j + 4 <= n; j += 4) {
    const __m128i* q = reinterpret_cast<const __m128i*>(c + j);
    const __m128i t0 = _mm_unpackhi_epi32(_mm_loadu_si128(q), _mm_loadu_si128(q + 1));
    const __m128i t1 = _mm_unpackhi_epi32(_mm_loadu_si128(q + 2), _mm_loadu_si128(q + 3));
    const __m128i occupants = _mm_unpacklo_epi64(t0, t1), states = _mm_and_si128(_mm_unpackhi_epi64(t0, t1), low);
    b.holds |= bits(_mm_cmpeq_epi32(occupants, part)) << j;
    b.holds2 |= bits(_mm_cmpeq_epi32(occupants, part2)) << j;
    b.empty |= bits(_mm_cmpeq_epi32(states, state)) << j;
  }
#endif
  addRunBitsOneByOne(c, j, n, p, p2, b);
  return b;
}

void takeMarks(const PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch,
               const OrientationGrid& grid, NearAnchorIndex::Mark mark, PartId plate, GridMarks& m);

}  // namespace

void MasterLookup::update(const DomainAndGrids& domain, const OrientationGrid& grid) {
  const Grid3<pointvT>& master = domain.pointv;
  Key key;
  key.linked = grid.linked;
  key.lens = {grid.cells.len0(), grid.cells.len1(), grid.cells.len2()};
  key.masterLens = {master.len0(), master.len1(), master.len2()};
  key.domain = {domain.domx, domain.domy, domain.domz};
  key.base = master.raw().data();
  if (built_ && key == key_) return;
  built_ = true;
  key_ = key;
  base_ = domain.pointv.raw().data();
  const std::array<std::int64_t, 3> stride = {std::int64_t(master.len1()) * master.len2(), master.len2(), 1};
  const int g = grid.id;
  for (int axis = 0; axis < 3; ++axis) {
    auto& table = t_[static_cast<std::size_t>(axis)];
    table.assign(static_cast<std::size_t>(key.lens[static_cast<std::size_t>(axis)]), kOutside);
    if (!grid.linked || g < 1 || g > 6) continue;
    const int comp = masterAxesOf(g)[static_cast<std::size_t>(axis)];
    const int len = key.masterLens[static_cast<std::size_t>(comp)];
    for (int i = 0; i < key.lens[static_cast<std::size_t>(axis)]; ++i) {
      const std::array<int, 3> m = axis == 0   ? masterIndexOf(domain, g, i, 0, 0)
                                   : axis == 1 ? masterIndexOf(domain, g, 0, i, 0)
                                               : masterIndexOf(domain, g, 0, 0, i);
      const int v = m[static_cast<std::size_t>(comp)];
      if (v > 0 && v < len) table[static_cast<std::size_t>(i)] = v * stride[static_cast<std::size_t>(comp)];
    }
  }
}

const MasterLookup& masterLookup(const DomainAndGrids& domain, PlacementScratch& scratch, const OrientationGrid& grid) {
  MasterLookup& m = scratch.master[static_cast<std::size_t>(grid.id - 1)];
  m.update(domain, grid);
  return m;
}

std::vector<std::uint32_t>& TileAnchorIndex::layer(PartTable& md, const DomainAndGrids& domain,
                                                   PlacementScratch& scratch, const OrientationGrid& grid, int my) {
  LayerKeys& g = grids_[static_cast<std::size_t>(grid.id - 1)];
  const Grid3<pointT>& cells = grid.cells;
  const PartId tile = scratch.tileId(md);
  const Placements& placed = md.placements(tile);
  if (!g.madeFor(cells)) {
    // the tile placeholder cells seen by the pass that takes the grid's empty marks (taken now
    // if not yet); those made since are in the ids after the count of then
    GridMarks& m = scratch.emptyMarks[static_cast<std::size_t>(grid.id - 1)];
    if (!m.made || !m.marks.shapedFor(cells))
      takeMarks(md, domain, scratch, grid, NearAnchorIndex::Mark::empty, scratch.plateId(md), m);
    g.start(cells, m.tileIds);
    const std::size_t words = static_cast<std::size_t>(m.tiles.words);
    std::size_t line = 0;
    for (int mx = 0; mx < g.len0; ++mx)
      for (int y = 0; y < g.len1; ++y, line += words)
        for (std::size_t i = 0; i < words; ++i)
          for (std::uint64_t b = m.tiles.bits[line + i]; b; b &= b - 1)
            g.add(mx, y, static_cast<int>(i * 64) + std::countr_zero(b));
  }
  // tile placeholders made since the last look: each appended its cell to the placements
  for (std::size_t k = g.syncedIds; k < placed.size(); ++k) {
    const piID& id = placed[k].anchor;
    if (id.or_ != grid.id || !cells.inBounds(id.x, id.y, id.z)) continue;
    g.addLate(id.x, id.y, id.z);
  }
  g.syncedIds = placed.size();
  return g.sortedLayer(my);
}

namespace {

// a(i) becomes the OR of a(j) for |i - j| <= r, 0 <= j < n, in each of `count` sequences:
// element i of sequence c is the `width` words at a + c * stride + i * width. Running ORs over
// blocks of 2r + 1 elements (van Herk): a window of that length spans at most two blocks, so it
// is the OR from its start to its block's end and from the next block's start to its end; a
// window cut short at an end of the sequence starts at a block's start or ends at the
// sequence's end. Three passes whatever the radius; the sequences share each step's choices.
void orWindow(std::uint64_t* a, std::size_t n, std::size_t width, std::size_t count, std::size_t stride, int r,
              std::vector<std::uint64_t>& suffix) {
  if (r <= 0 || n <= 1) return;
  suffix.resize(count * stride);
  if (r == 1) {
    // one pass: each element ORed with its neighbours, the one before as it was (kept aside)
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t c = 0; c < count; ++c) {
        std::uint64_t* v = a + c * stride + i * width;
        std::uint64_t* before = suffix.data() + c * width;
        const std::uint64_t* after = i + 1 < n ? v + width : nullptr;
        for (std::size_t w = 0; w < width; ++w) {
          const std::uint64_t own = v[w];
          v[w] = own | (i > 0 ? before[w] : 0) | (after ? after[w] : 0);
          before[w] = own;
        }
      }
    return;
  }
  const std::size_t k = 2 * static_cast<std::size_t>(r) + 1, rr = static_cast<std::size_t>(r);
  // dst(i) = x(i) | y(i) word by word in every sequence (y may be null: a copy)
  auto each = [&](std::uint64_t* dst, const std::uint64_t* x, const std::uint64_t* y) {
    for (std::size_t c = 0; c < count; ++c, dst += stride, x += stride) {
      if (y) {
        for (std::size_t w = 0; w < width; ++w) dst[w] = x[w] | y[w];
        y += stride;
      } else if (dst != x) {
        std::copy(x, x + width, dst);
      }
    }
  };
  std::uint64_t* const sfx = suffix.data();
  // the ORs from each element to the end of its block, of the values as they are
  for (std::size_t i = n; i-- > 0;) {
    const bool last = (i + 1) % k == 0 || i + 1 == n;
    each(sfx + i * width, a + i * width, last ? nullptr : sfx + (i + 1) * width);
  }
  // the ORs from the start of each block to each element, in place
  for (std::size_t i = 1; i < n; ++i)
    if (i % k != 0) each(a + i * width, a + i * width, a + (i - 1) * width);
  // the windows, in place: element i reads the running ORs at i + r or beyond, not yet replaced
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t lo = i >= rr ? i - rr : 0, hi = std::min(n - 1, i + rr);
    std::uint64_t* o = a + i * width;
    if (lo / k != hi / k) each(o, sfx + lo * width, a + hi * width);
    else if (lo % k == 0) each(o, a + hi * width, nullptr);
    else each(o, sfx + lo * width, nullptr);
  }
}

int boxDistance(const Pt& o) { return std::max({std::abs(o.x()), std::abs(o.y()), std::abs(o.z())}); }

}  // namespace

void CellBitLines::dilate(int radius, std::vector<std::uint64_t>& scratch) {
  if (radius <= 0 || bits.empty()) return;
  const std::size_t w = static_cast<std::size_t>(words);
  // along the third index: `radius` steps of one bit each way, carried across the words of a
  // line (a mark never spreads beyond its line's words, so the clipped distance is kept)
  const std::uint64_t lastMask = len2 % 64 == 0 ? ~std::uint64_t{0} : (std::uint64_t{1} << (len2 % 64)) - 1;
  for (std::size_t line = 0; line < bits.size(); line += w) {
    std::uint64_t* l = bits.data() + line;
    for (int step = 0; step < radius; ++step) {
      std::uint64_t prev = 0;
      for (std::size_t i = 0; i < w; ++i) {
        const std::uint64_t v = l[i], next = i + 1 < w ? l[i + 1] : 0;
        l[i] = v | v << 1 | prev >> 63 | v >> 1 | next << 63;
        prev = v;
      }
    }
    l[w - 1] &= lastMask;
  }
  // along the second index (lines of one first index), then along the first
  const std::size_t plane = static_cast<std::size_t>(len1) * w;
  orWindow(bits.data(), static_cast<std::size_t>(len1), w, static_cast<std::size_t>(len0), plane, radius, scratch);
  orWindow(bits.data(), static_cast<std::size_t>(len0), plane, 1, plane, radius, scratch);
}

int sideStudReachOf(const PartDef& rec) {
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

int emptyReachOf(const PartDef& rec) {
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

namespace {

// Both marks of one grid taken from the cells as they are now: the empty cells with the plate
// and tile placeholder cells in one pass, or the cells whose master voxel is solid and built in
// another grid's direction (the plate cells are not needed: the anchors are read from the cells).
void takeMarks(const PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch,
               const OrientationGrid& grid, NearAnchorIndex::Mark mark, PartId plate, GridMarks& m) {
  const Grid3<pointT>& cells = grid.cells;
  m.made = true;
  m.ids = md.placements(plate).size();
  m.marks.assign(cells);
  const int len0 = cells.len0(), len1 = cells.len1(), len2 = cells.len2();
  const std::size_t words = static_cast<std::size_t>(m.marks.words);
  if (mark == NearAnchorIndex::Mark::empty) {
    // a run without the tile placeholder record has no tile placeholder cells (-1 is no id)
    const PartId tile = md.find(tilePlaceholder);
    m.tileIds = tile >= 0 ? md.placements(tile).size() : 0;
    m.plates.assign(cells);
    m.tiles.assign(cells);
    const pointT* raw = cells.raw().data();
    std::size_t k = 0, line = 0;
    for (int x = 0; x < len0; ++x)
      for (int y = 0; y < len1; ++y, line += words)
        for (int z0 = 0, i = 0; z0 < len2; z0 += 64, ++i) {
          const int n = std::min(64, len2 - z0);
          const RunBits b = runBits(raw + k, n, plate, tile);
          k += static_cast<std::size_t>(n);
          m.marks.bits[line + static_cast<std::size_t>(i)] = b.empty;
          m.plates.bits[line + static_cast<std::size_t>(i)] = b.holds;
          m.tiles.bits[line + static_cast<std::size_t>(i)] = b.holds2;
        }
    return;
  }
  const MasterLookup& master = masterLookup(domain, scratch, grid);
  std::size_t line = 0;
  for (int x = 0; x < len0; ++x)
    for (int y = 0; y < len1; ++y, line += words) {
      const std::int64_t row = master.rowOf(x, y);
      // a line whose cells lie in the same row of master voxels as the line before has its marks
      if (y > 0 && row == master.rowOf(x, y - 1)) {
        std::copy_n(m.marks.bits.begin() + static_cast<std::ptrdiff_t>(line - words), words,
                    m.marks.bits.begin() + static_cast<std::ptrdiff_t>(line));
        continue;
      }
      for (int z0 = 0, i = 0; z0 < len2; z0 += 64, ++i) {
        const int n = std::min(64, len2 - z0);
        std::uint64_t bits = 0;
        for (int j = 0; j < n; ++j) {
          const pointvT* v = master.at(row + master.columnOf(z0 + j));
          bits |= std::uint64_t{v && v->s == 1 && v->or_ != grid.id} << j;
        }
        m.marks.bits[line + static_cast<std::size_t>(i)] = bits;
      }
    }
}

}  // namespace

PlacementScratch::PlacementScratch() {
  for (int r = 0; r <= kFarRadius; ++r) {
    emptyNear.emplace_back(NearAnchorIndex::Mark::empty, r);
    foreignNear.emplace_back(NearAnchorIndex::Mark::foreignMaster, r);
  }
}

void NearAnchorIndex::build(const PartTable& md, const DomainAndGrids& domain, PlacementScratch& scratch,
                            const OrientationGrid& grid, PartId plate, PerGrid& g) {
  const Grid3<pointT>& cells = grid.cells;
  const bool empty = mark_ == Mark::empty;
  GridMarks& m = (empty ? scratch.emptyMarks : scratch.foreignMarks)[static_cast<std::size_t>(grid.id - 1)];
  if (!m.made || !m.marks.shapedFor(cells)) takeMarks(md, domain, scratch, grid, mark_, plate, m);
  g = PerGrid{};
  // placeholders made after the marks were taken are added from the ids by the caller
  g.start(cells, empty ? m.ids : md.placements(plate).size());
  // the near cells: the marks dilated by the radius, or the near cells of a smaller radius made
  // from the same marks dilated by the difference (box dilations add up, also at the grid's
  // edges). The indices of the scratch share the marks: they are made anew together.
  CellBitLines& near = g.near;
  const auto& byRadius = empty ? scratch.emptyNear : scratch.foreignNear;
  int from = 0;
  for (int r = std::min<int>(radius_, static_cast<int>(byRadius.size())) - 1; r > 0 && from == 0; --r)
    if (const CellBitLines* smaller = byRadius[static_cast<std::size_t>(r)].nearOf(grid)) {
      near = *smaller;
      from = r;
    }
  if (from == 0) near = m.marks;
  near.dilate(radius_ - from, scratch.dilateScratch);
  // the anchors in memory order: the near cells that held a plate placeholder when the marks
  // were taken, or that hold one now
  const std::size_t words = static_cast<std::size_t>(near.words);
  const pointT* raw = cells.raw().data();
  std::size_t line = 0;
  for (int x = 0; x < g.len0; ++x)
    for (int y = 0; y < g.len1; ++y, line += words) {
      const pointT* row = raw + cells.index(x, y, 0);
      for (std::size_t i = 0; i < words; ++i) {
        if (empty) {
          for (std::uint64_t b = near.bits[line + i] & m.plates.bits[line + i]; b; b &= b - 1)
            g.add(x, y, static_cast<int>(i * 64) + std::countr_zero(b));
          continue;
        }
        for (std::uint64_t b = near.bits[line + i]; b; b &= b - 1) {
          const int z = static_cast<int>(i * 64) + std::countr_zero(b);
          if (row[z].p == plate) g.add(x, y, z);
        }
      }
    }
}

std::vector<std::uint32_t>& NearAnchorIndex::layer(PartTable& md, const DomainAndGrids& domain,
                                                   PlacementScratch& scratch, const OrientationGrid& grid, int my) {
  PerGrid& g = grids_[static_cast<std::size_t>(grid.id - 1)];
  const Grid3<pointT>& cells = grid.cells;
  const PartId plate = scratch.plateId(md);
  if (!g.madeFor(cells)) build(md, domain, scratch, grid, plate, g);
  // plate placeholders made since the last look (or since the marks were taken)
  const Placements& placed = md.placements(plate);
  for (std::size_t k = g.syncedIds; k < placed.size(); ++k) {
    const piID& id = placed[k].anchor;
    if (id.or_ != grid.id || !cells.inBounds(id.x, id.y, id.z)) continue;
    if (!g.near.test(id.x, id.y, id.z)) continue;
    g.addLate(id.x, id.y, id.z);
  }
  g.syncedIds = placed.size();
  return g.sortedLayer(my);
}

// ---- plate anchor index --------------------------------------------------------------------

void PlateAnchorIndex::reset() {
  grids_ = {};
  generations_ = {};
  runs_ = {};
}

void PlateAnchorIndex::touch(const OrientationGrid& grid, int my) {
  generations_[static_cast<std::size_t>(grid.id - 1)][static_cast<std::size_t>(my)] = ++lastGeneration_;
}

PlateAnchorIndex::Runs& PlateAnchorIndex::runs(const OrientationGrid& grid, int my) {
  const auto gi = static_cast<std::size_t>(grid.id - 1), layer = static_cast<std::size_t>(my);
  Runs& r = runs_[gi][layer];
  const std::uint64_t generation = generations_[gi][layer];
  if (r.generation == generation) return r;
  const std::vector<std::uint32_t>& keys = grids_[gi].layers[layer];
  const std::size_t n = keys.size();
  const std::uint32_t len2u = static_cast<std::uint32_t>(grids_[gi].len2);
  r.row.resize(n);
  r.next.resize(n);
  for (std::size_t k = n; k-- > 0;)
    r.row[k] = k + 1 < n && keys[k] != kDeadKey && keys[k + 1] == keys[k] + 1 ? r.row[k + 1] + 1 : 1;
  for (std::size_t k = 0, j = 0; k < n; ++k) {
    r.next[k] = 0;
    if (keys[k] == kDeadKey) continue;
    const std::uint64_t target = std::uint64_t(keys[k]) + len2u;
    while (j < n && keys[j] < target) ++j;
    if (j < n && keys[j] == target) r.next[k] = r.row[j];
  }
  r.generation = generation;
  return r;
}

void PlateAnchorIndex::sync(PartTable& md, const OrientationGrid& grid, LayerKeys& g) {
  const Grid3<pointT>& cells = grid.cells;
  const PartId plate = this->plate(md);
  const std::size_t idCount = md.placements(plate).size();
  if (!g.madeFor(cells)) {
    g.start(cells, idCount);
    // the keys in scan order, one row of the third index at a time
    const pointT* row = cells.raw().data();
    for (int mx = 0; mx < g.len0; ++mx)
      for (int my = 0; my < g.len1; ++my, row += g.len2) {
        std::vector<std::uint32_t>& keys = g.layers[static_cast<std::size_t>(my)];
        const auto base = static_cast<std::uint32_t>(mx * g.len2);
        for (int mz = 0; mz < g.len2; ++mz)
          if (row[mz].p == plate) keys.push_back(base + static_cast<std::uint32_t>(mz));
      }
    return;
  }
  // placeholders made since the last look: each made placeholder appended its cell to the
  // placements
  const Placements& placed = md.placements(plate);
  for (std::size_t k = g.syncedIds; k < idCount; ++k) {
    const piID& id = placed[k].anchor;
    if (id.or_ != grid.id || !cells.inBounds(id.x, id.y, id.z)) continue;
    g.addLate(id.x, id.y, id.z);
  }
  g.syncedIds = idCount;
}

std::vector<std::uint32_t>& PlateAnchorIndex::layer(PartTable& md, const OrientationGrid& grid, int my) {
  const auto gi = static_cast<std::size_t>(grid.id - 1);
  LayerKeys& g = grids_[gi];
  if (!g.madeFor(grid.cells)) {
    // a new index: every layer's keys are new
    generations_[gi].assign(static_cast<std::size_t>(grid.cells.len1()), ++lastGeneration_);
    runs_[gi].assign(static_cast<std::size_t>(grid.cells.len1()), Runs{});
  }
  sync(md, grid, g);
  // keys added since the last look change the layer once sorted in
  if (g.unsorted[static_cast<std::size_t>(my)]) touch(grid, my);
  return g.sortedLayer(my);
}

}  // namespace kelvaro
