#include "frontend/core/runs.h"

#include <cmath>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

nlohmann::ordered_json estimatorPrefs(const Store& s, const Catalogs& catalogs) {
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  p["color"] = s.doColor != 0;
  p["SNOT"] = s.doSNOT != 0;
  p["format"] = s.fileFormat;
  p["active"] = activePartCount(s, catalogs);
  p["dim"] = s.desiredMaxDimension;
  p["path"] = s.filePath;
  p["obj_scale"] = s.objScale != 0;
  p["obj_scale_factor"] = s.objScaleFactor.isInt ? nlohmann::ordered_json(s.objScaleFactor.i)
                                                  : nlohmann::ordered_json(s.objScaleFactor.d);
  return p;
}

std::optional<Estimate> readEstimateLine(const std::string& line) {
  std::size_t comma = line.find(',');
  if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos) return std::nullopt;
  auto seconds = readDecimal(line.substr(comma + 1));
  if (!seconds) return std::nullopt;
  return Estimate{line.substr(0, comma), *seconds};
}

std::string estimateSentence(double timeSecs) {
  if (timeSecs < 20) return "With current settings, the sculpture will take a few seconds to generate.";
  // minutes beyond any count (or no number at all) are no time a user can wait for
  double wholeMinutes = std::nearbyint(timeSecs / 60);
  if (!(wholeMinutes < 1e15)) return "With current settings, the sculpture will take far too long to generate.";
  std::int64_t minutes = pyRound(timeSecs / 60);
  const char* wording = "roughly";
  if (minutes == 0) {
    minutes = 1;
    wording = "less than";
  }
  return std::string("With current settings, the sculpture will take ") + wording + " " + std::to_string(minutes) +
         " minute" + (minutes > 1 ? "s" : "") + " to generate.";
}

EngineLines::Take EngineLines::next(const std::string& line) {
  ++count_;
  if (finished_) return Take::result;
  if (line == "FINISHED") {
    finished_ = true;
    return Take::show;
  }
  // a progress line that holds the word within other text is not shown
  if (line.find("FINISHED") != std::string::npos) return Take::drop;
  return Take::show;
}

std::vector<std::string> splitResult(const std::string& line) {
  static const std::string sep = " (8965429) ";
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t k = line.find(sep); k != std::string::npos; k = line.find(sep, start)) {
    fields.push_back(line.substr(start, k - start));
    start = k + sep.size();
  }
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace kelvaro::frontend
