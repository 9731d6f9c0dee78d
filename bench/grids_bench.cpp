// Allocation of the run's grids for a large domain, with every orientation grid in use (SNOT and
// upside-down building), and the process's peak resident memory afterwards.
#include <sys/resource.h>

#include <chrono>

#include <benchmark/benchmark.h>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/run/run.h"

namespace {

double peakResidentGB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e9;  // ru_maxrss is in KiB on Linux
}

void allocateDomain(benchmark::State& state) {
  const int studs = static_cast<int>(state.range(0));
  kelvaro::CaptureConsole out;
  kelvaro::FixedClock clock(std::chrono::system_clock::time_point{}, kelvaro::LocalTime{});
  kelvaro::MtRandom random(100);
  double cells = 0;
  for (auto _ : state) {
    kelvaro::RunState run(out, clock, random);
    run.settings.doSNOT = true;
    run.settings.doUpsideDown = true;
    run.domx = run.domy = run.domz = studs;
    kelvaro::allocateGrids(run);
    cells = 0;
    for (const auto& g : run.grids) cells += static_cast<double>(g.cells.raw().size());
    benchmark::DoNotOptimize(run.grids[0].cells.raw().data());
  }
  state.counters["grid_cells"] = cells;
  state.counters["cell_bytes"] = sizeof(kelvaro::pointT);
  state.counters["peak_GB"] = peakResidentGB();
}

BENCHMARK(allocateDomain)->Arg(204)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
