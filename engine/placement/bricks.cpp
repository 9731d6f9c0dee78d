#include "engine/placement/bricks.h"

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/colorvalidate.h"
#include "engine/base/format.h"
#include "engine/base/landscape_tables.h"
#include "engine/placement/scratch.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {
namespace {

PartId plateId(const RunCatalogue& catalogue) { return catalogue.md.find(platePlaceholder); }

// What the fit test reads besides the grid: the settings and the part's own rules.
struct FitRules {
  const RunState& run;
  PartId plate;
  PartId tile;
  bool validate;
  bool shellOnly;
  bool landscape;
  bool isBrick;
  bool excluded;
  int gridId;

  FitRules(const RunState& r, PartId part, int grid)
      : run(r),
        plate(plateId(r)),
        tile(r.md.find(tilePlaceholder)),
        validate(r.colorsValidated),
        shellOnly(r.settings.shellOnly),
        landscape(r.settings.landscape),
        isBrick(r.md[part].type == PartType::brick),
        excluded(r.md.name(part) == kLsExcludedPart),
        gridId(grid) {}
};

// One cell of a box test: adopt a colour while the colour is neutral, then fit the cell.
// Returns false when the cell does not fit (a cell outside the grid never fits).
inline bool fitCell(const Grid3<pointT>& cells, PartId plate, long a, long b, long c, bool adopt, int& colour) {
  const pointT* cell = cells.find(a, b, c);
  if (!cell) return false;
  if (adopt && colour == neutralColorPlaceholder && cell->c != neutralColorPlaceholder) colour = cell->c;
  return cell->p == plate && (cell->c == neutralColorPlaceholder || cell->c == colour);
}

// The cells of a box inside the grid (b along the first axis, h plates, w along the third), in
// the order of fitCell's loops: height outermost, then the first axis, each row of w cells
// contiguous in the grid. Stops at the first cell that does not fit.
inline bool rowsFit(const Grid3<pointT>& cells, PartId plate, int mx, int my, int mz, int nb, int nh, int nw,
                    bool adopt, int& colour) {
  const pointT* raw = cells.raw().data();
  for (int h = 0; h < nh; ++h)
    for (int b = 0; b < nb; ++b) {
      const pointT* row = raw + cells.index(mx + b, my + h, mz);
      for (int w = 0; w < nw; ++w) {
        const pointT& cell = row[w];
        if (adopt && colour == neutralColorPlaceholder && cell.c != neutralColorPlaceholder) colour = cell.c;
        if (!(cell.p == plate && (cell.c == neutralColorPlaceholder || cell.c == colour))) return false;
      }
    }
  return true;
}

// Whether every cell of the m x m square of plates my .. my + nh - 1 at the anchor (inside the
// grid) holds a plate placeholder, top plate first.
inline bool placeholdersIn(const Grid3<pointT>& cells, PartId plate, int mx, int my, int mz, int m, int nh) {
  const pointT* raw = cells.raw().data();
  for (int h = nh; h-- > 0;)
    for (int b = 0; b < m; ++b) {
      const pointT* row = raw + cells.index(mx + b, my + h, mz);
      for (int w = 0; w < m; ++w)
        if (row[w].p != plate) return false;
    }
  return true;
}

// Whether every cell of a block inside the grid (first index mx + [b0, b1), third mz + [w0, w1),
// plates my .. my + nh - 1) holds a plate placeholder, neutral or of colour `colour`; the top
// plate is tested first.
inline bool cellsFit(const Grid3<pointT>& cells, PartId plate, int colour, int mx, int my, int mz, int b0, int b1,
                     int w0, int w1, int nh) {
  const pointT* raw = cells.raw().data();
  for (int h = nh; h-- > 0;)
    for (int b = b0; b < b1; ++b) {
      const pointT* row = raw + cells.index(mx + b, my + h, mz);
      for (int w = w0; w < w1; ++w)
        if (!(row[w].p == plate && (row[w].c == neutralColorPlaceholder || row[w].c == colour))) return false;
    }
  return true;
}

// `colourIfNone`: the colour is wanted even when neither box fits (placers only read it to place)
BoxFit fitBox(const FitRules& r, ColorMemo& memo, const Grid3<pointT>& cells, int mx, int my, int mz, int x, int y,
              int z, bool colourIfNone = true) {
  BoxFit fit;
  const pointT* anchor = cells.find(mx, my, mz);
  if (!anchor) return fit;
  int colour = anchor->c;
  fit.color = colour;
  if (r.validate && !memo.valid(colour)) return fit;
  if (r.landscape) {
    if (r.isBrick && colour == lsInteriorColorPlaceholder) return fit;
    if (r.excluded) return fit;
    if (r.isBrick && colour != lsColumnColorPlaceholder && r.gridId == 5) {
      int e = lsElevationAt(r.run, mx, mz);
      if (my > e - lsThickness - 4) return fit;
    }
  }
  if (long(mx) + std::max(x, z) <= cells.len0() && long(my) + y <= cells.len1() &&
      long(mz) + std::max(x, z) <= cells.len2()) {
    // both boxes lie inside the grid: no bounds checks
    bool freex = false, freez = false;
    const int m = std::min(x, z);
    if (!colourIfNone && !placeholdersIn(cells, r.plate, mx, my, mz, m, y)) {
      // a cell both boxes cover holds no plate placeholder: neither box fits, whatever colour
      // the tests would have taken
      return fit;
    }
    if (colour != neutralColorPlaceholder) {
      // A coloured anchor adopts no colour: each cell fits when it holds a plate placeholder,
      // neutral or of the anchor's colour, whatever the order of the tests. So the square both
      // boxes cover is tested once, first, and each box's own part after it, top plate first
      // (the anchor's own plate holds placeholder runs long enough for a box, or the scan would
      // not have asked).
      if (cellsFit(cells, r.plate, colour, mx, my, mz, 0, m, 0, m, y)) {
        freex = x >= z ? cellsFit(cells, r.plate, colour, mx, my, mz, m, x, 0, z, y)
                       : cellsFit(cells, r.plate, colour, mx, my, mz, 0, x, m, z, y);
        freez = z >= x ? cellsFit(cells, r.plate, colour, mx, my, mz, m, z, 0, x, y)
                       : cellsFit(cells, r.plate, colour, mx, my, mz, 0, z, m, x, y);
      }
    } else {
      // a neutral anchor takes the colour of the first coloured cell met: the tests in their
      // own order, row by row
      freex = rowsFit(cells, r.plate, mx, my, mz, x, y, z, !r.shellOnly, colour);
      freez = rowsFit(cells, r.plate, mx, my, mz, z, y, x, true, colour);
    }
    fit.color = colour;
    if (r.validate && !memo.valid(colour)) return fit;
    fit.freex = freex;
    fit.freez = freez;
    return fit;
  }
  // unturned box: x along the first axis, z along the third; height outermost
  bool freex = true;
  for (int h = 0; h < y && freex; ++h)
    for (int b = 0; b < x && freex; ++b)
      for (int w = 0; w < z; ++w)
        if (!fitCell(cells, r.plate, long(mx) + b, long(my) + h, long(mz) + w, !r.shellOnly, colour)) {
          freex = false;
          break;
        }
  // turned box, continuing with the colour the unturned test left
  bool freez = true;
  for (int h = 0; h < y && freez; ++h)
    for (int b = 0; b < z && freez; ++b)
      for (int w = 0; w < x; ++w)
        if (!fitCell(cells, r.plate, long(mx) + b, long(my) + h, long(mz) + w, true, colour)) {
          freez = false;
          break;
        }
  fit.color = colour;
  if (r.validate && !memo.valid(colour)) return fit;
  fit.freex = freex;
  fit.freez = freez;
  return fit;
}

struct BoxExtents {
  int x = 0, y = 0, z = 0;
  bool usable() const { return x > 0 && y > 0 && z > 0; }
};
BoxExtents boxOf(const PartDef& rec) {
  return {static_cast<int>(rec.x), static_cast<int>(rec.y), static_cast<int>(rec.z)};
}

// Places one box: the instance with its reference point and top flag, its colour, its cells.
void placeBox(PartTable& md, const PartDef& rec, PartId partId, OrientationGrid& point, int mx, int my, int mz, int ex,
              int ey, int ez, int code, int gridId, int colour) {
  Placement placed;
  partInstance& inst = placed.loc;
  inst.top = isTopN(point, mx, my, mz, ex, ey, ez);
  inst.x = mx + (ex - 1) / 2.0;
  inst.y = my + ey - 1;
  inst.z = mz + (ez - 1) / 2.0;
  inst.or_ = code;
  inst.t = rec.type;
  inst.v = true;
  placed.c = colour;
  placed.anchor = updatePosition(md, mx, my, mz, partId, ex, ey, ez, point, code, gridId);
  md.placements(partId).push_back(placed);
}

// What a cell beside a seam holds: nothing to tie (empty, outside), a placeholder (the part that
// will take it is not known yet) or a placed part.
inline bool placedPart(const pointT* cell, PartId plate, PartId tile) {
  return cell && cell->s == cellSolid && cell->p >= 0 && cell->p != plate && cell->p != tile;
}

// The sides of a box (extents as placed) that continue a seam of the layer below or above it:
// the placed parts under (or over) the box on both sides of the side's plane meet there and none
// of them reaches across it, while the box itself reaches across no seam along that axis. Bit
// 2d + k: axis d (0 the first, 1 the third), k 0 the low side, 1 the high side.
unsigned seamSides(const Grid3<pointT>& cells, PartId plate, PartId tile, int mx, int my, int mz, int ex, int ey,
                   int ez) {
  const int layers[2] = {my - 1, my + ey};
  // two placed parts that meet between cells p and q: +1 one part, -1 two, 0 unknown
  auto meet = [&](const pointT* p, const pointT* q) {
    if (!placedPart(p, plate, tile) || !placedPart(q, plate, tile)) return 0;
    return p->p == q->p && p->i == q->i ? 1 : -1;
  };
  unsigned sides = 0;
  for (int d = 0; d < 2; ++d) {
    const int n = d == 0 ? ex : ez, m = d == 0 ? ez : ex;  // extent along d, and the other
    const int u0 = d == 0 ? mx : mz, t0 = d == 0 ? mz : mx;
    auto cell = [&](int u, int layer, int t) { return d == 0 ? cells.find(u, layer, t) : cells.find(t, layer, u); };
    // a box that reaches across a seam under or over it ties the parts on both sides
    bool bridges = false;
    for (int u = u0; u < u0 + n - 1 && !bridges; ++u)
      for (const int layer : layers)
        for (int t = t0; t < t0 + m && !bridges; ++t) bridges = meet(cell(u, layer, t), cell(u + 1, layer, t)) < 0;
    if (bridges) continue;
    for (int k = 0; k < 2; ++k) {
      const int u = k == 0 ? u0 - 1 : u0 + n - 1;
      bool seam = false, tied = false;
      for (const int layer : layers)
        for (int t = t0; t < t0 + m && !tied; ++t) {
          const int j = meet(cell(u, layer, t), cell(u + 1, layer, t));
          tied = j > 0;
          seam = seam || j < 0;
        }
      if (seam && !tied) sides |= 1u << (2 * d + k);
    }
  }
  return sides;
}

// Places the preferred box at an anchor when it fits; true when something was placed. With
// `crossSeams` a box that would continue a seam does not fit: the other turn is tried.
bool placeAt(PartTable& md, const PartDef& rec, PartId partId, OrientationGrid& point, const FitRules& rules,
             ColorMemo& memo, const BoxExtents& box, int mx, int my, int mz, bool unturnedFirst, int codeUnturned,
             int codeTurned, int gridId, bool crossSeams = false) {
  BoxFit fit = fitBox(rules, memo, point.cells, mx, my, mz, box.x, box.y, box.z, false);
  if (crossSeams) {
    const Grid3<pointT>& cells = point.cells;
    fit.freex = fit.freex && !seamSides(cells, rules.plate, rules.tile, mx, my, mz, box.x, box.y, box.z);
    fit.freez = fit.freez && !seamSides(cells, rules.plate, rules.tile, mx, my, mz, box.z, box.y, box.x);
  }
  bool unturned = unturnedFirst ? fit.freex : (!fit.freez && fit.freex);
  bool turned = unturnedFirst ? (!fit.freex && fit.freez) : fit.freez;
  if (unturned) {
    placeBox(md, rec, partId, point, mx, my, mz, box.x, box.y, box.z, codeUnturned, gridId, fit.color);
    return true;
  }
  if (turned) {
    placeBox(md, rec, partId, point, mx, my, mz, box.z, box.y, box.x, codeTurned, gridId, fit.color);
    return true;
  }
  return false;
}

struct ScanPlan {
  int step = 1;      // layer step
  int layerEnd = 0;  // layers below this
  bool flip = false;
  int codeUnturned = 0, codeTurned = 0;
  int recordedGrid = 0;  // grid id written into every placed id
  bool crossSeams = false;
  const std::vector<std::uint8_t>* layers = nullptr;  // when given, only the layers marked
};

// The grid scan shared by replaceN and replaceNSkin. Only cells that hold a plate placeholder
// can anchor a box, so each layer walks its placeholder cells in scan order: ascending layers
// mx 0..Dx then mz 0..Dz, descending layers mx Dx..1 then mz Dz..1.
void scanBoxes(RunState& run, PlateAnchorIndex& index, PartId partId, OrientationGrid& point, const ScanPlan& plan) {
  const PartDef& rec = run.md[partId];
  const BoxExtents box = boxOf(rec);
  if (!box.usable()) return;
  const FitRules rules(run, partId, point.id);
  if (rules.plate < 0) return;
  ColorMemo memo(run, partId);
  Grid3<pointT>& cells = point.cells;
  const int dx = cells.len0() - to, dz = cells.len2() - to;
  const int len2 = cells.len2();
  // The anchor keys of a layer hold every plate placeholder of the layer (and a placement never
  // makes one), so runs of consecutive keys bound the rows of placeholders a box can cover: the
  // unturned box needs z placeholders along the third axis from its anchor in its own row and,
  // when x > 1, in the next row; the turned box x of them. An anchor whose runs allow neither is
  // passed over: the fit test could only fail there.
  const std::uint32_t bx = static_cast<std::uint32_t>(box.x), bz = static_cast<std::uint32_t>(box.z);
  for (int my = 0; my < plan.layerEnd; my += plan.step) {
    if (plan.layers && !(*plan.layers)[static_cast<std::size_t>(my)]) continue;
    const bool ascending = plan.flip ? (my % 2 == 0) : (my % 2 == 1);
    std::vector<std::uint32_t>& keys = index.layer(run.md, point, my);
    // the runs as the layer's keys are now (kept from an earlier scan while they did not change)
    const PlateAnchorIndex::Runs& runs = index.runs(point, my);
    const std::vector<std::uint32_t>& rowRun = runs.row;
    const std::vector<std::uint32_t>& nextRun = runs.next;
    auto cannotFit = [&](std::size_t k) {
      const bool unturned = rowRun[k] >= bz && (bx == 1 || nextRun[k] >= bz);
      const bool turned = rowRun[k] >= bx && (bz == 1 || nextRun[k] >= bx);
      return !unturned && !turned;
    };
    bool dropped = false;
    auto visit = [&](std::uint32_t& key, int mx, int mz) {
      if (cells.atUnchecked(mx, my, mz).p != rules.plate) {
        key = kDeadKey;
        dropped = true;
        return;
      }
      if (placeAt(run.md, rec, partId, point, rules, memo, box, mx, my, mz, ascending, plan.codeUnturned,
                  plan.codeTurned, plan.recordedGrid, plan.crossSeams)) {
        key = kDeadKey;
        dropped = true;
      }
    };
    if (ascending) {
      const std::uint32_t need = std::min(bx, bz);
      for (std::size_t k = 0; k < keys.size(); ++k) {
        if (rowRun[k] < need) {
          // neither box fits at k, nor at the keys after it in the same run, whose runs are
          // shorter still: all are passed over as cannotFit would
          k += rowRun[k] - 1;
          continue;
        }
        if (keys[k] == kDeadKey) continue;
        const int mx = static_cast<int>(keys[k] / len2), mz = static_cast<int>(keys[k] % len2);
        if (mx > dx) break;
        if (mz > dz || cannotFit(k)) continue;
        visit(keys[k], mx, mz);
      }
    } else {
      for (std::size_t k = keys.size(); k-- > 0;) {
        if (keys[k] == kDeadKey) continue;
        const int mx = static_cast<int>(keys[k] / len2), mz = static_cast<int>(keys[k] % len2);
        if (mx < 1) break;
        if (mx > dx || mz > dz || mz < 1 || cannotFit(k)) continue;
        visit(keys[k], mx, mz);
      }
    }
    if (dropped) {
      std::erase(keys, kDeadKey);
      index.touch(point, my);
    }
  }
}

}  // namespace

