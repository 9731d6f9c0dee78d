#include "engine/placement/repair.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>
#include <tuple>

#include "engine/base/helpers.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/cull.h"
#include "engine/placement/scratch.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "engine/placement/tiles.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/holding.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

constexpr int kNeighbours[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};

// The placer of an active part that is no placeholder, by its type; none for any other part.
Placer placerOf(const RunCatalogue& catalogue, PartId id) {
  return isPlaceablePart(catalogue, id) ? partTypeRule(catalogue.md[id].type).placer : Placer::none;
}

// The repair's step for an active part that is no placeholder, by its type and the brick mode.
RepairStep repairStepOf(const RunCatalogue& catalogue, PartId id, bool brickMode) {
  if (!isPlaceablePart(catalogue, id)) return RepairStep::none;
  const PartTypeRule& rule = partTypeRule(catalogue.md[id].type);
  return brickMode ? rule.brickRepair : rule.repair;
}

// Lays a part by its type's placer with its anchor at one cell [x, y, z, grid index].
void placeAt(RunState& run, PlacementScratch& scratch, PartId id, const std::array<int, 4>& a) {
  OrientationGrid& g = run.point(a[3] + 1);
  switch (partTypeRule(run.md[id].type).placer) {
    case Placer::box: replaceNi(run, id, g, a[0], a[1], a[2]); break;
    case Placer::offsets: replaceSi(run, scratch, id, g, a[0], a[1], a[2]); break;
    case Placer::tile: replaceTi(run, scratch, id, g, a[0], a[1], a[2]); break;
    default: break;
  }
}

// The disconnected instances of the last analysis, for membership tests.
struct DisconnectedSet {
  const ConnectivityState& st;
  std::vector<std::uint8_t> flags;
  explicit DisconnectedSet(const ConnectivityState& s) : st(s), flags(s.con.size(), 0) {
    for (std::uint32_t n : s.disconnected) flags[n] = 1;
  }
  bool contains(PartId p, std::int64_t i) const {
    return st.known(p, i) && flags[static_cast<std::size_t>(st.base[static_cast<std::size_t>(p)] + i)];
  }
};

// Breaks one candidate into placeholders of its kind; the cells of `inst` become anchors, and
// every cell rebuilt joins `freed` when given.
void breakCandidate(PartTable& md, DomainAndGrids& domain, ConnectivityState& st, const piID& cand, bool isInst,
                    std::vector<std::array<int, 4>>& anchors, std::vector<std::array<int, 4>>* freed = nullptr) {
  const bool tile = md[cand.p].type == PartType::tile || md[cand.p].number == tilePlaceholder;
  const PartId kind = md.intern(tile ? tilePlaceholder : platePlaceholder);  // before references
  const PartDef& rec = md[cand.p];
  md.retire(cand.p, cand.i);
  if (cand.or_ < 1 || cand.or_ > 6) return;
  // only the candidate's own cells are rebuilt: a cell held by another part stays with it
  auto rebuild = [&](int gridId, long x, long y, long z) {
    pointT* cell = domain.point(gridId).cells.find(x, y, z);
    if (!cell || cell->p != cand.p || cell->i != cand.i) return false;
    // the candidate is retired already; the cell keeps its state
    md.cellChanging(domain.point(gridId), *cell);
    convertPlaceholder(md, kind, *cell, gridId, int(x), int(y), int(z));
    if (freed) freed->push_back({int(x), int(y), int(z), gridId - 1});
    return true;
  };
  for (const Pt& pt : rotationOf(md[cand.p].pa, cand.q % 10 - 1)) {
    const long x = long(cand.x) + pt.x(), y = long(cand.y) + pt.y(), z = long(cand.z) + pt.z();
    if (rebuild(cand.or_, x, y, z) && isInst) anchors.push_back({int(x), int(y), int(z), cand.or_ - 1});
  }
  // a bracket also holds two cells of the sideways grid it faces: they become plate
  // placeholders again, or they would be left to a part that is gone
  if (rec.type == PartType::snotBracket)
    if (const auto plate = bracketPlateCells(domain, st, cand))
      for (const auto& c : plate->cells) rebuild(plate->gridId, c[0], c[1], c[2]);
}

