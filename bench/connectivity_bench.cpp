// Connectivity speed: the connection scan, chunk analysis, repair iterations and cull over a
// large hollow solid after placement, and the bunny at 200 studs with SNOT, connectivity and cull
// through the whole engine run. Peak resident memory is reported as a counter.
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
#include "engine/placement/connectivity.h"
#include "engine/placement/cull.h"
#include "engine/placement/repair.h"
#include "engine/placement/scratch.h"
#include "engine/run/intake.h"
#include "engine/run/run.h"
#include "engine/run/schedule.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace {

using namespace kelvaro;
namespace fs = std::filesystem;

using namespace kelvaro::bench;

// An ellipsoid of placeholders in the upward grid, in horizontal colour bands, void inside the
// given fraction of its radii.
void fillEllipsoid(RunState& run, int rx, int ry, int rz, double hollow) {
  OrientationGrid& g = run.point(5);
  const PartId id = run.md.intern(platePlaceholder);
  // The centre sits two units in from the low corner on each axis, which matches the room of 4
  // that ellipsoidDomain adds around the studs.
  const double cx = rx + 2, cy = ry + 2, cz = rz + 2;
  for (int mx = 0; mx < g.cells.len0() - to; ++mx)
    for (int my = 0; my < g.cells.len1() - to; ++my)
      for (int mz = 0; mz < g.cells.len2() - to; ++mz) {
        // The y index is divided by 2.5 before centring, so 2.5 cells in y span one unit of x or z
        // (my = 49 gives 19.8); each offset is then divided by its radius, so r2 <= 1 means inside
        // the ellipsoid.
        const double dx = (mx + 0.5 - cx) / rx, dy = ((my + 0.5) / 2.5 - cy) / ry, dz = (mz + 0.5 - cz) / rz;
        const double r2 = dx * dx + dy * dy + dz * dz;
        if (r2 > 1) continue;
        // Cells inside the inner ellipsoid, at the hollow fraction of the radii (0.8 here, so r2 <
        // 0.64), are marked void and get no placeholder, which leaves only a shell.
        if (r2 < hollow * hollow) {
          g.cells(mx, my, mz).s = cellVoid;
          continue;
        }
        pointT& c = g.cells(mx, my, mz);
        makePlaceholder(run.md, id, c, 5, mx, my, mz);
        static constexpr int bands[] = {15, 71, 4, 14, 1};
        // Rows fall in bands of 7 that cycle through the five colours, and every other run of 23
        // columns shifts the cycle by one; where the shifted index is 4 the cell is neutral. For
        // example, my = 21 and mx = 30 give (3 + 1) % 5 = 4, so neutral, while my = 14 and mx = 30
        // give 3, so bands[2].
        c.c = (my / 7 + (mx / 23) % 2) % 5 == 4 ? neutralColorPlaceholder : bands[(my / 7) % 5];
      }
}

void connectivityOverHollowEllipsoid(benchmark::State& state) {
  const int studs = static_cast<int>(state.range(0));
  CaptureConsole out;
  FixedClock clock(std::chrono::system_clock::time_point{}, LocalTime{});
  MtRandom random(100);
  long parts = 0, disconnectedFirst = 0, disconnectedLast = 0, culled = 0;
  for (auto _ : state) {
    // The run is set up and placed with the timer paused, so only the connectivity work below is
    // measured.
    state.PauseTiming();
    RunState run(out, clock, random);
    PlacementScratch placement;  // the placers' caches, from the placement passes to the repair
    readJSON(run, {preferences(studs, false).dump()});
    run.settings.connectivityChunks = 1;
    ellipsoidDomain(run, studs);
    allocateGrids(run);
    voxelStamp(run.point(5));
    fillEllipsoid(run, studs / 2, studs * 2 / 5, studs * 3 / 8, 0.8);
    placementSchedule(run, placement);
    ConnectivityState connectivity;
    state.ResumeTiming();
    processConnectivity(run, run, connectivity);
    disconnectedFirst = analyzeConnectivity(run.settings, run.out, connectivity, false);
    disconnectedLast = disconnectedFirst;
    // Repairs at most four times and stops early once an analysis reports no disconnected parts.
    for (int iteration = 0; iteration < 4 && disconnectedLast > 0; ++iteration) {
      reconnect(run, connectivity, placement, iteration);
      processConnectivity(run, run, connectivity);
      disconnectedLast = analyzeConnectivity(run.settings, run.out, connectivity, false);
    }
    // Two cull passes run in turn on the same connectivity state, and their counts are summed.
    culled = cull(run.settings, run, run, connectivity) + cull(run.settings, run, run, connectivity);
    state.PauseTiming();
    // The part count is read untimed, after the cull.
    parts = static_cast<long>(connectivity.currentParts.size());
    state.ResumeTiming();
  }
  // The counters keep the values of the last iteration, which with Iterations(1) is the only one.
  state.counters["live_parts"] = static_cast<double>(parts);
  state.counters["disconnected_first"] = static_cast<double>(disconnectedFirst);
  state.counters["disconnected_last"] = static_cast<double>(disconnectedLast);
  state.counters["culled"] = static_cast<double>(culled);
  state.counters["peak_GB"] = peakResidentGB();
}
BENCHMARK(connectivityOverHollowEllipsoid)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// The whole engine run on the bunny with SNOT, connectivity and cull on.
void bunnyRunWithConnectivity(benchmark::State& state) {
  if (!fs::exists(bunny())) {
    state.SkipWithError("the bunny is not installed (run the tests once: fetch_test_data)");
    return;
  }
  nlohmann::json p = preferences(static_cast<double>(state.range(0)), true);
  p["connectivity"] = true;
  p["c_void"] = true;
  const std::string prefs = p.dump();
  std::string share;
  for (auto _ : state) {
    CaptureConsole out, err;
    MtRandom random(100);
    SystemClock clock;
    runEngine({prefs}, out, err, clock, random);
    // Takes the number just before the last "% connected", from the line start. With no newline
    // before it, rfind gives npos and start + 1 wraps to 0. So "...\n87.5% connected" gives
    // "87.5", and a missing marker leaves share empty, reported as -1.
    auto at = out.text.rfind("% connected");
    auto start = at == std::string::npos ? at : out.text.rfind('\n', at);
    share = at == std::string::npos ? "" : out.text.substr(start + 1, at - start - 1);
  }
  state.counters["connected_percent"] = share.empty() ? -1 : std::stod(share);
  state.counters["peak_GB"] = peakResidentGB();
}
BENCHMARK(bunnyRunWithConnectivity)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
