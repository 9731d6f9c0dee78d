/*
 * Places template parts by testing four quarter turns of a record's offset lists at anchors of one
 * orientation grid and writing the first turn that fits into the grid. The fit test checks the
 * anchor's colour and landscape permission, then each turn's cell states, then that every listed
 * cell lies in a region of the grid's own orientation. `TemplateFit` turns the state tests into
 * `CellTests` lists indexed linearly from the anchor, runs the tests all turns share first, and
 * falls back to the checked tests where an offset could leave the grid. `replaceSlope` walks plate
 * anchors layer by layer, and `replaceSi` tests a single anchor. Both record a fit through
 * `placeOffsetPart`, which calls `supdatePosition` before `isTopS`.
 */
#include "engine/placement/templates.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

#include "engine/base/colorvalidate.h"
#include "engine/base/landscape_tables.h"
#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

// turn order of template parts: straight, half turn, then the two quarter turns
constexpr std::array<int, 4> kSlopeTurnOrder = {0, 2, 1, 3};

pointT* cellAt(OrientationGrid& grid, long x, long y, long z) { return grid.cells.find(x, y, z); }
const pointT* cellAt(const OrientationGrid& grid, long x, long y, long z) { return grid.cells.find(x, y, z); }

// the cell at anchor + offset, or nullptr outside the grid (a negative index never fits)
const pointT* offsetCell(const OrientationGrid& grid, int mx, int my, int mz, const Pt& o) {
  return cellAt(grid, long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
}

// the cell lies in a region built in the grid's own stud direction (the cell is inside the grid)
bool inOrientation(const MasterLookup& master, const OrientationGrid& grid, long x, long y, long z) {
  // A cell with no master voxel counts as outside the grid's orientation.
  const pointvT* v = master.of(x, y, z);
  return v && v->or_ == grid.id;
}

// The state tests of one turn of a template part: air and verify-empty cells empty, verify-solid
// cells solid, occupied cells plate placeholders of the anchor's colour (a cell outside the grid
// never fits).
bool turnStatesFit(const OrientationGrid& grid, PartId plate, int mx, int my, int mz, const PartDef& rec, int q,
                   int colour) {
  // Any offset cell outside the grid makes the list fail.
  auto stateIs = [&](const PointList& list, std::uint8_t state) {
    for (const Pt& o : list) {
      const pointT* c = offsetCell(grid, mx, my, mz, o);
      if (!c || c->s != state) return false;
    }
    return true;
  };
  const auto k = static_cast<std::size_t>(q);
  if (!stateIs(rec.aa[k], cellEmpty)) return false;
  for (const Pt& o : rec.pa[k]) {
    const pointT* c = offsetCell(grid, mx, my, mz, o);
    // Occupied cells are matched on occupant and exact colour only; their state field is not read.
    if (!(c && c->p == plate && c->c == colour)) return false;
  }
  return stateIs(rec.pv[k], cellSolid) && stateIs(rec.av[k], cellEmpty);
}

// Every cell of one turn lies in a region of the grid's orientation (the cells are inside the
// grid: the state tests have passed).
bool turnInRegion(const MasterLookup& master, const OrientationGrid& grid, int mx, int my, int mz, const PartDef& rec,
                  int q) {
  auto inRegion = [&](const PointList& list) {
    for (const Pt& o : list)
      if (!inOrientation(master, grid, long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z())) return false;
    return true;
  };
  const auto k = static_cast<std::size_t>(q);
  return inRegion(rec.aa[k]) && inRegion(rec.pa[k]) && inRegion(rec.pv[k]) && inRegion(rec.av[k]);
}

// marks a placeholder instance retired in its own record
void retirePlaceholder(PartTable& md, const PlaceholderIds& ph, const pointT& cell) {
  // Occupants that are not placeholders keep their instance in the table. This must run before the
  // cell's occupant fields are overwritten, because it reads them.
  if (isPlaceholder(ph, cell.p)) md.retire(cell.p, cell.i);
}

}  // namespace

bool hasFourTurns(const Rotations& list) { return list.size() >= 4; }

// Each quarter turn maps (x, y, z) to (-z, y, x). For example, (1, 0, 2) becomes (-2, 0, 1) after
// one turn and (-1, 0, -2) after two.
std::array<double, 3> turnedOffset(const PartDef& rec, int quad) {
  double x = rec.x, y = rec.y, z = rec.z;
  for (int k = 0; k < quad; ++k) {
    const double nx = -z;
    z = x;
    x = nx;
  }
  return {x, y, z};
}

QuadFlags sfree(const RunState& run, PlacementScratch& scratch, int mx, int my, int mz, const PartDef& rec,
                const OrientationGrid& grid, PartId partId) {
  return sfreeWith(run, scratch, knownPlaceholderIds(run), mx, my, mz, rec, grid, partId);
}

