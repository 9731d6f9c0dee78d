#pragma once
// Template parts: slopes, inverted slopes, wedges, curved parts and the like, placed from four
// quarter turns of offset lists (occupied cells, claimed air cells, cells that must be solid,
// cells that must be empty). The recording step and the top test here are shared by every
// offset-list placer (tiles, sideways parts, brackets).
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

// one flag per quarter turn 0-3
using QuadFlags = std::array<bool, 4>;

// true when the four offset lists and the side-stud list needed by a placer hold four turns
bool hasFourTurns(const Rotations& list);

// The reference offset (x, y, z) of the record turned `quad` quarter turns: (x, y, z) ->
// (-z, y, x) per turn.
std::array<double, 3> turnedOffset(const PartDef& rec, int quad);

// Fit test of the four quarter turns of a template part at anchor (mx, my, mz): air cells empty,
// occupied cells plate placeholders of exactly the anchor's colour, verify cells solid / empty,
// every listed cell in a region of the grid's orientation (by the master lookup of `scratch`).
QuadFlags sfree(const RunState& run, PlacementScratch& scratch, int mx, int my, int mz, const PartDef& rec,
                const OrientationGrid& grid, PartId partId);

// the same with the placeholder ids at hand (grid scans)
QuadFlags sfreeWith(const RunState& run, PlacementScratch& scratch, const PlaceholderIds& ph, int mx, int my, int mz,
                    const PartDef& rec, const OrientationGrid& grid, PartId partId);

class MasterLookup;
// the same with the grid's master lookup at hand
QuadFlags sfreeAt(const RunState& run, const PlaceholderIds& ph, const MasterLookup& master, int mx, int my, int mz,
                  const PartDef& rec, const OrientationGrid& grid, PartId partId);

// A list of cell tests against the cells around an anchor, all of which must pass: each test is
// a linear index offset from the anchor and the bits of the cell it compares with their wanted
// values. Every test only reads, so the order in which they run does not change the answer; the
// list starts each time at the test that failed last, which is likely to fail again at the next
// anchor. The caller makes sure that every tested cell lies inside the grid.
class CellTests {
 public:
  using Bits = std::array<std::uint64_t, 2>;
  // the two words of a cell, as compared
  static Bits bitsOf(const pointT& cell);
  // a cell with every field zero, to build masks and wanted values from
  static pointT zeroCell();
  // the bits of a cell holding only this colour
  static Bits colourBits(int colour);

  void add(std::ptrdiff_t delta, const pointT& mask, const pointT& want);
  bool empty() const { return tests_.empty(); }
  // Whether every test passes for the cells around `anchor`. `colour` (colourBits) is added to
  // every wanted value: tests whose mask leaves out the colour bits are not affected by it.
  bool passes(const pointT* anchor, const Bits& colour) {
    const std::size_t n = tests_.size();
    std::size_t k = first_;
    for (std::size_t left = n; left > 0; --left) {
      const Test& t = tests_[k];
      const Bits w = bitsOf(anchor[t.delta]);
      if (((w[0] ^ (t.want[0] | colour[0])) & t.mask[0]) | ((w[1] ^ (t.want[1] | colour[1])) & t.mask[1])) {
        first_ = k;
        return false;
      }
      if (++k == n) k = 0;
    }
    return true;
  }
  // the tests that every list holds, taken out of each
  template <std::size_t N>
  static CellTests takeShared(std::array<CellTests, N>& lists);

 private:
  struct Test {
    std::ptrdiff_t delta = 0;
    Bits mask{}, want{};
    bool operator==(const Test&) const = default;
  };
  std::vector<Test> tests_;
  std::size_t first_ = 0;
};

template <std::size_t N>
CellTests CellTests::takeShared(std::array<CellTests, N>& lists) {
  CellTests shared;
  auto holds = [](const CellTests& l, const Test& t) {
    return std::find(l.tests_.begin(), l.tests_.end(), t) != l.tests_.end();
  };
  for (const Test& t : lists[0].tests_)
    if (!holds(shared, t) &&
        std::all_of(lists.begin() + 1, lists.end(), [&](const CellTests& l) { return holds(l, t); }))
      shared.tests_.push_back(t);
  for (CellTests& l : lists) {
    std::erase_if(l.tests_, [&](const Test& t) { return holds(shared, t); });
    l.first_ = 0;
  }
  return shared;
}

