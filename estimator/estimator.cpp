/*
 * Estimates how long the engine will take on a model: reads the JSON preferences, loads an STL or
 * OBJ model, turns both into a workload of vertices, parts, grid cells and sub-faces, and prints
 * the result as h:mm:ss followed by the raw seconds. runEstimator fixes the call order:
 * readPreferences, checkLimits, readModel, checkBuildable on workloadOf, then estimateSeconds and
 * estimateLine. vertexTransformT shifts each axis to start at 1, so maxDim - 1 is the model's
 * extent, which studsPerUnit and workloadOf both rely on. Every failure becomes an EstimatorError,
 * whose kind picks the lead of the message, or another exception; either way the exit code is 2.
 */
#include "estimator/estimator.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/setting_limits.h"
#include "engine/import/obj_import.h"
#include "engine/import/stl_import.h"
#include "engine/voxel/subdivision.h"

namespace kelvaro::estimator {
namespace {

using nlohmann::json;

// isType is a json member function pointer, such as &json::is_boolean, so one helper serves every
// type. It throws for a missing key before it checks the type, and it returns a reference into
// doc.
const json& member(const json& doc, const char* key, bool (json::*isType)() const, const char* typeName) {
  auto it = doc.find(key);
  if (it == doc.end()) throw EstimatorError(std::string("Estimator preferences: the key \"") + key + "\" is missing");
  if (!((*it).*isType)())
    throw EstimatorError(std::string("Estimator preferences: the key \"") + key + "\" must be " + typeName);
  return *it;
}

bool readBool(const json& doc, const char* key) {
  return member(doc, key, &json::is_boolean, "true or false").get<bool>();
}

std::string readText(const json& doc, const char* key) {
  return member(doc, key, &json::is_string, "a text").get<std::string>();
}

double readNumber(const json& doc, const char* key) {
  return member(doc, key, &json::is_number, "a number").get<double>();
}

// truncated toward zero; the value must fit a signed 64-bit whole number
std::int64_t readWhole(const json& doc, const char* key) {
  double t = std::trunc(readNumber(doc, key));
  // Written negated so that NaN also fails. The upper bound 2^63 is exclusive because it does not
  // fit an int64, while -2^63 does.
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
    throw EstimatorError(std::string("Estimator preferences: the key \"") + key +
                         "\" is out of range for a whole number");
  return static_cast<std::int64_t>(t);
}

}  // namespace

Preferences readPreferences(const std::string& text) {
  // With exceptions turned off, malformed text yields a discarded value. That value is not an
  // object, so it is swapped for an empty one and the first readBool reports "color" as missing.
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) doc = json::object();  // the run then fails at the first key
  Preferences p;
  // The order of these reads decides which missing or mistyped key is reported when several are
  // wrong.
  p.doColor = readBool(doc, "color");
  p.doSNOT = readBool(doc, "SNOT");
  p.fileFormat = readText(doc, "format");
  p.pdp = readWhole(doc, "active");
  p.desiredMaxDimension = readWhole(doc, "dim");
  p.filePath = readText(doc, "path");
  p.objScale = readBool(doc, "obj_scale");
  p.objScaleFactor = readNumber(doc, "obj_scale_factor");
  return p;
}

Model vertexTransformT(std::vector<vertex> vertices) {
  // After the first three passes each axis's minimum is 0, and adding 1 makes it 1. For example, x
  // from -2 to 3 becomes 1 to 6.
  double mn[3] = {1e12, 1e12, 1e12};
  for (const vertex& v : vertices)
    if (v.x < mn[0]) mn[0] = v.x;
  for (vertex& v : vertices) v.x -= mn[0];
  for (const vertex& v : vertices)
    if (v.y < mn[1]) mn[1] = v.y;
  for (vertex& v : vertices) v.y -= mn[1];
  for (const vertex& v : vertices)
    if (v.z < mn[2]) mn[2] = v.z;
  for (vertex& v : vertices) v.z -= mn[2];
  Model m;
  for (vertex& v : vertices) {
    v.x += 1;
    v.y += 1;
    v.z += 1;
    if (v.x > m.maxDim[0]) m.maxDim[0] = v.x;
    if (v.y > m.maxDim[1]) m.maxDim[1] = v.y;
    if (v.z > m.maxDim[2]) m.maxDim[2] = v.z;
  }
  // Counts every vertex read, duplicates included, since nothing is merged.
  m.vertexCount = vertices.size();
  return m;
}

