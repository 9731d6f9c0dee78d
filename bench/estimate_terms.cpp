// estimate-terms PREFERENCES: the workload the estimator sees for its preferences (the same JSON
// text KelvaroEstimator takes), as one JSON line: domain, cells, subFaces, vertices, parts, snot
// and the run time in seconds the estimator predicts. bench/fit-estimate fits the run-time
// model to these terms.
#include <iostream>

#include <nlohmann/json.hpp>

#include "estimator/estimator.h"

int main(int argc, char** argv) {
  using namespace kelvaro::estimator;
  if (argc < 2) {
    std::cerr << "usage: estimate-terms PREFERENCES\n";
    return 2;
  }
  try {
    const Preferences prefs = readPreferences(argv[1]);
    const Workload w = workloadOf(prefs, readModel(prefs));
    nlohmann::json out{{"domain", w.domain}, {"cells", w.cells}, {"subFaces", w.subFaces},  {"vertices", w.vertices},
                       {"parts", w.parts},   {"snot", w.snot},   {"seconds", runSeconds(w)}};
    std::cout << out.dump() << "\n";
    return 0;
  } catch (const EstimatorError& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
