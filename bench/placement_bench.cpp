// Placement speed: plates and bricks merged over a large solid of placeholders (the placement
// schedule alone), and the bunny at 200 studs with SNOT through the whole engine run without
// connectivity and cull. Peak resident memory is reported as a counter.
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/placement/scratch.h"
#include "engine/placement/templates.h"
#include "engine/run/intake.h"
#include "engine/run/run.h"
#include "engine/run/schedule.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace {

using namespace kelvaro;
namespace fs = std::filesystem;

using namespace kelvaro::bench;

// A solid ellipsoid of placeholders in the upward grid, in horizontal colour bands.
void fillEllipsoid(RunState& run, int rx, int ry, int rz) {
  OrientationGrid& g = run.point(5);
  const PartId id = run.md.intern(platePlaceholder);
  const double cx = rx + 2, cy = ry + 2, cz = rz + 2;
  for (int mx = 0; mx < g.cells.len0() - to; ++mx)
    for (int my = 0; my < g.cells.len1() - to; ++my)
      for (int mz = 0; mz < g.cells.len2() - to; ++mz) {
        const double dx = (mx + 0.5 - cx) / rx, dy = ((my + 0.5) / 2.5 - cy) / ry, dz = (mz + 0.5 - cz) / rz;
        if (dx * dx + dy * dy + dz * dz > 1) continue;
        pointT& c = g.cells(mx, my, mz);
        makePlaceholder(run.md, id, c, 5, mx, my, mz);
        static constexpr int bands[] = {15, 71, 4, 14, 1};
        c.c = (my / 7 + (mx / 23) % 2) % 5 == 4 ? neutralColorPlaceholder : bands[(my / 7) % 5];
      }
}

void placementOverEllipsoid(benchmark::State& state) {
  const int studs = static_cast<int>(state.range(0));
  CaptureConsole out;
  FixedClock clock(std::chrono::system_clock::time_point{}, LocalTime{});
  MtRandom random(100);
  double cells = 0;
  long instances = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunState run(out, clock, random);
    PlacementScratch placement;
    readJSON(run, {preferences(studs, false).dump()});
    ellipsoidDomain(run, studs);
    allocateGrids(run);
    voxelStamp(run.point(5));
    fillEllipsoid(run, studs / 2, studs * 2 / 5, studs * 3 / 8);
    cells = static_cast<double>(run.md.count(run.md.find(platePlaceholder)));
    state.ResumeTiming();
    placementSchedule(run, placement);
    state.PauseTiming();
    instances = 0;
    for (std::size_t p = 0; p < run.md.size(); ++p)
      if (run.md.name(PartId(p)) != platePlaceholder) instances += run.md.count(PartId(p));
    state.ResumeTiming();
  }
  state.counters["placeholders"] = cells;
  state.counters["parts_placed"] = static_cast<double>(instances);
  state.counters["peak_GB"] = peakResidentGB();
}
BENCHMARK(placementOverEllipsoid)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The template parts (slopes, inverted and curved slopes, wedge plates) scanned over the same
// ellipsoid in the upward grid, every master voxel built upward: most anchors lie deep inside,
// where no part with claimed air or verified-empty cells can fit.
void templateScansOverEllipsoid(benchmark::State& state) {
  const int studs = static_cast<int>(state.range(0));
  CaptureConsole out;
  FixedClock clock(std::chrono::system_clock::time_point{}, LocalTime{});
  MtRandom random(100);
  long instances = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunState run(out, clock, random);
    PlacementScratch placement;
    readJSON(run, {preferences(studs, false).dump()});
    ellipsoidDomain(run, studs);
    allocateGrids(run);
    voxelStamp(run.point(5));
    for (pointvT& v : run.pointv.raw()) {
      v.s = 1;
      v.or_ = 5;
    }
    fillEllipsoid(run, studs / 2, studs * 2 / 5, studs * 3 / 8);
    std::vector<PartId> parts;
    for (const std::string& number : run.mi) {
      const PartId id = run.md.find(number);
      if (id < 0 || !run.md[id].a) continue;
      if (partTypeRule(run.md[id].type).laidIn(SchedulePass::templates)) parts.push_back(id);
    }
    state.ResumeTiming();
    for (PartId id : parts) replaceSlope(run, placement, id, run.point(5), false);
    state.PauseTiming();
    instances = 0;
    for (PartId id : parts) instances += run.md.count(id);
    state.ResumeTiming();
  }
  state.counters["parts_placed"] = static_cast<double>(instances);
  state.counters["peak_GB"] = peakResidentGB();
}
BENCHMARK(templateScansOverEllipsoid)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole engine run on the bunny (connectivity and cull off): the placement passes are the
// bulk of it once the model is voxelised.
void bunnyRunWithSNOT(benchmark::State& state) {
  if (!fs::exists(bunny())) {
    state.SkipWithError("the bunny is not installed (run the tests once: fetch_test_data)");
    return;
  }
  const std::string prefs = preferences(static_cast<double>(state.range(0)), true).dump();
  long lines = 0;
  for (auto _ : state) {
    CaptureConsole out, err;
    MtRandom random(100);
    SystemClock clock;
    runEngine({prefs}, out, err, clock, random);
    lines = static_cast<long>(std::count(out.text.begin(), out.text.end(), '\n'));
  }
  state.counters["output_lines"] = static_cast<double>(lines);
  state.counters["peak_GB"] = peakResidentGB();
}
BENCHMARK(bunnyRunWithSNOT)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
