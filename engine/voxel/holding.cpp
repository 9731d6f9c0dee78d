#include "engine/voxel/holding.h"

#include <array>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/base/colorvalidate.h"
#include "engine/voxel/grid_mapping.h"

namespace kelvaro {
namespace {

// the world direction of each grid id's studs, and the axis it lies on
constexpr std::array<std::array<int, 3>, 7> kStudWay = {
    {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};
constexpr std::array<int, 7> kAxis = {-1, 2, 0, 2, 0, 1, 1};
constexpr std::array<int, 7> kOpposite = {0, 3, 4, 1, 2, 6, 5};

bool sideways(int g) { return g >= 1 && g <= 6 && g != 5; }

// The solid master voxels (odd indices below the domain) in a dense block of their own, so the
// searches below walk flat arrays.
class MasterBlock {
 public:
  explicit MasterBlock(DomainAndGrids& domain)
      : domain_(domain), n_{domain.domx / 2, domain.domy / 2, domain.domz / 2} {}

  std::size_t size() const { return static_cast<std::size_t>(n_[0]) * n_[1] * n_[2]; }
  std::size_t index(int i, int j, int k) const { return (static_cast<std::size_t>(i) * n_[1] + j) * n_[2] + k; }
  // the solid voxel at block position (i, j, k), or nullptr
  pointvT* at(int i, int j, int k) const {
    if (i < 0 || j < 0 || k < 0 || i >= n_[0] || j >= n_[1] || k >= n_[2]) return nullptr;
    pointvT* v = domain_.pointv.find(2 * i + 1, 2 * j + 1, 2 * k + 1);
    return v && v->s == 1 ? v : nullptr;
  }
  template <class F>
  void forEach(F&& f) const {
    for (int i = 0; i < n_[0]; ++i)
      for (int j = 0; j < n_[1]; ++j)
        for (int k = 0; k < n_[2]; ++k)
          if (pointvT* v = at(i, j, k)) f(*v, i, j, k);
  }
  // Labels the solid voxels with the sets that `joined(v, w, way, nv, nw)` links face to face
  // (way: the grid id of the direction from v to w; nv, nw: their block indices); returns each
  // set's size, labels in `label`.
  template <class Joined>
  std::vector<long> label(std::vector<std::int32_t>& label, Joined&& joined) const {
    label.assign(size(), -1);
    std::vector<long> sizes;
    std::vector<std::array<int, 3>> stack;
    forEach([&](pointvT&, int i, int j, int k) {
      if (label[index(i, j, k)] >= 0) return;
      const auto set = static_cast<std::int32_t>(sizes.size());
      sizes.push_back(0);
      label[index(i, j, k)] = set;
      stack.push_back({i, j, k});
      while (!stack.empty()) {
        const auto c = stack.back();
        stack.pop_back();
        ++sizes.back();
        const pointvT& v = *at(c[0], c[1], c[2]);
        const std::size_t nv = index(c[0], c[1], c[2]);
        for (int way = 1; way <= 6; ++way) {
          const auto& d = kStudWay[static_cast<std::size_t>(way)];
          const int a = c[0] + d[0], b = c[1] + d[1], e = c[2] + d[2];
          const pointvT* w = at(a, b, e);
          if (!w) continue;
          const std::size_t nw = index(a, b, e);
          if (label[nw] >= 0 || !joined(v, *w, way, nv, nw)) continue;
          label[nw] = set;
          stack.push_back({a, b, e});
        }
      }
    });
    return sizes;
  }

 private:
  DomainAndGrids& domain_;
  std::array<int, 3> n_;
};

// rule 1: sideways voxels one voxel deep along their studs
long uprightThin(const MasterBlock& block) {
  std::vector<pointvT*> thin;
  block.forEach([&](pointvT& v, int i, int j, int k) {
    if (!sideways(v.or_)) return;
    const auto& d = kStudWay[static_cast<std::size_t>(v.or_)];
    const pointvT* front = block.at(i + d[0], j + d[1], k + d[2]);
    const pointvT* back = block.at(i - d[0], j - d[1], k - d[2]);
    if ((front && front->or_ == v.or_) || (back && back->or_ == v.or_)) return;
    thin.push_back(&v);
  });
  for (pointvT* v : thin) v->or_ = 5;
  return static_cast<long>(thin.size());
}

// Labels the patches of one sideways direction (joined face to face); returns each one's size.
std::vector<long> labelPatches(const MasterBlock& block, std::vector<std::int32_t>& label) {
  return block.label(label, [](const pointvT& v, const pointvT& w, int, std::size_t, std::size_t) {
    return sideways(v.or_) && w.or_ == v.or_;
  });
}

// rule 2: small patches of one sideways direction
long uprightSmallPatches(const MasterBlock& block) {
  std::vector<std::int32_t> label;
  const auto sizes = labelPatches(block, label);
  long turned = 0;
  block.forEach([&](pointvT& v, int i, int j, int k) {
    if (sideways(v.or_) && sizes[static_cast<std::size_t>(label[block.index(i, j, k)])] < kSmallestSidewaysPatch) {
      v.or_ = 5;
      ++turned;
    }
  });
  return turned;
}

// Whether each solid voxel lies deep inside the model, where a part in it is hidden: it and the
// 26 voxels around it are full.
std::vector<std::uint8_t> deepVoxels(const MasterBlock& block) {
  std::vector<std::uint8_t> deep(block.size(), 0);
  block.forEach([&](pointvT& v, int i, int j, int k) {
    bool full = v.full;
    for (int a = -1; a <= 1 && full; ++a)
      for (int b = -1; b <= 1 && full; ++b)
        for (int c = -1; c <= 1 && full; ++c) {
          const pointvT* w = block.at(i + a, j + b, k + c);
          full = w && w->full;
        }
    deep[block.index(i, j, k)] = full ? 1 : 0;
  });
  return deep;
}

// Adds to `turn` the sideways voxels of every patch of one direction (joined face to face) that
// touches voxels of another direction, to which no holder of the colour shown ties it and
// holders hidden inside tie it by fewer than `kFewestHiddenJoints` faces: such a holder must fit
// wholly among hidden cells, and a patch with few joints for it is often left with none.
template <class HoldersIn>
void turnWeaklyHidden(const MasterBlock& block, const PlaceableHolders& holders, HoldersIn&& holdersIn,
                      std::vector<pointvT*>& turn) {
  std::vector<std::int32_t> patch;
  const auto sizes = labelPatches(block, patch);
  std::vector<long> hidden(sizes.size(), 0);
  std::vector<std::uint8_t> shown(sizes.size(), 0), touches(sizes.size(), 0);
  block.forEach([&](pointvT& v, int i, int j, int k) {
    if (!sideways(v.or_)) return;
    const std::size_t n = block.index(i, j, k), p = static_cast<std::size_t>(patch[n]);
    for (int way = 1; way <= 6; ++way) {
      const auto& d = kStudWay[static_cast<std::size_t>(way)];
      const pointvT* w = block.at(i + d[0], j + d[1], k + d[2]);
      if (!w || w->or_ == v.or_) continue;
      touches[p] = 1;
      if (voxelsHold(v.or_, w->or_, way, holders.shown)) shown[p] = 1;
      else if (voxelsHold(v.or_, w->or_, way, holdersIn(n), holdersIn(block.index(i + d[0], j + d[1], k + d[2]))))
        ++hidden[p];
    }
  });
  block.forEach([&](pointvT& v, int i, int j, int k) {
    const auto p = static_cast<std::size_t>(patch[block.index(i, j, k)]);
    if (sideways(v.or_) && touches[p] && !shown[p] && hidden[p] < kFewestHiddenJoints) turn.push_back(&v);
  });
}

// rule 3: sideways voxels outside the largest holding set of their object
long uprightUnheld(const MasterBlock& block, const PlaceableHolders& holders) {
  std::vector<std::int32_t> object;
  const auto objectSizes =
      block.label(object, [](const pointvT&, const pointvT&, int, std::size_t, std::size_t) { return true; });
  // the holders a voxel can take: those made in its colour, and deep inside those of any colour
  const std::vector<std::uint8_t> deep = deepVoxels(block);
  auto holdersIn = [&](std::size_t n) -> const SidewaysHolders& { return deep[n] ? holders.inside : holders.shown; };
  long turned = 0;
  for (;;) {
    std::vector<std::int32_t> held;
    const auto heldSizes =
        block.label(held, [&](const pointvT& v, const pointvT& w, int way, std::size_t nv, std::size_t nw) {
          return voxelsHold(v.or_, w.or_, way, holdersIn(nv), holdersIn(nw));
        });
    // each object's largest holding set: the first of the largest, in visiting order
    std::vector<std::int32_t> largest(objectSizes.size(), -1);
    block.forEach([&](pointvT&, int i, int j, int k) {
      const std::size_t n = block.index(i, j, k);
      std::int32_t& best = largest[static_cast<std::size_t>(object[n])];
      if (best < 0 || heldSizes[static_cast<std::size_t>(held[n])] > heldSizes[static_cast<std::size_t>(best)])
        best = held[n];
    });
    // a sideways voxel outside the largest set turns upright; so does one of the largest set
    // that touches an upright voxel outside it, which only an upright voxel can hold; one that
    // an upright voxel stands on that no part in it can hold, which would stand on nothing; and
    // one that can take no holder whose studs point into an upright voxel: it can be tied to
    // that voxel only by building it the same way
    std::vector<pointvT*> turn;
    block.forEach([&](pointvT& v, int i, int j, int k) {
      if (!sideways(v.or_)) return;
      const std::size_t n = block.index(i, j, k);
      const std::int32_t main = largest[static_cast<std::size_t>(object[n])];
      bool unheld = held[n] != main;
      if (!unheld && !holdersIn(n).any()) {
        const auto& d = kStudWay[static_cast<std::size_t>(v.or_)];
        const pointvT* front = block.at(i + d[0], j + d[1], k + d[2]);
        unheld = front && front->or_ == 5;
      }
      if (!unheld) {
        const pointvT* above = block.at(i, j + 1, k);
        unheld =
            above && above->or_ == 5 && !voxelsHold(v.or_, 5, 5, holdersIn(n), holdersIn(block.index(i, j + 1, k)));
      }
      for (int way = 1; way <= 6 && !unheld; ++way) {
        const auto& d = kStudWay[static_cast<std::size_t>(way)];
        const pointvT* w = block.at(i + d[0], j + d[1], k + d[2]);
        unheld = w && w->or_ == 5 && held[block.index(i + d[0], j + d[1], k + d[2])] != main;
      }
      if (unheld) turn.push_back(&v);
    });
    // once those are settled: every patch that only holders hidden inside tie to the rest, by
    // fewer than `kFewestHiddenJoints` joints
    if (turn.empty()) turnWeaklyHidden(block, holders, holdersIn, turn);
    for (pointvT* v : turn) v->or_ = 5;
    const long now = static_cast<long>(turn.size());
    if (now == 0) return turned;
    turned += now;
  }
}

}  // namespace

SidewaysHolders listedHolders(const RunCatalogue& catalogue) {
  SidewaysHolders holders;
  for (const std::string& number : catalogue.mi) {
    const PartId id = catalogue.md.find(number);
    if (id < 0 || !catalogue.md[id].a) continue;
    holders.sideStuds = holders.sideStuds || catalogue.md[id].type == PartType::snot;
    holders.brackets = holders.brackets || catalogue.md[id].type == PartType::snotBracket;
  }
  return holders;
}

PlaceableHolders placeableHolders(const RunState& run, int colour) {
  if (!run.colorsValidated) return listedHolders(run);
  SidewaysHolders shown, inside;
  // the plate levels the side studs reach, of the list's holders and of those made in the colour
  // shown: a sideways plate's studs sit in two rows of a master voxel's side, and holders that
  // reach only some of the rows the list reaches leave the plates of the others unheld
  unsigned listedLevels = 0, shownLevels = 0;
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0 || !run.md[id].a) continue;
    const PartType type = run.md[id].type;
    if (type != PartType::snot && type != PartType::snotBracket) continue;
    const unsigned level = type == PartType::snot ? 1u << (run.md[id].sl & 7) : 0u;
    listedLevels |= level;
    // a placeholder code stands for the colour the writer gives the model's uncoloured cells
    SidewaysHolders* where = colorValidate(run, id, colour) ? &shown : run.cheapest.count(number) ? &inside : nullptr;
    if (!where) continue;
    if (where == &shown) shownLevels |= level;
    (type == PartType::snot ? where->sideStuds : where->brackets) = true;
  }
  if (shownLevels != listedLevels) {
    // they still stand where they fit, but hold no more than those made in another colour
    inside.sideStuds = inside.sideStuds || shown.sideStuds;
    shown.sideStuds = false;
  }
  return {shown, inside};
}

