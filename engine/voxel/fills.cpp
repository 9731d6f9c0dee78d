#include "engine/voxel/fills.h"

#include "engine/base/format.h"
#include "engine/base/helpers.h"
#include "engine/base/landscape_tables.h"
#include "engine/voxel/gap_fill.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"
#include "engine/voxel/point_in_mesh.h"

namespace kelvaro {

namespace {

// master axis fed by the first, second and third index of grids 1-6
// The frame of one fill pass: which world axis counts plates, and whether the studs point
// toward growing coordinates on it (the second index then counts plates directly; otherwise it
// is mirrored, w = M - to - 1 - my).
struct FillFrame {
  int plateAxis;
  bool studsPositive;
  const char* word;
};
constexpr std::array<FillFrame, 6> kFrames = {{
    {2, true, "forward"},
    {0, false, "left"},
    {2, false, "backward"},
    {0, true, "right"},
    {1, true, "upward"},
    {1, false, "downward"},
}};

bool inMaster(const DomainAndGrids& domain, const std::array<int, 3>& m) {
  return m[0] >= 0 && m[1] >= 0 && m[2] >= 0 && m[0] < domain.pointv.len0() && m[1] < domain.pointv.len1() &&
         m[2] < domain.pointv.len2();
}

std::string percent(long done, long total) { return formatNumber(static_cast<double>(done * 10000 / total) / 100); }

}  // namespace

MasterLinks::MasterLinks(const DomainAndGrids& domain, const OrientationGrid& grid)
    : masterLen_{domain.pointv.len0(), domain.pointv.len1(), domain.pointv.len2()}, linked_(grid.linked) {
  const int g = grid.id;
  if (g < 1 || g > 6) {
    linked_ = false;
    return;
  }
  axes_ = masterAxesOf(g);
  const std::array<int, 3> lens{grid.cells.len0(), grid.cells.len1(), grid.cells.len2()};
  for (int a = 0; a < 3; ++a) {
    auto& table = byAxis_[static_cast<std::size_t>(a)];
    table.resize(static_cast<std::size_t>(lens[static_cast<std::size_t>(a)]) + 1);
    for (int k = 0; k <= lens[static_cast<std::size_t>(a)]; ++k) {
      std::array<int, 3> cell{0, 0, 0};
      cell[static_cast<std::size_t>(a)] = k;
      const std::array<int, 3> m = masterIndexOf(domain, g, cell[0], cell[1], cell[2]);
      table[static_cast<std::size_t>(k)] = m[static_cast<std::size_t>(axes_[static_cast<std::size_t>(a)])];
    }
    const int len = masterLen_[static_cast<std::size_t>(axes_[static_cast<std::size_t>(a)])];
    auto& inside = inside_[static_cast<std::size_t>(a)];
    inside.resize(table.size());
    for (std::size_t k = 0; k < table.size(); ++k) inside[k] = table[k] > 0 && table[k] < len;
    const std::array<std::ptrdiff_t, 3> stride{static_cast<std::ptrdiff_t>(masterLen_[1]) * masterLen_[2],
                                               masterLen_[2], 1};
    auto& offset = offset_[static_cast<std::size_t>(a)];
    offset.resize(table.size());
    for (std::size_t k = 0; k < table.size(); ++k)
      offset[k] =
          linked_ && inside[k] ? table[k] * stride[static_cast<std::size_t>(axes_[static_cast<std::size_t>(a)])] : -1;
  }
}

namespace {

// The fill pass with the inside test compiled in (the mesh test is called per candidate cell).
template <class Inside>
void fillGridWith(RunState& run, int gridId, const Inside& inside) {
  OrientationGrid& grid = run.point(gridId);
  if (grid.empty()) return;
  const FillFrame& frame = kFrames[static_cast<std::size_t>(gridId - 1)];
  const bool upright = gridId == 5;
  const bool landscape = run.settings.landscape && upright;
  const PlaceholderIds ph = placeholderIds(run.md);
  const int L = grid.cells.len0() - to, M = grid.cells.len1() - to, N = grid.cells.len2() - to;
  const MasterLinks links(run, grid);
  const std::size_t pa = static_cast<std::size_t>(frame.plateAxis);

  const std::string insert =
      upright ? (run.snotInUse ? "for upward orientation" : "") : std::string("for ") + frame.word + " orientation";
  if (upright) run.out.write("Assessed 0.00% of points " + insert + "\n");
  else run.out.line("Assessed 0.00% of points " + insert);

  // an empty cell (mx, my, mz) in master voxel `vox` of this grid's direction
  auto visit = [&](int mx, int my, int mz, const std::array<int, 3>& vox) {
    pointT& cell = grid.cells.atUnchecked(mx, my, mz);
    const pointvT& v = run.pointv.atUnchecked(vox[0], vox[1], vox[2]);
    // the master voxel next toward the studs, and whether this cell is in the stud-side layer
    std::array<int, 3> voy = vox;
    voy[pa] += frame.studsPositive ? 2 : -2;
    const pointvT* vy = inMaster(run, voy) ? &run.pointv.atUnchecked(voy[0], voy[1], voy[2]) : nullptr;
    const int w = frame.studsPositive ? my : M - 1 - my;
    const bool studSide = frame.studsPositive ? w % 5 == 4 : w % 5 == 0;

    bool contained;
    if (landscape) {
      const pointT* above = grid.cells.find(mx, my + 1, mz);
      contained = (above && above->s == cellSolid) || (v.s == 1 && vy && vy->s == 1 && vy->or_ != 5);
    } else {
      contained = v.full || inside(*getAbsoluteCoordinates(run, gridId, mx, my, mz));
    }
    if (!contained) return;

    const bool tile = studSide && vy && vy->or_ != 0 && vy->or_ != gridId && (!upright || vy->or_ <= 6);
    makePlaceholder(run.md, tile ? ph.tile : ph.plate, cell, gridId, mx, my, mz);
    if (landscape) {
      const pointT* above = grid.cells.find(mx, my + 1, mz);
      std::uint16_t m = 0;
      if (vy && vy->or_ == 5) m = above ? above->lsm : 0;
      else if (const auto* lm = run.pointvL.find(vox[0], vox[1], vox[2])) m = *lm;
      if (m == 0) m = lsMaterial(run, run, *getAbsoluteCoordinates(run, gridId, mx, my, mz));
      cell.lsm = m;
      cell.c = lsColor(run, cell);
    }
  };

  // One row of cells (mx, my, every mz) in order. Cells that are taken, outside the master grid,
  // or in a master voxel of another direction are passed over with the row's two fixed master
  // indices read once.
  const std::array<int, 3>& axes = links.axes();
  const std::array<int, 3> masterLen{run.pointv.len0(), run.pointv.len1(), run.pointv.len2()};
  const std::array<std::size_t, 3> stride{
      static_cast<std::size_t>(run.pointv.len1()) * static_cast<std::size_t>(run.pointv.len2()),
      static_cast<std::size_t>(run.pointv.len2()), 1};
  const pointvT* const master = run.pointv.raw().data();
  // The cells of a row in runs that share their master index along the row (two cells a master
  // voxel), without the cells whose index lies outside the master grid. A run whose master voxel
  // has another direction is passed over whole: visiting a cell changes no master voxel.
  struct Run {
    int begin, end, m2;
  };
  std::vector<Run> runs;
  {
    const int len2 = masterLen[static_cast<std::size_t>(axes[2])];
    for (int mz = 0; mz < N; ++mz) {
      const int m2 = links.masterAt(2, mz);
      if (m2 < 0 || m2 >= len2) continue;
      if (!runs.empty() && runs.back().end == mz && runs.back().m2 == m2) ++runs.back().end;
      else runs.push_back({mz, mz + 1, m2});
    }
  }
  auto row = [&](int mx, int my) {
    const int m0 = links.masterAt(0, mx), m1 = links.masterAt(1, my);
    if (m0 < 0 || m0 >= masterLen[static_cast<std::size_t>(axes[0])] || m1 < 0 ||
        m1 >= masterLen[static_cast<std::size_t>(axes[1])])
      return;
    const std::size_t base = static_cast<std::size_t>(m0) * stride[static_cast<std::size_t>(axes[0])] +
                             static_cast<std::size_t>(m1) * stride[static_cast<std::size_t>(axes[1])];
    const std::size_t step = stride[static_cast<std::size_t>(axes[2])];
    const pointT* cells = &grid.cells.atUnchecked(mx, my, 0);
    for (const Run& r : runs) {
      if (master[base + static_cast<std::size_t>(r.m2) * step].or_ != gridId) continue;
      for (int mz = r.begin; mz < r.end; ++mz) {
        if (cells[mz].s != cellEmpty) continue;
        std::array<int, 3> vox;
        vox[static_cast<std::size_t>(axes[0])] = m0;
        vox[static_cast<std::size_t>(axes[1])] = m1;
        vox[static_cast<std::size_t>(axes[2])] = r.m2;
        visit(mx, my, mz, vox);
      }
    }
  };

  if (upright) {
    // top layer first: in landscape mode a filled cell makes the cell below it fillable
    for (int my = M; my >= 0; --my) {
      for (int mx = 0; mx < L; ++mx) row(mx, my);
      if (progressDue(run)) run.out.write("Assessed " + percent(M - my, M) + "% of points " + insert + "\n");
    }
    run.out.write("Assessed 100.00% of points " + insert + "\n\n");
  } else {
    for (int mx = 0; mx < L; ++mx) {
      for (int my = 0; my < M; ++my) row(mx, my);
      if (progressDue(run)) run.out.write("Assessed " + percent(mx, L) + "% of points " + insert + "\n");
    }
    run.out.line("Assessed 100.00% of points " + insert);
    run.out.line("");
  }
}

void meshFill(RunState& run, PointInMesh& pim, int gridId) {
  fillGridWith(run, gridId, [&](const std::array<double, 3>& p) { return polyAnalyze(run, pim, p); });
}

}  // namespace

void fillGrid(RunState& run, int gridId, const InsideTest& inside) { fillGridWith(run, gridId, inside); }

void oneGen(RunState& run, PointInMesh& pim) { meshFill(run, pim, 1); }
void twoGen(RunState& run, PointInMesh& pim) { meshFill(run, pim, 2); }
void threeGen(RunState& run, PointInMesh& pim) { meshFill(run, pim, 3); }
void fourGen(RunState& run, PointInMesh& pim) { meshFill(run, pim, 4); }
void fiveGen(RunState& run, PointInMesh& pim) { meshFill(run, pim, 5); }
void sixGen(RunState& run, PointInMesh& pim) { meshFill(run, pim, 6); }

void sidewaysFills(RunState& run, PointInMesh& pim, bool upsideDown) {
  oneGen(run, pim);
  edgeFill(run.md, run.point(1));
  twoGen(run, pim);
  edgeFill(run.md, run.point(2));
  threeGen(run, pim);
  edgeFill(run.md, run.point(3));
  fourGen(run, pim);
  edgeFill(run.md, run.point(4));
  if (upsideDown) {
    sixGen(run, pim);
    edgeFill(run.md, run.point(6));
  }
}

}  // namespace kelvaro