std::vector<std::array<int, 4>> breakAdjacents(RunCatalogue& catalogue, DomainAndGrids& domain, ConnectivityState& st,
                                               const piID& inst, const DisconnectedSet& disc,
                                               std::vector<std::array<int, 4>>* freed = nullptr) {
  std::vector<std::array<int, 4>> anchors;
  if (inst.or_ < 1 || inst.or_ > 6) return anchors;
  const PartId plate = catalogue.md.find(platePlaceholder), tile = catalogue.md.find(tilePlaceholder);
  const Grid3<pointT>& cells = domain.point(inst.or_).cells;
  std::vector<piID> candidates{inst};
  auto isCandidate = [&](PartId p, std::int32_t i) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const piID& c) { return c.p == p && c.i == i; });
  };
  for (const Pt& pt : rotationOf(catalogue.md[inst.p].pa, inst.q % 10 - 1))
    for (const auto& d : kNeighbours) {
      const pointT* cell =
          cells.find(long(inst.x) + pt.x() + d[0], long(inst.y) + pt.y() + d[1], long(inst.z) + pt.z() + d[2]);
      if (!cell) continue;
      const PartId p = cell->p;
      if (p == noPartId || p == plate || p == tile) continue;
      if ((p == inst.p && cell->i == inst.i) || isCandidate(p, cell->i) || disc.contains(p, cell->i)) continue;
      // a retired occupant (air claimed by a broken part) or a landscape object holds nothing
      if (!catalogue.md.isLive(p, cell->i)) continue;
      candidates.push_back(catalogue.occupant(*cell));
    }
  for (std::size_t k = 0; k < candidates.size(); ++k)
    breakCandidate(catalogue.md, domain, st, candidates[k], k == 0, anchors, freed);
  return anchors;
}

// In brick mode the box placers anchor parts only on every third layer, so a plate beside a
// brick's band (an arm that overhangs a pillar) meets nothing across the joint. The plates among
// the parts are laid over the freed cells of the upward grid in every layer, or only in the
// layers no band begins at (`betweenBands`), larger ones first.
void tieAcrossJoints(RunState& run, const std::vector<PartId>& plates, const std::vector<std::array<int, 4>>& freed,
                     bool betweenBands) {
  std::vector<std::array<int, 3>> cells;
  for (const auto& c : freed)
    if (c[3] == 4 && (!betweenBands || c[1] % 3 != 0)) cells.push_back({c[0], c[1], c[2]});
  std::sort(cells.begin(), cells.end(),
            [](const auto& a, const auto& b) { return std::tie(a[1], a[0], a[2]) < std::tie(b[1], b[0], b[2]); });
  cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  for (PartId id : plates) replaceNAt(run, id, run.point(5), cells);
}

// Whether the part in `below` has a stud in the cell above it.
bool studInto(const PartTable& md, const pointT& below, long x, long y, long z) {
  if (below.s != cellSolid || below.p == noPartId || !md.isLive(below.p, below.i)) return false;
  const piID& part = md.placements(below.p)[static_cast<std::size_t>(below.i)].anchor;
  for (const Pt& o : rotationOf(md[below.p].studs, part.q % 10 - 1))
    if (part.x + o.x() == x && part.y + o.y() == y && part.z + o.z() == z) return true;
  return false;
}

// A slope one cell deep climbs in steps a cell apart, each step's top a tile placeholder beside
// the bottom of the next step, which only a plate laid across the two can join. Beside each freed
// cell, a tile placeholder on a stud of the part under it becomes a plate placeholder, and an
// anchor too.
void untileSteps(PartTable& md, DomainAndGrids& domain, std::vector<std::array<int, 4>>& anchors) {
  const PlaceholderIds ph = placeholderIds(md);
  const std::size_t freed = anchors.size();
  for (std::size_t k = 0; k < freed; ++k) {
    const auto a = anchors[k];
    const int gridId = a[3] + 1;
    Grid3<pointT>& cells = domain.point(gridId).cells;
    for (const auto& d : kNeighbours) {
      if (d[1] != 0) continue;
      const long x = long(a[0]) + d[0], y = a[1], z = long(a[2]) + d[2];
      pointT* side = cells.find(x, y, z);
      const pointT* below = cells.find(x, y - 1, z);
      if (!side || !below || side->s != cellSolid || side->p != ph.tile || !md.isLive(side->p, side->i)) continue;
      if (!studInto(md, *below, x, y, z)) continue;
      md.cellChanging(domain.point(gridId), *side);
      convertPlaceholder(md, ph.plate, *side, gridId, int(x), int(y), int(z));
      anchors.push_back({int(x), int(y), int(z), a[3]});
    }
  }
}

}  // namespace

std::vector<std::array<int, 4>> breakPartAdjacents(RunCatalogue& catalogue, DomainAndGrids& domain,
                                                   ConnectivityState& st, const piID& inst) {
  DisconnectedSet disc(st);
  if (!catalogue.md.isLive(inst.p, inst.i)) return {};
  return breakAdjacents(catalogue, domain, st, inst, disc);
}

