// Understructure: hidden plates and bricks take the neutral colour, enclosed 1x1 plates become
// neutral and merge into larger plates, superfluous parts are culled, holes this opens in the
// coloured surface are closed with coloured 1x1 plates, and the small fragments that nothing
// holds to the landscape are taken out.
#include "engine/landscape/understructure.h"

#include <array>
#include <vector>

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
  struct Silent final : Console {
    void write(std::string_view) override {}
  } silent;
  long dropped = 0;
  // the fragments among the pieces not kept
  if (analyzeConnectivity(s, silent, scan, false) > 0)
    dropped = removeDisconnected(catalogue, domain, scan, scratch, kMaxAllowableFragmentSize, FragmentChunks::notKept);
  lsDropUnsupportedObjects(catalogue, domain, st);
  return dropped;
}

void lsRestructureUnderstructure(RunState& run, const ConnectivityState& connectivity, PlacementScratch& scratch) {
  for (int g : gridsInUse(run, run.settings, GridOrder::upwardFirst)) lsRecolorPlates(run.md, run.point(g));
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
  cull(run.settings, catalogue, domain, connectivity);
  cull(run.settings, catalogue, domain, connectivity);
  lsFixSurfaceGaps(run);
  lsDropUnheld(run.settings, catalogue, domain, run, scratch);
}

}  // namespace kelvaro
