// Small runs: the whole engine on the torus that bench/run-models generates, at 60 studs, studs
// up and SNOT, with the asset folder's settings (connectivity and cull on). At this size the
// fixed costs (model import, grid set-up, fresh pages) are a large share of the run, so the
// page faults of each run are reported beside the time. Runs in one process reuse the heap:
// the faults of a fresh process are higher (bench/run-models measures those).
#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/result_line.h"
#include "engine/base/rng.h"
#include "engine/run/run.h"

namespace {

using namespace kelvaro;
using namespace kelvaro::bench;

// the torus of bench/run-models, written the same way
fs::path torusModel() {
  const fs::path path = fs::temp_directory_path() / "kelvaro-bench-torus.obj";
  if (fs::exists(path)) return path;
  std::FILE* o = std::fopen(path.c_str(), "w");
  if (!o) return {};
  const double big = 60.0, small = 22.0, pi = std::acos(-1.0);
  const int n = 96, m = 48;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const double u = 2 * pi * i / n, v = 2 * pi * j / m;
      std::fprintf(o, "v %f %f %f\n", (big + small * std::cos(v)) * std::cos(u), small * std::sin(v),
                   (big + small * std::cos(v)) * std::sin(u));
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int a = i * m + j + 1, b = i * m + (j + 1) % m + 1;
      const int c = ((i + 1) % n) * m + (j + 1) % m + 1, d = ((i + 1) % n) * m + j + 1;
      std::fprintf(o, "f %d %d %d %d\n", a, d, c, b);
    }
  std::fclose(o);
  return path;
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void torusRun(benchmark::State& state) {
  const fs::path model = torusModel();
  if (model.empty()) {
    state.SkipWithError("cannot write the torus model");
    return;
  }
  std::ifstream in(assetDir() / "tst.json");
  nlohmann::json p = nlohmann::json::parse(in);
  p["ap"] = (assetDir() / "").string();
  p["filepath"] = model.string();
  p["format"] = "obj";
  p["base_size"] = static_cast<double>(state.range(0));
  p["snot"] = state.range(1) != 0;
  p["material"] = false;
  p["color"] = false;
  p["image_map"] = nlohmann::json::object();
  const std::string prefs = p.dump();
  long faults = 0, runs = 0;
  for (auto _ : state) {
    CaptureConsole out, err;
    MtRandom random(100);
    SystemClock clock;
    const long before = minorFaults();
    runEngine({prefs}, out, err, clock, random);
    faults += minorFaults() - before;
    ++runs;
    // the working file named on the result line is not kept
    state.PauseTiming();
    const std::string& text = out.text;
    const auto last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string result = text.substr(last == std::string::npos ? 0 : last + 1);
    const auto cut = result.find(kResultSeparator);
    if (cut != std::string::npos) fs::remove(result.substr(0, cut));
    state.ResumeTiming();
  }
  state.counters["page_faults"] = runs ? static_cast<double>(faults) / runs : 0;
}
BENCHMARK(torusRun)->Args({60, 0})->Args({60, 1})->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