namespace {
// Whether a band of three plates from layer `base` in column (x, z) is solid and of one colour (the
// open colour goes with any), and that colour: a brick of brick mode can take it.
bool oneColourBand(const Grid3<pointT>& cells, long x, long base, long z, std::int32_t& colour) {
  colour = neutralColorPlaceholder;
  for (long y = base; y < base + 3; ++y) {
    const pointT* cell = cells.find(x, y, z);
    if (!cell || cell->s != cellSolid) return false;
    if (cell->c == neutralColorPlaceholder) continue;
    if (colour != neutralColorPlaceholder && cell->c != colour) return false;
    colour = cell->c;
  }
  return true;
}
}  // namespace

bool repairCanAct(const RunState& run, const ConnectivityState& st) {
  const Settings& s = run.settings;
  // a SNOT sculpture's loose regions can turn to another stud direction
  if (run.snotInUse && !s.landscape) return true;
  // the parts wider than one stud the repair lays: plates (in brick mode across the bands' joints,
  // and corner plates) lie across cells of one layer, bricks of brick mode across whole bands
  bool plates = false, bricks = false;
  for (PartId id : priorityParts(run)) {
    const PartDef& rec = run.md[id];
    if (!isPlaceablePart(run, id) || rec.x * rec.z < 2) continue;
    const RepairStep step = repairStepOf(run, id, s.brickMode);
    const bool joint = placerOf(run, id) == Placer::box && repairStepOf(run, id, false) == RepairStep::anchors;
    if (s.brickMode ? step == RepairStep::cornerFirst || joint : step != RepairStep::none) plates = true;
    else if (step != RepairStep::none) bricks = true;
  }
  if (plates) return true;
  if (!bricks) return false;
  // bricks alone join a loose part's band only to a neighbouring band of its colour
  const Grid3<pointT>& cells = run.point(5).cells;
  for (const piID& inst : disconnectedParts(run, st)) {
    if (inst.or_ != 5) continue;
    for (const Pt& pt : rotationOf(run.md[inst.p].pa, inst.q % 10 - 1)) {
      const long x = long(inst.x) + pt.x(), y = long(inst.y) + pt.y(), z = long(inst.z) + pt.z();
      std::int32_t colour = 0, beside = 0;
      if (y < 0 || !oneColourBand(cells, x, y - y % 3, z, colour)) continue;
      for (const auto& d : kNeighbours)
        if (d[1] == 0 && oneColourBand(cells, x + d[0], y - y % 3, z + d[2], beside) &&
            (colour == beside || colour == neutralColorPlaceholder || beside == neutralColorPlaceholder))
          return true;
    }
  }
  return false;
}

void reconnect(RunState& run, ConnectivityState& st, PlacementScratch& scratch, int iteration) {
  const Settings& s = run.settings;
  const DisconnectedSet disc(st);
  const std::vector<piID> disconnected = disconnectedParts(run, st);
  const std::vector<PartId> parts = priorityParts(run);

  // break the disconnected instances and their neighbours
  std::vector<std::array<int, 4>> anchors, freed;
  for (const piID& inst : disconnected) {
    if (!run.md.isLive(inst.p, inst.i)) continue;
    auto own = breakAdjacents(run, run, st, inst, disc, &freed);
    anchors.insert(anchors.end(), own.begin(), own.end());
  }
  // a SNOT sculpture's thin slopes take plates across their steps (a studs-up build keeps its
  // tiles)
  if (run.snotInUse && !s.landscape) untileSteps(run.md, run, anchors);

  // the step each part takes is decided once (a record's activity and type do not change while
  // parts are placed); parts that take none are left out
  std::vector<std::pair<PartId, RepairStep>> steps;
  for (PartId id : parts)
    if (const RepairStep step = repairStepOf(run, id, s.brickMode); step != RepairStep::none)
      steps.emplace_back(id, step);
  auto lay = [&](RepairStep step, const std::array<int, 4>& a) {
    for (const auto& [id, its] : steps)
      if (its == step) placeAt(run, scratch, id, a);
  };
  // brick mode's plates: the box parts the repair lays at the anchors without brick mode
  std::vector<PartId> plates;
  if (s.brickMode)
    for (PartId id : parts)
      if (placerOf(run, id) == Placer::box && repairStepOf(run, id, false) == RepairStep::anchors) plates.push_back(id);
  tieAcrossJoints(run, plates, freed, true);

  // corner plates first, while the corner plate is among the parts
  const PartId corner = run.md.find(kCornerPlate);
  if (corner >= 0 && run.md[corner].a)
    for (const auto& a : anchors) lay(RepairStep::cornerFirst, a);

  // every part at every freed anchor
  for (const auto& a : anchors) lay(RepairStep::anchors, a);

  // the last parts (bricks in brick mode), last anchor first from the third iteration on
  if (iteration <= 1)
    for (const auto& a : anchors) lay(RepairStep::last, a);
  else
    for (auto it = anchors.rbegin(); it != anchors.rend(); ++it) lay(RepairStep::last, *it);

  // rescan the grids with the alternation flipped on odd iterations: without brick mode the
  // parts laid at the anchors over the grids in use, in brick mode the last parts over grid 5
  const bool flip = iteration % 2 == 1;
  const std::span<const int> grids = gridsInUse(run.snotInUse && !s.brickMode, s.doUpsideDown, GridOrder::upwardFirst);
  const RepairStep again = s.brickMode ? RepairStep::last : RepairStep::anchors;
  for (const auto& [id, step] : steps)
    if (step == again)
      for (int g : grids) layOverGrid(run, scratch, id, run.point(g), false, flip);
  // what the bricks left of the freed cells
  tieAcrossJoints(run, plates, freed, false);
}

