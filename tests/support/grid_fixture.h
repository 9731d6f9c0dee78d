#pragma once
// The grid fixture of the engine tests: a run whose grids are allocated and linked by the run's
// own allocateGrids and voxelStamp, with the cell helpers the voxel, placement and landscape
// tests share (GridRun), and on it a run laid out from ASCII layers for tests of the placers,
// the connectivity analysis and the cull (GridFixture).
//
// Layers are drawn with one row per first index (mx = row) and one character per third index
// (mz = column); `my` is the plate layer. Cell characters:
//   '.' leave the cell as it is (empty)      '#' neutral plate placeholder
//   't' neutral tile placeholder             'v' void cell     'a' air-claimed cell
//   a colour letter: plate placeholder of that colour (see colourOf)
//   'T' tile placeholder of colour 4 (red)
#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/catalog.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/placement/bricks.h"
#include "engine/placement/connectivity.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"
#include "support/testing.h"

namespace kelvaro::testing {

// Allocates the grids of a domain of domx x domy x domz studs as the run does (the run's
// settings say which: SNOT adds the sideways grids, upside-down the downward one) and links
// every allocated grid to its master voxels. The sideways grids are in use when made, as the
// voxelisation of a model with solid voxels leaves them.
inline void allocateLinkedGrids(RunState& run, int domx, int domy, int domz) {
  run.domx = domx;
  run.domy = domy;
  run.domz = domz;
  allocateGrids(run);
  run.snotInUse = run.settings.doSNOT;
  for (OrientationGrid& g : run.grids)
    if (!g.empty()) voxelStamp(g);
}

// A test run with grids: allocated and linked by grids(), read and laid out cell by cell.
template <class Generator = MtRandom>
struct GridRun : RunFixture<Generator> {
  using RunFixture<Generator>::run;
  explicit GridRun(bool rushClock = false) : RunFixture<Generator>(rushClock) {}

  // the grids of a domain of domx x domy x domz studs, for the run's settings
  void grids(int domx, int domy, int domz) { allocateLinkedGrids(run, domx, domy, domz); }
  OrientationGrid& grid(int g) { return run.point(g); }
  pointT& cell(int g, int x, int y, int z) { return run.point(g).cells(x, y, z); }
  // the master voxel of a cell of a grid
  pointvT& master(int g, int x, int y, int z) {
    const auto m = masterIndexOf(run, g, x, y, z);
    return run.pointv(m[0], m[1], m[2]);
  }
  // a placeholder of `kind` in a cell, made as the fill passes make it, with `colour` in the cell
  pointT& placeholderOf(PartId kind, int g, int x, int y, int z, int colour) {
    pointT& c = cell(g, x, y, z);
    makePlaceholder(run.md, kind, c, g, x, y, z);
    c.c = colour;
    return c;
  }
};

// colour letters of the fixtures
inline int colourOf(char ch) {
  switch (ch) {
    case '#':
    case 't': return neutralColorPlaceholder;
    case 'r':
    case 'T': return 4;   // red
    case 'y': return 14;  // yellow
    case 'g': return 2;   // green
    case 'b': return 1;   // blue
    case 'w': return 15;  // white
    case 'k': return 0;   // black
    case 'i': return lsInteriorColorPlaceholder;
    case 'c': return lsColumnColorPlaceholder;
    default: throw std::invalid_argument(std::string("no colour letter ") + ch);
  }
}

struct FixtureOptions {
  bool snot = false;
  bool upsideDown = false;
  bool brickMode = false;
  bool landscape = false;
};

class GridFixture : public GridRun<> {
 public:
  explicit GridFixture(int domx, int domy, int domz, FixtureOptions o = {}) {
    Settings& s = run.settings;
    s.doSNOT = o.snot;
    s.doUpsideDown = o.upsideDown;
    s.brickMode = o.brickMode;
    s.landscape = o.landscape;
    s.connectivityChunks = 1;
    grids(domx, domy, domz);
    plate = addRecord(platePlaceholder, "plate", 1, 1, 1, "Plate 1x1", '#');
    tile = addRecord(tilePlaceholder, "tile", 1, 1, 1, "Tile 1x1", 't');
    PartDef& t = run.md.define(tilePlaceholder);
    t.pa = Rotations(4, PointList{Pt{{0, 0, 0, 0}, 3}});
    t.tubes = t.pa;
    t.studs = Rotations(4, PointList{});
    rebuildPriority();
  }

  // A part record listed in priority order after the parts added before it (the two
  // placeholders always come last). Plates and bricks get their box point lists.
  PartId addPart(const std::string& number, const std::string& type, double x, double y, double z, char symbol,
                 bool active = true) {
    PartId id = addRecord(number, type, x, y, z, "Name " + number, symbol);
    run.md.define(number).a = active;
    order_.push_back(number);
    rebuildPriority();
    return id;
  }

  // Lays the active plates and bricks added, in priority order, with the box placer over the
  // upward grid, as the schedule's last pass lays them in a studs-up run.
  void layBoxes() {
    for (const std::string& number : order_) {
      const PartId id = run.md.find(number);
      if (run.md[id].a && isBoxType(run.md[id].type)) replaceN(run, placement, id, run.point(5), true, false);
    }
  }

