// The Stanford bunny (binary STL from the stl-models package, installed into the test-data cache
// by scripts/fetch-test-data) at "base_size" 200 with SNOT: import, domain, face subdivision,
// master voxel solidity and stud orientation, as the run performs them, with the seconds of each
// stage as counters. The orientation grids are not allocated: none of these stages reads them.
// Peak memory (maximum resident set of the process so far) is a counter in MiB. Set
// KELVARO_BUNNY to use another STL file.
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/orientation.h"
#include "engine/voxel/point_in_mesh.h"
#include "engine/voxel/solidity.h"
#include "engine/voxel/subdivision.h"

namespace {

using namespace kelvaro;

std::filesystem::path bunnyPath() {
  if (const char* p = std::getenv("KELVARO_BUNNY")) return p;
  return std::filesystem::path(KELVARO_TEST_DATA_DIR) / "node_modules/stl-models/objects/bunny.bin.stl";
}

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Stats {
  std::vector<std::pair<const char*, double>> seconds;  // per stage
  long solidVoxels = 0;
  long fullVoxels = 0;
  std::size_t subFaces = 0;
  std::size_t crossSections = 0;
};

void importThroughOrientation(RunState& run, VoxelScratch& scratch, double baseSize, Stats& st) {
  Settings& s = run.settings;
  s.fileFormat = "stl";
  s.filePath = bunnyPath().string();
  s.doSNOT = true;
  s.desiredMaxDimension = baseSize;
  auto t0 = std::chrono::steady_clock::now();
  auto lap = [&](const char* what) {
    auto t1 = std::chrono::steady_clock::now();
    st.seconds.emplace_back(what, std::chrono::duration<double>(t1 - t0).count());
    t0 = t1;
  };
  importModel(run.settings, run.out, run, run);
  sizeDomain(run.settings, run, run, run);
  lap("s_import");
  run.pointv.assign(run.domx + to, platesFor(run.domy) + to, run.domz + to);
  lap("s_allocate");
  interpolateFaces(run, run, run.univScale, scratch.interpolationArr);
  lap("s_interpolateFaces");
  edgeGenV(run, scratch.interpolationArr);
  lap("s_edgeGenV");
  vGen(run, scratch.pointInMesh);
  lap("s_vGen");
  orient(run.settings, run);
  lap("s_orient");
  snotPostprocessExterior(run);
  snotPostprocessExterior(run);
  lap("s_exterior");
  snotPostprocessInterior(run);
  lap("s_interior");
  for (int x = 1; x < run.domx; x += 2)  // no downward grid: downward voxels build upward
    for (int y = 1; y < run.domy; y += 2)
      for (int z = 1; z < run.domz; z += 2)
        if (run.pointv(x, y, z).or_ == 6) run.pointv(x, y, z).or_ = 5;
  replacementInterior(run);
  lap("s_replacementInterior");
  levelSmooth(run);
  lap("s_levelSmooth");

  st.solidVoxels = run.solidVoxels;
  for (int x = 1; x < run.domx; x += 2)
    for (int y = 1; y < run.domy; y += 2)
      for (int z = 1; z < run.domz; z += 2) st.fullVoxels += run.pointv(x, y, z).full ? 1 : 0;
  const InterpolationArr& subFaces = scratch.interpolationArr;
  for (std::size_t o = 0; o < interpolatedObjectCount(run, subFaces); ++o)
    st.subFaces += interpolatedFaceCount(run, subFaces, o);
  for (int o = 0; o < run.objs; ++o) st.crossSections += planeArr(scratch.pointInMesh, o).size();
}

struct Engine {
  CaptureConsole out;
  SystemClock clock;
  MtRandom rng{100};
  RunState run{out, clock, rng};
  VoxelScratch scratch;  // the voxelisation's, as the run driver owns it
};

void BM_BunnyImportThroughOrientation(benchmark::State& state) {
  if (!std::filesystem::exists(bunnyPath())) {
    state.SkipWithError("bunny STL not found: run scripts/fetch-test-data or set KELVARO_BUNNY");
    return;
  }
  Stats st;
  for (auto _ : state) {
    Engine e;
    st = Stats{};
    importThroughOrientation(e.run, e.scratch, static_cast<double>(state.range(0)), st);
  }
  state.counters["solidVoxels"] = static_cast<double>(st.solidVoxels);
  state.counters["fullVoxels"] = static_cast<double>(st.fullVoxels);
  state.counters["subFaces"] = static_cast<double>(st.subFaces);
  state.counters["crossSections"] = static_cast<double>(st.crossSections);
  for (const auto& [what, sec] : st.seconds) state.counters[what] = sec;
  state.counters["peakMiB"] = peakMiB();
}
BENCHMARK(BM_BunnyImportThroughOrientation)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The point-in-mesh load of the interior fill passes: the stud-face point of every cell that lies
// in a master voxel of the cell's grid's direction and is not full, in all five grids of a SNOT
// run, after the orientation above. Measures the cross-section cache at the many heights the
// sideways grids ask for.
void BM_BunnyFillPassQueries(benchmark::State& state) {
  if (!std::filesystem::exists(bunnyPath())) {
    state.SkipWithError("bunny STL not found: run scripts/fetch-test-data or set KELVARO_BUNNY");
    return;
  }
  Engine e;
  RunState& run = e.run;
  Stats st;
  importThroughOrientation(run, e.scratch, static_cast<double>(state.range(0)), st);
  const PlateCounts pc = plateCounts(run);
  // cell ranges of each grid (first, plate, third index), without the headroom
  const int ranges[6][3] = {{run.domx, pc.pz, run.domy}, {run.domz, pc.px, run.domy}, {run.domx, pc.pz, run.domy},
                            {run.domz, pc.px, run.domy}, {run.domx, pc.py, run.domz}, {0, 0, 0}};
  long queries = 0, inside = 0;
  for (auto _ : state) {
    for (int g = 1; g <= 5; ++g) {
      const int* n = ranges[g - 1];
      for (int a = 0; a < n[0]; ++a)
        for (int b = 0; b < n[1]; ++b)
          for (int c = 0; c < n[2]; ++c) {
            const auto m = masterIndexOf(run, g, a, b, c);
            const pointvT* v = run.pointv.find(m[0], m[1], m[2]);
            if (!v || v->or_ != g || v->full) continue;
            ++queries;
            inside += polyAnalyze(run, e.scratch.pointInMesh, *getAbsoluteCoordinates(run, g, a, b, c)) ? 1 : 0;
          }
    }
  }
  std::size_t planes = 0, segments = 0;
  for (int o = 0; o < run.objs; ++o)
    for (const plane& pl : planeArr(e.scratch.pointInMesh, o)) {
      ++planes;
      segments += pl.p.size();
    }
  state.counters["queries"] = static_cast<double>(queries);
  state.counters["inside"] = static_cast<double>(inside);
  state.counters["crossSections"] = static_cast<double>(planes);
  state.counters["segments"] = static_cast<double>(segments);
  double ids = 0, buckets = 0, always = 0;
  for (int o = 0; o < run.objs; ++o)
    for (const plane& pl : planeArr(e.scratch.pointInMesh, o))
      for (const RayIndex& r : pl.rays) {
        ids += static_cast<double>(r.spans.ids.size());
        buckets += r.spans.buckets;
        always += static_cast<double>(r.always.size());
      }
  state.counters["perBucket"] = buckets > 0 ? ids / buckets : 0;
  state.counters["alwaysTested"] = always;
  state.counters["peakMiB"] = peakMiB();
}
BENCHMARK(BM_BunnyFillPassQueries)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