inline pointT CellTests::zeroCell() {
  pointT c;
  c.c = 0;
  c.i = 0;
  c.p = 0;
  c.s = 0;
  c.spare = 0;
  c.lsm = 0;
  return c;
}

inline CellTests::Bits CellTests::colourBits(int colour) {
  pointT c = zeroCell();
  c.c = colour;
  return bitsOf(c);
}

inline CellTests::Bits CellTests::bitsOf(const pointT& cell) {
  static_assert(sizeof(pointT) == 16 && std::has_unique_object_representations_v<pointT>,
                "a cell is compared as two 64-bit words");
  Bits w;
  std::memcpy(w.data(), &cell, sizeof cell);
  return w;
}

// The cell tests of sfreeAt for one record in one grid, made once per scan. Each turn's state
// tests (air and verify cells empty or solid, occupied cells plate placeholders of the anchor's
// colour) become one CellTests list, and the tests that all four turns share (the column over
// the anchor, mostly) one list tested first: when it fails, no turn fits. The lists run at
// anchors where every turn's offsets lie inside the grid; other anchors take the checked tests
// of sfreeAt. Either way a turn fits when all its tests pass, as in sfreeAt.
class TemplateFit {
 public:
  TemplateFit(const PartDef& rec, const OrientationGrid& grid, PartId plate);
  // sfreeAt's flags at anchor (mx, my, mz) (inside the grid) for the anchor's colour, once the
  // anchor's colour and landscape checks have passed
  QuadFlags test(const MasterLookup& master, int mx, int my, int mz, int colour);

 private:
  const PartDef& rec_;
  const OrientationGrid& grid_;
  PartId plate_;
  CellTests shared_;
  std::array<CellTests, 4> turns_;
  // the anchors at which every turn's offsets lie inside the grid
  std::array<int, 3> fastLo_{0, 0, 0},
      fastHi_{std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
};

// Writes a placement about to be made into the grid as the part's next instance: makes the part
// the occupant of its occupied cells (retiring the placeholders there) and claims its air cells.
// Returns the instance's id; the caller appends the placement.
// The master voxels of the claimed cells count a solid cell from then on, and in a landscape the
// claimed cells show no stud.
piID supdatePosition(const Settings& s, PartTable& md, DomainAndGrids& domain, PlacementScratch& scratch, int mx,
                     int my, int mz, PartId partId, const PointList& posMatrix, const PointList& airMatrix,
                     OrientationGrid& grid, int q, int or_);

// Some cell directly above an occupied or air cell of the placement is empty.
bool isTopS(const OrientationGrid& grid, int mx, int my, int mz, const PointList& posMatrix,
            const PointList& airMatrix);

// Places one offset-list part in turn `quad` with orientation code `code` at the anchor: writes
// it into the grid and appends its placement (reference point, code, type, top flag, the
// anchor's colour).
void placeOffsetPart(const Settings& s, PartTable& md, DomainAndGrids& domain, PlacementScratch& scratch, PartId partId,
                     const PartDef& rec, OrientationGrid& grid, int mx, int my, int mz, int quad, int code);

// Visits, in scan order (first index, then third), every cell of plate layer `my` with first
// index below dx and third below dz that holds a plate placeholder when it is reached; cells
// covered by a placement during the visit are skipped. `visit(mx, mz)`. The cells are those of
// the plate anchor index.
template <class Visit>
void forEachPlateAnchor(PartTable& md, PlateAnchorIndex& index, const OrientationGrid& grid, int my, int dx, int dz,
                        Visit&& visit) {
  std::vector<std::uint32_t>& keys = index.layer(md, grid, my);
  const std::size_t before = keys.size();
  forEachHeldKey(keys, grid, my, dx, dz, index.plate(md), std::forward<Visit>(visit));
  // the walk only drops entries: a layer of the same length is unchanged
  if (keys.size() != before) index.touch(grid, my);
}

// Grid scan of a template part; the turn placed is the first fitting of 0, 2, 1, 3.
void replaceSlope(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, bool print);
// One anchor (layers that are multiples of 3 only); no random disruption, no report.
void replaceSi(RunState& run, PlacementScratch& scratch, PartId partId, OrientationGrid& grid, int mx, int my, int mz);

}  // namespace kelvaro
