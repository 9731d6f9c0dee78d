#include "engine/placement/cull.h"

#include <cstdint>
#include <string>
#include <vector>

#include "engine/placement/connectivity.h"

namespace kelvaro {
namespace {

struct CullRules {
  bool landscape = false;
  PartId voidMark = -1;  // part number "-1", when the table knows it
};

// A stud faces void when its cell is outside the grid or void (in landscapes only a void cell
// left by the hollowing: occupant "-1" or index -1, negative colour).
bool studFacesVoid(const Grid3<pointT>& cells, const CullRules& r, long x, long y, long z) {
  const pointT* cell = cells.find(x, y, z);
  if (!cell) return true;
  if (cell->s != cellVoid) return false;
  if (!r.landscape) return true;
  const bool mark = (r.voidMark >= 0 && cell->p == r.voidMark) || cell->i == -1;
  return mark && cell->c < 0;
}

// A tube faces void when the cell below it is outside the grid or void (in landscapes only
// when the tube's own cell has a negative colour).
bool tubeFacesVoid(const Grid3<pointT>& cells, const CullRules& r, long x, long y, long z) {
  const pointT* below = cells.find(x, y - 1, z);
  if (!below) return true;
  if (below->s != cellVoid) return false;
  if (!r.landscape) return true;
  const pointT* own = cells.find(x, y, z);
  return own && own->c < 0;
}

}  // namespace

namespace {

// Whether one live, weakly linked instance is taken: every stud faces void, or else (when it
// has studs) every tube does.
bool facesHollow(const DomainAndGrids& domain, const CullRules& rules, const PartDef& rec, const piID& s) {
  if (s.or_ < 1 || s.or_ > 6) return false;
  const Grid3<pointT>& cells = domain.point(s.or_).cells;
  const int k = s.q % 10 - 1;
  const PointList& studs = rotationOf(rec.studs, k);
  if (studs.empty()) return false;
  bool allStudsVoid = true;
  for (const Pt& pt : studs)
    if (!studFacesVoid(cells, rules, long(s.x) + pt.x(), long(s.y) + pt.y(), long(s.z) + pt.z())) {
      allStudsVoid = false;
      break;
    }
  if (allStudsVoid) return true;
  for (const Pt& pt : rotationOf(rec.tubes, k))
    if (!tubeFacesVoid(cells, rules, long(s.x) + pt.x(), long(s.y) + pt.y(), long(s.z) + pt.z())) return false;
  return true;
}

}  // namespace

void retireAndMark(PartTable& md, DomainAndGrids& domain, const piID& id, std::uint8_t state) {
  const PartDef& rec = md[id.p];
  md.retire(id.p, id.i);
  Grid3<pointT>& cells = domain.point(id.or_).cells;
  for (const Pt& pt : rotationOf(rec.pa, id.q % 10 - 1))
    if (pointT* cell = cells.find(long(id.x) + pt.x(), long(id.y) + pt.y(), long(id.z) + pt.z())) cell->s = state;
}

long cull(const Settings& settings, RunCatalogue& catalogue, DomainAndGrids& domain, const ConnectivityState& st) {
  CullRules rules;
  rules.landscape = settings.landscape;
  rules.voidMark = catalogue.md.find("-1");

  // decide on the grids as they are, remove afterwards; each instance is taken at most once
  std::vector<piID> taken;
  std::vector<std::uint8_t> seenPart(catalogue.md.size(), 0);
  for (const std::string& number : catalogue.mi) {
    const PartId p = catalogue.md.find(number);
    if (p < 0 || seenPart[static_cast<std::size_t>(p)]) continue;
    seenPart[static_cast<std::size_t>(p)] = 1;
    const PartDef& rec = catalogue.md[p];
    for (const Placement& placed : catalogue.md.placements(p)) {
      if (!placed.live()) continue;
      const piID& s = placed.anchor;
      const std::size_t links = st.known(p, s.i) ? st.con[st.numberOf(s)].size() : 0;
      if (links >= 2) continue;
      if (rules.landscape && s.y < 4) continue;
      if (facesHollow(domain, rules, rec, s)) taken.push_back(s);
    }
  }
  for (const piID& s : taken) retireAndMark(catalogue.md, domain, s, cellVoid);
  return static_cast<long>(taken.size());
}

}  // namespace kelvaro