QuadFlags sfreeWith(const RunState& run, PlacementScratch& scratch, const PlaceholderIds& ph, int mx, int my, int mz,
                    const PartDef& rec, const OrientationGrid& grid, PartId partId) {
  return sfreeAt(run, ph, masterLookup(run, scratch, grid), mx, my, mz, rec, grid, partId);
}

QuadFlags sfreeAt(const RunState& run, const PlaceholderIds& ph, const MasterLookup& master, int mx, int my, int mz,
                  const PartDef& rec, const OrientationGrid& grid, PartId partId) {
  QuadFlags free{false, false, false, false};
  const pointT* anchor = cellAt(grid, mx, my, mz);
  // An anchor outside the grid fits no turn.
  if (!anchor) return free;
  const int colour = anchor->c;
  const Settings& s = run.settings;
  // Colour is checked only once the run has validated colours. A failed anchor check clears all
  // four turns before any cell is read.
  if (run.colorsValidated && !colorValidate(run, partId, colour)) return free;
  if (s.landscape && !lsPartAllowed(run, anchor->lsm, partId)) return free;
  for (int q = 0; q < 4; ++q)
    free[q] =
        turnStatesFit(grid, ph.plate, mx, my, mz, rec, q, colour) && turnInRegion(master, grid, mx, my, mz, rec, q);
  return free;
}

// ---- the compiled fit test ------------------------------------------------------------------

void CellTests::add(std::ptrdiff_t delta, const pointT& mask, const pointT& want) {
  // Mask and wanted value are kept as the cell's two raw 64-bit words, so a test is two
  // XOR-and-mask operations.
  tests_.push_back(Test{delta, bitsOf(mask), bitsOf(want)});
}

TemplateFit::TemplateFit(const PartDef& rec, const OrientationGrid& grid, PartId plate)
    : rec_(rec), grid_(grid), plate_(plate) {
  const Grid3<pointT>& cells = grid.cells;
  const std::array<int, 3> len = {cells.len0(), cells.len1(), cells.len2()};
  // The state mask covers only the state byte, and the occupant mask covers the part id and
  // colour. The plate cell's colour stays 0 so that `passes` can OR the anchor's colour into it.
  pointT stateMask = CellTests::zeroCell(), occupantMask = CellTests::zeroCell();
  stateMask.s = 0xff;
  occupantMask.p = ~PartId(0);
  occupantMask.c = ~std::int32_t(0);
  pointT empty = CellTests::zeroCell(), solid = CellTests::zeroCell(), plateCell = CellTests::zeroCell();
  empty.s = cellEmpty;
  solid.s = cellSolid;
  plateCell.p = plate;
  for (int q = 0; q < 4; ++q) {
    CellTests& t = turns_[static_cast<std::size_t>(q)];
    auto add = [&](const Rotations& lists, const pointT& mask, const pointT& want) {
      for (const Pt& o : lists[static_cast<std::size_t>(q)]) {
        // the anchors at which this cell lies inside the grid
        for (std::size_t a = 0; a < 3; ++a) {
          // This narrows the anchor box so that the offset stays inside the grid. With len0 = 10
          // and an offset x of 2, anchors 0 to 7 keep x + 2 within 0 to 9.
          fastLo_[a] = std::max(fastLo_[a], -o.v[a]);
          fastHi_[a] = std::min(fastHi_[a], len[a] - 1 - o.v[a]);
        }
        // The delta is the linear index offset that `passes` adds to the anchor pointer. With len1
        // = 5, len2 = 4 and offset (1, 2, 3) it is (1*5+2)*4+3 = 31.
        t.add((std::ptrdiff_t(o.x()) * len[1] + o.y()) * len[2] + o.z(), mask, want);
      }
    };
    add(rec.aa, stateMask, empty);
    add(rec.pa, occupantMask, plateCell);
    add(rec.pv, stateMask, solid);
    add(rec.av, stateMask, empty);
  }
  // the tests of all four turns run once, first
  shared_ = CellTests::takeShared(turns_);
}

