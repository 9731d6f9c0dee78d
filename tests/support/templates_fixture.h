#pragma once
// A small placement world for the offset-list placers: a run with its grids and master voxels
// allocated and linked by the run's own allocateGrids, helpers to lay placeholders and regions, and to stamp a
// part's template into a grid so that one chosen quarter turn fits.
#include <chrono>
#include <initializer_list>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/catalog.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"
#include "support/grid_fixture.h"

namespace kelvaro::testing {

// quarter turn of an offset list (x, y, z[, w]) -> (-z, y, x[, w])
inline PointList turnPoints(const PointList& list) {
  PointList out;
  for (Pt p : list) {
    const int x = p.v[0];
    p.v[0] = -p.v[2];
    p.v[2] = x;
    out.push_back(p);
  }
  return out;
}
inline Rotations fourTurns(const PointList& base) {
  Rotations r{base};
  for (int k = 1; k < 4; ++k) r.push_back(turnPoints(r.back()));
  return r;
}
inline Pt pt(int x, int y, int z) { return Pt{{x, y, z, 0}, 3}; }
inline Pt pt4(int x, int y, int z, int w) { return Pt{{x, y, z, w}, 4}; }

struct PlacementWorld : GridRun<ScriptedRandom> {
  PartId plate = 0, tile = 0;

  // a domain of n x n x n studs: the upward grid, with `snot` the sideways ones, with
  // `upsideDown` the downward one
  explicit PlacementWorld(int n = 10, bool snot = false, bool upsideDown = false) {
    run.settings.doSNOT = snot;
    run.settings.doUpsideDown = upsideDown;
    grids(n, n, n);
    plate = run.md.intern(platePlaceholder);
    tile = run.md.intern(tilePlaceholder);
  }

  // every master voxel solid, full and built in grid g
  void orientAll(int g) {
    for (auto& v : run.pointv.raw()) {
      v.s = 1;
      v.or_ = static_cast<std::int8_t>(g);
      v.sPtCt = fullVoxelCount;
    }
  }
  void orientCell(int g, int x, int y, int z, int orientation, int count = fullVoxelCount) {
    pointvT& v = master(g, x, y, z);
    v.s = 1;
    v.or_ = static_cast<std::int8_t>(orientation);
    v.sPtCt = static_cast<std::uint8_t>(count);
  }

  // a placeholder in a cell, as the fill passes make it
  void placeholder(int g, int x, int y, int z, int colour, bool isTile = false) {
    placeholderOf(isTile ? tile : plate, g, x, y, z, colour);
  }
  // a solid cell held by some other real part
  void heldByOther(int g, int x, int y, int z) {
    PartId other = run.md.intern("other");
    pointT& c = cell(g, x, y, z);
    c.p = other;
    c.i = 0;
    c.s = cellSolid;
  }
  void setState(int g, int x, int y, int z, CellState s) { cell(g, x, y, z).s = s; }

  // a template record registered in the part table, four turns of every list
  PartId addTemplate(const std::string& number, const std::string& type, const PointList& pa, const PointList& aa,
                     const PointList& pv, const PointList& av, std::array<double, 3> offset = {0, 1, 0}) {
    PartId id = run.md.intern(number);
    PartDef& rec = run.md.define(number);
    rec.type = partTypeFromText(type);
    rec.n = "Test " + number;
    rec.a = true;
    rec.x = offset[0];
    rec.y = offset[1];
    rec.z = offset[2];
    rec.pa = fourTurns(pa);
    rec.aa = fourTurns(aa);
    rec.pv = fourTurns(pv);
    rec.av = fourTurns(av);
    rec.tubes = fourTurns({});
    rec.studs = fourTurns({});
    rec.sv = Rotations{PointList{}};
    return id;
  }

