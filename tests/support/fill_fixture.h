#pragma once
// A small run for the voxel fill passes: a domain of a few studs, the grids of the chosen mode
// allocated and linked, every master voxel undecided, model units equal to studs; beside it the
// voxelisation's scratch, owned as the run driver owns it.
#include <chrono>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"
#include "engine/voxel/solidity.h"
#include "support/grid_fixture.h"

namespace kelvaro::testing {

struct FillRun : GridRun<> {
  enum Mode { studsUp, snot, snotUpsideDown };

  // `rushClock`: every throttled progress line is due
  FillRun(int domx, int domy, int domz, Mode mode = studsUp, bool rushClock = false) : GridRun(rushClock) {
    run.univScale = 1;
    run.studOffsetI = run.studOffsetJ = run.studOffsetK = 0;
    run.settings.doSNOT = mode != studsUp;
    run.settings.doUpsideDown = mode == snotUpsideDown;
    grids(domx, domy, domz);
  }

  VoxelScratch scratch;

  // a landscape run: the master voxels' material grid exists only then
  void useLandscape() {
    run.settings.landscape = true;
    run.pointvL.assign(run.pointv.len0() + 4, run.pointv.len1() + 4, run.pointv.len2() + 4, 0);
  }

  pointvT& voxel(int x, int y, int z) { return run.pointv(x, y, z); }

  // sets the orientation of every master voxel of the domain (odd indices below the domain)
  void orientAll(int orientation) {
    for (int x = 1; x < run.domx; x += 2)
      for (int y = 1; y < run.domy; y += 2)
        for (int z = 1; z < run.domz; z += 2) run.pointv(x, y, z).or_ = static_cast<std::int8_t>(orientation);
  }

  PartId plate() { return placeholderIds(run.md).plate; }
  PartId tile() { return placeholderIds(run.md).tile; }
  const Placements& placements(PartId id) { return run.md.placements(id); }

  // number of solid cells in the scan range of a grid
  long solidCells(int id) {
    const auto& g = run.point(id).cells;
    long n = 0;
    for (int a = 0; a < g.len0() - to; ++a)
      for (int b = 0; b < g.len1() - to; ++b)
        for (int c = 0; c < g.len2() - to; ++c) n += g(a, b, c).s == cellSolid;
    return n;
  }
};

}  // namespace kelvaro::testing