bool holderOnlyHidden(const RunState& run, PartId part, int colour) {
  return run.colorsValidated && colour < 0 && !colorValidate(run, part, colour) &&
         run.cheapest.count(run.md.name(part)) > 0;
}

bool snotWithoutHolders(const RunState& run) {
  const Settings& s = run.settings;
  return s.snotWithoutHolders || (s.doSNOT && !s.mosaic && !placeableHolders(run).any());
}

StudsUpFor snotStudsUpFor(const RunState& run) {
  const Settings& s = run.settings;
  if (snotWithoutHolders(run)) return StudsUpFor::noHolders;
  if (!s.doSNOT || s.mosaic || s.landscape || !run.snotInUse || placeableHolders(run).shown.any())
    return StudsUpFor::no;
  for (int mx = 1; mx < run.domx; mx += 2)
    for (int my = 1; my < run.domy; my += 2)
      for (int mz = 1; mz < run.domz; mz += 2)
        if (const pointvT* v = run.pointv.find(mx, my, mz); v && v->s == 1 && sideways(v->or_)) return StudsUpFor::no;
  return StudsUpFor::noneHidden;
}

bool voxelsHold(int a, int b, int u, const SidewaysHolders& inA, const SidewaysHolders& inB) {
  if (a == b) return true;
  if (a < 1 || a > 6 || b < 1 || b > 6 || u < 1 || u > 6) return false;
  const int axis = kAxis[static_cast<std::size_t>(u)];
  // a side stud of a part in the first voxel enters the underside of the second, or the reverse
  if (inA.sideStuds && b == u && kAxis[static_cast<std::size_t>(a)] != axis) return true;
  if (inB.sideStuds && a == kOpposite[static_cast<std::size_t>(u)] && kAxis[static_cast<std::size_t>(b)] != axis)
    return true;
  // a bracket on an upright voxel carries the sideways voxel above it
  if (inA.brackets && a == 5 && u == 5 && b >= 1 && b <= 4) return true;
  if (inB.brackets && b == 5 && u == 6 && a >= 1 && a <= 4) return true;
  return false;
}

