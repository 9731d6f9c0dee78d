// Landscape runs: the whole engine on the largest terrain the terrain sculptor makes (30 x 30
// data points at 48 studs), with the preferences of a landscape run from the desktop program and
// the landscape data of the asset folder. Reports the peak resident memory of the process.
#include <unistd.h>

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
#include "terrain_shapes.h"

namespace {

using namespace kelvaro;
using namespace kelvaro::bench;

constexpr const char* kStyles[] = {"forest1", "water1", "snow1"};

void landscapeRun(benchmark::State& state) {
  const auto shape = static_cast<terrainshapes::Shape>(state.range(0));
  const std::string style = kStyles[state.range(1)];
  // one folder per process and case: two bench runs at once (two builds compared side by side)
  // must not write each other's terrain
  const fs::path folder = fs::temp_directory_path() / ("kelvaro-bench-terrain-" + std::to_string(state.range(0)) + "-" +
                                                       style + "-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string error = terrainshapes::writeShape(folder, shape, 30, 30, 4, style);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::ifstream in(assetDir() / "tst.json");
  nlohmann::json p = nlohmann::json::parse(in);
  p["ap"] = (assetDir() / "").string();
  p["kvl"] = true;
  p["snot"] = true;
  p["material"] = true;
  p["color"] = true;
  p["yrot"] = 90;
  p["upside_down"] = false;
  p["base_size"] = 48;
  p["format"] = "obj";
  p["filepath"] = (folder / "KelvaroTerrain.obj").string();
  p["image_map"] = nlohmann::json{{"kvllp_empty_", ""}};
  const std::string prefs = p.dump();
  long elements = 0;
  for (auto _ : state) {
    CaptureConsole out, err;
    MtRandom random(100);
    SystemClock clock;
    if (runEngine({prefs}, out, err, clock, random) != 0) {
      state.SkipWithError(err.text.c_str());
      return;
    }
    state.PauseTiming();
    const std::string& text = out.text;
    const auto last = text.rfind('\n', text.size() >= 2 ? text.size() - 2 : 0);
    const std::string result = text.substr(last == std::string::npos ? 0 : last + 1);
    const auto cut = result.find(kResultSeparator);
    if (cut != std::string::npos) {
      fs::remove(result.substr(0, cut));
      elements = std::stol(result.substr(cut + kResultSeparator.size()));
    }
    state.ResumeTiming();
  }
  fs::remove_all(folder);
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["peak_GB"] = peakResidentGB();
}
// shape (0 flat, 1 slope, 2 hill, 3 hills, 8 one-point holes) and style
BENCHMARK(landscapeRun)
    ->Args({2, 0})
    ->Args({1, 2})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Args({3, 2})
    ->Args({8, 2})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
