#pragma once
// KelvaroEstimator: predicts how many seconds a generation will take from the model's vertices,
// the target size, the number of usable parts and the options, and prints it as one line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/console.h"
#include "engine/base/model.h"

namespace kelvaro::estimator {

// A run that cannot give an estimate: one line goes to standard error, exit status 2, nothing to
// standard output. What the line begins with says whose the fault is, so that the desktop program
// can show the reason where the user can mend it:
//   "model: <reason>"     the model file gives the engine nothing to build (it cannot be read, or
//                         it has no vertices or no faces);
//   "settings: <reason>"  the size the settings give is one the engine cannot build;
//   anything else         the preferences themselves, a fault of the program that started this.
// The reasons are the engine's own words for the same refusals.
inline constexpr const char* modelLead = "model: ";
inline constexpr const char* settingsLead = "settings: ";

class EstimatorError : public std::runtime_error {
 public:
  enum class Kind { model, settings, call };
  explicit EstimatorError(std::string message, Kind whose = Kind::call)
      : std::runtime_error(std::move(message)), kind(whose) {}
  Kind kind;
};

// The estimator preferences: one JSON object of eight keys.
struct Preferences {
  bool doColor = false;                  // "color"
  bool doSNOT = false;                   // "SNOT"
  std::string fileFormat;                // "format": "obj" or "stl"
  std::int64_t pdp = 0;                  // "active", truncated toward zero
  std::int64_t desiredMaxDimension = 0;  // "dim", truncated toward zero
  std::string filePath;                  // "path"
  bool objScale = false;                 // "obj_scale"
  double objScaleFactor = 0;             // "obj_scale_factor"
};

// Reads the preferences text; throws EstimatorError naming the first key that is missing, null,
// of another JSON type, or out of range for its whole-number conversion.
Preferences readPreferences(const std::string& text);

// The normalised model: per-axis maxima after the shift to 0 and the added 1, the number of
// vertices read and the longest edge of every triangle the engine will cut the surface into.
struct Model {
  std::array<double, 3> maxDim{-2147483648.0, -2147483648.0, -2147483648.0};
  std::size_t vertexCount = 0;
  std::vector<double> longestEdges;  // model units, one per triangle
};

// Shifts every coordinate so that its smallest value is 0, adds 1, and takes the maxima
// (searched from -2147483648: a list without vertices keeps that value).
Model vertexTransformT(std::vector<vertex> vertices);

// Reads the model file with the engine's readers; throws EstimatorError when the format is
// neither "obj" nor "stl" or the file cannot be read (a model error, in the reader's words).
Model readModel(const Preferences& prefs);

// What a generation's run time grows with, as far as it can be known before the run.
struct Workload {
  std::array<double, 3> domain{0, 0, 0};  // the engine's domain in studs, x, y (up), z; 0 without one
  double cells = 0;                       // its volume, domain x * y * z
  double subFaces = 0;                    // pieces the engine cuts the surface into before voxelising
  double vertices = 0;
  double parts = 0;  // "active"
  bool snot = false;
};

// The domain and surface pieces the engine will work on for these settings: the model's longer
// horizontal side (x or z) fitted to "dim" - 1 studs, or "obj_scale_factor" studs per model
// unit, plus 4 studs of margin on every axis; pieces until no edge is longer than the engine's
// sampling distance.
Workload workloadOf(const Preferences& prefs, const Model& model);

// The engine's largest domain along any axis, in studs; a larger one ends its run before any grid
// is made.
inline constexpr double maxDomainStuds = 100000;

// Throws the EstimatorError of a size ("dim") or a scale ("obj_scale_factor", when it sizes the
// model) outside the engine's table of limits, which the engine refuses before it reads the model.
void checkLimits(const Preferences& prefs);

// Throws the EstimatorError of what the engine would refuse before any work: a model without
// vertices or without faces, coordinates too large to be moved, a size that scales the model to
// nothing, a domain too large to build.
void checkBuildable(const Preferences& prefs, const Model& model, const Workload& workload);

// The engine's run time on one core of a machine like the CI machine:
//   startSeconds + perVertex * vertices
//   + (perSubFace * subFaces + cells * (perCell + perCellPart * parts)) * (snotFactor for SNOT, else 1)
// Reading the model costs per vertex; voxelising costs per surface piece; the placement passes
// walk every cell of the domain once per part, and SNOT adds the four sideways grids. The
// constants are fitted by bench/fit-estimate: CPU time (user + system) of the engine over a grid
// of generated meshes at 30 to 200 studs, both styles, all parts and a preset, and terrains,
// by least squares weighted to relative error (absolute below 1 s); the script checks the fit on
// other meshes and writes the block below.
namespace runtime {
// FIT_BEGIN
inline constexpr double startSeconds = 0.05098;
inline constexpr double perVertex = 2.489e-06;
inline constexpr double perSubFace = 1.2e-07;
inline constexpr double perCell = 1.09e-06;
inline constexpr double perCellPart = 3.028e-09;
inline constexpr double snotFactor = 1.77;
// FIT_END
}  // namespace runtime

double runSeconds(const Workload& w);

// The estimate line's number: the run time times 7, the factor the desktop program divides by.
// It does not check that the engine can build the model (checkBuildable does).
double estimateSeconds(const Preferences& prefs, const Model& model);

// "hours:minutes:seconds,estimate\n" with minutes and seconds of two digits.
std::string estimateLine(double seconds);

// One run as the program does it: prints the estimate line and returns 0, or writes the
// failure to `err` and returns 2 (nothing on `out`).
int runEstimator(const std::vector<std::string>& args, Console& out, Console& err);

}  // namespace kelvaro::estimator