namespace {

// the stud direction of each grid id, in studs of the upright frame
constexpr std::array<std::array<int, 3>, 7> kStudWay = {
    {{0, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}}};
constexpr std::array<int, 7> kOppositeWay = {0, 3, 4, 1, 2, 6, 5};
constexpr std::array<std::size_t, 7> kAxisOf = {0, 2, 0, 2, 0, 1, 1};

// The cells of grid `gridId` inside master voxel `m`, every combination of the three axes' lists.
std::vector<std::array<int, 3>> cellsInMaster(const DomainAndGrids& domain, ConnectivityState& st, int gridId,
                                              const std::array<int, 3>& m) {
  std::vector<std::array<int, 3>> cells;
  if (domain.point(gridId).empty()) return cells;
  const auto axes = masterVoxelAxes(domain, st, gridId, m);
  for (int x : *axes[0])
    for (int y : *axes[1])
      for (int z : *axes[2]) cells.push_back({x, y, z});
  return cells;
}

// A cell's middle in studs of the upright frame: its stud face moved half a plate back.
std::array<double, 3> cellMiddle(const DomainAndGrids& domain, int gridId, const std::array<int, 3>& c) {
  auto p = studFacePosition(domain, gridId, c[0], c[1], c[2]);
  const auto& way = kStudWay[static_cast<std::size_t>(gridId)];
  for (int a = 0; a < 3; ++a) p[static_cast<std::size_t>(a)] -= 0.2 * way[static_cast<std::size_t>(a)];
  return p;
}

// The space a cell takes, in tenths of a stud of the upright frame (a stud is 10, a plate 4), and
// its colour.
struct CellSpace {
  std::array<long, 3> lo, hi;
  std::int32_t c;
};
CellSpace cellSpace(const DomainAndGrids& domain, int gridId, const std::array<int, 3>& c) {
  const auto face = studFacePosition(domain, gridId, c[0], c[1], c[2]);
  const auto& way = kStudWay[static_cast<std::size_t>(gridId)];
  CellSpace box{};
  for (std::size_t a = 0; a < 3; ++a) {
    const long f = std::lround(face[a] * 10);
    box.lo[a] = way[a] > 0 ? f - 4 : way[a] < 0 ? f : f - 5;
    box.hi[a] = way[a] > 0 ? f : way[a] < 0 ? f + 4 : f + 5;
  }
  box.c = domain.point(gridId).cells(c[0], c[1], c[2]).c;
  return box;
}

// How much of the face between two master voxels the solid cells on both sides share: the area,
// in square tenths of a stud, where they touch, and the part of it where the two cells could
// take one part (their colours agree, or one is neutral).
struct SharedFace {
  long area = 0, oneColour = 0;
};

// The face between master voxel `m` and its neighbour `n` (one voxel away along world axis
// `axis`), counting the solid cells of m and the solid cells of n that hold a live part.
SharedFace sharedFace(const PartTable& md, const DomainAndGrids& domain, ConnectivityState& st,
                      const std::array<int, 3>& m, int gm, const std::array<int, 3>& n, int gn, std::size_t axis) {
  std::vector<CellSpace> near;
  for (const auto& c : cellsInMaster(domain, st, gn, n)) {
    const pointT& cell = domain.point(gn).cells(c[0], c[1], c[2]);
    if (cell.s == cellSolid && cell.p != noPartId && md.isLive(cell.p, cell.i))
      near.push_back(cellSpace(domain, gn, c));
  }
  SharedFace face;
  if (near.empty()) return face;
  for (const auto& c : cellsInMaster(domain, st, gm, m)) {
    if (domain.point(gm).cells(c[0], c[1], c[2]).s != cellSolid) continue;
    const CellSpace a = cellSpace(domain, gm, c);
    for (const CellSpace& b : near) {
      if (a.hi[axis] != b.lo[axis] && b.hi[axis] != a.lo[axis]) continue;
      long shared = 1;
      for (std::size_t k = 0; k < 3 && shared > 0; ++k)
        if (k != axis) shared *= std::max(0L, std::min(a.hi[k], b.hi[k]) - std::max(a.lo[k], b.lo[k]));
      face.area += shared;
      if (a.c == b.c || a.c == neutralColorPlaceholder || b.c == neutralColorPlaceholder) face.oneColour += shared;
    }
  }
  return face;
}

// What a cell held before its master voxel turned, where it was.
struct OldCell {
  std::array<double, 3> middle;
  std::uint8_t s;
  std::int32_t c;
};

// The master voxel next to a cell's stud face when that face is on the voxel's boundary (the
// cell is in the voxel's stud-side layer), else nullptr.
const pointvT* voxelInFront(const DomainAndGrids& domain, int gridId, const std::array<int, 3>& c,
                            const std::array<int, 3>& m) {
  const auto front = masterIndexOf(domain, gridId, c[0], c[1] + 1, c[2]);
  if (front == m) return nullptr;
  return domain.pointv.find(front[0], front[1], front[2]);
}

// Whether the cell of grid `gridId` in the stud-side layer takes a tile placeholder: the voxel in
// front is built in another direction, as the fills decide it.
bool tileBefore(const pointvT* front, int gridId) { return front && front->or_ != 0 && front->or_ != gridId; }

std::uint8_t directionBit(int g) { return static_cast<std::uint8_t>(1u << (g - 1)); }

// How well a voxel built in direction `d` holds to a neighbour of direction `b` one voxel away
// along the way `u` (a grid id): voxels of one direction stacked along their studs hold at every
// cell they share (3), side by side only where parts bridge the two (2); a side stud of one
// entering the other's underside holds where such a part fits (1). A bracket fits too seldom (on
// a top plate, at one anchor parity) to count.
constexpr int kSideBySide = 2;
int holdWeight(int d, int b, int u, const SidewaysHolders& holders) {
  if (d == b) return (u == d || u == kOppositeWay[static_cast<std::size_t>(d)]) ? 3 : kSideBySide;
  const SidewaysHolders sideStudsOnly{holders.sideStuds, false};
  return voxelsHold(d, b, u, sideStudsOnly) ? 1 : 0;
}

class LooseRebuild {
 public:
  LooseRebuild(RunCatalogue& catalogue, DomainAndGrids& domain, ConnectivityState& st)
      : catalogue_(catalogue), domain_(domain), st_(st), ph_(placeholderIds(catalogue.md)) {}