// ---- colour memo ----------------------------------------------------------------------------

ColorMemo::ColorMemo(const RunState& run, PartId part)
    : run_(run), part_(part), flat_(static_cast<std::size_t>(kHigh - kLow), -1) {}

bool ColorMemo::lookUp(int color) {
  // by part id: the same answers as by part number, without looking the number up
  if (color >= kLow && color < kHigh) {
    std::int8_t& slot = flat_[static_cast<std::size_t>(color - kLow)];
    slot = colorValidate(run_, part_, color) ? 1 : 0;
    return slot == 1;
  }
  auto it = memo_.find(color);
  if (it != memo_.end()) return it->second;
  bool ok = colorValidate(run_, part_, color);
  memo_.emplace(color, ok);
  return ok;
}

// ---- the fit test and the placement ---------------------------------------------------------

BoxFit isFree(const RunState& run, int mx, int my, int mz, int x, int y, int z, const OrientationGrid& point,
              PartId part) {
  const FitRules rules(run, part, point.id);
  ColorMemo memo(run, part);
  return fitBox(rules, memo, point.cells, mx, my, mz, x, y, z);
}

bool isTopN(const OrientationGrid& point, int mx, int my, int mz, int x, int y, int z) {
  for (int h = 0; h < y; ++h)
    for (int b = 0; b < x; ++b)
      for (int w = 0; w < z; ++w) {
        const pointT* above = point.cells.find(long(mx) + b, long(my) + h + 1, long(mz) + w);
        if (above && above->s == cellEmpty) return true;
      }
  return false;
}