std::vector<HiddenHeldRegion> hiddenHeldRegions(RunState& run) {
  const MasterBlock block(run);
  // the cells of each sideways voxel, by colour: (block index, colour) -> count
  std::unordered_map<std::uint64_t, std::int32_t> tally;
  auto key = [](std::size_t n, std::int32_t colour) {
    return (static_cast<std::uint64_t>(n) << 32) | static_cast<std::uint32_t>(colour);
  };
  for (int g : gridsInUse(run, run.settings)) {
    if (!sideways(g)) continue;
    const OrientationGrid& grid = run.point(g);
    for (int a = 0; a < grid.cells.len0(); ++a)
      for (int b = 0; b < grid.cells.len1(); ++b)
        for (int c = 0; c < grid.cells.len2(); ++c) {
          const pointT& cell = grid.cells.atUnchecked(a, b, c);
          if (cell.s != cellSolid) continue;
          const auto m = masterOf(run, grid, a, b, c);
          if (!m) continue;
          const pointvT& v = run.pointv((*m)[0], (*m)[1], (*m)[2]);
          if (v.s != 1 || v.or_ != g) continue;
          ++tally[key(block.index((*m)[0] / 2, (*m)[1] / 2, (*m)[2] / 2), cell.c)];
        }
  }
  std::vector<std::pair<std::int32_t, std::int32_t>> colour(block.size(), {0, 0});  // colour, cells
  for (const auto& [k, count] : tally) {
    auto& best = colour[static_cast<std::size_t>(k >> 32)];
    const auto c = static_cast<std::int32_t>(static_cast<std::uint32_t>(k & 0xffffffffu));
    // a colour of the model before a placeholder code (the cells it leaves uncoloured)
    const bool coloured = c >= 0, bestColoured = best.second > 0 && best.first >= 0;
    if (best.second == 0 || coloured > bestColoured ||
        (coloured == bestColoured && (count > best.second || (count == best.second && c < best.first))))
      best = {c, count};
  }
  // whether only holders hidden inside can stand in a colour
  std::map<std::int32_t, bool> hiddenOnly;
  auto onlyHidden = [&](std::int32_t c) {
    auto [it, fresh] = hiddenOnly.try_emplace(c, false);
    if (fresh) it->second = placeableHolders(run, c).onlyHidden();
    return it->second;
  };
  std::vector<std::int32_t> patch;
  labelPatches(block, patch);
  std::vector<HiddenHeldRegion> regions;
  std::map<std::pair<std::int32_t, std::int32_t>, std::size_t> regionOf;  // (patch, colour) -> region
  block.forEach([&](pointvT& v, int i, int j, int k) {
    const std::size_t n = block.index(i, j, k);
    if (!sideways(v.or_) || colour[n].second == 0 || !onlyHidden(colour[n].first)) return;
    auto [it, fresh] = regionOf.try_emplace({patch[n], colour[n].first}, regions.size());
    if (fresh) regions.push_back({colour[n].first, {}});
    regions[it->second].voxels.push_back({2 * i + 1, 2 * j + 1, 2 * k + 1});
  });
  return regions;
}

long buildUpright(DomainAndGrids& domain, std::span<const std::array<int, 3>> voxels) {
  long turned = 0;
  for (const auto& m : voxels) {
    pointvT* v = domain.pointv.find(m[0], m[1], m[2]);
    if (!v || v->s != 1 || !sideways(v->or_)) continue;
    v->or_ = 5;
    ++turned;
  }
  return turned;
}

long holdSideways(DomainAndGrids& domain, const PlaceableHolders& holders) {
  const MasterBlock block(domain);
  long turned = uprightThin(block);
  turned += uprightSmallPatches(block);
  turned += uprightUnheld(block, holders);
  return turned;
}

}  // namespace kelvaro