  // Moves master voxel `m` to direction `way`: the parts in its cells go back to placeholders
  // (their cells outside it too), its cells move to the grid of `way` with the state and colour of
  // the old cell around each new cell's middle.
  void turn(const std::array<int, 3>& m, int way) {
    pointvT& v = domain_.pointv(m[0], m[1], m[2]);
    catalogue_.md.masterChanging(domain_.pointv.index(m[0], m[1], m[2]));
    const int from = v.or_;
    OrientationGrid& old = domain_.point(from);
    const auto oldCells = cellsInMaster(domain_, st_, from, m);
    for (const auto& c : oldCells) {
      const pointT& cell = old.cells(c[0], c[1], c[2]);
      if (cell.p == noPartId || isPlaceholder(ph_, cell.p) || !catalogue_.md.isLive(cell.p, cell.i)) continue;
      breakCandidate(catalogue_.md, domain_, st_, catalogue_.occupant(cell), true, anchors_);
    }
    std::vector<OldCell> kept;
    for (const auto& c : oldCells) {
      pointT& cell = old.cells(c[0], c[1], c[2]);
      kept.push_back({cellMiddle(domain_, from, c), cell.s, cell.c});
      catalogue_.md.cellChanging(old, cell);
      if (cell.p != noPartId && isPlaceholder(ph_, cell.p)) retireOccupant(catalogue_.md, cell);
      cell = pointT{};
    }
    v.or_ = static_cast<std::int8_t>(way);
    OrientationGrid& grid = domain_.point(way);
    int solid = 0;
    for (const auto& c : cellsInMaster(domain_, st_, way, m)) {
      pointT& cell = grid.cells(c[0], c[1], c[2]);
      if (cell.s != cellEmpty) continue;
      const auto mid = cellMiddle(domain_, way, c);
      const OldCell* source = nullptr;
      double best = 1e300;
      for (const OldCell& o : kept) {
        double d = 0;
        for (std::size_t a = 0; a < 3; ++a) d += (o.middle[a] - mid[a]) * (o.middle[a] - mid[a]);
        if (d < best) best = d, source = &o;
      }
      if (!source || source->s == cellEmpty || source->s == cellAirClaimed) continue;
      catalogue_.md.cellChanging(grid, cell);
      if (source->s == cellVoid) {
        cell.s = cellVoid;
        continue;
      }
      const bool tile = tileBefore(voxelInFront(domain_, way, c, m), way);
      makePlaceholder(catalogue_.md, tile ? ph_.tile : ph_.plate, cell, way, c[0], c[1], c[2]);
      cell.c = source->c;
      anchors_.push_back({c[0], c[1], c[2], way - 1});
      ++solid;
    }
    v.sPtCt = static_cast<std::uint8_t>(std::min(solid, 255));
    turned_.push_back(m);
  }