piID updatePosition(PartTable& md, int mx, int my, int mz, PartId part, int x, int y, int z, OrientationGrid& point,
                    int q, int or_) {
  const piID pi{part, md.count(part), mx, my, mz, q, or_};
  for (int h = 0; h < y; ++h)
    for (int b = 0; b < x; ++b)
      for (int w = 0; w < z; ++w) {
        pointT* cell = point.cells.find(long(mx) + b, long(my) + h, long(mz) + w);
        if (!cell) continue;
        md.cellChanging(point, *cell);
        // the covered placeholder is retired in its own record
        retireOccupant(md, *cell);
        cell->p = part;
        cell->i = pi.i;
      }
  return pi;
}

bool isPlaceholderPart(const RunCatalogue& catalogue, PartId part) {
  const std::string& name = catalogue.md.name(part);
  return name == platePlaceholder || name == tilePlaceholder;
}

bool isPlaceablePart(const RunCatalogue& catalogue, PartId part) {
  return catalogue.md[part].a && !isPlaceholderPart(catalogue, part);
}

namespace {
// Whether a pass over the grids in use ends with this grid (6 when SNOT builds upside down too,
// else 5).
bool isLastGridOfPass(const RunState& run, int gridId) { return gridId == gridsInUse(run, run.settings).back(); }
}  // namespace

