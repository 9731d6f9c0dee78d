#include "estimator/estimator.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/fatal.h"
#include "engine/format.h"
#include "engine/voxel/obj_import.h"
#include "engine/voxel/stl_import.h"

namespace kelvaro::estimator {
namespace {

using nlohmann::json;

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
  if (!(t >= -9223372036854775808.0 && t < 9223372036854775808.0))
    throw EstimatorError(std::string("Estimator preferences: the key \"") + key +
                         "\" is out of range for a whole number");
  return static_cast<std::int64_t>(t);
}

}  // namespace

Preferences readPreferences(const std::string& text) {
  json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) doc = json::object();  // the run then fails at the first key
  Preferences p;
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
  m.vertexCount = vertices.size();
  return m;
}

Model readModel(const Preferences& prefs) {
  try {
    if (prefs.fileFormat == "stl") return vertexTransformT(readStlVertices(prefs.filePath));
    if (prefs.fileFormat == "obj") return vertexTransformT(readObjModel(prefs.filePath).vertices);
  } catch (const FatalError& e) {
    throw EstimatorError(e.what());
  }
  throw EstimatorError("Estimator preferences: the key \"format\" must be \"obj\" or \"stl\", not \"" +
                       prefs.fileFormat + "\"");
}

double estimateSeconds(const Preferences& prefs, const Model& model) {
  const double mx = model.maxDim[0], my = model.maxDim[1], mz = model.maxDim[2];
  const double n = static_cast<double>(model.vertexCount);
  const double pdp = static_cast<double>(prefs.pdp);
  const double dim = static_cast<double>(prefs.desiredMaxDimension);
  double m = mx;
  if (my > m) m = my;
  if (mz > m) m = mz;
  const double univScale = prefs.objScale ? prefs.objScaleFactor : 1.14 * dim / (m + 0.5);
  const double domx = std::round((mx + 0.5) * univScale * 1.6);
  const double domy = std::round((my + 0.5) * univScale * 1.6);
  const double domz = std::round((mz + 0.5) * univScale * 1.6);
  const double v = domz * (domy * domx);
  double analysisTime = 3.22 * ((37.549 + 0.0024 * n) * (v / 510000));
  const double c = std::pow((50 * (pdp - 36)) * (v / 512000) + v, 0.33333);
  double partTime =
      (3.2222 + ((0.0143 * std::pow(c, 2) + 0.0002 * std::pow(c, 3)) - 0.3878 * c)) * ((1 + pdp) / 142);
  if (prefs.doSNOT) {
    analysisTime = analysisTime * 1.6;
    partTime = partTime * 1.2;
  }
  if (prefs.doColor) {
    analysisTime = analysisTime + 40;
    partTime = partTime * 1.6;
  }
  return 0.37 * (analysisTime + partTime);
}

std::string estimateLine(double t) {
  double wholeMinutes = std::round((t - std::fmod(t, 60)) / 60);
  double seconds = std::round(std::fmod(t, 60));
  // a remainder of 59.5 s or more rounds to a whole minute more
  if (seconds == 60) {
    seconds = 0;
    wholeMinutes += 1;
  }
  const double hours = std::round((wholeMinutes - std::fmod(wholeMinutes, 60)) / 60);
  const double minutes = wholeMinutes - 60 * hours;
  return formatV(hours) + ":" + (minutes < 10 ? "0" : "") + formatV(minutes) + ":" + (seconds < 10 ? "0" : "") +
         formatV(seconds) + "," + formatV(t) + "\n";
}

int runEstimator(const std::vector<std::string>& args, Console& out, Console& err) {
  try {
    if (args.empty()) throw EstimatorError("No estimator preferences given: the preferences are the only argument");
    const Preferences prefs = readPreferences(args[0]);
    const Model model = readModel(prefs);
    const double t = estimateSeconds(prefs, model);
    if (!std::isfinite(t))
      throw EstimatorError("No estimate for these settings: the formula gives " + formatV(t) +
                           " (check \"dim\", \"active\" and \"obj_scale_factor\")");
    out.write(estimateLine(t));
    return 0;
  } catch (const EstimatorError& e) {
    err.line(e.what());
    return 2;
  }
}

}  // namespace kelvaro::estimator
