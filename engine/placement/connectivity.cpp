#include "engine/placement/connectivity.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/base/format.h"
#include "engine/base/grid_memory.h"
#include "engine/base/helpers.h"
#include "engine/placement/snot.h"
#include "engine/voxel/grid_mapping.h"

namespace kelvaro {

std::vector<PartId> priorityParts(const RunCatalogue& catalogue) {
  std::vector<PartId> parts;
  std::vector<std::uint8_t> seen(catalogue.md.size(), 0);
  for (const std::string& number : catalogue.mi) {
    PartId id = catalogue.md.find(number);
    if (id < 0 || seen[static_cast<std::size_t>(id)]) continue;
    seen[static_cast<std::size_t>(id)] = 1;
    parts.push_back(id);
  }
  return parts;
}

namespace {

// Per grid and axis, the axis indices of each master coordinate, ascending: the cells of a grid
// inside one master voxel are the product of three such lists.
struct MasterCells {
  bool built = false;
  std::array<int, 3> dims{};
  std::array<std::array<std::vector<std::vector<int>>, 3>, 6> byAxis;
};

void buildMasterCells(const DomainAndGrids& domain, MasterCells& mc) {
  mc = MasterCells{};
  mc.built = true;
  mc.dims = {domain.pointv.len0(), domain.pointv.len1(), domain.pointv.len2()};
  for (int g = 1; g <= 6; ++g) {
    const OrientationGrid& grid = domain.point(g);
    if (grid.empty()) continue;
    const int lens[3] = {grid.cells.len0(), grid.cells.len1(), grid.cells.len2()};
    for (int axis = 0; axis < 3; ++axis) {
      const int comp = masterAxesOf(g)[static_cast<std::size_t>(axis)];
      auto& lists = mc.byAxis[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(axis)];
      lists.assign(static_cast<std::size_t>(mc.dims[static_cast<std::size_t>(comp)]), {});
      for (int i = 0; i < lens[axis]; ++i) {
        std::array<int, 3> m = axis == 0   ? masterIndexOf(domain, g, i, 0, 0)
                               : axis == 1 ? masterIndexOf(domain, g, 0, i, 0)
                                           : masterIndexOf(domain, g, 0, 0, i);
        const int v = m[static_cast<std::size_t>(comp)];
        if (v > 0 && v < mc.dims[static_cast<std::size_t>(comp)]) lists[static_cast<std::size_t>(v)].push_back(i);
      }
    }
  }
}

}  // namespace

struct ConnectivityScratch {
  MasterCells masterCells;
  // The cell of grid g2 nearest to the stud face of a faced cell, found by the side-stud search
  // for a master voxel of g2: it only depends on the frames (fixed with the grid shapes), so it
  // is kept per (grid, faced cell, master voxel, g2) for every later scan. The cell's index in
  // g2, or -1 when the voxel holds no cell of g2. Emptied with the master cell lists.
  std::unordered_map<std::uint64_t, std::int64_t> nearest;
};

namespace {
ConnectivityScratch& scratchOf(ConnectivityState& st);
}

// ---- state ----------------------------------------------------------------------------------

void LinkTable::reset(std::size_t total) {
  reserveLarge(slot_, total);  // on huge pages where it is large
  slot_.assign(total, kNone);
  for (std::size_t k = 0; k < used_; ++k) lists_[k].clear();  // the lists keep their capacity
  used_ = 0;
}

std::vector<std::uint32_t>& LinkTable::edit(std::size_t n) {
  if (slot_[n] == kNone) {
    if (used_ == lists_.size()) lists_.emplace_back();
    slot_[n] = static_cast<std::uint32_t>(used_++);
  }
  return lists_[slot_[n]];
}

bool ConnectivityState::known(PartId p, std::int64_t i) const {
  if (p < 0 || static_cast<std::size_t>(p) + 1 >= base.size()) return false;
  return i >= 0 && base[static_cast<std::size_t>(p)] + i < base[static_cast<std::size_t>(p) + 1];
}

piID ConnectivityState::idOf(const RunCatalogue& catalogue, std::uint32_t number) const {
  // the part whose numbers begin at or before `number` and end after it
  const auto next = std::upper_bound(base.begin(), base.end(), std::int64_t(number), std::less<>());
  const PartId p = static_cast<PartId>(next - base.begin() - 1);
  return catalogue.md.placements(p)[static_cast<std::size_t>(number - base[static_cast<std::size_t>(p)])].anchor;
}

std::vector<piID> linksOf(const RunCatalogue& catalogue, const ConnectivityState& st, const piID& id) {
  std::vector<piID> links;
  if (!st.known(id.p, id.i)) return links;
  for (std::uint32_t n : st.con[st.numberOf(id)]) links.push_back(st.idOf(catalogue, n));
  return links;
}

std::vector<piID> disconnectedParts(const RunCatalogue& catalogue, const ConnectivityState& st) {
  std::vector<piID> out;
  out.reserve(st.disconnected.size());
  for (std::uint32_t n : st.disconnected) out.push_back(st.idOf(catalogue, n));
  return out;
}

namespace {
// held / total against otherHeld / otherTotal: -1, 0 or 1; nothing at all counts as all held
int compareShares(long held, long total, long otherHeld, long otherTotal) {
  const long long a = total > 0 ? held : 1, b = total > 0 ? total : 1;
  const long long c = otherTotal > 0 ? otherHeld : 1, d = otherTotal > 0 ? otherTotal : 1;
  return a * d > c * b ? 1 : a * d < c * b ? -1 : 0;
}
}  // namespace

bool HeldCount::holdsMoreThan(const HeldCount& other) const {
  return compareShares(cells - looseCells, cells, other.cells - other.looseCells, other.cells) > 0 &&
         compareShares(held(), parts, other.held(), other.parts) >= 0;
}

HeldCount heldCount(const RunCatalogue& catalogue, const ConnectivityState& st) {
  // the cells of one instance of each part, by the part its number falls in
  std::vector<long> cellsOf(st.base.empty() ? 0 : st.base.size() - 1, 0);
  for (std::size_t p = 0; p < cellsOf.size(); ++p)
    cellsOf[p] = static_cast<long>(rotationOf(catalogue.md[static_cast<PartId>(p)].pa, 0).size());
  auto cells = [&](const std::vector<std::uint32_t>& numbers) {
    long total = 0;
    for (std::uint32_t n : numbers) {
      const auto next = std::upper_bound(st.base.begin(), st.base.end(), std::int64_t(n));
      total += cellsOf[static_cast<std::size_t>(next - st.base.begin() - 1)];
    }
    return total;
  };
  return {static_cast<long>(st.currentParts.size()), static_cast<long>(st.disconnected.size()), cells(st.currentParts),
          cells(st.disconnected), static_cast<long>(st.chainStart.empty() ? 0 : st.chainStart.size() - 1)};
}

// ---- side studs -----------------------------------------------------------------------------

piID getSNOTConnected(const RunCatalogue& catalogue, const DomainAndGrids& domain, ConnectivityState& st, const Pt& pti,
                      const Pt& ai, int or_, int ix, int iy, int iz, int vo) {
  const piID none;
  if (or_ < 1 || or_ > 6 || pti.n < 3 || ai.n < 3) return none;
  const OrientationGrid& grid = domain.point(or_);
  const long tx = long(ix) + ai.x(), ty = long(iy) + ai.y() + vo, tz = long(iz) + ai.z();
  if (!grid.cells.inBounds(tx, ty, tz)) return none;
  const long cx = long(ix) + pti.x(), cy = long(iy) + pti.y(), cz = long(iz) + pti.z();
  if (!grid.cells.inBounds(cx, cy, cz)) return none;
  auto m = masterOf(domain, grid, int(cx), int(cy), int(cz));
  if (!m) return none;
  const int g2 = domain.pointv.atUnchecked((*m)[0], (*m)[1], (*m)[2]).or_;
  if (g2 < 1 || g2 > 6) return none;
  const OrientationGrid& other = domain.point(g2);
  if (other.empty() || !other.linked) return none;

  const auto axes = masterVoxelAxes(domain, st, g2, *m);  // brings the kept lists and search results up to date
  // the search result, kept by grid, faced cell, master voxel and g2 (indices that fit the key)
  std::unordered_map<std::uint64_t, std::int64_t>& kept = scratchOf(st).nearest;
  constexpr std::uint64_t kIndexBits = 29;
  const std::uint64_t faced = grid.cells.index(int(tx), int(ty), int(tz));
  const std::uint64_t voxel = domain.pointv.index((*m)[0], (*m)[1], (*m)[2]);
  const bool keyable = faced >> kIndexBits == 0 && voxel >> kIndexBits == 0;
  const std::uint64_t key = std::uint64_t(or_ - 1) << 61 | std::uint64_t(g2 - 1) << 58 | faced << kIndexBits | voxel;
  std::int64_t nearestIndex = -1;
  auto found = keyable ? kept.find(key) : kept.end();
  if (found != kept.end()) {
    nearestIndex = found->second;
  } else {
    auto w = getAbsoluteCoordinates(domain, or_, int(tx), int(ty), int(tz));
    if (!w) return none;
    // the cells of grid g2 in the master voxel, in linking order (plate index outermost)
    double best = std::numeric_limits<double>::max();
    for (int my : *axes[1])
      for (int mx : *axes[0])
        for (int mz : *axes[2]) {
          auto a = getAbsoluteCoordinates(domain, g2, mx, my, mz);
          const double d = distBetween(a->data(), w->data());
          if (d < best) {
            best = d;
            nearestIndex = static_cast<std::int64_t>(other.cells.index(mx, my, mz));
          }
        }
    if (keyable) kept.emplace(key, nearestIndex);
  }
  if (nearestIndex < 0) return none;
  const pointT& nearest = other.cells.raw()[static_cast<std::size_t>(nearestIndex)];
  if (nearest.s == cellAirClaimed) return none;
  // a stud holds a part only by its underside: the cell must be the part's lowest along its studs
  const std::size_t plateStride = static_cast<std::size_t>(other.cells.len2());
  const std::size_t layer =
      (static_cast<std::size_t>(nearestIndex) / plateStride) % static_cast<std::size_t>(other.cells.len1());
  if (layer > 0 && nearest.p != noPartId) {
    const pointT& under = other.cells.raw()[static_cast<std::size_t>(nearestIndex) - plateStride];
    if (under.p == nearest.p && under.i == nearest.i) return none;
  }
  return catalogue.occupant(nearest);
}

namespace {
ConnectivityScratch& scratchOf(ConnectivityState& st) {
  // the master-voxel cell lists only depend on the grid shapes; kept beside the results
  if (!st.scratch) st.scratch = std::make_shared<ConnectivityScratch>();
  return *st.scratch;
}
}  // namespace

std::array<const std::vector<int>*, 3> masterVoxelAxes(const DomainAndGrids& domain, ConnectivityState& st, int gridId,
                                                       const std::array<int, 3>& master) {
  static const std::vector<int> empty;
  std::array<const std::vector<int>*, 3> out{&empty, &empty, &empty};
  if (gridId < 1 || gridId > 6) return out;
  MasterCells& mc = scratchOf(st).masterCells;
  if (!mc.built || mc.dims != std::array<int, 3>{domain.pointv.len0(), domain.pointv.len1(), domain.pointv.len2()}) {
    buildMasterCells(domain, mc);
    scratchOf(st).nearest.clear();
  }
  const auto& axes = mc.byAxis[static_cast<std::size_t>(gridId - 1)];
  for (int axis = 0; axis < 3; ++axis) {
    const auto& lists = axes[static_cast<std::size_t>(axis)];
    const int v = master[static_cast<std::size_t>(masterAxesOf(gridId)[static_cast<std::size_t>(axis)])];
    if (v >= 0 && static_cast<std::size_t>(v) < lists.size())
      out[static_cast<std::size_t>(axis)] = &lists[static_cast<std::size_t>(v)];
  }
  return out;
}

std::optional<BracketPlate> bracketPlateCells(const DomainAndGrids& domain, ConnectivityState& st,
                                              const piID& bracket) {
  const int quad = bracket.q % 10 - 1;
  if (bracket.or_ != 5 || quad < 0 || quad > 3) return std::nullopt;
  const int faced = vsArr[4][static_cast<std::size_t>(quad)];
  auto v = masterOf(domain, domain.point(5), bracket.x, bracket.y + 3, bracket.z);
  if (!v || domain.point(faced).empty()) return std::nullopt;
  const auto axes = masterVoxelAxes(domain, st, faced, *v);
  if (axes[0]->empty() || axes[1]->empty() || axes[2]->empty()) return std::nullopt;
  const int x0 = axes[0]->front(), y0 = axes[1]->front(), z0 = axes[2]->front();
  return BracketPlate{faced, {{{x0, y0 + 2, z0}, {x0 + 1, y0 + 2, z0}}}};
}

// ---- the connection scan --------------------------------------------------------------------

namespace {

// Numbers every instance of the table, part base + instance index (`st.base`); returns how many.
std::int64_t numberInstances(const RunCatalogue& catalogue, ConnectivityState& st) {
  const std::size_t parts = catalogue.md.size();
  st.base.assign(parts + 1, 0);
  std::int64_t total = 0;
  for (std::size_t p = 0; p < parts; ++p) {
    st.base[p] = total;
    total += catalogue.md.count(static_cast<PartId>(p));
  }
  st.base[parts] = total;
  return total;
}

// The cells a part's studs reach (just above it) and its tubes reach (just below), per turn, as
// offsets from the anchor with their extent; per grid, the same offsets as distances in the
// grid's cells, so that an instance whose cells all lie inside its grid reads them without
// bounds tests.
class PartReach {
 public:
  explicit PartReach(const PartDef& rec) : rec_(rec) {
    for (int r = 0; r < 4; ++r) {
      TurnCells& t = turns_[static_cast<std::size_t>(r)];
      for (const Pt& pt : rotationOf(rec.studs, r))
        if (pt.n >= 3) t.at.push_back({pt.x(), pt.y(), pt.z()});
      for (const Pt& pt : rotationOf(rec.tubes, r))
        if (pt.n >= 3) t.at.push_back({pt.x(), pt.y() - 1, pt.z()});
      t.lo = t.hi = t.at.empty() ? std::array<int, 3>{} : t.at.front();
      for (const auto& a : t.at)
        for (std::size_t c = 0; c < 3; ++c) {
          t.lo[c] = std::min(t.lo[c], a[c]);
          t.hi[c] = std::max(t.hi[c], a[c]);
        }
    }
  }