  // The voxels whose studs face a turned one take plates there where it is now built their way
  // (studs can enter it) and tiles where it is not.
  void faceTurned() {
    for (const auto& m : turned_)
      for (int way = 1; way <= 6; ++way) {
        const auto& d = kStudWay[static_cast<std::size_t>(way)];
        const std::array<int, 3> n{m[0] - 2 * d[0], m[1] - 2 * d[1], m[2] - 2 * d[2]};
        const pointvT* w = domain_.pointv.find(n[0], n[1], n[2]);
        if (!w || w->s != 1 || w->or_ != way) continue;  // its studs do not point at m
        const bool tile = tileBefore(&domain_.pointv(m[0], m[1], m[2]), way);
        OrientationGrid& grid = domain_.point(way);
        for (const auto& c : cellsInMaster(domain_, st_, way, n)) {
          if (voxelInFront(domain_, way, c, n) == nullptr) continue;
          pointT& cell = grid.cells(c[0], c[1], c[2]);
          if (cell.s != cellSolid || cell.p == noPartId || !catalogue_.md.isLive(cell.p, cell.i)) continue;
          // a tile part over a face that studs must enter goes back to tile placeholders first
          if (!tile && !isPlaceholder(ph_, cell.p) && catalogue_.md[cell.p].type == PartType::tile)
            breakCandidate(catalogue_.md, domain_, st_, catalogue_.occupant(cell), false, anchors_);
          const PartId want = tile ? ph_.tile : ph_.plate;
          if (isPlaceholder(ph_, cell.p) && cell.p != want) {
            catalogue_.md.cellChanging(grid, cell);
            convertPlaceholder(catalogue_.md, want, cell, way, c[0], c[1], c[2]);
            anchors_.push_back({c[0], c[1], c[2], way - 1});
          }
        }
      }
  }

  const std::vector<std::array<int, 4>>& anchors() const { return anchors_; }
  long turned() const { return static_cast<long>(turned_.size()); }

 private:
  RunCatalogue& catalogue_;
  DomainAndGrids& domain_;
  ConnectivityState& st_;
  PlaceholderIds ph_;
  std::vector<std::array<int, 4>> anchors_;
  std::vector<std::array<int, 3>> turned_;
};

}  // namespace

