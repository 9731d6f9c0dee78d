#pragma once
// What the engine benchmarks share: peak memory, the build's folders, the bunny's settings.
#include <sys/resource.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/base/model.h"

namespace kelvaro::bench {

namespace fs = std::filesystem;

inline double peakResidentGB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0 / 1e9;
}

// the build folder: this program lives in <build>/bin
inline fs::path buildDir() { return fs::canonical("/proc/self/exe").parent_path().parent_path(); }
inline fs::path assetDir() { return buildDir() / "assets"; }
// the downloaded test data (scripts/fetch-test-data)
inline fs::path bunny() { return fs::path(KELVARO_TEST_DATA_DIR) / "node_modules/stl-models/objects/bunny.bin.stl"; }

// the test settings of the asset folder (every catalogue part active) for the bunny
inline nlohmann::json preferences(double size, bool snot) {
  std::ifstream in(assetDir() / "tst.json");
  nlohmann::json p = nlohmann::json::parse(in);
  p["ap"] = (assetDir() / "").string();
  p["base_size"] = size;
  p["snot"] = snot;
  p["format"] = "stl";
  p["filepath"] = bunny().string();
  p["material"] = false;
  p["color"] = false;
  p["validate"] = false;
  p["connectivity"] = false;
  p["c_void"] = false;
  p["hollow"] = false;
  return p;
}

// the domain of the benchmarks' generated ellipsoid, `studs` across, with room around it
inline void ellipsoidDomain(RunState& run, int studs) {
  run.domx = studs + 4;
  run.domy = studs * 4 / 5 + 4;
  run.domz = studs * 3 / 4 + 4;
}

}  // namespace kelvaro::bench
