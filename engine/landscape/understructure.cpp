// Understructure: hidden plates and bricks take the neutral colour, enclosed 1x1 plates and the
// cells of hidden parts become neutral and merge into larger plates, the pieces that came apart
// are tied, superfluous parts are culled, holes this opens in the coloured surface are closed with
// coloured 1x1 plates, and the small fragments that nothing holds to the landscape are taken out.
// At writing, the parts that show take their material's colours.
#include "engine/landscape/understructure.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/landscape/landscape.h"
#include "engine/landscape/objects.h"
#include "engine/placement/bricks.h"
#include "engine/placement/cull.h"
#include "engine/placement/repair.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

// the neighbours examined for an instance: the five face neighbours but the one below
constexpr std::array<std::array<int, 3>, 5> kUprightNeighbours = {
    {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}}};
constexpr std::array<std::array<int, 3>, 5> kSidewaysNeighbours = {
    {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, 1}}};

std::vector<std::uint8_t> partFlags(const PartTable& md, const ls::List& numbers) {
  std::vector<std::uint8_t> flags(md.size(), 0);
  for (std::string_view n : numbers) {
    const PartId id = md.find(std::string(n));
    if (id >= 0) flags[static_cast<std::size_t>(id)] = 1;
  }
  return flags;
}

std::vector<std::uint8_t> plateTypes(const PartTable& md) {
  std::vector<std::uint8_t> flags(md.size(), 0);
  for (std::size_t id = 0; id < md.size(); ++id) flags[id] = md[static_cast<PartId>(id)].type == PartType::plate;
  return flags;
}

// Per part id: whether a cell of the part covers the face of a 1x1 plate beside it. It fills
// its cells (the cut of a slope may let the face show) and has no groove round its bottom (a
// grooved tile's lets the plate's edge show).
std::vector<std::uint8_t> coveringParts(const PartTable& md) {
  std::vector<std::uint8_t> flags = partFlags(md, ls::grooveParts);
  for (std::size_t id = 0; id < md.size(); ++id) {
    const auto p = static_cast<PartId>(id);
    flags[id] = !flags[id] && p != noPartId && p != objectCellMarkId && partTypeRule(md[p].type).fillsCells;
  }
  return flags;
}

// a console the understructure's own analyses print nothing to
struct Silent final : Console {
  void write(std::string_view) override {}
};

bool flagged(const std::vector<std::uint8_t>& flags, PartId id) {
  return id >= 0 && static_cast<std::size_t>(id) < flags.size() && flags[static_cast<std::size_t>(id)];
}

const PointList& cellsOf(const PartDef& rec, int code) {
  static const PointList none;
  const int r = code % 10 - 1;
  if (r < 0 || static_cast<std::size_t>(r) >= rec.pa.size()) return none;
  return rec.pa[static_cast<std::size_t>(r)];
}

}  // namespace

void lsRecolorInterior(RunCatalogue& catalogue, const DomainAndGrids& domain) {
  const std::vector<std::uint8_t> groove = partFlags(catalogue.md, ls::grooveParts);
  for (const std::string& number : catalogue.mi) {
    const PartId p = catalogue.md.find(number);
    if (p < 0) continue;
    const PartDef& rec = catalogue.md[p];
    const PartType t = rec.type;
    if (t != PartType::plate && t != PartType::cPlate && t != PartType::brick && t != PartType::cBrick) continue;
    // a placeholder's colour is its cell's: only the placements of real parts change here
    if (isPlaceholderPart(catalogue, p)) continue;
    for (Placement& placed : catalogue.md.placements(p)) {
      if (!placed.live()) continue;
      const piID& s = placed.anchor;
      if (s.or_ < 1 || s.or_ > 6) continue;
      const Grid3<pointT>& cells = domain.point(s.or_).cells;
      if (cells.empty()) continue;
      const auto& around = s.or_ == 5 ? kUprightNeighbours : kSidewaysNeighbours;
      bool exposed = false;
      for (const Pt& o : cellsOf(rec, s.q)) {
        const long x = long(s.x) + o.x(), y = long(s.y) + o.y(), z = long(s.z) + o.z();
        for (const auto& d : around) {
          const pointT* n = cells.find(x + d[0], y + d[1], z + d[2]);
          if (!n) continue;  // outside the grid: neither covers nor exposes
          if (n->p == p && n->i == s.i) continue;
          const bool covers =
              n->p != objectCellMarkId && (n->s == cellSolid || n->s == cellVoid) && !flagged(groove, n->p);
          if (!covers) {
            exposed = true;
            break;
          }
        }
        if (exposed) break;
      }
      if (!exposed) placed.c = neutralColorPlaceholder;
    }
  }
}