long rebuildLoose(RunState& run, ConnectivityState& st, PlacementScratch& scratch, LooseRebuildMemory& memory) {
  if (memory.tried.size() != run.pointv.raw().size()) memory.tried.assign(run.pointv.raw().size(), 0);
  // the master voxels that hold a cell of a loose part
  std::vector<std::uint8_t> loose(run.pointv.raw().size(), 0);
  std::vector<std::array<int, 3>> looseList;
  for (const piID& inst : disconnectedParts(run, st)) {
    if (!run.md.isLive(inst.p, inst.i) || inst.or_ < 1 || inst.or_ > 6) continue;
    const OrientationGrid& grid = run.point(inst.or_);
    for (const Pt& pt : rotationOf(run.md[inst.p].pa, inst.q % 10 - 1)) {
      const auto m = masterOf(run, grid, inst.x + pt.x(), inst.y + pt.y(), inst.z + pt.z());
      if (!m) continue;
      const pointvT& v = run.pointv((*m)[0], (*m)[1], (*m)[2]);
      const std::size_t n = run.pointv.index((*m)[0], (*m)[1], (*m)[2]);
      if (v.s != 1 || v.or_ < 1 || v.or_ > 6 || loose[n]) continue;
      loose[n] = 1;
      // the direction it is built in did not hold it
      memory.tried[n] |= directionBit(v.or_);
      looseList.push_back(*m);
    }
  }
  auto looseAt = [&](const std::array<int, 3>& m) {
    return run.pointv.inBounds(m[0], m[1], m[2]) && loose[run.pointv.index(m[0], m[1], m[2])] == 1;
  };
  const SidewaysHolders holders = placeableHolders(run).inside;

  // each face-joined region of loose voxels takes the direction in which its cells would hold
  // best to the held cells they touch
  LooseRebuild rebuild(run, run, st);
  std::vector<std::array<int, 3>> region, stack;
  for (const auto& start : looseList) {
    if (!looseAt(start)) continue;  // met in an earlier region
    region.clear();
    stack.assign(1, start);
    loose[run.pointv.index(start[0], start[1], start[2])] = 2;
    std::array<long, 7> score{}, tried{}, count{};
    while (!stack.empty()) {
      const auto m = stack.back();
      stack.pop_back();
      region.push_back(m);
      const int built = run.pointv(m[0], m[1], m[2]).or_;
      ++count[static_cast<std::size_t>(built)];
      // whether it was loose in each direction it would turn to
      const std::uint8_t mask = memory.tried[run.pointv.index(m[0], m[1], m[2])];
      for (int g = 1; g <= 6; ++g) tried[static_cast<std::size_t>(g)] += g != built && (mask & directionBit(g)) != 0;
      for (int way = 1; way <= 6; ++way) {
        const auto& d = kStudWay[static_cast<std::size_t>(way)];
        const std::array<int, 3> n{m[0] + 2 * d[0], m[1] + 2 * d[1], m[2] + 2 * d[2]};
        const pointvT* w = run.pointv.find(n[0], n[1], n[2]);
        if (!w || w->s != 1 || w->or_ < 1 || w->or_ > 6) continue;
        const std::uint8_t other = loose[run.pointv.index(n[0], n[1], n[2])];
        if (looseAt(n)) {
          loose[run.pointv.index(n[0], n[1], n[2])] = 2;
          stack.push_back(n);
        } else if (other == 0) {
          // only where the cells on both sides touch can a part of one hold the other, and side
          // by side only where a part of one colour can lie across both
          const SharedFace shared =
              sharedFace(run.md, run, st, m, built, n, w->or_, kAxisOf[static_cast<std::size_t>(way)]);
          if (shared.area == 0) continue;
          for (int g = 1; g <= 6; ++g) {
            const int weight = holdWeight(g, w->or_, way, holders);
            score[static_cast<std::size_t>(g)] += weight * (weight == kSideBySide ? shared.oneColour : shared.area);
          }
        }
      }
    }
    // the direction that holds best, upright on a tie, leaving out a direction most of the
    // voxels that would turn to it were loose in before; where the whole region is built that
    // way already its parts are what comes loose, not its direction, and it is left to the
    // repair iterations
    int way = 0;
    for (int g : gridsInUse(run, run.settings, GridOrder::upwardFirst)) {
      const auto k = static_cast<std::size_t>(g);
      const long turning = static_cast<long>(region.size()) - count[k];
      if (run.point(g).empty() || score[k] == 0 || 2 * tried[k] > turning) continue;
      if (way == 0 || score[k] > score[static_cast<std::size_t>(way)]) way = g;
    }
    if (way == 0 || count[static_cast<std::size_t>(way)] == static_cast<long>(region.size())) continue;
    for (const auto& m : region)
      if (run.pointv(m[0], m[1], m[2]).or_ != way) rebuild.turn(m, way);
  }
  if (rebuild.turned() == 0) return 0;
  rebuild.faceTurned();
  // master voxels changed direction and cells became empty: the anchor indices are taken anew
  scratch.mastersChanged();

  // the freed cells are rebuilt with bricks, plates and tiles
  std::vector<PartId> boxes, tiles;
  for (PartId id : priorityParts(run)) {
    const Placer placer = placerOf(run, id);
    if (placer == Placer::box) boxes.push_back(id);
    else if (placer == Placer::tile) tiles.push_back(id);
  }
  // by grid, in layer then scan order
  std::array<std::vector<std::array<int, 3>>, 6> byGrid;
  for (const auto& a : rebuild.anchors()) byGrid[static_cast<std::size_t>(a[3])].push_back({a[0], a[1], a[2]});
  for (auto& cells : byGrid) {
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return std::tie(a[1], a[0], a[2]) < std::tie(b[1], b[0], b[2]); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
  }
  for (PartId id : boxes)
    for (int g = 1; g <= 6; ++g) replaceNAt(run, id, run.point(g), byGrid[static_cast<std::size_t>(g - 1)]);
  for (const auto& a : rebuild.anchors())
    for (PartId id : tiles) replaceTi(run, scratch, id, run.point(a[3] + 1), a[0], a[1], a[2]);
  return rebuild.turned();
}

PlacementUndo::~PlacementUndo() {
  if (md_ && md_->listener() == this) md_->listen(nullptr);
}

