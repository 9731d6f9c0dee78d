// KelvaroCore: one generation per run. The generation preferences arrive as the only argument
// ("@PATH" names a file holding them).
#include <string>
#include <vector>

#include "engine/base/memory.h"
#include "engine/run/run.h"

int main(int argc, char** argv) {
  kelvaro::useHugePageHeap();
  std::vector<std::string> args(argv + 1, argv + argc);
  kelvaro::StdoutConsole out;
  kelvaro::StderrConsole err;
  kelvaro::SystemClock clock;
  kelvaro::MtRandom random(100);
  return kelvaro::runEngine(args, out, err, clock, random);
}
