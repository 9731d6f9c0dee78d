// Landscape objects: scattering over the exposed, stud-bearing surface of a material, and the
// element lines of every placement when the model is written.
#include "engine/landscape/objects.h"

#include <algorithm>
#include <unordered_set>

#include "engine/base/format.h"
#include "engine/base/helpers.h"
#include "engine/base/landscape_tables.h"
#include "engine/base/ldraw_text.h"
#include "engine/landscape/landscape.h"
#include "engine/landscape/setup.h"
#include "engine/voxel/fills.h"

namespace kelvaro {
namespace {

// These are turn indices 0 to 3, the quarter turns that index a record's gnd and col tables and,
// through the placement, its l and r tables.
constexpr std::array<int, 8> kArr = {0, 1, 2, 3, 0, 1, 2, 3};

// A name that is not in the dictionary yields one shared, default-constructed record, so every
// lookup returns a valid reference.
const lsObjectDataT& recordOf(const LandscapeData& st, const std::string& name) {
  static const lsObjectDataT none;
  auto it = st.lsObjectDataDict.find(name);
  return it == st.lsObjectDataDict.end() ? none : it->second;
}

}  // namespace

void lsObjectReplace(RunRandom& rng, DomainAndGrids& domain, LandscapeData& st, const std::string& objectName,
                     const std::string& material) {
  OrientationGrid& grid = domain.point(5);
  if (grid.empty()) return;
  const std::uint16_t m = lsMaterialId(domain, material);
  Grid3<pointT>& g = grid.cells;
  Grid3<std::uint8_t>* studs = lsStudGrid(domain, 5);
  // A cell counts as stud-bearing unless the stud grid exists, covers the cell and stores 0 there.
  auto stud = [&](int x, int y, int z) {
    const std::uint8_t* s = studs ? studs->find(x, y, z) : nullptr;
    return !studs || !s || *s != 0;
  };
  const MasterLinks links(domain, grid);
  auto upright = [&](int x, int y, int z) {
    std::array<int, 3> v;
    return links.linkInto(x, y, z, v) && domain.pointv.atUnchecked(v[0], v[1], v[2]).or_ == 5;
  };
  std::string key = objectName;
  const lsObjectDataT* rec = &recordOf(st, key);
  // Each candidate is the empty cell (x, y, z), and its ground is the cell below it. This is why y
  // stops at 1 and why the object offsets are taken from (x, y - 1, z).
  const int X = g.len0() - to, Y = g.len1() - to, Z = g.len2() - to;
  for (int x = 0; x < X; ++x)
    for (int y = Y - 1; y >= 1; --y)
      for (int z = 0; z < Z; ++z) {
        const pointT& s = g.atUnchecked(x, y - 1, z);
        if (s.lsm != m) continue;
        // an object with alternatives becomes one of them for this and the following cells
        if (!rec->alt.empty()) {
          key = rec->alt[static_cast<std::size_t>(randBetween(rng, 0, static_cast<std::int64_t>(rec->alt.size()) - 1))];
          // From here on, rec is the chosen alternative's record and key is its name, which the
          // placement stores.
          rec = &recordOf(st, key);
        }
        if (s.s != cellSolid || g.atUnchecked(x, y, z).s != cellEmpty || !upright(x, y, z) || !stud(x, y - 1, z))
          continue;
        // The draw must be below rec->p. Because the test is negated, a p of 0 or NaN never places
        // an object.
        if (!(rng.uniformDouble() < rec->p)) continue;
        // one quarter turn is tried, from a random start in the turn table
        const int k = kArr[static_cast<std::size_t>(randBetween(rng, 0, 3))];
        const auto& ground = rec->gnd[static_cast<std::size_t>(k)];
        const auto& cells = rec->col[static_cast<std::size_t>(k)];
        bool fits = true;
        for (const LsCell& o : ground) {
          // Every ground offset must land inside the grid on a solid, stud-bearing cell. find
          // yields null outside the grid, which rejects the turn.
          const pointT* c = g.find(long(x) + o[0], long(y) - 1 + o[1], long(z) + o[2]);
          if (!c || c->s != cellSolid || !stud(x + o[0], y - 1 + o[1], z + o[2])) {
            fits = false;
            break;
          }
        }
        for (std::size_t i = 0; fits && i < cells.size(); ++i) {
          const LsCell& o = cells[i];
          const pointT* c = g.find(long(x) + o[0], long(y) - 1 + o[1], long(z) + o[2]);
          if (!c || c->s != cellEmpty || !upright(x + o[0], y - 1 + o[1], z + o[2])) fits = false;
        }
        if (!fits) continue;
        for (const LsCell& o : cells) {
          const int cx = x + o[0], cy = y - 1 + o[1], cz = z + o[2];
          pointT& c = g(cx, cy, cz);
          c.s = cellSolid;
          // The mark lets lsClearCoveredStuds and lsDropUnsupportedObjects tell object cells from
          // part cells. These cells are no longer empty, so later fits cannot overlap them. Where
          // a stud grid exists, clearing their flags also stops another object from using them as
          // ground.
          c.p = objectCellMarkId;
          if (studs)
            if (std::uint8_t* f = studs->find(cx, cy, cz)) *f = 0;
        }
        // The stored anchor is the empty cell above the ground, together with the name and turn
        // later used to write and check the object.
        st.lsObjectPartPlacementArr.push_back({x, y, z, key, k});
      }
}

namespace {

// Whether the part in cell (x, y, z) of the upright grid shows a stud on that cell's top: one of
// its stud points (the cells its studs reach into) is the cell above. A cell whose instance is not
// on record counts as showing one.
bool showsStud(const RunCatalogue& catalogue, const pointT& c, int x, int y, int z) {
  const PartDef& rec = catalogue.md[c.p];
  const Placements& placed = catalogue.md.placements(c.p);
  // c.i indexes the placements of part c.p. Its anchor holds the part's position and a q value
  // whose last decimal digit, less 1, picks a stud list. So q 13 selects list 2, and a last digit
  // of 0 selects none.
  if (c.i < 0 || static_cast<std::size_t>(c.i) >= placed.size()) return true;
  const piID& id = placed[static_cast<std::size_t>(c.i)].anchor;
  const int r = id.q % 10 - 1;
  if (r < 0 || static_cast<std::size_t>(r) >= rec.studs.size()) return false;
  for (const Pt& s : rec.studs[static_cast<std::size_t>(r)])
    if (id.x + s.x() == x && id.y + s.y() == y + 1 && id.z + s.z() == z) return true;
  return false;
}

}  // namespace

void lsClearCoveredStuds(const RunCatalogue& catalogue, DomainAndGrids& domain) {
  OrientationGrid& grid = domain.point(5);
  Grid3<std::uint8_t>* studs = lsStudGrid(domain, 5);
  if (grid.empty() || !studs) return;
  Grid3<pointT>& g = grid.cells;
  for (int x = 0; x < g.len0(); ++x)
    for (int y = 0; y < g.len1(); ++y)
      for (int z = 0; z < g.len2(); ++z) {
        const pointT& c = g.atUnchecked(x, y, z);
        // Only cells of terrain parts are tested; empty cells, cells without a part and object
        // cells keep their flags.
        if (c.s != cellSolid || c.p == noPartId || c.p == objectCellMarkId) continue;
        std::uint8_t* flag = studs->find(x, y, z);
        if (flag && *flag && !showsStud(catalogue, c, x, y, z)) *flag = 0;
      }
}

void lsObjectReplaceAll(RunState& run) {
  DomainAndGrids& domain = run;
  LandscapeData& st = run;
  // Stud flags are cleared first, so lsObjectReplace places objects only where the part below
  // shows a stud.
  lsClearCoveredStuds(run, domain);
  for (int i = 0; i < st.lsObjectMatCount && static_cast<std::size_t>(i) < st.lsmi.size(); ++i) {
    const std::uint16_t m = st.lsmi[static_cast<std::size_t>(i)];
    const std::string material = domain.lsMaterialNames[m];
    const std::vector<std::string> names = st.rows[m].objects;
    for (const std::string& name : names) lsObjectReplace(run.rng, domain, st, name, material);
  }
}

void lsAddPartBody(LduBounds& bounds, std::string_view part, const LsVec3& at, const LsMatrix& m) {
  const auto body = std::find_if(ls::kObjectPartBodies.begin(), ls::kObjectPartBodies.end(),
                                 [&](const ls::PartBody& b) { return b.part == part; });
  if (body == ls::kObjectPartBodies.end()) {
    bounds.add(at);
    return;
  }
  for (const auto& [x, z] : body->outline)
    for (double y : {body->top, body->bottom}) {
      std::array<double, 3> p{};
      for (std::size_t row = 0; row < 3; ++row)
        p[row] = at[row] + m[3 * row] * x + m[3 * row + 1] * y + m[3 * row + 2] * z;
      bounds.add(p);
    }
}

namespace {

// the ground cells of a placed object: its record's for its quarter turn, else the surface cell
// under its anchor
const std::vector<LsCell>& groundOf(const LandscapeData& st, const lsObjectPlacementT& p) {
  static const std::vector<LsCell> underAnchor = {LsCell{0, 0, 0}};
  const std::vector<LsCell>& ground = recordOf(st, p.o).gnd[static_cast<std::size_t>(p.r)];
  // An object with no ground cells for its turn is checked against the single cell under its
  // anchor, (x, y - 1, z).
  return ground.empty() ? underAnchor : ground;
}

}  // namespace

long lsDropUnsupportedObjects(const RunCatalogue& catalogue, DomainAndGrids& domain, LandscapeData& st) {
  OrientationGrid& grid = domain.point(5);
  if (grid.empty()) return 0;
  Grid3<pointT>& g = grid.cells;
  std::vector<lsObjectPlacementT>& placed = st.lsObjectPartPlacementArr;
  const std::size_t before = placed.size();
  std::erase_if(placed, [&](const lsObjectPlacementT& p) {
    bool carried = true;
    // An object stays only while every ground cell holds a live terrain part that shows a stud
    // into the cell above; the first failing cell decides.
    for (const LsCell& d : groundOf(st, p)) {
      const long x = long(p.x) + d[0], y = long(p.y) - 1 + d[1], z = long(p.z) + d[2];
      const pointT* c = g.find(x, y, z);
      carried = c && c->s == cellSolid && c->p != noPartId && c->p != objectCellMarkId &&
                catalogue.md.isLive(c->p, c->i) && showsStud(catalogue, *c, int(x), int(y), int(z));
      if (!carried) break;
    }
    if (carried) return false;
    for (const LsCell& d : recordOf(st, p.o).col[static_cast<std::size_t>(p.r)])
      if (pointT* c = g.find(long(p.x) + d[0], long(p.y) - 1 + d[1], long(p.z) + d[2]); c && c->p == objectCellMarkId) {
        c->s = cellEmpty;
        c->p = noPartId;
      }
    return true;
  });
  return static_cast<long>(before - placed.size());
}

HeldCount lsHeldWithObjects(const HeldCount& terrain, const DomainAndGrids& domain, const LandscapeData& st,
                            const ConnectivityState& connectivity, const std::vector<long>& elementsEach) {
  HeldCount all = terrain;
  const OrientationGrid& grid = domain.point(5);
  const std::vector<lsObjectPlacementT>& placed = st.lsObjectPartPlacementArr;
  // elementsEach must hold one count per placement, as lsObjectLines produces it; otherwise only
  // the terrain counts come back.
  if (grid.empty() || placed.size() != elementsEach.size()) return all;
  const std::unordered_set<std::uint32_t> loose(connectivity.disconnected.begin(), connectivity.disconnected.end());
  for (std::size_t k = 0; k < placed.size(); ++k) {
    const lsObjectPlacementT& p = placed[k];
    bool held = false;
    // Unlike the drop test, one held ground cell is enough. A cell is held when it is solid, known
    // to the connectivity state and not numbered among the disconnected parts.
    for (const LsCell& d : groundOf(st, p)) {
      const pointT* c = grid.cells.find(long(p.x) + d[0], long(p.y) - 1 + d[1], long(p.z) + d[2]);
      held =
          c && c->s == cellSolid && connectivity.known(c->p, c->i) && !loose.count(connectivity.numberOf({c->p, c->i}));
      if (held) break;
    }
    all.parts += elementsEach[k];
    // Every element counts as a part, and the elements of an unheld object count as loose as well.
    if (!held) all.loose += elementsEach[k];
  }
  return all;
}

std::vector<lsObjectBufferT> lsObjectLines(RunRandom& rng, const LandscapeData& st, RunOutput& output,
                                           std::vector<long>* elementsEach) {
  std::vector<lsObjectBufferT> objects;
  if (elementsEach) elementsEach->clear();
  for (const lsObjectPlacementT& p : st.lsObjectPartPlacementArr) {
    const long before = output.objectElements;
    const lsObjectDataT& d = recordOf(st, p.o);
    const auto k = static_cast<std::size_t>(p.r);
    const auto [ox, oy, oz] = upwardCellTop(p.x, p.y, p.z);
    std::string text;
    for (std::size_t i = 0; i < d.l[k].size() && i < d.id.size(); ++i) {
      const std::string& id = d.id[i];
      // sp gives a keep chance for each part id, and a part is skipped when the draw is not below
      // it.
      if (auto keep = d.sp.find(id); keep != d.sp.end() && !(rng.uniformDouble() < keep->second)) continue;
      int colour = d.c[i];
      // sc lists alternative colours for each part id. A non-empty list replaces the record's
      // colour with one drawn from it.
      if (auto alt = d.sc.find(id); alt != d.sc.end() && !alt->second.empty())
        colour = alt->second[static_cast<std::size_t>(
            randBetween(rng, 0, static_cast<std::int64_t>(alt->second.size()) - 1))];
      // the part's offset counts from the bottom face of the cell above the ground
      const LsVec3& at = d.l[k][i];
      const LsVec3 written = {static_cast<double>(ox) + at[0], static_cast<double>(oy + lduPerPlate) + at[1],
                              static_cast<double>(oz) + at[2]};
      appendElementLine(text, colour, exactPosition(written[0], written[1], written[2]), matrixText(d.r[k][i]), id);
      // The written position and rotation also extend the object bounds, and the element is
      // counted in the output totals.
      lsAddPartBody(output.objectBounds, id, written, d.r[k][i]);
      output.objectParts.insert(id);
      ++output.objectElements;
      output.partsPlaced[0] += 1;
    }
    objects.push_back({std::move(text), static_cast<double>(ox), static_cast<double>(oy), static_cast<double>(oz)});
    // The difference from the snapshot is the number of lines this placement wrote. It is 0 when
    // all its parts were skipped, yet the entry is still pushed, which keeps elementsEach parallel
    // to the placements.
    if (elementsEach) elementsEach->push_back(output.objectElements - before);
  }
  return objects;
}

}  // namespace kelvaro