  // Calls at(cell) for every cell the studs then the tubes of `s` (an instance of this part in
  // grid `cells`) reach; a cell outside the grid is nullptr.
  template <class At>
  void forEach(const piID& s, const Grid3<pointT>& cells, At&& at) {
    const int r = s.q % 10 - 1;
    if (r < 0 || r >= 4) {
      for (const Pt& pt : rotationOf(rec_.studs, r))
        if (pt.n >= 3) at(cells.find(long(s.x) + pt.x(), long(s.y) + pt.y(), long(s.z) + pt.z()));
      for (const Pt& pt : rotationOf(rec_.tubes, r))
        if (pt.n >= 3) at(cells.find(long(s.x) + pt.x(), long(s.y) + pt.y() - 1, long(s.z) + pt.z()));
      return;
    }
    TurnCells& t = turns_[static_cast<std::size_t>(r)];
    if (t.at.empty()) return;
    const bool inside = cells.inBounds(long(s.x) + t.lo[0], long(s.y) + t.lo[1], long(s.z) + t.lo[2]) &&
                        cells.inBounds(long(s.x) + t.hi[0], long(s.y) + t.hi[1], long(s.z) + t.hi[2]);
    if (!inside) {
      for (const auto& a : t.at) at(cells.find(long(s.x) + a[0], long(s.y) + a[1], long(s.z) + a[2]));
      return;
    }
    std::vector<std::ptrdiff_t>& linear = t.linear[static_cast<std::size_t>(s.or_ - 1)];
    if (linear.empty())
      for (const auto& a : t.at) linear.push_back((std::ptrdiff_t(a[0]) * cells.len1() + a[1]) * cells.len2() + a[2]);
    const pointT* anchor = cells.raw().data() + cells.index(s.x, s.y, s.z);
    for (std::ptrdiff_t d : linear) at(anchor + d);
  }

