#include "engine/placement/snot.h"

#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/stages.h"
#include "engine/voxel/grid_mapping.h"

namespace kelvaro {
namespace {

// voxelSNOT with the cell's master voxel at hand (nullptr when it has none)
bool sideStudFits(const pointvT* v, const OrientationGrid& grid, int my, int quad, int snotLevel, int snotQuad) {
  const int g = grid.id;
  int level = snotLevel;
  int plate = my;
  if (g == 2 || g == 3 || g == 6) {
    // the plate axis runs against the world axis: count the plate from the far end, and mirror
    // the level within the cycle, so that a stud axis 2 (6) units above the part's own plate
    // bottom, 6 (2) units above the world plate's bottom, meets the neighbouring studs
    plate = (grid.cells.len1() - mo - to) - 1 - my;
    level = 4 - level;
  }
  if (!v || v->sPtCt < 1 || v->s != 1) return false;
  const int want = vsArr[static_cast<std::size_t>(g - 1)][static_cast<std::size_t>(((quad + snotQuad) % 4 + 4) % 4)];
  return v->or_ == want && ((plate % 5) + 5) % 5 == level;
}

QuadFlags snotfreeWith(RunState& run, const PlaceholderIds& ph, const MasterLookup& master, int mx, int my,
                       int mz, const part& rec, const OrientationGrid& grid, bool firstPass, PartId partId) {
  QuadFlags free{false, false, false, false};
  const pointT* anchor = grid.cells.find(mx, my, mz);
  if (!anchor) return free;
  const int scol = anchor->c;
  const Settings& s = run.settings;
  if (s.validateColors && !colorValidate(run, partId, scol)) return free;
  if (s.landscape && !lsPartAllowed(run, anchor->lsm, partId)) return free;
  const bool needFull = firstPass && !s.bypassSNOTFirstPassRestrictions;
  for (int q = 0; q < 4; ++q) {
    bool ok = true;
    // side studs first: they fail most often, and every test here only reads
    if (q < static_cast<int>(rec.sv.size()))
      for (const Pt& o : rec.sv[q]) {
        const long x = long(mx) + o.x(), y = long(my) + o.y(), z = long(mz) + o.z();
        ok = grid.cells.inBounds(x, y, z) && sideStudFits(master.of(x, y, z), grid, int(y), q, rec.sl, o.v[3]);
        if (!ok) break;
      }
    // claimed air cells must be empty before anything is placed (a claim never takes a cell
    // that holds a part or a placeholder)
    if (ok)
      for (const Pt& o : rec.aa[q]) {
        const pointT* c = grid.cells.find(long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
        if (!(ok = c && c->s == cellEmpty)) break;
      }
    if (ok)
      for (const Pt& o : rec.pa[q]) {
        const long x = long(mx) + o.x(), y = long(my) + o.y(), z = long(mz) + o.z();
        const pointT* c = grid.cells.find(x, y, z);
        ok = c && c->p == ph.plate && c->c == scol;
        if (ok && needFull) {
          const pointvT* v = master.of(x, y, z);
          ok = v && v->sPtCt == fullVoxelCount;
        }
        if (!ok) break;
      }
    free[q] = ok;
  }
  return free;
}

}  // namespace

bool voxelSNOT(const RunState& run, const OrientationGrid& grid, int mx, int my, int mz, int quad,
               int snotLevel, int snotQuad) {
  return sideStudFits(masterVoxelOf(run, grid, mx, my, mz), grid, my, quad, snotLevel, snotQuad);
}

QuadFlags snotfree(RunState& run, int mx, int my, int mz, const part& rec, const OrientationGrid& grid,
                   bool firstPass, PartId partId) {
  return snotfreeWith(run, placeholderIds(run), masterLookup(run, grid), mx, my, mz, rec, grid, firstPass, partId);
}

void replaceSNOT(RunState& run, PartId partId, OrientationGrid& grid, const std::array<int, 5>& pu,
                 bool firstPass) {
  const PlaceholderIds ph = placeholderIds(run);
  if (grid.empty() || partId == ph.plate || partId == ph.tile) return;
  part& rec = run.md[partId];
  if (!hasFourTurns(rec.pa) || !hasFourTurns(rec.aa) || !hasFourTurns(rec.sv)) return;
  const bool effFirst = firstPass || run.settings.tileSurface;
  const int g = grid.id;
  const int dx = grid.cells.len0() - mo - to, dy = grid.cells.len1() - mo - to,
            dz = grid.cells.len2() - mo - to;
  const MasterLookup& master = masterLookup(run, grid);
  auto visit = [&](int mx, int my, int mz) {
    const QuadFlags free = snotfreeWith(run, ph, master, mx, my, mz, rec, grid, effFirst, partId);
    for (int k = 0; k < 4; ++k)
      if (free[k]) {
        placeOffsetPart(run, partId, rec, grid, mx, my, mz, k, pu[static_cast<std::size_t>(k + 1)]);
        return;
      }
  };
  const int reach = sideStudReachOf(rec);
  if (run.settings.landscape || !placementScratch(run).nearAnchors(NearAnchorIndex::Mark::foreignMaster, reach)) {
    for (int my = mo; my < dy; ++my)
      forEachPlateAnchor(run, grid, my, dx, dz, [&](int mx, int mz) { visit(mx, my, mz); });
  } else {
    // every turn has a side stud within `reach`, which must point into a solid master voxel
    // built in another direction: only anchors near one can fit (same order as the full walk)
    NearAnchorIndex& index = *placementScratch(run).nearAnchors(NearAnchorIndex::Mark::foreignMaster, reach);
    for (int my = mo; my < dy; ++my)
      forEachNearAnchor(run, index, grid, my, dx, dz, ph.plate,
                        [&](int mx, int mz) { visit(mx, my, mz); });
  }
  // the line comes from the second pass only, on the last grid of the pass
  if (!effFirst && (g == 6 || (g == 5 && !run.settings.doUpsideDown))) reportPlacement(run, partId, g);
}

}  // namespace kelvaro
