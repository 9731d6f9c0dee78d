#pragma once
// Stud orientation of master voxels: every surface voxel turns its studs away from the solid
// mass around it (`orient`), sideways directions reach one voxel into the full interior
// (`snotPostprocessInterior`), and every voxel still without a direction builds upward
// (`levelSmooth`).
#include <array>

#include "engine/base/model.h"

namespace kelvaro {

// Calls f(voxel, mx, my, mz) for every master voxel: odd indices from `from` below the domain, x
// outermost, then y, then z.
template <class F>
void forEachMasterVoxel(DomainAndGrids& domain, int from, F&& f) {
  for (int mx = from; mx < domain.domx; mx += 2)
    for (int my = from; my < domain.domy; my += 2)
      for (int mz = from; mz < domain.domz; mz += 2)
        if (pointvT* v = domain.pointv.find(mx, my, mz)) f(*v, mx, my, mz);
}

// Sums the index offsets of the solid master voxels within x, y and z voxels of (mx, my, mz)
// (offsets from -2x to 2x in steps of 2, likewise y and z; negative indices skipped). The result
// points from the voxel toward the solid mass around it.
std::array<int, 3> sumNear(const DomainAndGrids& domain, int mx, int my, int mz, int x, int y, int z);

void orient(const Settings& s, DomainAndGrids& domain);
void snotPostprocessExterior(DomainAndGrids& domain);
void snotPostprocessInterior(DomainAndGrids& domain);
void replacementInterior(DomainAndGrids& domain);
void levelSmooth(DomainAndGrids& domain);

}  // namespace kelvaro
