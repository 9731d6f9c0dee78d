#include "engine/voxel/holding.h"

#include <array>
#include <cstdint>
#include <vector>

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
  // Labels the solid voxels with the sets that `joined(v, w, way)` links face to face (way: the
  // grid id of the direction from v to w); returns each set's size, labels in `label`.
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
        for (int way = 1; way <= 6; ++way) {
          const auto& d = kStudWay[static_cast<std::size_t>(way)];
          const int a = c[0] + d[0], b = c[1] + d[1], e = c[2] + d[2];
          const pointvT* w = at(a, b, e);
          if (!w || label[index(a, b, e)] >= 0 || !joined(v, *w, way)) continue;
          label[index(a, b, e)] = set;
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

// rule 2: small patches of one sideways direction
long uprightSmallPatches(const MasterBlock& block) {
  std::vector<std::int32_t> label;
  const auto sizes =
      block.label(label, [](const pointvT& v, const pointvT& w, int) { return sideways(v.or_) && w.or_ == v.or_; });
  long turned = 0;
  block.forEach([&](pointvT& v, int i, int j, int k) {
    if (sideways(v.or_) && sizes[static_cast<std::size_t>(label[block.index(i, j, k)])] < kSmallestSidewaysPatch) {
      v.or_ = 5;
      ++turned;
    }
  });
  return turned;
}

// rule 3: sideways voxels outside the largest holding set of their object
long uprightUnheld(const MasterBlock& block, const SidewaysHolders& holders) {
  std::vector<std::int32_t> object;
  const auto objectSizes = block.label(object, [](const pointvT&, const pointvT&, int) { return true; });
  long turned = 0;
  for (;;) {
    std::vector<std::int32_t> held;
    const auto heldSizes = block.label(
        held, [&](const pointvT& v, const pointvT& w, int way) { return voxelsHold(v.or_, w.or_, way, holders); });
    // each object's largest holding set: the first of the largest, in visiting order
    std::vector<std::int32_t> largest(objectSizes.size(), -1);
    block.forEach([&](pointvT&, int i, int j, int k) {
      const std::size_t n = block.index(i, j, k);
      std::int32_t& best = largest[static_cast<std::size_t>(object[n])];
      if (best < 0 || heldSizes[static_cast<std::size_t>(held[n])] > heldSizes[static_cast<std::size_t>(best)])
        best = held[n];
    });
    // a sideways voxel outside the largest set turns upright; so does one of the largest set
    // that touches an upright voxel outside it, which only an upright voxel can hold
    std::vector<pointvT*> turn;
    block.forEach([&](pointvT& v, int i, int j, int k) {
      if (!sideways(v.or_)) return;
      const std::size_t n = block.index(i, j, k);
      const std::int32_t main = largest[static_cast<std::size_t>(object[n])];
      bool unheld = held[n] != main;
      for (int way = 1; way <= 6 && !unheld; ++way) {
        const auto& d = kStudWay[static_cast<std::size_t>(way)];
        const pointvT* w = block.at(i + d[0], j + d[1], k + d[2]);
        unheld = w && w->or_ == 5 && held[block.index(i + d[0], j + d[1], k + d[2])] != main;
      }
      if (unheld) turn.push_back(&v);
    });
    for (pointvT* v : turn) v->or_ = 5;
    const long now = static_cast<long>(turn.size());
    if (now == 0) return turned;
    turned += now;
  }
}

}  // namespace

SidewaysHolders sidewaysHolders(const RunCatalogue& catalogue) {
  SidewaysHolders holders;
  for (const std::string& number : catalogue.mi) {
    const PartId id = catalogue.md.find(number);
    if (id < 0 || !catalogue.md[id].a) continue;
    holders.sideStuds = holders.sideStuds || catalogue.md[id].type == PartType::snot;
    holders.brackets = holders.brackets || catalogue.md[id].type == PartType::snotBracket;
  }
  return holders;
}

bool voxelsHold(int a, int b, int u, const SidewaysHolders& holders) {
  if (a == b) return true;
  if (a < 1 || a > 6 || b < 1 || b > 6 || u < 1 || u > 6) return false;
  const int axis = kAxis[static_cast<std::size_t>(u)];
  // a side stud of the first voxel's parts enters the underside of the second, or the reverse
  if (holders.sideStuds &&
      ((b == u && kAxis[static_cast<std::size_t>(a)] != axis) ||
       (a == kOpposite[static_cast<std::size_t>(u)] && kAxis[static_cast<std::size_t>(b)] != axis)))
    return true;
  // a bracket on an upright voxel carries the sideways voxel above it
  if (holders.brackets && ((a == 5 && u == 5 && b >= 1 && b <= 4) || (b == 5 && u == 6 && a >= 1 && a <= 4)))
    return true;
  return false;
}

long holdSideways(DomainAndGrids& domain, const SidewaysHolders& holders) {
  const MasterBlock block(domain);
  long turned = uprightThin(block);
  turned += uprightSmallPatches(block);
  turned += uprightUnheld(block, holders);
  return turned;
}

}  // namespace kelvaro
