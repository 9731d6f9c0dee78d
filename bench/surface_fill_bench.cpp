// The placeholder passes of a SNOT run of the Stanford bunny, as the run performs them after
// the stud orientation: grid allocation, the surface walk of every grid (`edgeGenSAll`), the
// interior fill passes with their gap fills, the solid-cell counts and the tile fixing. The
// seconds of each step and the placeholders made are counters; peak memory is in GB.
// Arguments: "base_size", upside-down (0 or 1).
#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/run/run.h"
#include "engine/voxel/fills.h"
#include "engine/voxel/gap_fill.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/orientation.h"
#include "engine/voxel/placeholders.h"
#include "engine/voxel/solidity.h"
#include "engine/voxel/subdivision.h"
#include "engine/voxel/surface.h"

namespace {

using namespace kelvaro;

struct Engine {
  CaptureConsole out;
  SystemClock clock;
  MtRandom rng{100};
  RunState run{out, clock, rng};
  VoxelScratch scratch;  // the voxelisation's, as the run driver owns it
};

// import, domain, subdivision, solidity and orientation of a SNOT run, untimed
void throughOrientation(RunState& run, VoxelScratch& scratch, double baseSize, bool upsideDown) {
  Settings& s = run.settings;
  s.fileFormat = "stl";
  s.filePath = bench::bunny().string();
  s.doSNOT = true;
  s.doUpsideDown = upsideDown;
  s.desiredMaxDimension = baseSize;
  importModel(run.settings, run.out, run, run);
  sizeDomain(run.settings, run, run, run);
  run.pointv.assign(run.domx + to, platesFor(run.domy) + to, run.domz + to);
  interpolateFaces(run, run, run.univScale, scratch.interpolationArr);
  edgeGenV(run, scratch.interpolationArr);
  vGen(run, scratch.pointInMesh);
  run.snotInUse = true;
  orient(run.settings, run);
  snotPostprocessExterior(run);
  snotPostprocessExterior(run);
  snotPostprocessInterior(run);
  if (!upsideDown)
    for (int x = 1; x < run.domx; x += 2)
      for (int y = 1; y < run.domy; y += 2)
        for (int z = 1; z < run.domz; z += 2)
          if (run.pointv(x, y, z).or_ == 6) run.pointv(x, y, z).or_ = 5;
  replacementInterior(run);
  levelSmooth(run);
}

void BM_BunnySurfaceAndFills(benchmark::State& state) {
  if (!std::filesystem::exists(bench::bunny())) {
    state.SkipWithError("bunny STL not found: run scripts/fetch-test-data");
    return;
  }
  const bool upsideDown = state.range(1) != 0;
  std::vector<std::pair<const char*, double>> seconds;
  long plates = 0, tiles = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Engine e;
    RunState& run = e.run;
    throughOrientation(run, e.scratch, static_cast<double>(state.range(0)), upsideDown);
    state.ResumeTiming();
    seconds.clear();
    auto t0 = std::chrono::steady_clock::now();
    auto lap = [&](const char* what) {
      const auto t1 = std::chrono::steady_clock::now();
      seconds.emplace_back(what, std::chrono::duration<double>(t1 - t0).count());
      t0 = t1;
    };
    Grid3<pointvT> oriented = std::move(run.pointv);
    allocateGrids(run);
    run.pointv = std::move(oriented);
    for (auto& g : run.grids)
      if (!g.empty()) voxelStamp(g);
    lap("s_allocate");
    edgeGenSAll(run, e.scratch.interpolationArr);
    lap("s_surface");
    sidewaysFills(run, e.scratch.pointInMesh, upsideDown);
    fiveGen(run, e.scratch.pointInMesh);
    edgeFill(run.md, run.point(5));
    lap("s_fills");
    for (auto& g : run.grids)
      if (!g.empty()) snotInterior(run, g);
    snotInterior2(run);
    lap("s_snotInterior");
    for (auto& g : run.grids)
      if (!g.empty()) fixTiles(run.md, run, g);
    lap("s_fixTiles");
    const PlaceholderIds ph = placeholderIds(run.md);
    plates = run.md.count(ph.plate);
    tiles = run.md.count(ph.tile);
  }
  for (const auto& [what, sec] : seconds) state.counters[what] = sec;
  state.counters["plates"] = static_cast<double>(plates);
  state.counters["tiles"] = static_cast<double>(tiles);
  state.counters["peakGB"] = bench::peakResidentGB();
}
BENCHMARK(BM_BunnySurfaceAndFills)
    ->Args({120, 0})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