void lsRecolorPlates(PartTable& md, OrientationGrid& grid) {
  if (grid.empty()) return;
  const PlaceholderIds ph = placeholderIds(md);
  const std::vector<std::uint8_t> plates = plateTypes(md);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - mo - to, Y = g.len1() - mo - to, Z = g.len2() - mo - to;
  constexpr std::array<std::array<int, 3>, 6> faces = {
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (int x = mo; x < X; ++x)
    for (int y = mo; y < Y; ++y)
      for (int z = mo; z < Z; ++z) {
        pointT& c = g.atUnchecked(x, y, z);
        if (c.p != ph.plate || c.s != cellSolid) continue;
        bool enclosed = true;
        for (const auto& d : faces) {
          const pointT* n = g.find(long(x) + d[0], long(y) + d[1], long(z) + d[2]);
          if (!n || n->s == cellEmpty || !flagged(plates, n->p)) {
            enclosed = false;
            break;
          }
        }
        if (enclosed) c.c = neutralColorPlaceholder;
      }
}

void lsNeutralHiddenCells(PartTable& md, OrientationGrid& grid) {
  if (grid.empty()) return;
  const std::vector<std::uint8_t> covering = coveringParts(md);
  const auto& around = grid.id == 5 ? kUprightNeighbours : kSidewaysNeighbours;
  Grid3<pointT>& g = grid.cells;
  auto counts = [&](const pointT& c) {
    return c.s == cellSolid && c.p >= 0 && c.p != objectCellMarkId && md.isLive(c.p, c.i);
  };
  auto exposed = [&](int x, int y, int z) {
    for (const auto& d : around) {
      const pointT* n = g.find(long(x) + d[0], long(y) + d[1], long(z) + d[2]);
      if (!n || !(n->s == cellVoid || (n->s == cellSolid && flagged(covering, n->p)))) return true;
    }
    return false;
  };
  // the instances one cell of which shows
  std::vector<std::vector<bool>> shows(md.size());
  for (std::size_t p = 0; p < md.size(); ++p) shows[p].assign(md.placements(static_cast<PartId>(p)).size(), false);
  for (int x = 0; x < g.len0(); ++x)
    for (int y = 0; y < g.len1(); ++y)
      for (int z = 0; z < g.len2(); ++z) {
        const pointT& c = g.atUnchecked(x, y, z);
        if (counts(c) && exposed(x, y, z)) shows[static_cast<std::size_t>(c.p)][static_cast<std::size_t>(c.i)] = true;
      }
  for (pointT& c : g.raw())
    if (counts(c) && c.c >= 0 && !shows[static_cast<std::size_t>(c.p)][static_cast<std::size_t>(c.i)])
      c.c = neutralColorPlaceholder;
}

void lsFixSurfaceGaps(RunState& run) {
  OrientationGrid& grid = run.point(5);
  if (grid.empty()) return;
  const PlaceholderIds ph = placeholderIds(run.md);
  Grid3<pointT>& g = grid.cells;
  const int X = g.len0() - to, Y = g.len1() - to, Z = g.len2() - to;
  for (int x = 0; x < X; ++x)
    for (int y = Y - 1; y >= 1; --y)
      for (int z = 0; z < Z; ++z) {
        pointT& c = g.atUnchecked(x, y, z);
        if (c.s != cellEmpty) continue;
        const pointT& b = g.atUnchecked(x, y - 1, z);
        // a landscape object's cell is no part of the surface: nothing is laid on it
        if (b.s != cellSolid || b.c >= 0 || b.p == objectCellMarkId) continue;
        // the cell above the gap, not the gap itself, decides its direction
        const pointvT* above = masterVoxelOf(run, grid, x, y + 1, z);
        if (!above || (above->or_ != 5 && above->or_ != 0)) continue;
        makePlaceholder(run.md, ph.plate, c, 5, x, y, z);
        c.lsm = b.lsm;
        c.c = lsColor(run, c);
      }
}

long lsDropUnheld(const Settings& s, RunCatalogue& catalogue, DomainAndGrids& domain, LandscapeData& st,
                  PlacementScratch& scratch) {
  ConnectivityState scan;
  processConnectivity(catalogue, domain, scan);
  Silent silent;
  long dropped = 0;
  // the fragments among the pieces not kept
  if (analyzeConnectivity(s, silent, scan, false) > 0)
    dropped = removeDisconnected(catalogue, domain, scan, scratch, kMaxAllowableFragmentSize, FragmentChunks::notKept);
  lsDropUnsupportedObjects(catalogue, domain, st);
  return dropped;
}

long lsTieLoose(RunState& run, PlacementScratch& scratch) {
  Silent silent;
  ConnectivityState scan;
  const int chunks = std::max(1, run.settings.connectivityChunks);
  auto analyze = [&] {
    processConnectivity(run, run, scan);
    analyzeConnectivity(chunks, silent, scan, false);
    return heldCount(run, scan);
  };
  HeldCount now = analyze();
  if (now.loose == 0) return 0;
  HeldCount best = now;
  PlacementUndo kept;
  kept.keep(run, run);
  for (int round = 0; round < kLooseTieRounds && now.loose > 0; ++round) {
    reconnect(run, scan, scratch, round);
    now = analyze();
    if (now.holdsMoreThan(best)) {
      best = now;
      kept.keep(run, run);
    }
  }
  if (!best.holdsMoreThan(now)) return now.loose;
  kept.restore(run, run, scratch);
  return best.loose;
}

void lsColorShownParts(RunState& run, const std::function<bool(PartId, std::int32_t)>& hidden) {
  const PlaceholderIds ph = placeholderIds(run.md);
  const int edge = landscapeBlack(run, run.settings);
  // Whether the upright cell (x, y, z) shows a face inside the terrain: toward an empty cell over
  // a column of the height map, or the sky. A face toward the side of the terrain shows to the
  // next landscape and keeps the edge's colour.
  const Grid3<pointT>& up = run.point(5).cells;
  auto showsInside = [&](long x, long y, long z) {
    for (const auto& d : kUprightNeighbours) {
      const pointT* n = up.find(x + d[0], y + d[1], z + d[2]);
      if (n && n->s != cellSolid && n->s != cellVoid && lsHasElevation(run, int(x + d[0]), int(z + d[2]))) return true;
    }
    return false;
  };
  // a colour the material of a cell has, drawn for its plates or its skin
  auto ofMaterial = [&](const pointT& c, int colour) {
    const LsMaterialRow* row = static_cast<const LandscapeData&>(run).row(c.lsm);
    return row && (std::find(row->colors.begin(), row->colors.end(), colour) != row->colors.end() ||
                   std::find(row->skinColors.begin(), row->skinColors.end(), colour) != row->skinColors.end());
  };
  auto edgeShows = [&](const PartDef& rec, const piID& a) {
    if (a.or_ != 5 || up.empty()) return false;
    for (const Pt& o : cellsOf(rec, a.q))
      if (showsInside(long(a.x) + o.x(), long(a.y) + o.y(), long(a.z) + o.z())) return true;
    return false;
  };
  // the placeholders, whose colour is their cell's
  for (int g : gridsInUse(run, run.settings, GridOrder::upwardFirst)) {
    Grid3<pointT>& cells = run.point(g).cells;
    for (int x = 0; x < cells.len0(); ++x)
      for (int y = 0; y < cells.len1(); ++y)
        for (int z = 0; z < cells.len2(); ++z) {
          pointT& c = cells.atUnchecked(x, y, z);
          if (c.s != cellSolid || !isPlaceholder(ph, c.p) || !run.md.isLive(c.p, c.i)) continue;
          const bool shown = isPlaceholderColor(c.c)
                                 ? !hidden(c.p, c.i)
                                 : c.c == edge && g == 5 && !ofMaterial(c, edge) && showsInside(x, y, z);
          if (shown) c.c = lsColor(run, c);
        }
  }
  // the larger parts, by the material of their anchor cell
  for (PartId p : priorityParts(run)) {
    if (isPlaceholder(ph, p)) continue;
    const PartDef& rec = run.md[p];
    Placements& placed = run.md.placements(p);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      Placement& at = placed[i];
      const piID& a = at.anchor;
      if (!at.live() || a.or_ < 1 || a.or_ > 6) continue;
      if (!isPlaceholderColor(at.c) && at.c != edge) continue;
      const pointT* anchor = run.point(a.or_).cells.find(a.x, a.y, a.z);
      if (!anchor) continue;
      const bool shown = isPlaceholderColor(at.c) ? !hidden(p, a.i) : !ofMaterial(*anchor, edge) && edgeShows(rec, a);
      if (!shown) continue;
      pointT cell = *anchor;
      cell.p = p;
      at.c = lsColor(run, cell);
    }
  }
}

