// KelvaroEstimator: predicts how long a generation will take. The estimator preferences arrive
// as the only argument ("@PATH" names a file holding them); the estimate line goes to standard
// output, failures to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/lines.h"
#include "estimator/estimator.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kelvaro::StdoutConsole out;
  kelvaro::StderrConsole err;
  // a long preferences text comes in a file named by "@PATH"
  if (!args.empty()) {
    std::string error;
    if (!kelvaro::argumentText(args[0], args[0], error)) {
      err.line("Could not read the estimator preferences: " + error);
      return 2;
    }
  }
  return kelvaro::estimator::runEstimator(args, out, err);
}