void reportPlacement(RunState& run, PartId partId, int gridId) {
  const std::int32_t placed = run.md.count(partId);
  if (placed <= 0 || !isLastGridOfPass(run, gridId)) return;
  run.out.write("Placed " + formatNumber(placed) + " of part " + run.md.name(partId) + " " + run.md[partId].n + "\n");
  run.partsPlaced[1] += 1;
}

void replaceN(RunState& run, PlacementScratch& scratch, PartId part, OrientationGrid& point, bool print, bool flip) {
  if (point.empty() || isPlaceholderPart(run, part)) return;
  const int dy = point.cells.len1() - to;
  ScanPlan plan;
  if (run.settings.brickMode) {
    plan.step = 3;
    plan.layerEnd = dy - 2;
  } else {
    plan.step = 1;
    plan.layerEnd = dy;
  }
  plan.flip = flip;
  plan.codeUnturned = rd[static_cast<std::size_t>(point.id - 1)][3];
  plan.codeTurned = rd[static_cast<std::size_t>(point.id - 1)][2];
  plan.recordedGrid = point.id;
  scanBoxes(run, scratch.plateAnchors, part, point, plan);
  if (print && !run.settings.landscape) reportPlacement(run, part, point.id);
}

void replaceNAt(RunState& run, PartId part, OrientationGrid& point, std::span<const std::array<int, 3>> cells) {
  if (point.empty() || cells.empty() || isPlaceholderPart(run, part)) return;
  const FitRules rules(run, part, point.id);
  if (rules.plate < 0) return;
  const PartDef& rec = run.md[part];
  const BoxExtents box = boxOf(rec);
  if (!box.usable()) return;
  ColorMemo memo(run, part);
  const int codeUnturned = rd[static_cast<std::size_t>(point.id - 1)][3];
  const int codeTurned = rd[static_cast<std::size_t>(point.id - 1)][2];
  auto visit = [&](const std::array<int, 3>& c) {
    const pointT* anchor = point.cells.find(c[0], c[1], c[2]);
    if (!anchor || anchor->p != rules.plate) return;
    placeAt(run.md, rec, part, point, rules, memo, box, c[0], c[1], c[2], c[1] % 2 == 1, codeUnturned, codeTurned,
            point.id);
  };
  // layer by layer: odd layers ascend, even ones descend, as the scan walks them
  for (std::size_t begin = 0; begin < cells.size();) {
    std::size_t end = begin;
    while (end < cells.size() && cells[end][1] == cells[begin][1]) ++end;
    if (cells[begin][1] % 2 == 1)
      for (std::size_t k = begin; k < end; ++k) visit(cells[k]);
    else
      for (std::size_t k = end; k-- > begin;) visit(cells[k]);
    begin = end;
  }
}

