#include "engine/voxel/solidity.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/base/format.h"
#include "engine/base/helpers.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/material_ids.h"
#include "engine/voxel/point_in_mesh.h"
#include "engine/voxel/subdivision.h"
#include "engine/voxel/vertex_memo.h"

namespace kelvaro {
namespace {

std::string percent(double p) { return formatNumber(p) + "%"; }

// whole number of a rounded coordinate, or false when it is not a usable index
bool toIndex(double rounded, int& out) {
  if (!(rounded > -1e9 && rounded < 1e9)) return false;
  out = static_cast<int>(rounded);
  return true;
}

}  // namespace

void edgeGenV(RunState& run, const InterpolationArr& subFaces) {
  const bool landscape = run.settings.landscape;
  // master layer of each plate of the grid (plateIndex is a floating-point rule: tabled once)
  std::vector<int> layer(static_cast<std::size_t>(std::max(0, run.pointv.len1() * 3)));
  for (std::size_t p = 0; p < layer.size(); ++p) layer[p] = plateIndex(static_cast<int>(p));
  auto plateOf = [&](int p) {
    return p >= 0 && static_cast<std::size_t>(p) < layer.size() ? layer[static_cast<std::size_t>(p)] : plateIndex(p);
  };
  MaterialIds materialId(run, run);
  long newlySolid = 0;
  const face* lastSource = nullptr;
  std::uint16_t lastMaterial = 0;

  const double offI = run.studOffsetI, offJ = run.studOffsetJ, offK = run.studOffsetK, us = run.univScale;
  // the master voxel of point p (nullptr when it has none)
  auto voxelOf = [&](const vertex& p) -> pointvT* {
    int x, y, z;
    if (!toIndex(roundHalfAway((p.x + offI) * us - 0.5), x)) return nullptr;
    if (!toIndex(roundHalfAway(((p.y + offJ) * us - 0.4) * 2.5), y)) return nullptr;
    if (!toIndex(roundHalfAway((p.z + offK) * us - 0.5), z)) return nullptr;
    return run.pointv.find(oddIndex(x), plateOf(y), oddIndex(z));
  };
  auto markVoxel = [&](pointvT* v) {
    if (v->s != 1) ++newlySolid;
    v->s = 1;
    v->edge = 1;
  };
  // landscape mode: every point marks its voxel in order, and the last face's material wins
  auto markWithMaterial = [&](const vertex& p, const InterpolatedFace& f) {
    int x, y, z;
    if (!toIndex(roundHalfAway((p.x + offI) * us - 0.5), x)) return;
    if (!toIndex(roundHalfAway(((p.y + offJ) * us - 0.4) * 2.5), y)) return;
    if (!toIndex(roundHalfAway((p.z + offK) * us - 0.5), z)) return;
    const int vx = oddIndex(x), vy = plateOf(y), vz = oddIndex(z);
    pointvT* v = run.pointv.find(vx, vy, vz);
    if (!v) return;
    markVoxel(v);
    if (f.source != lastSource) {
      lastSource = f.source;
      lastMaterial = materialId(*f.source);
    }
    if (std::uint16_t* m = run.pointvL.find(vx, vy, vz)) *m = lastMaterial;
  };
  // Outside landscape mode a point marks its voxel solid and edge, the same every time and in any
  // order: a corner met before has nothing left to do, and the memo keeps its voxel.
  VertexMemo<pointvT*> recent;
  auto markCorner = [&](const vertex& p) {
    pointvT** kept;
    if (recent.find(p, kept)) return *kept;
    pointvT* v = voxelOf(p);
    if (v) markVoxel(v);
    *kept = v;
    return v;
  };
  // g between the least and the greatest of a, b, c (all finite here: a corner with a voxel is)
  auto within = [](double g, double a, double b, double c) {
    return (a <= g || b <= g || c <= g) && (g <= a || g <= b || g <= c);
  };

  const std::size_t objects = interpolatedObjectCount(run, subFaces);
  for (std::size_t o = 0; o < objects; ++o) {
    const std::string object = formatNumber(static_cast<long long>(o + 1));
    run.out.write("Scoped 0.00% of points for object " + object + "\n");
    const auto n = static_cast<long long>(interpolatedFaceCount(run, subFaces, o));
    // the voxels of the corners of pieces 0 and 1 of the current cut, which the later pieces repeat
    pointvT* first[3] = {nullptr, nullptr, nullptr};
    pointvT* second[3] = {nullptr, nullptr, nullptr};
    forEachInterpolatedFace<kCentroid>(run, subFaces, o, [&](std::size_t i, const InterpolatedFace& f, int piece) {
      if (landscape) {
        markWithMaterial(f.a, f);
        markWithMaterial(f.b, f);
        markWithMaterial(f.c, f);
        markWithMaterial(f.g, f);
      } else {
        // a corner repeated from an earlier piece of the cut takes that piece's voxel
        pointvT *va, *vb, *vc;
        switch (piece) {
          case 1:
            va = markCorner(f.a);
            vb = markCorner(f.b);
            vc = first[1];
            second[0] = va;
            second[1] = vb;
            second[2] = vc;
            break;
          case 2:
            va = markCorner(f.a);
            vb = first[2];
            vc = second[1];
            break;
          case 3:
            va = first[1];
            vb = second[1];
            vc = first[2];
            break;
          default:
            va = markCorner(f.a);
            vb = markCorner(f.b);
            vc = markCorner(f.c);
            first[0] = va;
            first[1] = vb;
            first[2] = vc;
            break;
        }
        // The voxel of a point is a monotone function of each coordinate (every step is a
        // correctly rounded operation with one variable operand, then whole-number rules that
        // never decrease), so a centroid lying between the corners on every axis, whose corners
        // share one voxel, lies in that voxel, which the corners have marked already.
        const bool inCornersVoxel = va && va == vb && va == vc && within(f.g.x, f.a.x, f.b.x, f.c.x) &&
                                    within(f.g.y, f.a.y, f.b.y, f.c.y) && within(f.g.z, f.a.z, f.b.z, f.c.z);
        if (!inCornersVoxel)
          if (pointvT* vg = voxelOf(f.g)) markVoxel(vg);
      }
      if (progressDue(run)) {
        double p = static_cast<double>(static_cast<long long>(i) * 10000 / n) / 100;
        run.out.write("Scoped " + percent(p) + " of points for object " + object + "\n");
      }
    });
    run.out.write("Scoped 100.00% of points for object " + object + "\n\n");
  }
  run.solidVoxels += newlySolid;
}

void vGen(RunState& run, PointInMesh& pim) {
  const bool landscape = run.settings.landscape;
  const double us = run.univScale;
  // Every sampled corner (even stud positions) is a corner of up to four master voxels: its
  // answer is kept, so that the mesh is asked once per corner. The test is a pure function of the
  // point, and a corner asked again lies at a height whose cross-section is cut already, so the
  // cross-sections are cut in the same order.
  Grid3<std::int8_t> answers;
  if (!landscape) answers.assign(run.domx / 2 + 2, run.domy / 2 + 2, run.domz / 2 + 2, -1);
  auto inMesh = [&](int sx, int sy, int sz) {
    std::int8_t* known = ((sx | sy | sz) & 1) == 0 ? answers.find(sx / 2, sy / 2, sz / 2) : nullptr;
    if (known && *known >= 0) return *known == 1;
    const bool inside =
        polyAnalyze(run, pim, {sx / us - run.studOffsetI, sy / us - run.studOffsetJ, sz / us - run.studOffsetK});
    if (known) *known = inside ? 1 : 0;
    return inside;
  };

  run.out.line("Analyzed 0.00% of geometry for SNOT voxels");
  const int top = (run.domy - 1) % 2 != 0 ? run.domy - 1 : run.domy - 2;
  for (int my = top; my >= 1; my -= 2) {
    for (int mx = 1; mx < run.domx; mx += 2) {
      for (int mz = 1; mz < run.domz; mz += 2) {
        pointvT* v = run.pointv.find(mx, my, mz);
        if (!v) continue;
        int inside = 0;
        if (landscape) {
          const pointvT* above = run.pointv.find(mx, my + 2, mz);
          if ((above && above->s == 1) || v->s == 1) inside = 4;
        } else {
          // all four corners every time
          inside += inMesh(mx + 1, my + 1, mz + 1) ? 1 : 0;
          inside += inMesh(mx - 1, my + 1, mz - 1) ? 1 : 0;
          inside += inMesh(mx + 1, my - 1, mz - 1) ? 1 : 0;
          inside += inMesh(mx - 1, my - 1, mz + 1) ? 1 : 0;
        }
        if (inside == 0) continue;
        v->s = 1;
        ++run.solidVoxels;
        if (inside == 4) v->full = true;
        else v->edge = 1;
        if (landscape) {
          const std::uint16_t* above = run.pointvL.find(mx, my + 2, mz);
          std::uint16_t* own = run.pointvL.find(mx, my, mz);
          if (above && own && *above != 0 && *own == 0) *own = *above;
        }
      }
    }
    if (progressDue(run)) {
      double p = std::round((100 - my * 100.0 / run.domy) * 100) / 100;
      run.out.write("Analyzed " + percent(p) + " of geometry for SNOT voxels\n");
    }
  }
  run.out.line("Analyzed 100.00% of geometry for SNOT voxels");
  run.out.line("");
}

void snotInterior(DomainAndGrids& domain, const OrientationGrid& grid) {
  if (grid.empty() || !grid.linked || grid.id < 1 || grid.id > 6) return;
  const int g = grid.id;
  const int* axis = masterAxesOf(g).data();
  const int n[3] = {grid.cells.len0() - to, grid.cells.len1() - to, grid.cells.len2() - to};
  if (n[0] <= 0 || n[1] <= 0 || n[2] <= 0) return;
  const int len[3] = {domain.pointv.len0(), domain.pointv.len1(), domain.pointv.len2()};
  // the master coordinate each cell index maps to (0 when it maps outside the master grid)
  std::vector<int> table[3];
  for (int k = 0; k < 3; ++k) {
    table[k].resize(static_cast<std::size_t>(n[k]));
    for (int i = 0; i < n[k]; ++i) {
      int idx[3] = {0, 0, 0};
      idx[k] = i;
      const int m = masterIndexOf(domain, g, idx[0], idx[1], idx[2])[static_cast<std::size_t>(axis[k])];
      table[k][static_cast<std::size_t>(i)] = (m > 0 && m < len[axis[k]]) ? m : 0;
    }
  }
  int master[3];
  for (int mx = 0; mx < n[0]; ++mx) {
    if (!(master[axis[0]] = table[0][static_cast<std::size_t>(mx)])) continue;
    for (int my = 0; my < n[1]; ++my) {
      if (!(master[axis[1]] = table[1][static_cast<std::size_t>(my)])) continue;
      const pointT* row = &grid.cells.atUnchecked(mx, my, 0);
      for (int mz = 0; mz < n[2]; ++mz) {
        if (row[mz].s != cellSolid) continue;
        if (!(master[axis[2]] = table[2][static_cast<std::size_t>(mz)])) continue;
        ++domain.pointv.atUnchecked(master[0], master[1], master[2]).sPtCt;
      }
    }
  }
}

void snotInterior2(DomainAndGrids& domain) {
  auto count = [&](int x, int y, int z) {
    const pointvT* v = domain.pointv.find(x, y, z);
    return v ? static_cast<int>(v->sPtCt) : 0;
  };
  for (int mx = 3; mx < domain.domx; mx += 2)
    for (int my = 3; my < domain.domy; my += 2)
      for (int mz = 3; mz < domain.domz; mz += 2) {
        pointvT* v = domain.pointv.find(mx, my, mz);
        if (!v || v->sPtCt != fullVoxelCount) continue;
        if (count(mx - 2, my, mz) < 9 || count(mx + 2, my, mz) < 9 || count(mx, my - 2, mz) < 9 ||
            count(mx, my + 2, mz) < 9 || count(mx, my, mz - 2) < 9 || count(mx, my, mz + 2) < 9)
          v->sPtCt = fullVoxelBorderMark;
      }
}

}  // namespace kelvaro