void lsRestructureUnderstructure(RunState& run, PlacementScratch& scratch) {
  for (int g : gridsInUse(run, run.settings, GridOrder::upwardFirst)) {
    lsRecolorPlates(run.md, run.point(g));
    lsNeutralHiddenCells(run.md, run.point(g));
  }
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0 || isPlaceholderPart(run, id)) continue;
    const PartDef& rec = run.md[id];
    if (!rec.a) continue;
    if (rec.type == PartType::plate || rec.type == PartType::cPlate)
      layOverGrid(run, scratch, id, run.point(5), false, false);
  }
  RunCatalogue& catalogue = run;
  DomainAndGrids& domain = run;
  lsTieLoose(run, scratch);
  // The culls take only parts held to fewer than two others: without links every part of the shell
  // over the hollow would count as loose, and the culls would take the layers under the top and
  // leave it to come apart. Both read these links: a part held to one other is a leaf, and taking
  // leaves never parts what the rest holds together.
  ConnectivityState links;
  processConnectivity(catalogue, domain, links);
  cull(run.settings, catalogue, domain, links);
  cull(run.settings, catalogue, domain, links);
  lsFixSurfaceGaps(run);
  lsDropUnheld(run.settings, catalogue, domain, run, scratch);
}

}  // namespace kelvaro
