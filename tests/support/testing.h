#pragma once
// Shared test helpers: paths of the build, temporary folders, an in-process engine run, and the
// file helpers of support/files.h.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/rng.h"
#include "engine/placement/scratch.h"
#include "engine/run/run.h"
#include "support/files.h"

namespace kelvaro::testing {

inline std::filesystem::path sourceDir() { return KELVARO_SOURCE_DIR; }
inline std::filesystem::path binaryDir() { return KELVARO_BINARY_DIR; }
// the build's asset folder, with a trailing separator
inline std::string assetDir() { return KELVARO_TEST_ASSET_DIR; }
// the downloaded third-party data (scripts/fetch-test-data)
inline std::filesystem::path testDataDir() { return KELVARO_TEST_DATA_DIR; }
inline std::filesystem::path stlModelsDir() { return testDataDir() / "node_modules/stl-models"; }
inline std::filesystem::path bunnyAscii() { return stlModelsDir() / "objects/bunny.ascii.stl"; }
inline std::filesystem::path bunnyBinary() { return stlModelsDir() / "objects/bunny.bin.stl"; }
inline std::filesystem::path ldrawDir() { return testDataDir() / "ldraw"; }

// A fresh, empty folder removed when the object goes away.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "kelvaro-test-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  // the folder as text with a trailing separator, as the preferences' "ap" wants it
  std::string withSlash() const { return path_.string() + "/"; }

 private:
  std::filesystem::path path_;
};

// Copies the build's catalogues, priority lists and availability table into `to`, so a run can
// use `to` as its asset folder without sharing its working file with runs of other tests.
inline void copyCatalogueAssets(const std::filesystem::path& to) {
  for (const char* f : {"parts.json", "colors.json", "priority.tsv", "colorPriority.tsv", "kvcvd.kec"})
    std::filesystem::copy_file(std::filesystem::path(assetDir()) / f, to / f,
                               std::filesystem::copy_options::overwrite_existing);
}

// The index of a material name among the mesh's material names, added when new: how a test
// gives its faces materials.
inline std::int32_t materialIndex(MeshAndPictures& mesh, const std::string& name) {
  auto& names = mesh.materialNames;
  auto it = std::find(names.begin(), names.end(), name);
  if (it == names.end()) it = names.insert(names.end(), name);
  return static_cast<std::int32_t>(it - names.begin());
}

inline LocalTime fixedLocalTime() {
  LocalTime t;
  t.year = 2026;
  t.month = 4;
  t.day = 4;
  t.weekday = 6;
  t.hour = 14;
  t.minute = 5;
  t.second = 9;
  t.zone = "UTC";
  return t;
}

// A clock that moves two seconds on every reading, so every throttled progress line is due.
class RushingClock final : public Clock {
 public:
  TimePoint now() const override {
    t_ += std::chrono::seconds(2);
    return t_;
  }
  LocalTime local(TimePoint) const override { return fixedLocalTime(); }

 private:
  mutable TimePoint t_{};
};

// The run state of the engine tests: output captured, the fixed test clock (or, with
// `rushClock`, one on which every throttled progress line is due) and a generator: the seeded
// one, or a scripted or logging one of the test's; and the placers' caches, held beside the
// state as the run driver holds them.
template <class Generator = MtRandom>
struct RunFixture {
  explicit RunFixture(bool rushClock = false)
      : run(out, rushClock ? static_cast<Clock&>(rushing) : static_cast<Clock&>(clock), random) {}
  RunFixture(const RunFixture&) = delete;
  RunFixture& operator=(const RunFixture&) = delete;

  CaptureConsole out;
  FixedClock clock{std::chrono::system_clock::time_point{}, fixedLocalTime()};
  RushingClock rushing;
  Generator random;
  RunState run;
  PlacementScratch placement;
};
using TestRun = RunFixture<>;

struct EngineResult {
  int status = 0;
  std::string out;
  std::string err;
};

// Runs one generation in this process with a fixed clock and the seeded generator.
inline EngineResult runEngineInProcess(const std::vector<std::string>& args) {
  CaptureConsole out, err;
  FixedClock clock(std::chrono::system_clock::time_point{}, fixedLocalTime());
  MtRandom random(100);
  EngineResult r;
  r.status = runEngine(args, out, err, clock, random);
  r.out = out.text;
  r.err = err.text;
  return r;
}

}  // namespace kelvaro::testing