QuadFlags TemplateFit::test(const MasterLookup& master, int mx, int my, int mz, int colour) {
  QuadFlags free{false, false, false, false};
  // Outside the box, some offset of some turn could fall outside the grid, so the unchecked
  // pointer arithmetic cannot be used.
  if (!(mx >= fastLo_[0] && mx <= fastHi_[0] && my >= fastLo_[1] && my <= fastHi_[1] && mz >= fastLo_[2] &&
        mz <= fastHi_[2])) {
    // an offset of some turn may leave the grid: the checked tests
    for (int q = 0; q < 4; ++q)
      free[q] =
          turnStatesFit(grid_, plate_, mx, my, mz, rec_, q, colour) && turnInRegion(master, grid_, mx, my, mz, rec_, q);
    return free;
  }
  const pointT* anchor = &grid_.cells.atUnchecked(mx, my, mz);
  const CellTests::Bits colourBits = CellTests::colourBits(colour);
  // A failed shared test means no turn can fit, so the per-turn lists are not run.
  if (!shared_.passes(anchor, colourBits)) return free;
  for (int q = 0; q < 4; ++q)
    free[q] = turns_[static_cast<std::size_t>(q)].passes(anchor, colourBits) &&
              turnInRegion(master, grid_, mx, my, mz, rec_, q);
  return free;
}

piID supdatePosition(const Settings& s, PartTable& md, DomainAndGrids& domain, PlacementScratch& scratch, int mx,
                     int my, int mz, PartId partId, const PointList& posMatrix, const PointList& airMatrix,
                     OrientationGrid& grid, int q, int or_) {
  const PlaceholderIds ph = placeholderIds(md);
  const int g = grid.id;
  // The instance number is the part's current count, so the new instance takes the next index.
  const piID pi{partId, md.count(partId), mx, my, mz, q, or_};
  for (const Pt& o : posMatrix) {
    pointT* c = cellAt(grid, long(mx) + o.x(), long(my) + o.y(), long(mz) + o.z());
    if (!c) continue;
    // The change is reported before any field of the cell is written.
    md.cellChanging(grid, *c);
    retirePlaceholder(md, ph, *c);
    c->p = partId;
    c->i = pi.i;
  }
  const MasterLookup& master = masterLookup(domain, scratch, grid);
  for (const Pt& o : airMatrix) {
    const long x = long(mx) + o.x(), y = long(my) + o.y(), z = long(mz) + o.z();
    pointT* c = cellAt(grid, x, y, z);
    // a claim never takes a cell that holds anything: the fit tests only pass empty air cells
    if (!c || c->s != cellEmpty) continue;
    if (const std::int64_t k = master.indexOf(x, y, z); k >= 0) {
      pointvT& v = domain.pointv.raw()[static_cast<std::size_t>(k)];
      // The master voxel's solid count is set only when it was zero, and its change is reported
      // before the write.
      if (v.sPtCt == 0) {
        md.masterChanging(static_cast<std::size_t>(k));
        v.sPtCt = 1;
      }
    }
    md.cellChanging(grid, *c);
    c->s = cellAirClaimed;
    c->p = partId;
    c->i = pi.i;
    // Landscape stud tables exist for grids 1 to 5, indexed from g - 1, so grid 6 has none to
    // clear.
    if (s.landscape && g >= 1 && g <= 5) {
      auto& studs = domain.pointLSD[static_cast<std::size_t>(g - 1)];
      if (std::uint8_t* f = studs.find(x, y, z)) *f = 0;
    }
  }
  return pi;
}

bool isTopS(const OrientationGrid& grid, int mx, int my, int mz, const PointList& posMatrix,
            const PointList& airMatrix) {
  auto emptyAbove = [&](const Pt& o) {
    const pointT* c = cellAt(grid, long(mx) + o.x(), long(my) + o.y() + 1, long(mz) + o.z());
    return c && c->s == cellEmpty;
  };
  for (const Pt& o : posMatrix)
    if (emptyAbove(o)) return true;
  for (const Pt& o : airMatrix)
    if (emptyAbove(o)) return true;
  return false;
}

void placeOffsetPart(const Settings& s, PartTable& md, DomainAndGrids& domain, PlacementScratch& scratch, PartId partId,
                     const PartDef& rec, OrientationGrid& grid, int mx, int my, int mz, int quad, int code) {
  Placement placed;
  // `supdatePosition` does not change the colour field, so this is the anchor's colour as tested.
  placed.c = grid.cells(mx, my, mz).c;
  const auto& pos = rec.pa[static_cast<std::size_t>(quad)];
  const auto& air = rec.aa[static_cast<std::size_t>(quad)];
  placed.anchor = supdatePosition(s, md, domain, scratch, mx, my, mz, partId, pos, air, grid, code, grid.id);
  // This runs after the claim, so the part's own claimed air cells no longer count as empty cells
  // above it.
  const bool top = isTopS(grid, mx, my, mz, pos, air);
  const auto off = turnedOffset(rec, quad);
  partInstance& inst = placed.loc;
  inst.x = mx + off[0];
  inst.y = my + off[1] - 1;
  inst.z = mz + off[2];
  inst.or_ = code;
  inst.t = rec.type;
  inst.top = top;
  inst.v = true;
  md.placements(partId).push_back(placed);
}

