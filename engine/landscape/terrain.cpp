// Terrain preparation: the height map, the downward cascade of the master voxels, the upright
// rules (material, rim, leftovers), and the two look-ups of the placeholder passes: the colour
// of a cell's material and the material of the nearest model face.
#include "engine/landscape/terrain.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/base/colorvalidate.h"
#include "engine/base/helpers.h"
#include "engine/base/landscape_tables.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/subdivision.h"

namespace kelvaro {
namespace {

// every master voxel at odd x < nx, odd y < ny, odd z < nz, y outermost
template <class F>
void forEachVoxelYXZ(DomainAndGrids& domain, int nx, int ny, int nz, F&& f) {
  for (int y = 1; y < ny; y += 2)
    for (int x = 1; x < nx; x += 2)
      for (int z = 1; z < nz; z += 2)
        if (pointvT* v = domain.pointv.find(x, y, z)) f(x, y, z, *v);
}

// the way the studs of sideways grids 1 to 4 point, in master voxel indices
constexpr std::array<std::array<int, 3>, 4> kSidewaysStudWay = {{{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}}};

}  // namespace

void lsElevation(const MeshAndPictures& mesh, const DomainAndGrids& domain, LandscapeData& st,
                 const InterpolationArr& subFaces) {
  const double s = domain.univScale, oi = domain.studOffsetI, oj = domain.studOffsetJ, ok = domain.studOffsetK;
  const std::size_t objects = interpolatedObjectCount(mesh, subFaces);
  auto corner = [&](const vertex& v) {
    const auto mx = static_cast<int>(intRound((v.x + oi) * s - 0.5));
    const auto my = static_cast<int>(intRound(((v.y + oj) * s - 0.4) * 2.5 + 0.5));
    const auto mz = static_cast<int>(intRound((v.z + ok) * s - 0.5));
    st.lsElevations[lsCoordKey(mx, mz)] = my;  // the last corner of a column sets its height
  };
  for (std::size_t o = 0; o < objects; ++o)
    forEachInterpolatedFace<kCornersOnly>(mesh, subFaces, o, [&](std::size_t, const InterpolatedFace& f) {
      corner(f.a);
      corner(f.b);
      corner(f.c);
    });
}

void lsVoxelCascade(DomainAndGrids& domain) {
  // every solid voxel makes the empty voxels below it solid, down to layer 3
  for (int y = domain.domy - domain.domy % 2 - 1; y >= 3; y -= 2)
    for (int x = 1; x < domain.domx; x += 2)
      for (int z = 1; z < domain.domz; z += 2) {
        const pointvT* above = domain.pointv.find(x, y + 2, z);
        pointvT* v = domain.pointv.find(x, y, z);
        if (above && v && above->s == 1 && v->s == 0) v->s = 1;
      }
  // the columns beside a hole through the terrain are built upright
  auto upright = [&](int x, int y, int z) {
    if (pointvT* v = domain.pointv.find(x, y, z)) v->or_ = 5;
  };
  for (int x = 1; x < domain.domx; x += 2)
    for (int z = 1; z < domain.domz; z += 2) {
      bool hole = true;
      for (int y = 1; y < domain.domy && hole; y += 2) {
        const pointvT* v = domain.pointv.find(x, y, z);
        if (v && v->s == 1) hole = false;
      }
      if (!hole) continue;
      for (int y = 1; y < domain.domy; y += 2) {
        if (x > 1) upright(x - 2, y, z);
        if (z > 1) upright(x, y, z - 2);
        upright(x, y, z + 2);
        upright(x + 2, y, z);
      }
    }
}

void lsSNOT(const LandscapeData& ls, DomainAndGrids& domain) {
  for (int x = 1; x < domain.domx; x += 2)
    for (int y = 1; y < domain.domy; y += 2)
      for (int z = 1; z < domain.domz; z += 2) {
        const std::uint16_t* m = domain.pointvL.find(x, y, z);
        pointvT* v = domain.pointv.find(x, y, z);
        if (!m || !v) continue;
        const LsMaterialRow* row = ls.row(*m);
        if (row && row->snot == 5) v->or_ = 5;
      }
}

void lsEdgeSNOT(DomainAndGrids& domain, const LandscapeData& st) {
  OrientationGrid& grid = domain.point(5);
  if (grid.empty()) return;
  const Grid3<pointT>& c = grid.cells;
  const int X = c.len0() - mo - to, Y = c.len1() - mo - to, Z = c.len2() - mo - to;
  auto has = [&](int x, int z) { return st.lsElevations.count(lsCoordKey(x, z)) != 0; };
  for (int x = mo; x < X; ++x)
    for (int z = mo; z < Z; ++z) {
      bool edge = false;
      for (int i = -2; i <= 2 && !edge; ++i)
        for (int j = -2; j <= 2 && !edge; ++j) edge = !has(x + i, z + j);
      if (!edge) continue;
      for (int y = 0; y < Y; ++y)
        if (pointvT* v = masterVoxelOf(domain, grid, x, y, z)) v->or_ = 5;
    }
}

long lsHoldSideways(DomainAndGrids& domain) {
  auto solid = [&](int x, int y, int z) -> const pointvT* {
    const pointvT* v = domain.pointv.find(x, y, z);
    return v && v->s == 1 ? v : nullptr;
  };
  long turned = 0;
  forEachVoxelYXZ(domain, domain.domx, domain.domy, domain.domz, [&](int x, int y, int z, pointvT& v) {
    if (v.s != 1 || v.or_ < 1 || v.or_ > 4) return;
    // its plates stack from the voxel behind toward its studs: the parts behind carry them with
    // their side studs, and its studs show only where the voxel in front is open
    const auto& d = kSidewaysStudWay[static_cast<std::size_t>(v.or_ - 1)];
    const pointvT* front = solid(x + 2 * d[0], y + 2 * d[1], z + 2 * d[2]);
    const pointvT* back = solid(x - 2 * d[0], y - 2 * d[1], z - 2 * d[2]);
    if (!front && back && (back->or_ == 5 || back->or_ == v.or_)) return;
    v.or_ = 5;
    ++turned;
  });
  return turned;
}

void lsSUVoxels(DomainAndGrids& domain) {
  const int ny = static_cast<int>(intRound(domain.domy * 2.5));
  forEachVoxelYXZ(domain, domain.domx, ny, domain.domz, [](int, int, int, pointvT& v) {
    if (v.or_ == 0) v.or_ = 5;
  });
}

}  // namespace kelvaro