  // Draws one layer of a grid.
  void layer(int gridId, int my, const std::vector<std::string>& rows) {
    for (std::size_t mx = 0; mx < rows.size(); ++mx)
      for (std::size_t mz = 0; mz < rows[mx].size(); ++mz) cell(gridId, int(mx), my, int(mz), rows[mx][mz]);
  }

  using GridRun::cell;
  // Sets one cell from its fixture character.
  void cell(int gridId, int mx, int my, int mz, char ch) {
    pointT& c = run.point(gridId).cells(mx, my, mz);
    switch (ch) {
      case '.': return;
      case 'v': c.s = cellVoid; return;
      case 'a': c.s = cellAirClaimed; return;
      case 't':
      case 'T': placeholderOf(tile, gridId, mx, my, mz, colourOf(ch)); return;
      default: placeholderOf(plate, gridId, mx, my, mz, colourOf(ch)); return;
    }
  }

  // Places an instance of a part directly: its id, live instance and colour in the record, and
  // its occupied cells (the record's `pa` of the code's turn) taken over in the grid.
  piID put(PartId id, int gridId, int mx, int my, int mz, int q, int colour = 4) {
    const PartDef& rec = run.md[id];
    const piID pi{id, run.md.count(id), mx, my, mz, q, gridId};
    Placement placed{pi, partInstance{}, colour};
    placed.loc.or_ = q;
    placed.loc.t = rec.type;
    run.md.placements(id).push_back(placed);
    const int k = q % 10 - 1;
    for (const Pt& o : rec.pa.at(std::size_t(k))) {
      pointT& c = run.point(gridId).cells(mx + o.x(), my + o.y(), mz + o.z());
      c.p = id;
      c.i = pi.i;
      c.s = cellSolid;
      c.c = colour;
    }
    return pi;
  }

  // The occupants of a layer drawn like the input: '.' no part, else the part's symbol; an
  // occupant that is no longer live is drawn in lower case ('x' for other parts).
  std::string occupants(int gridId, int my, int rows, int cols) const {
    std::string drawn;
    for (int mx = 0; mx < rows; ++mx) {
      for (int mz = 0; mz < cols; ++mz) {
        const pointT& c = run.point(gridId).cells(mx, my, mz);
        if (c.p == noPartId) {
          drawn += c.s == cellVoid ? 'v' : '.';
          continue;
        }
        auto it = symbols_.find(c.p);
        char ch = it == symbols_.end() ? '?' : it->second;
        const bool live = run.md.isLive(c.p, c.i);
        if (!live) ch = ch == '#' ? 'x' : char(std::tolower(static_cast<unsigned char>(ch)));
        drawn += ch;
      }
      drawn += '\n';
    }
    return drawn;
  }

  // The live instances of a part.
  long liveCount(PartId id) const {
    long n = 0;
    for (const Placement& placed : run.md.placements(id)) n += placed.live() ? 1 : 0;
    return n;
  }

  const pointT& at(int gridId, int mx, int my, int mz) const { return run.point(gridId).cells(mx, my, mz); }

 private:
  PartId addRecord(const std::string& number, const std::string& type, double x, double y, double z,
                   const std::string& name, char symbol) {
    PartId id = run.md.intern(number);
    PartDef& rec = run.md.define(number);
    rec.x = x;
    rec.y = y;
    rec.z = z;
    rec.type = partTypeFromText(type);
    rec.n = name;
    rec.a = true;
    symbols_[id] = symbol;
    if (rec.type == PartType::plate || rec.type == PartType::brick || number == platePlaceholder) turnDefinition(rec);
    return id;
  }
  void rebuildPriority() {
    run.mi = order_;
    run.mi.push_back(platePlaceholder);
    run.mi.push_back(tilePlaceholder);
  }

  std::vector<std::string> order_;
  std::map<PartId, char> symbols_;

 public:
  PartId plate = 0;
  PartId tile = 0;
};

}  // namespace kelvaro::testing

namespace kelvaro::testing {

// Every live placed instance holds every cell of its box or offset list in its grid, so no two
// live parts share a cell. Returns one line per instance that does not.
inline std::vector<std::string> overlapProblems(const RunState& run) {
  std::vector<std::string> problems;
  for (std::size_t p = 0; p < run.md.size(); ++p) {
    const PartDef& rec = run.md[PartId(p)];
    for (const Placement& placed : run.md.placements(PartId(p))) {
      if (!placed.live()) continue;
      const piID& s = placed.anchor;
      const int k = s.q % 10 - 1;
      if (s.or_ < 1 || s.or_ > 6 || k < 0 || std::size_t(k) >= rec.pa.size()) {
        problems.push_back(rec.number + ":" + std::to_string(s.i) + " has no cells");
        continue;
      }
      const Grid3<pointT>& cells = run.point(s.or_).cells;
      for (const Pt& o : rec.pa[std::size_t(k)]) {
        const pointT* c = cells.find(long(s.x) + o.x(), long(s.y) + o.y(), long(s.z) + o.z());
        if (!c || c->p != PartId(p) || c->i != s.i) {
          problems.push_back(rec.number + ":" + std::to_string(s.i) + " lost a cell");
          break;
        }
      }
    }
  }
  return problems;
}

}  // namespace kelvaro::testing