void PlacementUndo::keep(RunCatalogue& catalogue, const DomainAndGrids& domain) {
  if (md_ && md_ != &catalogue.md && md_->listener() == this) md_->listen(nullptr);
  md_ = &catalogue.md;
  domain_ = &domain;
  md_->listen(this);
  forget();
  for (int g = 1; g <= 6; ++g) cells_[static_cast<std::size_t>(g - 1)].sizeFor(domain.point(g).cells.raw().size());
  masters_.sizeFor(domain.pointv.raw().size());
  counts_.resize(md_->size());
  for (std::size_t p = 0; p < counts_.size(); ++p) counts_[p] = md_->count(static_cast<PartId>(p));
}

void PlacementUndo::forget() {
  for (auto& grid : cells_) grid.forget();
  masters_.forget();
  retired_.clear();
}

std::size_t PlacementUndo::changedCells() const {
  std::size_t n = 0;
  for (const auto& grid : cells_) n += grid.before.size();
  return n;
}

void PlacementUndo::cellChanging(const OrientationGrid& grid, const pointT& cell) {
  const std::vector<pointT>& cells = grid.cells.raw();
  assert(&domain_->point(grid.id) == &grid && &cell >= cells.data() && &cell < cells.data() + cells.size());
  const auto k = static_cast<std::size_t>(&cell - cells.data());
  Noted<pointT>& noted = cells_[static_cast<std::size_t>(grid.id - 1)];
  if (noted.first(k)) noted.before.emplace_back(k, cell);
}

void PlacementUndo::masterChanging(std::size_t index) {
  if (masters_.first(index)) masters_.before.emplace_back(index, domain_->pointv.raw()[index]);
}

void PlacementUndo::retiring(PartId p, std::int32_t i) {
  // an instance made since the keep is dropped by the restore anyway
  if (static_cast<std::size_t>(p) < counts_.size() && i < counts_[static_cast<std::size_t>(p)])
    retired_.emplace_back(p, i);
}

void PlacementUndo::restore(RunCatalogue& catalogue, DomainAndGrids& domain, PlacementScratch& scratch) {
  if (!md_) return;
  assert(md_ == &catalogue.md && domain_ == &domain);
  for (int g = 1; g <= 6; ++g) {
    std::vector<pointT>& cells = domain.point(g).cells.raw();
    for (const auto& [k, cell] : cells_[static_cast<std::size_t>(g - 1)].before) cells[k] = cell;
  }
  std::vector<pointvT>& masters = domain.pointv.raw();
  for (const auto& [k, master] : masters_.before) masters[k] = master;
  // instances made since are dropped (parts interned since keep none), those retired since live
  // again
  for (std::size_t p = 0; p < catalogue.md.size(); ++p) {
    Placements& placed = catalogue.md.placements(static_cast<PartId>(p));
    const std::size_t count = p < counts_.size() ? static_cast<std::size_t>(counts_[p]) : 0;
    if (placed.size() > count) placed.resize(count);
  }
  for (const auto& [p, i] : retired_) catalogue.md.placements(p)[static_cast<std::size_t>(i)].loc.v = true;
  forget();
  scratch.mastersChanged();
}

void layOverGrid(RunState& run, PlacementScratch& scratch, PartId id, OrientationGrid& grid, bool print, bool flip) {
  switch (partTypeRule(run.md[id].type).placer) {
    case Placer::box: replaceN(run, scratch, id, grid, print, flip); break;
    case Placer::offsets: replaceSlope(run, scratch, id, grid, print); break;
    case Placer::tile: replaceT(run, scratch, id, grid, print); break;
    default: break;
  }
}

long removeDisconnected(RunCatalogue& catalogue, DomainAndGrids& domain, const ConnectivityState& st,
                        PlacementScratch& scratch, int maxLength, FragmentChunks which) {
  // a chunk was kept when its members are not among the disconnected ones
  std::vector<std::uint8_t> kept;
  if (which == FragmentChunks::notKept) {
    kept.assign(st.con.size(), 1);
    for (std::uint32_t n : st.disconnected) kept[n] = 0;
  }
  const std::size_t chains = st.chainStart.empty() ? 0 : st.chainStart.size() - 1;
  long retired = 0;
  for (std::size_t c = 0; c < chains; ++c) {
    const std::uint32_t begin = st.chainStart[c], end = st.chainStart[c + 1];
    if (static_cast<long>(end - begin) > maxLength) continue;
    if (which == FragmentChunks::notKept && kept[st.chainMembers[begin]]) continue;
    for (std::uint32_t k = begin; k < end; ++k) {
      const piID id = st.idOf(catalogue, st.chainMembers[k]);
      if (id.or_ < 1 || id.or_ > 6) catalogue.md.retire(id.p, id.i);
      else retireAndMark(catalogue.md, domain, id, cellEmpty);
    }
    retired += end - begin;
  }
  // cells became empty again: the anchors near empty cells must be measured anew
  if (retired > 0) scratch.cellsEmptiedAgain();
  return retired;
}

}  // namespace kelvaro
