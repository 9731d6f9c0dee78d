#include "engine/placement/snot.h"

#include <algorithm>
#include <unordered_map>

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/placement/templates.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/holding.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

// the plate within the master voxels' five-plate cycle that a side stud of the record must sit
// at, as counted on layer y of the grid: true when it does
bool studAtLevel(const OrientationGrid& grid, int y, int snotLevel) {
  const int g = grid.id;
  int level = snotLevel;
  int plate = y;
  if (g == 2 || g == 3 || g == 6) {
    // the plate axis runs against the world axis: count the plate from the far end, and mirror
    // the level within the cycle, so that a stud axis 2 (6) units above the part's own plate
    // bottom, 6 (2) units above the world plate's bottom, meets the neighbouring studs
    plate = (grid.cells.len1() - mo - to) - 1 - y;
    level = 4 - level;
  }
  return ((plate % 5) + 5) % 5 == level;
}

// the grid whose stud direction a side stud on side `snotQuad` of a part in turn `quad` faces
int studWant(const OrientationGrid& grid, int quad, int snotQuad) {
  return vsArr[static_cast<std::size_t>(grid.id - 1)][static_cast<std::size_t>(((quad + snotQuad) % 4 + 4) % 4)];
}

// the master voxel a side stud points into is solid, holds cells and is built in direction `want`
bool studVoxelFits(const pointvT* v, int want) { return v && v->sPtCt >= 1 && v->s == 1 && v->or_ == want; }

// voxelSNOT with the cell's master voxel at hand (nullptr when it has none)
bool sideStudFits(const pointvT* v, const OrientationGrid& grid, int my, int quad, int snotLevel, int snotQuad) {
  return studVoxelFits(v, studWant(grid, quad, snotQuad)) && studAtLevel(grid, my, snotLevel);
}

// The checked fit test of one turn of a sideways part.
bool sideTurnFits(const PlaceholderIds& ph, const MasterLookup& master, int mx, int my, int mz, const PartDef& rec,
                  const OrientationGrid& grid, bool needFull, int scol, int q) {
  bool ok = true;
  // side studs first: they fail most often, and every test here only reads
  if (q < static_cast<int>(rec.sv.size()))
    for (const Pt& o : rec.sv[static_cast<std::size_t>(q)]) {
      const long x = long(mx) + o.x(), y = long(my) + o.y(), z = long(mz) + o.z();
      ok = grid.cells.inBounds(x, y, z) && sideStudFits(master.of(x, y, z), grid, int(y), q, rec.sl, o.v[3]);
      if (!ok) break;
    }
  // claimed air cells must be empty before anything is placed (a claim never takes a cell
  // that holds a part or a placeholder)
  if (ok)
    for (const Pt& o : rec.aa[static_cast<std::size_t>(q)]) {
      const pointT* c = grid.cells.find(long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
      if (!(ok = c && c->s == cellEmpty)) break;
    }
  if (ok)
    for (const Pt& o : rec.pa[static_cast<std::size_t>(q)]) {
      const long x = long(mx) + o.x(), y = long(my) + o.y(), z = long(mz) + o.z();
      const pointT* c = grid.cells.find(x, y, z);
      ok = c && c->p == ph.plate && c->c == scol;
      if (ok && needFull) {
        const pointvT* v = master.of(x, y, z);
        ok = v && v->sPtCt == fullVoxelCount;
      }
      if (!ok) break;
    }
  return ok;
}

QuadFlags snotfreeWith(const RunState& run, const PlaceholderIds& ph, const MasterLookup& master, int mx, int my,
                       int mz, const PartDef& rec, const OrientationGrid& grid, bool firstPass, PartId partId) {
  QuadFlags free{false, false, false, false};
  const pointT* anchor = grid.cells.find(mx, my, mz);
  if (!anchor) return free;
  const int scol = anchor->c;
  const Settings& s = run.settings;
  // a holder not made in the cells' colour may still stand where it is hidden
  const bool hide = run.colorsValidated && !colorValidate(run, partId, scol);
  if (hide && !holderOnlyHidden(run, partId, scol)) return free;
  if (s.landscape && !lsPartAllowed(run, anchor->lsm, partId)) return free;
  const bool needFull = firstPass && !s.bypassSNOTFirstPassRestrictions;
  for (int q = 0; q < 4; ++q)
    free[q] = sideTurnFits(ph, master, mx, my, mz, rec, grid, needFull, scol, q) &&
              (!hide || hiddenInside(master, grid, mx, my, mz, rec.pa[static_cast<std::size_t>(q)]));
  return free;
}

}  // namespace

namespace {

// hiddenInside with `masterOf(x, y, z)`, the master voxel of a cell inside the grid
template <class MasterOf>
bool hiddenAmong(MasterOf&& masterOf, const OrientationGrid& grid, int mx, int my, int mz, const PointList& offsets) {
  constexpr std::array<std::array<int, 3>, 6> kFaces = {
      {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};
  for (const Pt& o : offsets)
    for (const auto& d : kFaces) {
      const long x = long(mx) + o.x() + d[0], y = long(my) + o.y() + d[1], z = long(mz) + o.z() + d[2];
      if (!grid.cells.inBounds(x, y, z)) return false;
      const pointvT* v = masterOf(x, y, z);
      if (!v || v->s != 1 || (v->sPtCt != fullVoxelCount && v->sPtCt != fullVoxelBorderMark)) return false;
    }
  return true;
}

}  // namespace

bool hiddenInside(const MasterLookup& master, const OrientationGrid& grid, int mx, int my, int mz,
                  const PointList& offsets) {
  return hiddenAmong([&](long x, long y, long z) { return master.of(x, y, z); }, grid, mx, my, mz, offsets);
}

bool hiddenInside(const DomainAndGrids& domain, const OrientationGrid& grid, int mx, int my, int mz,
                  const PointList& offsets) {
  return hiddenAmong([&](long x, long y, long z) { return masterVoxelOf(domain, grid, int(x), int(y), int(z)); }, grid,
                     mx, my, mz, offsets);
}

bool voxelSNOT(const RunState& run, const OrientationGrid& grid, int mx, int my, int mz, int quad, int snotLevel,
               int snotQuad) {
  return sideStudFits(masterVoxelOf(run, grid, mx, my, mz), grid, my, quad, snotLevel, snotQuad);
}

QuadFlags snotfree(const RunState& run, PlacementScratch& scratch, int mx, int my, int mz, const PartDef& rec,
                   const OrientationGrid& grid, bool firstPass, PartId partId) {
  return snotfreeWith(run, knownPlaceholderIds(run), masterLookup(run, scratch, grid), mx, my, mz, rec, grid, firstPass,
                      partId);
}

SideFit::SideFit(const PartDef& rec, const OrientationGrid& grid, PartId plate, bool needFull)
    : rec_(rec), grid_(grid), plate_(plate), needFull_(needFull) {
  const std::array<int, 3> len = {grid.cells.len0(), grid.cells.len1(), grid.cells.len2()};
  auto inside = [&](const Pt& o) {
    for (std::size_t a = 0; a < 3; ++a) {
      fastLo_[a] = std::max(fastLo_[a], -o.v[a]);
      fastHi_[a] = std::min(fastHi_[a], len[a] - 1 - o.v[a]);
    }
  };
  pointT stateMask = CellTests::zeroCell(), occupantMask = CellTests::zeroCell();
  stateMask.s = 0xff;
  occupantMask.p = ~PartId(0);
  occupantMask.c = ~std::int32_t(0);
  pointT empty = CellTests::zeroCell(), plateCell = CellTests::zeroCell();
  empty.s = cellEmpty;
  plateCell.p = plate;
  for (int q = 0; q < 4; ++q) {
    const auto k = static_cast<std::size_t>(q);
    if (k < rec.sv.size())
      for (const Pt& o : rec.sv[k]) {
        inside(o);
        studs_[k].push_back(Stud{o, studWant(grid, q, o.v[3])});
      }
    auto add = [&](const PointList& list, const pointT& mask, const pointT& want) {
      for (const Pt& o : list) {
        inside(o);
        cells_[k].add((std::ptrdiff_t(o.x()) * len[1] + o.y()) * len[2] + o.z(), mask, want);
      }
    };
    add(rec.aa[k], stateMask, empty);
    add(rec.pa[k], occupantMask, plateCell);
  }
}

QuadFlags SideFit::levelTurns(int my) const {
  QuadFlags level{true, true, true, true};
  for (std::size_t q = 0; q < 4; ++q)
    for (const Stud& st : studs_[q]) level[q] = level[q] && studAtLevel(grid_, my + st.at.y(), rec_.sl);
  return level;
}

QuadFlags SideFit::test(const MasterLookup& master, int mx, int my, int mz, int colour, const QuadFlags& level) {
  QuadFlags free{false, false, false, false};
  if (!(mx >= fastLo_[0] && mx <= fastHi_[0] && my >= fastLo_[1] && my <= fastHi_[1] && mz >= fastLo_[2] &&
        mz <= fastHi_[2])) {
    // an offset of some turn may leave the grid: the checked tests (a turn off its level fails)
    PlaceholderIds ph;
    ph.plate = plate_;
    for (int q = 0; q < 4; ++q)
      free[q] =
          level[static_cast<std::size_t>(q)] && sideTurnFits(ph, master, mx, my, mz, rec_, grid_, needFull_, colour, q);
    return free;
  }
  const pointT* anchor = &grid_.cells.atUnchecked(mx, my, mz);
  const CellTests::Bits colourBits = CellTests::colourBits(colour);
  for (std::size_t q = 0; q < 4; ++q) {
    if (!level[q]) continue;
    bool ok = true;
    for (const Stud& st : studs_[q])
      if (!(ok = studVoxelFits(master.of(long(mx) + st.at.x(), long(my) + st.at.y(), long(mz) + st.at.z()), st.want)))
        break;
    ok = ok && cells_[q].passes(anchor, colourBits);
    if (ok && needFull_)
      for (const Pt& o : rec_.pa[q]) {
        const pointvT* v = master.of(long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
        if (!(ok = v && v->sPtCt == fullVoxelCount)) break;
      }
    free[q] = ok;
  }
  return free;
}

void replaceSNOT(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid,
                 const std::array<int, 5>& pu, bool firstPass) {
  const PlaceholderIds ph = placeholderIds(run.md);
  if (grid.empty() || partId == ph.plate || partId == ph.tile) return;
  const PartDef& rec = run.md[partId];
  if (!hasFourTurns(rec.pa) || !hasFourTurns(rec.aa) || !hasFourTurns(rec.sv)) return;
  const bool effFirst = firstPass || run.settings.tileSurface;
  const int g = grid.id;
  const int dx = grid.cells.len0() - mo - to, dy = grid.cells.len1() - mo - to, dz = grid.cells.len2() - mo - to;
  const MasterLookup& master = masterLookup(run, scratch, grid);
  const Settings& s = run.settings;
  // snotfree with the tests compiled for this grid and the colour answers kept for the scan
  SideFit fit(rec, grid, ph.plate, effFirst && !s.bypassSNOTFirstPassRestrictions);
  ColorMemo colours(run, partId);
  // the colours in which the part may stand only where it is hidden (placeholder codes: few)
  std::unordered_map<int, bool> hiddenOnly;
  QuadFlags level{};
  auto visit = [&](int mx, int my, int mz) {
    const pointT& anchor = grid.cells.atUnchecked(mx, my, mz);
    const bool hide = run.colorsValidated && !colours.valid(anchor.c);
    if (hide) {
      auto known = hiddenOnly.find(anchor.c);
      if (known == hiddenOnly.end())
        known = hiddenOnly.emplace(anchor.c, holderOnlyHidden(run, partId, anchor.c)).first;
      if (!known->second) return;
    }
    if (s.landscape && !lsPartAllowed(run, anchor.lsm, partId)) return;
    const QuadFlags free = fit.test(master, mx, my, mz, anchor.c, level);
    for (int k = 0; k < 4; ++k)
      if (free[k] && (!hide || hiddenInside(master, grid, mx, my, mz, rec.pa[static_cast<std::size_t>(k)]))) {
        placeOffsetPart(s, run.md, run, scratch, partId, rec, grid, mx, my, mz, k, pu[static_cast<std::size_t>(k + 1)]);
        return;
      }
  };
  // a layer on which no turn's side studs sit at the record's plate level has no fitting anchor:
  // it is passed over (the anchor walk only reads, and drops stale entries of its index)
  auto onLevel = [&](int my) {
    level = fit.levelTurns(my);
    return level[0] || level[1] || level[2] || level[3];
  };
  const int reach = sideStudReachOf(rec);
  if (s.landscape || !scratch.nearAnchors(NearAnchorIndex::Mark::foreignMaster, reach)) {
    for (int my = mo; my < dy; ++my)
      if (onLevel(my))
        forEachPlateAnchor(run.md, scratch.plateAnchors, grid, my, dx, dz, [&](int mx, int mz) { visit(mx, my, mz); });
  } else {
    // every turn has a side stud within `reach`, which must point into a solid master voxel
    // built in another direction: only anchors near one can fit (same order as the full walk)
    NearAnchorIndex& index = *scratch.nearAnchors(NearAnchorIndex::Mark::foreignMaster, reach);
    for (int my = mo; my < dy; ++my)
      if (onLevel(my))
        forEachNearAnchor(run.md, run, scratch, index, grid, my, dx, dz, ph.plate,
                          [&](int mx, int mz) { visit(mx, my, mz); });
  }
  // the line comes from the second pass only, on the last grid of the pass
  if (!effFirst) reportPlacement(run, partId, g);
}

}  // namespace kelvaro