 private:
  struct TurnCells {
    std::vector<std::array<int, 3>> at;
    std::array<int, 3> lo{}, hi{};
    std::array<std::vector<std::ptrdiff_t>, 6> linear;
  };
  const PartDef& rec_;
  std::array<TurnCells, 4> turns_;
};

}  // namespace

void processConnectivity(const RunCatalogue& catalogue, const DomainAndGrids& domain, ConnectivityState& st) {
  // number every instance of the table: part base + instance index
  const std::size_t parts = catalogue.md.size();
  const std::int64_t total = numberInstances(catalogue, st);
  st.con.reset(static_cast<std::size_t>(total));
  st.currentParts.clear();
  // whether each numbered instance is live, in one sequential pass (the neighbour tests below
  // would otherwise read instance records all over memory)
  std::vector<std::uint8_t> live(static_cast<std::size_t>(total), 0);
  for (std::size_t p = 0; p < parts; ++p) {
    const Placements& placed = catalogue.md.placements(static_cast<PartId>(p));
    std::uint8_t* out = live.data() + st.base[p];
    for (std::size_t i = 0; i < placed.size(); ++i) out[i] = placed[i].live();
  }

  auto hasLink = [](const std::vector<std::uint32_t>& list, std::uint32_t n) {
    return std::find(list.begin(), list.end(), n) != list.end();
  };
  for (PartId p : priorityParts(catalogue)) {
    const PartDef& rec = catalogue.md[p];
    const bool sideways = rec.type == PartType::snot;
    PartReach reach(rec);
    const Placements& placed = catalogue.md.placements(p);
    for (std::size_t k = 0; k < placed.size(); ++k) {
      // known first: a known instance is live exactly when its flag says so (the id is copied
      // only for a live one: most placeholder placements are retired)
      const std::int32_t index = placed[k].anchor.i;
      if (!st.known(p, index)) continue;
      if (!live[static_cast<std::size_t>(st.base[static_cast<std::size_t>(p)] + index)]) continue;
      const piID s = placed[k].anchor;
      const std::uint32_t self = st.numberOf(s);
      st.currentParts.push_back(self);
      if (s.or_ < 1 || s.or_ > 6) continue;
      const int r = s.q % 10 - 1;
      const Grid3<pointT>& cells = domain.point(s.or_).cells;
      // studs reach the cells above the part, tubes the cells below it. Neighbouring cells
      // mostly hold the same occupant: a solid cell of the occupant just looked at is passed
      // over, as that occupant was linked or turned down by the same tests then.
      PartId lastPart = noPartId;
      std::int32_t lastIndex = 0;
      auto linkCell = [&](const pointT* cell) {
        if (!cell || cell->s != cellSolid || cell->p == noPartId) return;
        if (cell->p == lastPart && cell->i == lastIndex) return;
        lastPart = cell->p;
        lastIndex = cell->i;
        if (!st.known(cell->p, cell->i)) return;
        const std::uint32_t o = static_cast<std::uint32_t>(st.base[static_cast<std::size_t>(cell->p)] + cell->i);
        if (!live[o]) return;
        if (o == self) return;  // a part does not grip itself
        if (!hasLink(st.con[self], o)) st.con.edit(self).push_back(o);
      };
      reach.forEach(s, cells, linkCell);
      if (rec.type == PartType::snotBracket) {
        // the studs of the vertical plate reach the cells before it in the sideways grid it faces
        if (const auto plate = bracketPlateCells(domain, st, s)) {
          const Grid3<pointT>& facedCells = domain.point(plate->gridId).cells;
          for (const auto& c : plate->cells) linkCell(facedCells.find(c[0], long(c[1]) + 1, c[2]));
        }
        continue;
      }
      if (!sideways) continue;
      // side studs grip the part of the neighbouring grid they point into; both sides learn it
      const PointList& sv = rotationOf(rec.sv, r);
      const PointList& av = rotationOf(rec.av, r);
      for (std::size_t j = 0; j < sv.size() && j < av.size(); ++j) {
        // the stud enters only a part built in the direction it points: the master voxel it
        // points into may have turned since the part was placed
        const int want =
            sv[j].n >= 4
                ? vsArr[static_cast<std::size_t>(s.or_ - 1)][static_cast<std::size_t>(((r + sv[j].v[3]) % 4 + 4) % 4)]
                : 0;
        const pointvT* into =
            masterVoxelOf(domain, domain.point(s.or_), s.x + sv[j].x(), s.y + sv[j].y(), s.z + sv[j].z());
        if (!into || into->or_ != want) continue;
        auto linkSide = [&](int vo) {
          const piID o = getSNOTConnected(catalogue, domain, st, sv[j], av[j], s.or_, s.x, s.y, s.z, vo);
          if (o.p == noPartId || !st.known(o.p, o.i) || !catalogue.md.isLive(o.p, o.i)) return;
          const std::uint32_t on = st.numberOf(o);
          if (on == self) return;
          if (hasLink(st.con[self], on)) return;
          st.con.edit(self).push_back(on);
          st.con.edit(on).push_back(self);
        };
        if (rec.ss == 1 || rec.ss == 3) linkSide(0);
        if (rec.ss == 2 || rec.ss == 3) linkSide(4);
      }
    }
  }
}

// ---- chunks ---------------------------------------------------------------------------------

long analyzeConnectivity(const Settings& s, Console& out, ConnectivityState& st, bool print) {
  return analyzeConnectivity(s.connectivityChunks, out, st, print);
}

long analyzeConnectivity(int chunks, Console& out, ConnectivityState& st, bool print) {
  const std::size_t total = st.con.size();
  std::vector<std::uint8_t> marked(total, 0);
  st.chainStart.assign(1, 0);
  st.chainMembers.clear();
  struct Frame {
    std::uint32_t inst;
    std::uint32_t next;
  };
  std::vector<Frame> stack;
  auto mutual = [&](std::uint32_t from, std::uint32_t onto) {
    const auto& back = st.con[onto];
    return std::find(back.begin(), back.end(), from) != back.end();
  };
  for (std::uint32_t q : st.currentParts) {
    if (marked[q]) continue;
    marked[q] = 1;
    st.chainMembers.push_back(q);
    // depth first, each instance joining the chain when first reached
    stack.push_back({q, 0});
    while (!stack.empty()) {
      Frame& f = stack.back();
      const auto& links = st.con[f.inst];
      if (f.next >= links.size()) {
        stack.pop_back();
        continue;
      }
      const std::uint32_t from = f.inst;
      const std::uint32_t cp = links[f.next++];
      if (!marked[cp] && mutual(from, cp)) {
        marked[cp] = 1;
        st.chainMembers.push_back(cp);
        stack.push_back({cp, 0});
      }
    }
    st.chainStart.push_back(static_cast<std::uint32_t>(st.chainMembers.size()));
  }
  const std::size_t chains = st.chainStart.size() - 1;
  auto lengthOf = [&](std::size_t c) { return st.chainStart[c + 1] - st.chainStart[c]; };

  // the longest chains are kept; of equally long ones the first found
  std::vector<std::size_t> order(chains);
  for (std::size_t c = 0; c < chains; ++c) order[c] = c;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return lengthOf(a) > lengthOf(b); });
  const std::size_t keep = std::min<std::size_t>(chains, static_cast<std::size_t>(std::max(0, chunks)));
  std::vector<std::uint8_t> kept(chains, 0);
  long totalInChunks = 0;
  for (std::size_t k = 0; k < keep; ++k) {
    kept[order[k]] = 1;
    totalInChunks += lengthOf(order[k]);
  }
  st.disconnected.clear();
  for (std::size_t c = 0; c < chains; ++c)
    if (!kept[c])
      st.disconnected.insert(st.disconnected.end(), st.chainMembers.begin() + st.chainStart[c],
                             st.chainMembers.begin() + st.chainStart[c + 1]);

  if (print) {
    std::string text = "\n";
    text += formatNumber(static_cast<long>(chains));
    text += chains == 1 ? " chunk\n" : " separate chunks\n";
    if (totalInChunks > 0) {
      const long share = totalInChunks * 100 / static_cast<long>(st.currentParts.size());
      text += formatNumber(share);
      text += "% connected \n";
      text += formatNumber(static_cast<long>(st.disconnected.size()));
      text += " parts disconnected\n\n";
    }
    out.write(text);
  }
  return static_cast<long>(st.disconnected.size());
}

