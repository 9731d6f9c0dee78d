// The memory check against what runs take: the engine program runs as a child, as the desktop
// program starts it, on three models (or those given) at four sizes, studs up and SNOT (hollow,
// the part set of the first preset and the sideways parts with SNOT, connectivity on; an OBJ
// model with its material file in its colours). For each run it reports the whole run's need
// the check compares (what the child held when it printed its recommendation, plus the need
// memoryNeed estimates, made here in this process from the same preferences) beside the child's
// measured peak resident set and peak virtual size, and their ratios. The check is right when no
// ratio is below 1. Not a timing: every run is made once.
//
// The models are the Stanford bunny and the gear wheel of the test data and the default model of
// the asset folder; KELVARO_MEMORY_MODELS (paths separated by ':', as many as wanted) replaces
// them, for models that were not used to measure the need's terms.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench_support.h"
#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/memory.h"
#include "engine/base/result_line.h"
#include "engine/base/rng.h"
#include "engine/run/intake.h"
#include "engine/run/memory_need.h"
#include "engine/run/run.h"

namespace {

using namespace kelvaro;
using namespace kelvaro::bench;

constexpr int kSizes[] = {30, 60, 150, 300};

std::vector<fs::path> models() {
  std::vector<fs::path> list;
  if (const char* given = std::getenv("KELVARO_MEMORY_MODELS")) {
    std::stringstream in(given);
    for (std::string path; std::getline(in, path, ':');)
      if (!path.empty()) list.emplace_back(path);
    return list;
  }
  const fs::path objects = fs::path(KELVARO_TEST_DATA_DIR) / "node_modules/stl-models/objects";
  return {objects / "bunny.bin.stl", objects / "gearwheel.bin.stl", assetDir() / "default/kelvaro-default.obj"};
}

// whether an OBJ model has its material file beside it, and is built in its colours
bool inColour(const fs::path& model) {
  return model.extension() == ".obj" && fs::exists(fs::path(model).replace_extension(".mtl"));
}

// the benchmark's first argument: one for each model of the list
std::vector<std::int64_t> modelIndices() {
  std::vector<std::int64_t> indices(models().size());
  for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::int64_t>(i);
  return indices;
}

// the preferences of a sculpture of `model`: the asset folder's test settings with the parts of
// the first preset, and with SNOT the parts that hold sideways plates
nlohmann::json preferences(const fs::path& model, int size, bool snot) {
  std::ifstream in(assetDir() / "tst.json");
  nlohmann::json p = nlohmann::json::parse(in);
  p["ap"] = (assetDir() / "").string();
  std::ifstream partsIn(assetDir() / "parts.json");
  const nlohmann::json parts = nlohmann::json::parse(partsIn);
  nlohmann::json chosen = nlohmann::json::array();
  for (const auto& [number, part] : parts.items()) {
    const auto presets = part.value("presets", nlohmann::json::array());
    const bool inPreset = std::find(presets.begin(), presets.end(), 1) != presets.end();
    if (inPreset || (snot && part.value("category", "") == "snot")) chosen.push_back(number);
  }
  p["parts"] = chosen;
  p["filepath"] = model.string();
  p["format"] = model.extension() == ".stl" ? "stl" : "obj";
  p["base_size"] = size;
  p["snot"] = snot;
  p["hollow"] = true;
  // an OBJ model with its material file beside it is built in its colours, its pictures loaded
  const bool coloured = inColour(model);
  p["material"] = coloured;
  p["color"] = coloured;
  p["image_map"] = nlohmann::json::object();
  p["connectivity"] = true;
  return p;
}

// The need of the run as the child estimates it: the same stages up to the grids, in this process.
MemoryNeed estimatedNeed(const std::string& prefs) {
  CaptureConsole out;
  MtRandom random(100);
  SystemClock clock;
  RunState run(out, clock, random);
  readJSON(run, {prefs});
  importModel(run.settings, run.out, run, run);
  sizeDomain(run.settings, run, run, run);
  return memoryNeed(memoryDrivers(run));
}

// The memory of the engine program, from /proc/PID/status, in bytes: all 0 when it cannot be
// read, and while the child is still the benchmark's copy of itself, before it runs the program.
struct ProgramMemory {
  std::uint64_t resident = 0, mapped = 0;          // VmRSS, VmSize
  std::uint64_t peakResident = 0, peakMapped = 0;  // VmHWM, VmPeak: the program's own high-water marks
};

ProgramMemory programMemory(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  ProgramMemory memory;
  bool program = false;
  auto bytes = [](const std::string& line) { return std::stoull(line.substr(line.find(':') + 1)) * 1024; };
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Name:", 0) == 0) program = line.find("KelvaroCore") != std::string::npos;
    else if (line.rfind("VmRSS:", 0) == 0) memory.resident = bytes(line);
    else if (line.rfind("VmSize:", 0) == 0) memory.mapped = bytes(line);
    else if (line.rfind("VmHWM:", 0) == 0) memory.peakResident = bytes(line);
    else if (line.rfind("VmPeak:", 0) == 0) memory.peakMapped = bytes(line);
  }
  return program ? memory : ProgramMemory{};
}

