// KelvaroEstimator: predicts how long a generation will take. The estimator preferences arrive
// as the only argument; the estimate line goes to standard output, failures to standard error.
#include <cstdio>
#include <string>
#include <vector>

#include "estimator/estimator.h"


int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  kelvaro::StdoutConsole out;
  kelvaro::StderrConsole err;
  return kelvaro::estimator::runEstimator(args, out, err);
}