  // a sideways-part record: occupied and air cells, side-stud points [dx, dy, dz, side], level
  PartId addSideways(const std::string& number, const std::string& type, const PointList& pa, const PointList& aa,
                     const PointList& sv, int sl, std::array<double, 3> offset = {0, 1, 0}) {
    PartId id = addTemplate(number, type, pa, aa, {}, {}, offset);
    PartDef& rec = run.md.define(number);
    rec.sl = sl;
    rec.ss = 1;
    rec.sv = type == "SNOT" ? fourTurns(sv) : Rotations{sv};
    return id;
  }

  // Lays out the cells that let turn `quad` of a record fit at the anchor: occupied cells as
  // placeholders of `colour` (tile placeholders for tiles), verify-solid cells solid, air and
  // verify-empty cells left empty. Cells that already hold something are not changed.
  void stamp(int g, PartId id, int quad, int mx, int my, int mz, int colour, bool tiles = false) {
    const PartDef& rec = run.md[id];
    for (const Pt& o : rec.pa[quad]) {
      pointT& c = cell(g, mx + o.x(), my + o.y(), mz + o.z());
      if (c.s == cellEmpty) placeholder(g, mx + o.x(), my + o.y(), mz + o.z(), colour, tiles);
    }
    for (const Pt& o : rec.pv[quad]) {
      pointT& c = cell(g, mx + o.x(), my + o.y(), mz + o.z());
      if (c.s == cellEmpty) placeholder(g, mx + o.x(), my + o.y(), mz + o.z(), colour);
    }
  }

  // Loads one record of the shipped part catalogue into the part table, with its four turns, as
  // the whole priority list.
  PartId loadRecord(const std::string& number) {
    run.settings.assetPath = assetDir();
    if (run.pdp.empty()) getPartsInformation(run.settings, run);
    run.mi = {number};
    definePart(run.settings, run, number);
    return run.md.find(number);
  }

  // cells of grid g held by instance (p, i)
  std::set<std::tuple<int, int, int>> cellsOf(int g, PartId p, int i) {
    std::set<std::tuple<int, int, int>> held;
    const auto& cells = grid(g).cells;
    for (int x = 0; x < cells.len0(); ++x)
      for (int y = 0; y < cells.len1(); ++y)
        for (int z = 0; z < cells.len2(); ++z)
          if (cells(x, y, z).p == p && cells(x, y, z).i == i) held.insert({x, y, z});
    return held;
  }
  // no live placeholder instance is named by a cell that a real part holds, and every cell held
  // by a placeholder names a live instance
  bool placeholdersConsistent() {
    for (int g = 1; g <= 6; ++g) {
      const auto& cells = grid(g).cells;
      for (const pointT& c : cells.raw()) {
        if (c.p != plate && c.p != tile) continue;
        if (!run.md.placements(c.p).at(static_cast<std::size_t>(c.i)).live()) return false;
      }
    }
    // count live placeholders against the cells that name them
    for (PartId ph : {plate, tile}) {
      std::size_t live = 0, named = 0;
      for (const Placement& placed : run.md.placements(ph)) live += placed.live() ? 1 : 0;
      for (int g = 1; g <= 6; ++g)
        for (const pointT& c : grid(g).cells.raw()) named += c.p == ph ? 1 : 0;
      if (live != named) return false;
    }
    return true;
  }
};

// The part numbers of the shipped catalogue whose type text is one of `types`, but the tile
// placeholder.
inline std::vector<std::string> catalogueParts(std::initializer_list<const char*> types) {
  PlacementWorld w;
  w.run.settings.assetPath = assetDir();
  getPartsInformation(w.run.settings, w.run);
  std::vector<std::string> out;
  for (const auto& [number, info] : w.run.pdp)
    for (const char* t : types)
      if (info.TechnicalCategory == t && number != tilePlaceholder) out.push_back(number);
  return out;
}

// The cells of an offset list placed at (mx, my, mz).
inline std::set<std::tuple<int, int, int>> absolute(const PointList& list, int mx, int my, int mz) {
  std::set<std::tuple<int, int, int>> out;
  for (const Pt& o : list) out.insert({mx + o.x(), my + o.y(), mz + o.z()});
  return out;
}

}  // namespace kelvaro::testing
