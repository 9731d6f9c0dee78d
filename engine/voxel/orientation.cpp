#include "engine/voxel/orientation.h"

#include <algorithm>

namespace kelvaro {
namespace {

// the stud direction of a neighbour, 0 when it lies outside the grid
int directionAt(const DomainAndGrids& domain, int x, int y, int z) {
  const pointvT* v = domain.pointv.find(x, y, z);
  return v ? v->or_ : 0;
}

bool fullAt(const DomainAndGrids& domain, int x, int y, int z) {
  const pointvT* v = domain.pointv.find(x, y, z);
  return v && v->full;
}

// One rule of the orientation post-processing: when the neighbour at `offset` points in
// direction `neighbour`, the voxel takes temporary code 10 + `code`.
struct NeighbourRule {
  int dx, dy, dz;
  int neighbour;
  int code;
};

// Stud faces outward: a neighbour whose studs point away from the voxel lends its direction.
constexpr NeighbourRule kInteriorRules[] = {
    {0, 0, -2, 3, 3}, {0, 0, 2, 1, 1}, {-2, 0, 0, 2, 2}, {2, 0, 0, 4, 4}, {0, 2, 0, 5, 5}, {0, -2, 0, 6, 6},
};
// An empty voxel in front of a neighbour's stud face takes that neighbour's direction.
constexpr NeighbourRule kExteriorRules[] = {
    {0, 0, 2, 3, 3}, {0, 0, -2, 1, 1}, {2, 0, 0, 2, 2}, {-2, 0, 0, 4, 4}, {0, -2, 0, 5, 5}, {0, 2, 0, 6, 6},
};

template <std::size_t N>
int firstMatch(const DomainAndGrids& domain, const NeighbourRule (&rules)[N], int mx, int my, int mz) {
  for (const NeighbourRule& r : rules) {
    const int x = mx + r.dx, y = my + r.dy, z = mz + r.dz;
    if (x < 0 || y < 0 || z < 0) continue;
    if (directionAt(domain, x, y, z) == r.neighbour) return 10 + r.code;
  }
  return 0;
}

// solid voxels with a temporary code take its direction
void settleCodes(DomainAndGrids& domain) {
  forEachMasterVoxel(domain, 1, [](pointvT& v, int, int, int) {
    if (v.s == 1 && v.or_ >= 11 && v.or_ <= 16) v.or_ = static_cast<std::int8_t>(v.or_ - 10);
  });
}

}  // namespace

std::array<int, 3> sumNear(const DomainAndGrids& domain, int mx, int my, int mz, int x, int y, int z) {
  std::array<int, 3> sum{0, 0, 0};
  for (int h = -2 * y; h <= 2 * y; h += 2)
    for (int b = -2 * x; b <= 2 * x; b += 2)
      for (int w = -2 * z; w <= 2 * z; w += 2) {
        if (mx + b < 0 || my + h < 0 || mz + w < 0) continue;
        const pointvT* v = domain.pointv.find(mx + b, my + h, mz + w);
        if (v && v->s == 1) {
          sum[0] += b;
          sum[1] += h;
          sum[2] += w;
        }
      }
  return sum;
}

// sumNear for a landscape: the ground goes on below the domain, so every column that is solid in
// the lowest layer counts as solid in the two layers below it too. A terrain whose surface lies in
// the lowest layer (a plain) then has mass under it, as every higher surface has.
std::array<int, 3> sumNearGround(const DomainAndGrids& domain, int mx, int my, int mz) {
  std::array<int, 3> sum = sumNear(domain, mx, my, mz, 2, 2, 2);
  for (int h = -4; h <= 4; h += 2) {
    if (my + h >= 0) break;
    for (int b = -4; b <= 4; b += 2)
      for (int w = -4; w <= 4; w += 2) {
        if (mx + b < 0 || mz + w < 0) continue;
        const pointvT* ground = domain.pointv.find(mx + b, 1, mz + w);
        if (ground && ground->s == 1) {
          sum[0] += b;
          sum[1] += h;
          sum[2] += w;
        }
      }
  }
  return sum;
}

void orient(const Settings& s, DomainAndGrids& domain) {
  const bool landscape = s.landscape;
  forEachMasterVoxel(domain, 1, [&](pointvT& v, int mx, int my, int mz) {
    if (v.edge == 1) {
      const auto [a, b, c] = landscape ? sumNearGround(domain, mx, my, mz) : sumNear(domain, mx, my, mz, 2, 2, 2);
      const int pos = std::max({a, b, c}), neg = std::min({a, b, c});
      // the larger side of the mass wins; z before y before x; a positive sum wins a tie
      if (pos >= -neg) v.or_ = c == pos ? 3 : b == pos ? 6 : 2;
      else v.or_ = c == neg ? 1 : b == neg ? 5 : 4;
    } else if (v.s == 1) {
      v.or_ = 5;
    }
  });
}

void snotPostprocessExterior(DomainAndGrids& domain) {
  forEachMasterVoxel(domain, 1, [&](pointvT& v, int mx, int my, int mz) {
    if (v.or_ != 0) return;
    if (int code = firstMatch(domain, kExteriorRules, mx, my, mz)) v.or_ = static_cast<std::int8_t>(code);
  });
  settleCodes(domain);
}

void snotPostprocessInterior(DomainAndGrids& domain) {
  forEachMasterVoxel(domain, 1, [&](pointvT& v, int mx, int my, int mz) {
    if (v.or_ != 5 || !v.full) return;
    if (int code = firstMatch(domain, kInteriorRules, mx, my, mz)) v.or_ = static_cast<std::int8_t>(code);
  });
  settleCodes(domain);
}

void replacementInterior(DomainAndGrids& domain) {
  // deep interior: full voxels whose six neighbours are full
  forEachMasterVoxel(domain, 3, [&](pointvT& v, int mx, int my, int mz) {
    if (v.full && fullAt(domain, mx - 2, my, mz) && fullAt(domain, mx + 2, my, mz) && fullAt(domain, mx, my - 2, mz) &&
        fullAt(domain, mx, my + 2, mz) && fullAt(domain, mx, my, mz - 2) && fullAt(domain, mx, my, mz + 2))
      v.edge = 6;
  });
  // the edge mark is cleared unless the -x neighbour and one more neighbour share the direction
  forEachMasterVoxel(domain, 3, [&](pointvT& v, int mx, int my, int mz) {
    if (v.s != 1) return;
    const int d = v.or_;
    const bool behind = directionAt(domain, mx - 2, my, mz) == d;
    const bool another = directionAt(domain, mx + 2, my, mz) == d || directionAt(domain, mx, my - 2, mz) == d ||
                         directionAt(domain, mx, my + 2, mz) == d || directionAt(domain, mx, my, mz - 2) == d ||
                         directionAt(domain, mx, my, mz + 2) == d;
    if (!(behind && another)) v.edge = 0;
  });
}

void levelSmooth(DomainAndGrids& domain) {
  forEachMasterVoxel(domain, 1, [](pointvT& v, int, int, int) {
    if (v.or_ == 0 || v.s != 1) v.or_ = 5;
  });
}

}  // namespace kelvaro