void replaceSlope(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, bool print) {
  const PlaceholderIds ph = placeholderIds(run.md);
  // The plate and tile placeholders are never placed as templates.
  if (grid.empty() || partId == ph.plate || partId == ph.tile) return;
  const PartDef& rec = run.md[partId];
  // All four offset lists need four turns, because every turn indexes each of them.
  if (!hasFourTurns(rec.pa) || !hasFourTurns(rec.aa) || !hasFourTurns(rec.pv) || !hasFourTurns(rec.av)) return;
  const int g = grid.id;
  // Turn k's orientation code is entry k + 1 of the grid's row.
  const auto& row = rd[static_cast<std::size_t>(g - 1)];
  const Settings& s = run.settings;
  const int dx = grid.cells.len0() - to, dy = grid.cells.len1() - to, dz = grid.cells.len2() - to;
  // In brick mode only every third layer from 0 is scanned, ending two layers early. With dy = 10
  // the layers are 0, 3 and 6.
  const int step = s.brickMode ? 3 : 1;
  const int yEnd = s.brickMode ? dy - 2 : dy;
  const MasterLookup& master = masterLookup(run, scratch, grid);
  // sfreeAt with the cell tests compiled for this grid and the colour answers kept for the scan
  TemplateFit fit(rec, grid, ph.plate);
  // Colour validity is answered once per colour for this part during the scan.
  ColorMemo colours(run, partId);
  auto visit = [&](int mx, int my, int mz) {
    const pointT& anchor = grid.cells.atUnchecked(mx, my, mz);
    QuadFlags free{false, false, false, false};
    // These are the same anchor checks as in `sfreeAt`, with the colour answer taken from the
    // memo.
    if ((!run.colorsValidated || colours.valid(anchor.c)) && (!s.landscape || lsPartAllowed(run, anchor.lsm, partId)))
      free = fit.test(master, mx, my, mz, anchor.c);
    if (s.landscape) {
      // four draws at every anchor, whatever the fit test said
      const double disrupt = lsDisruptProbability(run, anchor.lsm);
      // Each anchor always draws four numbers, so the random sequence does not depend on which
      // turns fit.
      for (int q = 0; q < 4; ++q)
        if (run.rng.uniformDouble() < disrupt) free[q] = false;
    }
    // The first fitting turn in the order 0, 2, 1, 3 is placed, and the anchor is finished.
    for (int k : kSlopeTurnOrder)
      if (free[k]) {
        placeOffsetPart(s, run.md, run, scratch, partId, rec, grid, mx, my, mz, k, row[k + 1]);
        return;
      }
  };
  const int reach = emptyReachOf(rec);
  // In a landscape every anchor must take its draws, so the full walk is used. It is also used
  // when no index of near-empty anchors is available.
  if (s.landscape || !scratch.nearAnchors(NearAnchorIndex::Mark::empty, reach)) {
    for (int my = 0; my < yEnd; my += step)
      forEachPlateAnchor(run.md, scratch.plateAnchors, grid, my, dx, dz, [&](int mx, int mz) { visit(mx, my, mz); });
  } else {
    // every turn needs an empty cell within `reach`: only anchors near an empty cell can fit,
    // and they are visited in the same order as by the full anchor walk
    NearAnchorIndex& index = *scratch.nearAnchors(NearAnchorIndex::Mark::empty, reach);
    for (int my = 0; my < yEnd; my += step)
      forEachNearAnchor(run.md, run, scratch, index, grid, my, dx, dz, ph.plate,
                        [&](int mx, int mz) { visit(mx, my, mz); });
  }
  if (print) reportPlacement(run, partId, g);
}

void replaceSi(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, int mx, int my, int mz) {
  // Only layers that are multiples of 3 are tested.
  if (my % 3 != 0) return;
  const PlaceholderIds ph = placeholderIds(run.md);
  if (grid.empty() || partId == ph.plate || partId == ph.tile) return;
  const PartDef& rec = run.md[partId];
  if (!hasFourTurns(rec.pa) || !hasFourTurns(rec.aa) || !hasFourTurns(rec.pv) || !hasFourTurns(rec.av)) return;
  if (!grid.cells.inBounds(mx, my, mz)) return;
  // This builds or reuses the grid's master lookup through `scratch` for this one anchor.
  const QuadFlags free = sfreeWith(run, scratch, ph, mx, my, mz, rec, grid, partId);
  const auto& row = rd[static_cast<std::size_t>(grid.id - 1)];
  for (int k : kSlopeTurnOrder)
    if (free[k]) {
      placeOffsetPart(run.settings, run.md, run, scratch, partId, rec, grid, mx, my, mz, k, row[k + 1]);
      return;
    }
}

}  // namespace kelvaro