namespace {

double longestEdge(const vertex& a, const vertex& b, const vertex& c) {
  auto length = [](const vertex& p, const vertex& q) { return std::hypot(q.x - p.x, q.y - p.y, q.z - p.z); };
  return std::max({length(a, b), length(b, c), length(c, a)});
}

// every three corners of an STL file are one triangle
Model stlModel(const std::string& path) {
  std::vector<vertex> vs = readStlVertices(path);
  std::vector<double> edges;
  edges.reserve(vs.size() / 3);
  // One or two trailing vertices that cannot form a triangle give no edge. Lengths are taken
  // before the shift, which does not change them anyway.
  for (std::size_t i = 0; i + 2 < vs.size(); i += 3) edges.push_back(longestEdge(vs[i], vs[i + 1], vs[i + 2]));
  Model m = vertexTransformT(std::move(vs));
  m.longestEdges = std::move(edges);
  return m;
}

// an OBJ face of n corners is the fan of n - 2 triangles the engine makes of it
Model objModel(const std::string& path) {
  ObjModel obj = readObjModel(path);
  std::vector<double> edges;
  edges.reserve(obj.faces.size());
  for (const ObjFace& f : obj.faces) {
    auto corner = [&](std::uint32_t k) -> const vertex& {
      // OBJ vertex indices are 1-based, hence the - 1.
      return obj.vertices[static_cast<std::size_t>(obj.corners[f.firstCorner + k].v - 1)];
    };
    edges.push_back(longestEdge(corner(0), corner(1), corner(2)));
    // Fans around corner 0. A pentagon gives (0,1,2), (2,3,0) and (3,4,0), which is three
    // triangles and three edges.
    for (std::uint32_t k = 3; k < f.cornerCount; ++k) edges.push_back(longestEdge(corner(k - 1), corner(k), corner(0)));
  }
  Model m = vertexTransformT(std::move(obj.vertices));
  m.longestEdges = std::move(edges);
  return m;
}

}  // namespace

Model readModel(const Preferences& prefs) {
  // Reader failures become model errors. A format other than "stl" or "obj" falls through to the
  // error below, which keeps the default kind.
  try {
    if (prefs.fileFormat == "stl") return stlModel(prefs.filePath);
    if (prefs.fileFormat == "obj") return objModel(prefs.filePath);
  } catch (const FatalError& e) {
    throw EstimatorError(e.what(), EstimatorError::Kind::model);
  }
  throw EstimatorError("Estimator preferences: the key \"format\" must be \"obj\" or \"stl\", not \"" +
                       prefs.fileFormat + "\"");
}

namespace {

// the studs one model unit becomes: "obj_scale_factor", or the longer horizontal side fitted to
// "dim" - 1 studs
double studsPerUnit(const Preferences& prefs, const Model& model) {
  // With maxDim x = 11, z = 6 and "dim" 51, across is 10, so the result is 50 / 10 = 5 studs per
  // unit. The vertical axis is ignored.
  const double across = std::max(model.maxDim[0], model.maxDim[2]) - 1;
  const double dim = static_cast<double>(prefs.desiredMaxDimension);
  return prefs.objScale ? prefs.objScaleFactor : (dim - 1) / across;
}

// Rejects zero, negative, NaN and infinite values, such as the infinity from a model with no
// horizontal extent.
bool scales(double studsPerUnit) { return studsPerUnit > 0 && std::isfinite(studsPerUnit); }

}  // namespace

Workload workloadOf(const Preferences& prefs, const Model& model) {
  Workload w;
  w.vertices = static_cast<double>(model.vertexCount);
  // A negative part count counts as none.
  w.parts = std::max(0.0, static_cast<double>(prefs.pdp));
  w.snot = prefs.doSNOT;
  // With no vertices, domain, cells and subFaces keep their Workload defaults.
  if (model.vertexCount == 0) return w;
  std::array<double, 3> extent;
  for (int k = 0; k < 3; ++k) extent[k] = model.maxDim[k] - 1;
  const double studsPerUnit = estimator::studsPerUnit(prefs, model);
  // a model the engine cannot scale ends its run before any grid is made
  if (!scales(studsPerUnit)) return w;
  // An extent of 10 units at 5 studs per unit gives 50 studs, plus the 4 added here for 54.
  for (int k = 0; k < 3; ++k) w.domain[k] = std::round(extent[k] * studsPerUnit) + 4;
  w.cells = w.domain[0] * w.domain[1] * w.domain[2];
  // each cut into four halves the edges, until none is longer than the sampling distance or
  // the depth limit is reached
  const double limit = interpolationRequiredDensityStuds / studsPerUnit;
  for (double edge : model.longestEdges) {
    double pieces = 1;
    // With limit 0.5, an edge of 1.6 halves to 0.8 (4 pieces) and then 0.4 (16 pieces). The loop
    // runs at most interpolationDepthLimit + 1 times.
    for (int depth = 0; edge > limit && depth <= interpolationDepthLimit; ++depth) {
      edge /= 2;
      pieces *= 4;
    }
    w.subFaces += pieces;
  }
  return w;
}

void checkLimits(const Preferences& prefs) {
  using Kind = EstimatorError::Kind;
  const auto range = [](const SettingLimit& limit) {
    return formatNumber(limit.min) + " to " + formatNumber(limit.max);
  };
  const double dim = static_cast<double>(prefs.desiredMaxDimension);
  // Only one of the two limits applies, chosen by "obj_scale", matching the way studsPerUnit
  // scales.
  if (!prefs.objScale && !kBaseSizeLimit.holds(dim))
    throw EstimatorError("A size of " + formatNumber(dim) + " studs is outside the " + range(kBaseSizeLimit) +
                             " studs a model is built at.",
                         Kind::settings);
  if (prefs.objScale && !kObjScaleFactorLimit.holds(prefs.objScaleFactor))
    throw EstimatorError("A scale of " + formatNumber(prefs.objScaleFactor) + " studs per model unit is outside the " +
                             range(kObjScaleFactorLimit) + " a model is built at.",
                         Kind::settings);
}

void checkBuildable(const Preferences& prefs, const Model& model, const Workload& w) {
  using Kind = EstimatorError::Kind;
  const std::string& path = prefs.filePath;
  // Model faults are checked before the scale and domain settings, so an empty model is reported
  // as such even when the settings are also out of range.
  if (model.vertexCount == 0) throw EstimatorError("The model " + path + " has no vertices.", Kind::model);
  // vertices alone give the engine no surface to fill: it would place nothing
  if (model.longestEdges.empty()) throw EstimatorError("The model " + path + " has no faces.", Kind::model);
  for (double m : model.maxDim)
    if (!std::isfinite(m))
      throw EstimatorError(path + ": the model's coordinates are too large to be transformed", Kind::model);
  // the engine scales by "obj_scale_factor" or fits the model to "dim" - 1 studs: that must be a
  // positive number
  const double target = prefs.objScale ? prefs.objScaleFactor : static_cast<double>(prefs.desiredMaxDimension) - 1;
  if (!scales(target))
    throw EstimatorError("The model " + path + " cannot be scaled to a positive size.", Kind::settings);
  // The negated form also rejects a NaN domain.
  if (!(w.domain[0] <= maxDomainStuds && w.domain[1] <= maxDomainStuds && w.domain[2] <= maxDomainStuds))
    throw EstimatorError("The domain of " + formatNumber(w.domain[0]) + " x " + formatNumber(w.domain[1]) + " x " +
                             formatNumber(w.domain[2]) + " studs is too large to build.",
                         Kind::settings);
}

double runSeconds(const Workload& w) {
  using namespace runtime;
  // Sub-face and cell work make up the grid cost. SNOT multiplies only this part, not the start-up
  // or per-vertex time.
  const double grids = perSubFace * w.subFaces + w.cells * (perCell + perCellPart * w.parts);
  return startSeconds + perVertex * w.vertices + grids * (w.snot ? snotFactor : 1);
}

double estimateSeconds(const Preferences& prefs, const Model& model) {
  return 7 * runSeconds(workloadOf(prefs, model));
}

std::string estimateLine(double t) {
  // For t = 3725.6, the remainder is 5.6, so wholeMinutes is 62 and seconds is 6. Hours then come
  // to 1 and minutes to 2, which prints as "1:02:06" followed by a comma and t.
  double wholeMinutes = std::round((t - std::fmod(t, 60)) / 60);
  double seconds = std::round(std::fmod(t, 60));
  // a remainder of 59.5 s or more rounds to a whole minute more
  if (seconds == 60) {
    seconds = 0;
    wholeMinutes += 1;
  }
  const double hours = std::round((wholeMinutes - std::fmod(wholeMinutes, 60)) / 60);
  const double minutes = wholeMinutes - 60 * hours;
  return formatNumber(hours) + ":" + (minutes < 10 ? "0" : "") + formatNumber(minutes) + ":" +
         (seconds < 10 ? "0" : "") + formatNumber(seconds) + "," + formatNumber(t) + "\n";
}

int runEstimator(const std::vector<std::string>& args, Console& out, Console& err) {
  try {
    if (args.empty()) throw EstimatorError("No estimator preferences given: the preferences are the only argument");
    const Preferences prefs = readPreferences(args[0]);
    checkLimits(prefs);
    const Model model = readModel(prefs);
    checkBuildable(prefs, model, workloadOf(prefs, model));
    const double t = estimateSeconds(prefs, model);
    // a guard: a domain the engine can build gives a finite time
    if (!std::isfinite(t)) throw EstimatorError("No estimate for these settings: the formula gives " + formatNumber(t));
    out.write(estimateLine(t));
    return 0;
  } catch (const EstimatorError& e) {
    // Only the model and settings kinds get a lead; any other kind prints the message bare.
    const char* lead = e.kind == EstimatorError::Kind::model      ? modelLead
                       : e.kind == EstimatorError::Kind::settings ? settingsLead
                                                                  : "";
    err.line(lead + std::string(e.what()));
    return 2;
  } catch (const std::bad_alloc&) {
    err.line(std::string(modelLead) + "Not enough memory to read the model for an estimate.");
    return 2;
  } catch (const std::exception& e) {
    // anything else is a failure of this run too: said, never an abort
    err.line(std::string("No estimate: ") + e.what());
    return 2;
  }
}

}  // namespace kelvaro::estimator
