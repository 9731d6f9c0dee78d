// Near-anchor index builds: the indices of every radius (empty cells and foreign master voxels)
// of the upward grid made from scratch over a solid ellipsoid of plate placeholders whose
// master voxels are built in a mix of directions.
#include <chrono>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "engine/base/catalog.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/placement/scratch.h"
#include "engine/run/intake.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace {

using namespace kelvaro;
using namespace kelvaro::bench;

void nearAnchorBuilds(benchmark::State& state) {
  const int studs = static_cast<int>(state.range(0));
  CaptureConsole out;
  FixedClock clock(std::chrono::system_clock::time_point{}, LocalTime{});
  MtRandom random(100);
  RunState run(out, clock, random);
  readJSON(run, {preferences(studs, true).dump()});
  ellipsoidDomain(run, studs);
  allocateGrids(run);
  OrientationGrid& grid = run.point(5);
  voxelStamp(grid);
  const PartId plate = run.md.intern(platePlaceholder);
  const double rx = studs / 2.0, ry = studs * 2 / 5.0, rz = studs * 3 / 8.0;
  for (int mx = 0; mx < grid.cells.len0() - to; ++mx)
    for (int my = 0; my < grid.cells.len1() - to; ++my)
      for (int mz = 0; mz < grid.cells.len2() - to; ++mz) {
        const double dx = (mx + 0.5 - rx - 2) / rx, dy = ((my + 0.5) / 2.5 - ry - 2) / ry,
                     dz = (mz + 0.5 - rz - 2) / rz;
        if (dx * dx + dy * dy + dz * dz <= 1) makePlaceholder(run.md, plate, grid.cells(mx, my, mz), 5, mx, my, mz);
      }
  MtRandom rng(7);
  for (pointvT& v : run.pointv.raw()) {
    v.s = 1;
    v.or_ = static_cast<std::int8_t>(rng.uniformInt(8) == 0 ? 1 + rng.uniformInt(4) : 5);
  }
  std::size_t keys = 0;
  for (auto _ : state) {
    PlacementScratch scratch;  // every index and the shared marks made anew
    keys = 0;
    for (auto* byRadius : {&scratch.emptyNear, &scratch.foreignNear})
      for (NearAnchorIndex& index : *byRadius)
        for (int my = 0; my < grid.cells.len1(); ++my) keys += index.layer(run.md, run, scratch, grid, my).size();
    benchmark::DoNotOptimize(keys);
  }
  state.counters["cells"] = static_cast<double>(grid.cells.raw().size());
  state.counters["anchor_keys"] = static_cast<double>(keys);
}
BENCHMARK(nearAnchorBuilds)->Arg(60)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
