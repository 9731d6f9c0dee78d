#include "engine/run/schedule.h"

#include <algorithm>

#include "engine/landscape/objects.h"
#include "engine/landscape/surface.h"
#include "engine/landscape/terrain.h"
#include "engine/landscape/variation.h"
#include "engine/placement/brackets.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/repair.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "engine/placement/tiles.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/holding.h"

namespace kelvaro {
namespace {

// Every entry of the priority list in order, as ids, repeats included (entries naming no
// record are left out).
std::vector<PartId> priorityOrder(const RunCatalogue& catalogue) {
  std::vector<PartId> parts;
  parts.reserve(catalogue.mi.size());
  for (const std::string& number : catalogue.mi) {
    PartId id = catalogue.md.find(number);
    if (id >= 0) parts.push_back(id);
  }
  return parts;
}

// A part takes part in a pass when it is active and its type is laid in that pass (in a
// landscape, by a type laid there). The placeholders never replace themselves.
bool laidIn(const Settings& s, const RunCatalogue& catalogue, PartId id, SchedulePass pass) {
  const PartTypeRule& rule = partTypeRule(catalogue.md[id].type);
  return rule.laidIn(pass) && (rule.inLandscape || !s.landscape) && isPlaceablePart(catalogue, id);
}

const std::array<int, 5>& codesOf(int gridId) { return rd[static_cast<std::size_t>(gridId - 1)]; }

// Every part laid in `pass`, in priority order, each over the grids in use.
void layPass(RunState& run, PlacementScratch& scratch, const std::vector<PartId>& parts, std::span<const int> grids,
             SchedulePass pass) {
  for (PartId id : parts)
    if (laidIn(run.settings, run, id, pass))
      for (int g : grids) layOverGrid(run, scratch, id, run.point(g), true, false);
}

void snotPass(RunState& run, PlacementScratch& scratch, const std::vector<PartId>& parts, bool firstPass) {
  const Settings& s = run.settings;
  for (PartId id : parts)
    if (laidIn(s, run, id, SchedulePass::brackets)) replaceSB(run, scratch, id, run.point(5), codesOf(5), false);
  for (PartId id : parts)
    if (laidIn(s, run, id, SchedulePass::sideways))
      for (int g : gridsInUse(run, s)) replaceSNOT(run, scratch, id, run.point(g), codesOf(g), firstPass);
}

// Grids the run does not use are emptied once the first sideways pass is over.
void emptyUnusedGrids(const Settings& s, DomainAndGrids& domain) {
  const std::span<const int> inUse = gridsInUse(domain, s);
  for (int g = 1; g <= 6; ++g)
    if (std::find(inUse.begin(), inUse.end(), g) == inUse.end()) domain.point(g).cells.clear();
}

void landscapeTail(RunState& run, PlacementScratch& scratch, const std::vector<PartId>& parts) {
  for (int g : sidewaysGridsInUse(run.snotInUse)) lsFixMaterialGaps(run.rng, run, run.point(g));
  lsFixMaterialGaps(run.rng, run, run.point(5));
  lsSUVoxels(run);
  lsObjectReplaceAll(run);
  lsSkin(run, run.point(5));
  for (PartId id : parts)
    if (laidIn(run.settings, run, id, SchedulePass::skin)) replaceNSkin(run, scratch, id, codesOf(5));
}

// The parts as laid now that lie outside the chunks the run keeps.
InstanceSet looseAsLaid(const RunState& run) {
  ConnectivityState st;
  countFinished(run, run, st, run.settings.connectivityChunks, run.out);
  InstanceSet loose;
  for (const piID& id : disconnectedParts(run, st)) loose.insert(instanceKey(id.p, id.i));
  return loose;
}

// The loose boxes, by the analysis of the parts as laid, and the boxes beside them are laid again
// where they continue a seam (tieSeams). Box parts placed only then get their report line.
void tieLooseSeams(RunState& run, PlacementScratch& scratch, const std::vector<PartId>& parts,
                   std::span<const int> grids) {
  const InstanceSet loose = looseAsLaid(run);
  if (loose.empty()) return;
  std::vector<PartId> boxes;
  for (PartId id : parts)
    if (laidIn(run.settings, run, id, SchedulePass::boxes) && partTypeRule(run.md[id].type).placer == Placer::box &&
        std::find(boxes.begin(), boxes.end(), id) == boxes.end())
      boxes.push_back(id);
  std::vector<std::int32_t> before;
  for (PartId id : boxes) before.push_back(run.md.count(id));
  for (int g : grids) tieSeams(run, scratch, boxes, run.point(g), loose);
  for (std::size_t k = 0; k < boxes.size(); ++k)
    if (before[k] == 0) reportPlacement(run, boxes[k], grids.back());
}

}  // namespace

void placementSchedule(RunState& run, PlacementScratch& scratch) {
  const Settings& s = run.settings;
  const std::vector<PartId> parts = priorityOrder(run);

  // sideways parts and brackets first
  if (run.snotInUse) snotPass(run, scratch, parts, true);
  emptyUnusedGrids(s, run);
  const std::span<const int> grids = gridsInUse(run, s);

  // curved slopes before the exposed plate placeholders become tile placeholders
  if (s.tileSurface) {
    layPass(run, scratch, parts, grids, SchedulePass::beforeTiles);
    for (int g : gridsInUse(run, s, GridOrder::upwardFirst)) tileOver(run.md, run.point(g));
  }

  // template parts
  layPass(run, scratch, parts, grids, SchedulePass::templates);

  if (run.snotInUse) snotPass(run, scratch, parts, false);
  if (s.landscape) lsTileSurface(run, run.point(5));

  // tiles, then plates and bricks and the template parts shaped like them
  layPass(run, scratch, parts, grids, SchedulePass::tiles);
  layPass(run, scratch, parts, grids, SchedulePass::boxes);
  // the repair, when asked for, lays the loose parts again itself
  if (!s.landscape && !s.brickMode && !s.mosaic && !s.connectivity) tieLooseSeams(run, scratch, parts, grids);

  if (s.landscape) landscapeTail(run, scratch, parts);
}

bool sidewaysOnTrial(const RunState& run) {
  const Settings& s = run.settings;
  if (!s.doSNOT || s.landscape || s.mosaic || s.doKVVS || s.connectivity || !run.colorsValidated ||
      snotWithoutHolders(run))
    return false;
  auto hiddenOnly = [&](int colour) { return placeableHolders(run, colour).onlyHidden(); };
  if (!run.colorsFromModel) return hiddenOnly(neutralColorPlaceholder);
  return std::any_of(run.cd.begin(), run.cd.end(),
                     [&](const auto& entry) { return entry.second.active && hiddenOnly(entry.first); });
}

std::vector<std::array<int, 3>> hiddenHeldToBuildUpright(RunState& run) {
  const std::vector<HiddenHeldRegion> regions = hiddenHeldRegions(run);
  if (regions.empty()) return {};
  // the region of each master voxel, and of each upright voxel beside one of its voxels (the parts
  // there stand on the region, or it on them); the upright parts beside none count last
  const auto upright = static_cast<std::int32_t>(regions.size());
  std::vector<std::int32_t> regionOf(run.pointv.raw().size(), -1);
  for (std::size_t r = 0; r < regions.size(); ++r)
    for (const auto& m : regions[r].voxels) regionOf[run.pointv.index(m[0], m[1], m[2])] = static_cast<std::int32_t>(r);
  for (std::size_t r = 0; r < regions.size(); ++r)
    for (const auto& m : regions[r].voxels)
      for (std::size_t axis = 0; axis < 3; ++axis)
        for (int step : {-2, 2}) {
          std::array<int, 3> n = m;
          n[axis] += step;
          const pointvT* v = run.pointv.find(n[0], n[1], n[2]);
          if (!v || v->s != 1 || v->or_ != 5) continue;
          std::int32_t& of = regionOf[run.pointv.index(n[0], n[1], n[2])];
          if (of < 0) of = static_cast<std::int32_t>(r);
        }
  const InstanceSet loose = looseAsLaid(run);
  // per region and for the upright parts: elements, and those loose
  std::vector<std::array<long, 2>> count(regions.size() + 1, {0, 0});
  for (std::size_t p = 0; p < run.md.size(); ++p) {
    const auto id = static_cast<PartId>(p);
    const Placements& placed = run.md.placements(id);
    for (std::size_t i = 0; i < placed.size(); ++i) {
      const Placement& pl = placed[i];
      if (!pl.live() || pl.anchor.or_ < 1 || pl.anchor.or_ > 6) continue;
      const OrientationGrid& grid = run.point(pl.anchor.or_);
      std::int32_t in = pl.anchor.or_ == 5 ? upright : -1;
      for (const Pt& pt : rotationOf(run.md[id].pa, pl.anchor.q % 10 - 1)) {
        const auto m = masterOf(run, grid, pl.anchor.x + pt.x(), pl.anchor.y + pt.y(), pl.anchor.z + pt.z());
        if (!m) continue;
        const std::int32_t r = regionOf[run.pointv.index((*m)[0], (*m)[1], (*m)[2])];
        if (r >= 0) {
          in = r;
          break;
        }
      }
      if (in < 0) continue;
      auto& c = count[static_cast<std::size_t>(in)];
      ++c[0];
      c[1] += loose.count(instanceKey(id, static_cast<std::int32_t>(i))) ? 1 : 0;
    }
  }
  auto share = [&](std::size_t r) {
    return count[r][0] == 0 ? 100.0 : 100.0 * static_cast<double>(count[r][0] - count[r][1]) / count[r][0];
  };
  const double reference = share(regions.size());
  std::vector<std::array<int, 3>> turn;
  for (std::size_t r = 0; r < regions.size(); ++r) {
    if (share(r) < reference - kHiddenHoldSlack)
      turn.insert(turn.end(), regions[r].voxels.begin(), regions[r].voxels.end());
  }
  return turn;
}

}  // namespace kelvaro
