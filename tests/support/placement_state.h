#pragma once
// Everything the repair's rounds can change in a run, copied whole: every cell of every grid, every
// master voxel and every instance of every part, for tests that put a model back and compare.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro::testing {

struct PlacementState {
  std::array<std::vector<pointT>, 6> cells;
  std::vector<pointvT> masters;
  std::vector<Placements> parts;  // by part id

  static PlacementState of(const RunState& run) {
    PlacementState state;
    for (int g = 1; g <= 6; ++g) state.cells[static_cast<std::size_t>(g - 1)] = run.point(g).cells.raw();
    state.masters = run.pointv.raw();
    for (std::size_t p = 0; p < run.md.size(); ++p) state.parts.push_back(run.md.placements(static_cast<PartId>(p)));
    return state;
  }

  // The first difference of `other` from this state, or "" when there is none: every byte of
  // every cell and master voxel, every field of every instance. A part interned after this
  // state was taken must hold no instance.
  std::string firstDifference(const PlacementState& other) const {
    for (std::size_t g = 0; g < cells.size(); ++g) {
      if (cells[g].size() != other.cells[g].size()) return "grid " + std::to_string(g + 1) + " resized";
      for (std::size_t k = 0; k < cells[g].size(); ++k)
        if (std::memcmp(&cells[g][k], &other.cells[g][k], sizeof(pointT)) != 0)
          return "grid " + std::to_string(g + 1) + " cell " + std::to_string(k);
    }
    if (masters.size() != other.masters.size()) return "master voxels resized";
    for (std::size_t k = 0; k < masters.size(); ++k) {
      const pointvT &a = masters[k], &b = other.masters[k];
      if (a.s != b.s || a.or_ != b.or_ || a.edge != b.edge || a.sPtCt != b.sPtCt || a.full != b.full)
        return "master voxel " + std::to_string(k);
    }
    for (std::size_t p = 0; p < other.parts.size(); ++p) {
      const std::string part = "part " + std::to_string(p);
      if (p >= parts.size()) {
        if (!other.parts[p].empty()) return part + " interned since holds instances";
        continue;
      }
      if (parts[p].size() != other.parts[p].size())
        return part + ": " + std::to_string(other.parts[p].size()) + " instances, not " +
               std::to_string(parts[p].size());
      for (std::size_t i = 0; i < parts[p].size(); ++i)
        if (!same(parts[p][i], other.parts[p][i])) return part + " instance " + std::to_string(i);
    }
    return parts.size() > other.parts.size() ? "parts lost" : "";
  }

 private:
  static bool same(const Placement& a, const Placement& b) {
    const piID &x = a.anchor, &y = b.anchor;
    const partInstance &l = a.loc, &m = b.loc;
    return x.p == y.p && x.i == y.i && x.x == y.x && x.y == y.y && x.z == y.z && x.q == y.q && x.or_ == y.or_ &&
           l.x == m.x && l.y == m.y && l.z == m.z && l.or_ == m.or_ && l.t == m.t && l.top == m.top && l.v == m.v &&
           a.c == b.c;
  }
};

}  // namespace kelvaro::testing
