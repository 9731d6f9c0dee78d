#pragma once
// KelvaroEstimator: predicts how many seconds a generation will take from the model's vertices,
// the target size, the number of usable parts and the options, and prints it as one line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/console.h"
#include "engine/model.h"

namespace kelvaro::estimator {

// A run that cannot give an estimate: the message goes to standard error, exit status 2.
class EstimatorError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The estimator preferences: one JSON object of eight keys.
struct Preferences {
  bool doColor = false;             // "color"
  bool doSNOT = false;              // "SNOT"
  std::string fileFormat;           // "format": "obj" or "stl"
  std::int64_t pdp = 0;             // "active", truncated toward zero
  std::int64_t desiredMaxDimension = 0;  // "dim", truncated toward zero
  std::string filePath;             // "path"
  bool objScale = false;            // "obj_scale"
  double objScaleFactor = 0;        // "obj_scale_factor"
};

// Reads the preferences text; throws EstimatorError naming the first key that is missing, null,
// of another JSON type, or out of range for its whole-number conversion.
Preferences readPreferences(const std::string& text);

// The normalised model: per-axis maxima after the shift to 0 and the added 1, and the number
// of vertices read.
struct Model {
  std::array<double, 3> maxDim{-2147483648.0, -2147483648.0, -2147483648.0};
  std::size_t vertexCount = 0;
};

// Shifts every coordinate so that its smallest value is 0, adds 1, and takes the maxima
// (searched from -2147483648: a list without vertices keeps that value).
Model vertexTransformT(std::vector<vertex> vertices);

// Reads the model file with the engine's readers; throws EstimatorError when the format is
// neither "obj" nor "stl" or the file cannot be read.
Model readModel(const Preferences& prefs);

// The estimate in seconds, evaluated in the order of the formula.
double estimateSeconds(const Preferences& prefs, const Model& model);

// "hours:minutes:seconds,estimate\n" with minutes and seconds of two digits.
std::string estimateLine(double seconds);

// One run as the program does it: prints the estimate line and returns 0, or writes the
// failure to `err` and returns 2 (nothing on `out`).
int runEstimator(const std::vector<std::string>& args, Console& out, Console& err);

}  // namespace kelvaro::estimator
