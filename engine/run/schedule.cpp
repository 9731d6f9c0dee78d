#include "engine/run/schedule.h"

#include "engine/landscape/objects.h"
#include "engine/landscape/surface.h"
#include "engine/landscape/terrain.h"
#include "engine/landscape/variation.h"
#include "engine/placement/brackets.h"
#include "engine/placement/bricks.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "engine/placement/tiles.h"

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

// A part takes part in a pass of a type when it is active and of exactly that type. The
// placeholders never replace themselves.
bool eligible(const RunState& run, PartId id, PartType type) {
  const PartDef& rec = run.md[id];
  return rec.a && rec.type == type && !isPlaceholderPart(run, id);
}

const std::array<int, 5>& codesOf(int gridId) { return rd[static_cast<std::size_t>(gridId - 1)]; }

void snotPass(RunState& run, PlacementScratch& scratch, const std::vector<PartId>& parts, bool firstPass) {
  for (PartId id : parts)
    if (eligible(run, id, PartType::snotBracket)) replaceSB(run, scratch, id, run.point(5), codesOf(5), false);
  const int lastGrid = run.settings.doUpsideDown ? 6 : 5;
  for (PartId id : parts)
    if (eligible(run, id, PartType::snot))
      for (int g = 1; g <= lastGrid; ++g) replaceSNOT(run, scratch, id, run.point(g), codesOf(g), firstPass);
}

// Grids the run does not use are emptied once the first sideways pass is over.
void emptyUnusedGrids(RunState& run) {
  const Settings& s = run.settings;
  if (run.snotInUse && !s.doUpsideDown) run.point(6).cells.clear();
  if (!run.snotInUse) {
    for (int g : {1, 2, 3, 4, 6}) run.point(g).cells.clear();
  }
}

template <class F>
void forEachGrid(RunState& run, const std::vector<int>& grids, F&& f) {
  for (int g : grids) f(run.point(g));
}

void landscapeTail(RunState& run, PlacementScratch& scratch, const std::vector<PartId>& parts) {
  if (run.snotInUse)
    for (int g = 1; g <= 4; ++g) lsFixMaterialGaps(run, run.point(g));
  lsFixMaterialGaps(run, run.point(5));
  lsSUVoxels(run);
  lsObjectReplaceAll(run);
  lsSkin(run, run.point(5));
  for (PartId id : parts)
    if (eligible(run, id, PartType::plate)) replaceNSkin(run, scratch, id, codesOf(5));
}

}  // namespace

std::vector<int> gridsInUse(const RunState& run) {
  if (!run.snotInUse) return {5};
  if (run.settings.doUpsideDown) return {1, 2, 3, 4, 5, 6};
  return {1, 2, 3, 4, 5};
}

void placementSchedule(RunState& run, PlacementScratch& scratch) {
  const Settings& s = run.settings;
  const std::vector<PartId> parts = priorityOrder(run);

  // sideways parts and brackets first
  if (run.snotInUse) snotPass(run, scratch, parts, true);
  emptyUnusedGrids(run);
  const std::vector<int> grids = gridsInUse(run);

  // curved slopes before the exposed plate placeholders become tile placeholders
  if (s.tileSurface) {
    for (PartId id : parts)
      forEachGrid(run, grids, [&](OrientationGrid& g) {
        if (eligible(run, id, PartType::cSlope)) replaceSlope(run, scratch, id, g, true);
      });
    tileOver(run, run.point(5));
    if (run.snotInUse)
      for (int g = 1; g <= 4; ++g) tileOver(run, run.point(g));
    if (run.snotInUse && s.doUpsideDown) tileOver(run, run.point(6));
  }

  // template parts
  for (PartId id : parts)
    forEachGrid(run, grids, [&](OrientationGrid& g) {
      const PartType t = run.md[id].type;
      if (t == PartType::wPlate || t == PartType::slope || t == PartType::iSlope ||
          t == PartType::wSlope || t == PartType::cSlope)
        if (eligible(run, id, t)) replaceSlope(run, scratch, id, g, true);
    });

  if (run.snotInUse) snotPass(run, scratch, parts, false);
  if (s.landscape) lsTileSurface(run, run.point(5));

  // tiles
  for (PartId id : parts)
    if (eligible(run, id, PartType::tile))
      forEachGrid(run, grids, [&](OrientationGrid& g) { replaceT(run, scratch, id, g, true); });

  // plates and bricks, and the box-like template parts
  for (PartId id : parts)
    forEachGrid(run, grids, [&](OrientationGrid& g) {
      if (eligible(run, id, PartType::brick) || eligible(run, id, PartType::plate))
        replaceN(run, scratch, id, g, true, false);
      else if (eligible(run, id, PartType::cBrick) && !s.landscape)
        replaceSlope(run, scratch, id, g, true);
      else if (eligible(run, id, PartType::sBrick) || eligible(run, id, PartType::cPlate))
        replaceSlope(run, scratch, id, g, true);
    });

  if (s.landscape) landscapeTail(run, scratch, parts);
}

}  // namespace kelvaro