void replaceNi(RunState& run, PartId part, OrientationGrid& point, int mx, int my, int mz) {
  if (my % 3 != 0 || point.empty() || isPlaceholderPart(run, part)) return;
  const pointT* anchor = point.cells.find(mx, my, mz);
  const FitRules rules(run, part, point.id);
  if (!anchor || rules.plate < 0 || anchor->p != rules.plate) return;
  const PartDef& rec = run.md[part];
  const BoxExtents box = boxOf(rec);
  if (!box.usable()) return;
  ColorMemo memo(run, part);
  placeAt(run.md, rec, part, point, rules, memo, box, mx, my, mz, true, rd[static_cast<std::size_t>(point.id - 1)][3],
          rd[static_cast<std::size_t>(point.id - 1)][2], point.id);
}

void replaceNSkin(RunState& run, PlacementScratch& scratch, PartId part, const std::array<int, 5>& pu) {
  OrientationGrid& point = run.point(5);
  if (point.empty() || isPlaceholderPart(run, part)) return;
  ScanPlan plan;
  plan.step = 1;
  plan.layerEnd = point.cells.len1() - to;
  plan.flip = false;
  plan.codeUnturned = pu[3];
  plan.codeTurned = pu[2];
  plan.recordedGrid = 5;
  scanBoxes(run, scratch.plateAnchors, part, point, plan);
  reportPlacement(run, part, 5);
}