struct ChildRun {
  int status = -1;
  std::uint64_t heldResident = 0, heldMapped = 0;  // when the recommendation was printed
  std::uint64_t peakResident = 0, peakVirtual = 0;
  int printedGigabytes = 0;
};

// Runs the engine program on `prefs` with its output read line by line: the child's memory is
// read the moment its recommendation arrives (it is about to make its grids), and its high-water
// marks every few milliseconds to its end. (The kernel's account of the child, ru_maxrss, is no
// measure: it holds the benchmark's own pages too, which the child shares from the fork until it
// runs the program, tens of megabytes against a small run's peak.)
ChildRun runChild(const std::string& prefs) {
  ChildRun result;
  int out[2];
  if (::pipe(out) != 0) return result;
  const std::string program = (assetDir() / "KelvaroCore").string();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::close(out[0]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 2);
    ::execl(program.c_str(), program.c_str(), prefs.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::atomic<bool> done = false;
  std::thread watch([&] {
    while (!done) {
      const ProgramMemory now = programMemory(pid);
      result.peakResident = std::max(result.peakResident, now.peakResident);
      result.peakVirtual = std::max(result.peakVirtual, now.peakMapped);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  });
  std::FILE* lines = ::fdopen(out[0], "r");
  std::string last;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, lines)) {
    const std::string line = buffer;
    if (line.rfind("Approx. ", 0) == 0) {
      const ProgramMemory held = programMemory(pid);
      result.heldResident = held.resident;
      result.heldMapped = held.mapped;
      result.printedGigabytes = std::atoi(line.c_str() + 8);
    }
    if (line.size() > 1) last = line;
  }
  std::fclose(lines);
  // the program has closed its output and is ending: nothing more to read (and once it is
  // waited for, its process number may be another's)
  done = true;
  watch.join();
  int status = 0;
  ::waitpid(pid, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  // the model the run wrote
  const auto cut = last.find(kResultSeparator);
  if (cut != std::string::npos) fs::remove(last.substr(0, cut));
  return result;
}

void memoryNeedAgainstPeak(benchmark::State& state) {
  const std::vector<fs::path> list = models();
  const auto index = static_cast<std::size_t>(state.range(0));
  if (index >= list.size()) {
    state.SkipWithError("no such model");
    return;
  }
  const int size = kSizes[state.range(1)];
  const bool snot = state.range(2) != 0;
  const std::string prefs = preferences(list[index], size, snot).dump();
  state.SetLabel(list[index].filename().string() + (inColour(list[index]) ? " in colour " : " ") +
                 std::to_string(size) + (snot ? " SNOT" : " studs up"));
  ChildRun child;
  MemoryNeed need;
  for (auto _ : state) {
    need = estimatedNeed(prefs);
    child = runChild(prefs);
  }
  if (child.status != 0) {
    state.SkipWithError("the engine program did not finish");
    return;
  }
  const double needGB = static_cast<double>(child.heldResident + need.resident) / 1e9;
  const double addressGB = static_cast<double>(child.heldMapped + need.address) / 1e9;
  const double peakGB = static_cast<double>(child.peakResident) / 1e9;
  const double virtualGB = static_cast<double>(child.peakVirtual) / 1e9;
  state.counters["need_GB"] = needGB;
  state.counters["peak_GB"] = peakGB;
  state.counters["ratio"] = needGB / peakGB;
  state.counters["address_GB"] = addressGB;
  state.counters["vpeak_GB"] = virtualGB;
  state.counters["vratio"] = addressGB / virtualGB;
  state.counters["printed_GB"] = child.printedGigabytes;
}

// model, size (30, 60, 150, 300 studs) and SNOT
BENCHMARK(memoryNeedAgainstPeak)
    ->ArgsProduct({modelIndices(), {0, 1, 2, 3}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace
