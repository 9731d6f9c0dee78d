// Fuzz target of the engine's model readers: each input is one model file, read as a run reads
// it (KELVARO_FUZZ_FORMAT "obj", "stl" or "kvvs"): parsed, turned, scaled and sized into a
// domain, without the grids. A model the engine refuses ends with its fatal error, which is
// expected; anything else (a crash, a sanitizer report, an exception of another kind) is a
// finding.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/fatal.h"
#include "engine/base/rng.h"
#include "engine/import/kvvs.h"
#include "engine/import/obj_import.h"
#include "engine/import/stl_import.h"
#include "engine/run/memory_need.h"
#include "engine/run/run.h"

namespace {

using namespace kelvaro;

// the file every input is written to, one per fuzzing process
const std::string& modelPath() {
  static const std::string path = (std::filesystem::temp_directory_path() /
                                   ("kelvaro-fuzz-" + std::to_string(::getpid()) + "." + KELVARO_FUZZ_FORMAT))
                                      .string();
  return path;
}

void readModel(RunState& run) {
  Settings& s = run.settings;
  s.filePath = modelPath();
  s.fileFormat = KELVARO_FUZZ_FORMAT;
  s.desiredMaxDimension = 30;
  s.doColor = true;  // texture coordinates are read too
  s.ry = 0.5;
  if (s.fileFormat == "kvvs") {
    s.doKVVS = true;
    // a few catalogue colours, one of them not sent
    for (int code : {0, 1, 4, 15, 71}) run.cd[code] = color{"", {code / 255.0, 0.5, 0.5}, code != 0, 0, 0};
    run.cdi = {0, 1, 4, 15, 71};
    parseKVVS(run.settings, run, run.out, run);
    gridBytes(run.settings, run);
    return;
  }
  if (s.fileFormat == "obj") objParse(run.settings, run.out, run, run);
  else stlParse(run.settings, run, run);
  sizeDomain(run.settings, run, run, run);
  gridBytes(run.settings, run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(modelPath().c_str(), "wb");
  if (!f) __builtin_trap();
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  CaptureConsole out;
  FixedClock clock(std::chrono::system_clock::time_point{}, LocalTime{});
  MtRandom random(100);
  RunState run(out, clock, random);
  try {
    readModel(run);
  } catch (const FatalError&) {
  }
  return 0;
}