namespace {

// A live box of a grid: its instance, its anchor and its extents as placed.
struct PlacedBox {
  PartId part;
  std::int32_t i;
  int mx, my, mz, ex, ey, ez;
};

// The boxes the tie step lays again: the parts it may lay and the grid it works in.
class TieBoxes {
 public:
  TieBoxes(const RunState& run, std::span<const PartId> parts, const OrientationGrid& point)
      : run_(run), point_(point), box_(run.md.size(), 0) {
    for (PartId id : parts) box_[static_cast<std::size_t>(id)] = 1;
  }
  // the live box of one of the parts in this grid that instance (p, i) is, if it is one
  std::optional<PlacedBox> of(PartId p, std::int32_t i) const {
    if (p < 0 || static_cast<std::size_t>(p) >= box_.size() || !box_[static_cast<std::size_t>(p)]) return {};
    const Placements& placed = run_.md.placements(p);
    if (i < 0 || static_cast<std::size_t>(i) >= placed.size()) return {};
    const Placement& pl = placed[static_cast<std::size_t>(i)];
    if (!pl.loc.v || pl.anchor.or_ != point_.id) return {};
    const BoxExtents box = boxOf(run_.md[p]);
    const bool turned = pl.anchor.q == rd[static_cast<std::size_t>(point_.id - 1)][2];
    return PlacedBox{
        p, i, pl.anchor.x, pl.anchor.y, pl.anchor.z, turned ? box.z : box.x, box.y, turned ? box.x : box.z};
  }
  // the box that occupies a cell, if one of the parts does
  std::optional<PlacedBox> at(long a, long b, long c) const {
    const pointT* cell = point_.cells.find(a, b, c);
    if (!cell || cell->s != cellSolid) return {};
    return of(cell->p, cell->i);
  }

 private:
  const RunState& run_;
  const OrientationGrid& point_;
  std::vector<std::uint8_t> box_;  // per part id: one of the parts
};

// The boxes to lay again in one round: every box of `seeds` that continues a seam, with the boxes
// beside it across that seam in its own layers, so that a part reaching across can take their
// place. A group is taken only when none of its boxes lies directly on or under a box taken
// already: the layers around a freed group stay as they are, so the parts laid there see the
// seams they have to cross.
std::vector<PlacedBox> boxesToLayAgain(const TieBoxes& boxes, const Grid3<pointT>& cells, const PlaceholderIds& ids,
                                       const InstanceSet& seeds) {
  std::vector<PlacedBox> starts;
  for (std::uint64_t key : seeds)
    if (auto b = boxes.of(static_cast<PartId>(key >> 32), static_cast<std::int32_t>(key & 0xffffffffu)))
      starts.push_back(*b);
  // lowest layer first, in a fixed order
  std::sort(starts.begin(), starts.end(), [](const PlacedBox& a, const PlacedBox& b) {
    return std::tie(a.my, a.mx, a.mz, a.part, a.i) < std::tie(b.my, b.mx, b.mz, b.part, b.i);
  });
  InstanceSet taken;
  auto nextToTaken = [&](const PlacedBox& b) {
    for (const int layer : {b.my - 1, b.my + b.ey})
      for (int u = 0; u < b.ex; ++u)
        for (int w = 0; w < b.ez; ++w)
          if (auto o = boxes.at(b.mx + u, layer, b.mz + w); o && taken.count(instanceKey(o->part, o->i))) return true;
    return false;
  };
  std::vector<PlacedBox> chosen, group;
  auto inGroup = [&](const PlacedBox& o) {
    return std::any_of(group.begin(), group.end(), [&](const PlacedBox& g) { return g.part == o.part && g.i == o.i; });
  };
  for (const PlacedBox& b : starts) {
    if (taken.count(instanceKey(b.part, b.i))) continue;
    const unsigned sides = seamSides(cells, ids.plate, ids.tile, b.mx, b.my, b.mz, b.ex, b.ey, b.ez);
    if (!sides) continue;
    group.assign(1, b);
    for (unsigned bit = 0; bit < 4; ++bit) {
      if (!(sides & (1u << bit))) continue;
      const bool first = bit < 2, low = bit % 2 == 0;
      for (int h = 0; h < b.ey; ++h)
        for (int t = 0; t < (first ? b.ez : b.ex); ++t) {
          const int a = first ? (low ? b.mx - 1 : b.mx + b.ex) : b.mx + t;
          const int c = first ? b.mz + t : (low ? b.mz - 1 : b.mz + b.ez);
          if (auto o = boxes.at(a, b.my + h, c); o && !inGroup(*o)) group.push_back(*o);
        }
    }
    const bool free = std::none_of(group.begin(), group.end(), [&](const PlacedBox& g) {
      return taken.count(instanceKey(g.part, g.i)) || nextToTaken(g);
    });
    if (!free) continue;
    for (const PlacedBox& g : group) {
      taken.insert(instanceKey(g.part, g.i));
      chosen.push_back(g);
    }
  }
  return chosen;
}

// Makes the cells of the boxes plate placeholders again (the anchor index picks them up from the
// placeholder's placements).
void freeBoxes(PartTable& md, const PlaceholderIds& ids, OrientationGrid& point, const std::vector<PlacedBox>& boxes) {
  for (const PlacedBox& b : boxes) {
    md.retire(b.part, b.i);
    for (int h = 0; h < b.ey; ++h)
      for (int u = 0; u < b.ex; ++u)
        for (int w = 0; w < b.ez; ++w) {
          const int mx = b.mx + u, my = b.my + h, mz = b.mz + w;
          makePlaceholder(md, ids.plate, point.cells.atUnchecked(mx, my, mz), point.id, mx, my, mz);
        }
  }
}

}  // namespace

void tieSeams(RunState& run, PlacementScratch& scratch, std::span<const PartId> parts, OrientationGrid& point,
              const InstanceSet& loose) {
  if (point.empty() || loose.empty()) return;
  const PlaceholderIds ids = placeholderIds(run.md);
  const TieBoxes boxes(run, parts, point);
  // the layers a freed box lies in, and those a brick anchored below could reach them from
  std::vector<std::uint8_t> layers(static_cast<std::size_t>(point.cells.len1()), 0);
  ScanPlan plan;
  plan.layerEnd = point.cells.len1() - to;
  plan.codeUnturned = rd[static_cast<std::size_t>(point.id - 1)][3];
  plan.codeTurned = rd[static_cast<std::size_t>(point.id - 1)][2];
  plan.recordedGrid = point.id;
  plan.layers = &layers;
  int reach = 0;
  for (PartId id : parts) reach = std::max(reach, boxOf(run.md[id]).y - 1);
  // the loose boxes start groups, and later the boxes laid again that crossed: a box laid where
  // nothing crossing fitted would only be given back
  InstanceSet seeds = loose;
  for (int round = 0; round < kTieRounds; ++round) {
    const std::vector<PlacedBox> freed = boxesToLayAgain(boxes, point.cells, ids, seeds);
    if (freed.empty()) return;
    freeBoxes(run.md, ids, point, freed);
    scratch.partsTakenAway();
    std::fill(layers.begin(), layers.end(), 0);
    for (const PlacedBox& b : freed)
      for (int my = std::max(0, b.my - reach); my < b.my + b.ey; ++my) layers[static_cast<std::size_t>(my)] = 1;
    // first only what crosses the seams, then whatever fits
    plan.crossSeams = true;
    for (PartId id : parts) {
      const std::size_t before = run.md.placements(id).size();
      scanBoxes(run, scratch.plateAnchors, id, point, plan);
      for (std::size_t i = before; i < run.md.placements(id).size(); ++i)
        seeds.insert(instanceKey(id, static_cast<std::int32_t>(i)));
    }
    plan.crossSeams = false;
    for (PartId id : parts) scanBoxes(run, scratch.plateAnchors, id, point, plan);
  }
}

void brickTransform(PartTable& md, OrientationGrid& point) {
  if (point.empty()) return;
  const PartId plate = md.intern(platePlaceholder);
  Grid3<pointT>& cells = point.cells;
  const int g = point.id;
  const int dx = cells.len0() - to, dy = cells.len1() - to, dz = cells.len2() - to;
  for (int my = 0; my < dy - 2; my += 3)
    for (int mx = 0; mx < dx; ++mx)
      for (int mz = 0; mz < dz; ++mz) {
        pointT* band[3] = {&cells.atUnchecked(mx, my, mz), &cells.atUnchecked(mx, my + 1, mz),
                           &cells.atUnchecked(mx, my + 2, mz)};
        if (band[0]->s != cellSolid && band[1]->s != cellSolid && band[2]->s != cellSolid) continue;
        int colour = neutralColorPlaceholder;
        bool found = false;
        for (int i = 0; i < 3; ++i) {
          pointT& cell = *band[i];
          if (cell.s == cellEmpty || cell.s == cellVoid) {
            makePlaceholder(md, plate, cell, g, mx, my + i, mz);
          } else if (cell.c != neutralColorPlaceholder) {
            colour = cell.c;
            found = true;
          }
        }
        if (!found || colour < 0) colour = neutralColorPlaceholder;
        for (pointT* cell : band) cell->c = colour;
      }
}

}  // namespace kelvaro