// ---- the finished model's count --------------------------------------------------------------

HeldCount countFinished(const RunCatalogue& catalogue, const DomainAndGrids& domain, ConnectivityState& st, int chunks,
                        Console& out) {
  const std::vector<PartId> parts = priorityParts(catalogue);
  for (PartId p : parts) {
    const PartType type = catalogue.md[p].type;
    if (type != PartType::snot && type != PartType::snotBracket) continue;
    const Placements& placed = catalogue.md.placements(p);
    if (std::any_of(placed.begin(), placed.end(), [](const Placement& i) { return i.live(); })) {
      // side studs link both ways and brackets reach another grid: the whole scan
      processConnectivity(catalogue, domain, st);
      analyzeConnectivity(chunks, out, st, false);
      return heldCount(catalogue, st);
    }
  }
  // number every instance as the scan does, the live ones also densely in scan order
  const std::size_t partCount = catalogue.md.size();
  const std::int64_t total = numberInstances(catalogue, st);
  st.con.reset(0);
  st.chainStart.clear();
  st.chainMembers.clear();
  st.currentParts.clear();
  constexpr std::uint32_t kDead = UINT32_MAX;
  std::vector<std::uint32_t> dense(static_cast<std::size_t>(total), kDead);
  std::vector<long> cellsOf(partCount, 0);
  std::vector<std::uint8_t> scanned(partCount, 0);
  for (PartId p : parts) {
    const auto k = static_cast<std::size_t>(p);
    scanned[k] = 1;
    cellsOf[k] = static_cast<long>(rotationOf(catalogue.md[p].pa, 0).size());
    for (const Placement& placed : catalogue.md.placements(p)) {
      const std::int32_t index = placed.anchor.i;
      if (!placed.live() || !st.known(p, index)) continue;
      const std::uint32_t number = st.numberOf(placed.anchor);
      if (dense[number] != kDead) continue;
      dense[number] = static_cast<std::uint32_t>(st.currentParts.size());
      st.currentParts.push_back(number);
    }
  }
  const std::size_t n = st.currentParts.size();
  // union-find over the dense numbers, the larger tree taking the smaller
  std::vector<std::uint32_t> parent(n), size(n, 1);
  for (std::size_t a = 0; a < n; ++a) parent[a] = static_cast<std::uint32_t>(a);
  auto root = [&](std::uint32_t a) {
    while (parent[a] != a) a = parent[a] = parent[parent[a]];
    return a;
  };
  // Each instance's reach is walked once. The instances it reaches after it in scan order are
  // kept, sorted (forward[forwardStart[a]..forwardStart[a + 1]) for instance a: a large part
  // reaches hundreds); one it reaches before it joins it when that earlier instance's kept list
  // holds it back.
  std::vector<std::uint32_t> forwardStart(n + 1, 0), forward;
  forward.reserve(n * 4);
  std::vector<std::uint32_t> met;
  std::vector<std::uint32_t> metBy(n, 0);  // 1 + the last instance whose reach met each one
  std::uint32_t self = 0;
  // in scan order, as they were numbered
  for (PartId p : parts) {
    PartReach reach(catalogue.md[p]);
    for (const Placement& placed : catalogue.md.placements(p)) {
      const piID& id = placed.anchor;
      if (!placed.live() || !st.known(p, id.i) || dense[st.numberOf(id)] != self) continue;
      met.clear();
      if (id.or_ >= 1 && id.or_ <= 6) {
        // neighbouring cells mostly hold the same occupant: one just looked at is passed over
        const pointT* lastCell = nullptr;
        reach.forEach(id, domain.point(id.or_).cells, [&](const pointT* cell) {
          if (!cell || cell->s != cellSolid || cell->p == noPartId) return;
          if (lastCell && lastCell->p == cell->p && lastCell->i == cell->i) return;
          lastCell = cell;
          if (!scanned[static_cast<std::size_t>(cell->p)] || !st.known(cell->p, cell->i)) return;
          const std::uint32_t b = dense[static_cast<std::size_t>(st.base[static_cast<std::size_t>(cell->p)] + cell->i)];
          if (b == kDead || b == self || metBy[b] == self + 1) return;
          metBy[b] = self + 1;
          met.push_back(b);
        });
      }
      for (std::uint32_t b : met) {
        if (b > self) {
          forward.push_back(b);
          continue;
        }
        if (!std::binary_search(forward.begin() + forwardStart[b], forward.begin() + forwardStart[b + 1], self))
          continue;
        std::uint32_t x = root(self), y = root(b);
        if (x == y) continue;
        if (size[x] < size[y]) std::swap(x, y);
        parent[y] = x;
        size[x] += size[y];
      }
      std::sort(forward.begin() + forwardStart[self], forward.end());
      forwardStart[++self] = static_cast<std::uint32_t>(forward.size());
    }
  }
  // the chunks in the order their first instances were scanned: the longest kept, of equally
  // long ones the first; their cells by their roots
  struct Chunk {
    std::uint32_t root, size;
  };
  const std::size_t keep = static_cast<std::size_t>(std::max(0, chunks));
  std::vector<Chunk> best;  // the chunks kept so far, longest first
  std::vector<std::uint32_t> chunkCells(n, 0);
  std::vector<std::uint8_t> kept(n, 0);  // 1 once a root was met, 2 when kept
  long cells = 0, pieces = 0;
  std::uint32_t a = 0;
  for (PartId p : parts)
    for (const Placement& placed : catalogue.md.placements(p)) {
      if (!placed.live() || !st.known(p, placed.anchor.i) || dense[st.numberOf(placed.anchor)] != a) continue;
      const std::uint32_t r = root(a++);
      const long c = cellsOf[static_cast<std::size_t>(p)];
      chunkCells[r] += static_cast<std::uint32_t>(c);
      cells += c;
      if (kept[r]) continue;
      kept[r] = 1;
      ++pieces;
      // a later chunk displaces one only when strictly longer
      auto at = std::find_if(best.begin(), best.end(), [&](const Chunk& k) { return size[r] > k.size; });
      if (static_cast<std::size_t>(at - best.begin()) >= keep) continue;
      best.insert(at, {r, size[r]});
      if (best.size() > keep) best.pop_back();
    }
  long held = 0, heldCells = 0;
  for (const Chunk& k : best) {
    kept[k.root] = 2;
    held += k.size;
    heldCells += chunkCells[k.root];
  }
  st.disconnected.clear();
  for (std::size_t k = 0; k < n; ++k)
    if (kept[root(static_cast<std::uint32_t>(k))] != 2) st.disconnected.push_back(st.currentParts[k]);
  return {static_cast<long>(n), static_cast<long>(n) - held, cells, cells - heldCells, pieces};
}

}  // namespace kelvaro
