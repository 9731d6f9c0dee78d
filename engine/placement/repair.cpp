#include "engine/placement/repair.h"

#include <algorithm>
#include <string>

#include "engine/base/grid_memory.h"
#include "engine/base/helpers.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/scratch.h"
#include "engine/placement/snot.h"
#include "engine/placement/templates.h"
#include "engine/placement/tiles.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

constexpr int kNeighbours[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};


bool activeOf(const RunState& run, PartId id, PartType type) {
  const PartDef& rec = run.md[id];
  return rec.a && rec.type == type && !isPlaceholderPart(run, id);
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

// Breaks one candidate into placeholders of its kind; the cells of `inst` become anchors.
void breakCandidate(RunState& run, ConnectivityState& st, const piID& cand, bool isInst, std::vector<std::array<int, 4>>& anchors) {
  const bool tile = run.md[cand.p].type == PartType::tile || run.md[cand.p].number == tilePlaceholder;
  const PartId kind = run.md.intern(tile ? tilePlaceholder : platePlaceholder);  // before references
  const PartDef& rec = run.md[cand.p];
  run.md.retire(cand.p, cand.i);
  if (cand.or_ < 1 || cand.or_ > 6) return;
  // only the candidate's own cells are rebuilt: a cell held by another part stays with it
  auto rebuild = [&](int gridId, long x, long y, long z) {
    pointT* cell = run.point(gridId).cells.find(x, y, z);
    if (!cell || cell->p != cand.p || cell->i != cand.i) return false;
    // the candidate is retired already; the cell keeps its state
    convertPlaceholder(run, kind, *cell, gridId, int(x), int(y), int(z));
    return true;
  };
  for (const Pt& pt : rotationOf(run.md[cand.p].pa, cand.q % 10 - 1)) {
    const long x = long(cand.x) + pt.x(), y = long(cand.y) + pt.y(), z = long(cand.z) + pt.z();
    if (rebuild(cand.or_, x, y, z) && isInst) anchors.push_back({int(x), int(y), int(z), cand.or_ - 1});
  }
  // a bracket also holds two cells of the sideways grid it faces: they become plate
  // placeholders again, or they would be left to a part that is gone
  if (rec.type == PartType::snotBracket && cand.or_ == 5) {
    const int quad = cand.q % 10 - 1;
    if (quad < 0 || quad > 3) return;
    const int faced = vsArr[4][static_cast<std::size_t>(quad)];
    auto v = masterOf(run, run.point(5), cand.x, cand.y + 3, cand.z);
    if (!v || run.point(faced).empty()) return;
    const auto axes = masterVoxelAxes(run, st, faced, *v);
    if (axes[0]->empty() || axes[1]->empty() || axes[2]->empty()) return;
    const int x0 = axes[0]->front(), y0 = axes[1]->front(), z0 = axes[2]->front();
    rebuild(faced, x0, y0 + 2, z0);
    rebuild(faced, x0 + 1, y0 + 2, z0);
  }
}

std::vector<std::array<int, 4>> breakAdjacents(RunState& run, ConnectivityState& st, const piID& inst,
                                               const DisconnectedSet& disc) {
  std::vector<std::array<int, 4>> anchors;
  if (inst.or_ < 1 || inst.or_ > 6) return anchors;
  const PartId plate = run.md.find(platePlaceholder), tile = run.md.find(tilePlaceholder);
  const Grid3<pointT>& cells = run.point(inst.or_).cells;
  std::vector<piID> candidates{inst};
  auto isCandidate = [&](PartId p, std::int32_t i) {
    return std::any_of(candidates.begin(), candidates.end(), [&](const piID& c) { return c.p == p && c.i == i; });
  };
  for (const Pt& pt : rotationOf(run.md[inst.p].pa, inst.q % 10 - 1))
    for (const auto& d : kNeighbours) {
      const pointT* cell = cells.find(long(inst.x) + pt.x() + d[0], long(inst.y) + pt.y() + d[1],
                                      long(inst.z) + pt.z() + d[2]);
      if (!cell) continue;
      const PartId p = cell->p;
      if (p == noPartId || p == plate || p == tile) continue;
      if ((p == inst.p && cell->i == inst.i) || isCandidate(p, cell->i) || disc.contains(p, cell->i)) continue;
      // a retired occupant (air claimed by a broken part) or a landscape object holds nothing
      if (!run.md.isLive(p, cell->i)) continue;
      candidates.push_back(run.occupant(*cell));
    }
  for (std::size_t k = 0; k < candidates.size(); ++k) breakCandidate(run, st, candidates[k], k == 0, anchors);
  return anchors;
}

}  // namespace

std::vector<std::array<int, 4>> breakPartAdjacents(RunState& run, ConnectivityState& st, const piID& inst) {
  DisconnectedSet disc(st);
  if (!run.md.isLive(inst.p, inst.i)) return {};
  return breakAdjacents(run, st, inst, disc);
}

void reconnect(RunState& run, ConnectivityState& st, PlacementScratch& scratch, int iteration) {
  const Settings& s = run.settings;
  const DisconnectedSet disc(st);
  const std::vector<piID> disconnected = disconnectedParts(run, st);
  const std::vector<PartId> parts = priorityParts(run);

  // break the disconnected instances and their neighbours
  std::vector<std::array<int, 4>> anchors;
  for (const piID& inst : disconnected) {
    if (!run.md.isLive(inst.p, inst.i)) continue;
    auto freed = breakAdjacents(run, st, inst, disc);
    anchors.insert(anchors.end(), freed.begin(), freed.end());
  }
  auto gridOf = [&](const std::array<int, 4>& a) -> OrientationGrid& { return run.point(a[3] + 1); };

  // corner plates first in brick mode
  const PartId corner = run.md.find("2420");
  if (s.brickMode && corner >= 0 && run.md[corner].a)
    for (const auto& a : anchors)
      for (PartId id : parts)
        if (activeOf(run, id, PartType::cPlate)) replaceSi(run, scratch, id, gridOf(a), a[0], a[1], a[2]);

  // every part at every freed anchor: which placer each part takes is decided once (a record's
  // activity and type do not change while parts are placed), parts that take none are left out
  enum class Placer { none, box, offset, tile };
  std::vector<std::pair<PartId, Placer>> placers;
  for (PartId id : parts) {
    Placer placer = Placer::none;
    if (s.brickMode) {
      if (activeOf(run, id, PartType::cBrick)) placer = Placer::offset;
    } else if (activeOf(run, id, PartType::plate)) {
      placer = Placer::box;
    } else if (activeOf(run, id, PartType::cPlate) || activeOf(run, id, PartType::wPlate)) {
      placer = Placer::offset;
    } else if (activeOf(run, id, PartType::tile)) {
      placer = Placer::tile;
    }
    if (placer != Placer::none) placers.emplace_back(id, placer);
  }
  for (const auto& a : anchors)
    for (const auto& [id, placer] : placers) {
      OrientationGrid& g = gridOf(a);
      if (placer == Placer::box) replaceNi(run, id, g, a[0], a[1], a[2]);
      else if (placer == Placer::offset) replaceSi(run, scratch, id, g, a[0], a[1], a[2]);
      else replaceTi(run, scratch, id, g, a[0], a[1], a[2]);
    }

  // bricks at the anchors in brick mode, last anchor first from the third iteration on
  if (s.brickMode) {
    auto tryBricks = [&](const std::array<int, 4>& a) {
      for (PartId id : parts)
        if (activeOf(run, id, PartType::brick)) replaceNi(run, id, gridOf(a), a[0], a[1], a[2]);
    };
    if (iteration <= 1)
      for (const auto& a : anchors) tryBricks(a);
    else
      for (auto it = anchors.rbegin(); it != anchors.rend(); ++it) tryBricks(*it);
  }

  // rescan the grids with the alternation flipped on odd iterations
  const bool flip = iteration % 2 == 1;
  std::vector<int> grids{5};
  if (s.doSNOT) {
    grids.insert(grids.end(), {1, 2, 3, 4});
    if (s.doUpsideDown) grids.push_back(6);
  }
  for (PartId id : parts) {
    if (s.brickMode) {
      if (activeOf(run, id, PartType::brick)) replaceN(run, scratch, id, run.point(5), false, flip);
      continue;
    }
    if (activeOf(run, id, PartType::plate)) {
      for (int g : grids) replaceN(run, scratch, id, run.point(g), false, flip);
    } else if (activeOf(run, id, PartType::cPlate) || activeOf(run, id, PartType::wPlate)) {
      for (int g : grids) replaceSlope(run, scratch, id, run.point(g), false);
    } else if (activeOf(run, id, PartType::tile)) {
      for (int g : grids) replaceT(run, scratch, id, run.point(g), false);
    }
  }
}

void removeDisconnected(RunState& run, const ConnectivityState& st, PlacementScratch& scratch, int maxLength) {
  const std::size_t chains = st.chainStart.empty() ? 0 : st.chainStart.size() - 1;
  for (std::size_t c = 0; c < chains; ++c) {
    const std::uint32_t begin = st.chainStart[c], end = st.chainStart[c + 1];
    if (static_cast<long>(end - begin) > maxLength) continue;
    for (std::uint32_t k = begin; k < end; ++k) {
      const piID id = st.idOf(run, st.chainMembers[k]);
      const PartDef& rec = run.md[id.p];
      run.md.retire(id.p, id.i);
      if (id.or_ < 1 || id.or_ > 6) continue;
      Grid3<pointT>& cells = run.point(id.or_).cells;
      for (const Pt& pt : rotationOf(rec.pa, id.q % 10 - 1))
        if (pointT* cell = cells.find(long(id.x) + pt.x(), long(id.y) + pt.y(), long(id.z) + pt.z()))
          cell->s = cellEmpty;
    }
  }
  // cells became empty again: the anchors near empty cells must be measured anew
  scratch.cellsEmptiedAgain();
}

}  // namespace kelvaro
