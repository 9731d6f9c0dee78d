/*
 * Reads and writes what passes between the desktop program and its two child programs.
 * estimatorPrefs builds the estimator's JSON input; readEstimateLine parses its reply, and
 * estimateSentence words the front end's seconds for the user. EngineLines sorts the engine's
 * output lines until the "FINISHED" marker and treats every later line as the result, which
 * splitResult cuts into fields. preferencesArgument passes preferences too long for one argument
 * through a file, and engineReason and estimatorFailure pick the last meaningful line of each
 * program's standard error.
 */
#include "frontend/core/runs.h"

#include <cmath>
#include <string_view>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/file_ops.h"
#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

nlohmann::ordered_json estimatorPrefs(const Store& s, const Catalogs& catalogs) {
  nlohmann::ordered_json p = nlohmann::ordered_json::object();
  p["color"] = s.doColor;
  p["SNOT"] = s.doSNOT;
  p["format"] = s.fileFormat;
  p["active"] = activePartCount(s, catalogs);
  p["dim"] = s.desiredMaxDimension;
  p["path"] = s.filePath;
  p["obj_scale"] = s.objScale && !s.doLandscape;  // a landscape is sized by the sculptor
  // The factor keeps its whole or decimal form, so a whole factor is written as 1 and not as 1.0.
  p["obj_scale_factor"] =
      s.objScaleFactor.isInt ? nlohmann::ordered_json(s.objScaleFactor.i) : nlohmann::ordered_json(s.objScaleFactor.d);
  return p;
}

std::optional<Estimate> readEstimateLine(const std::string& line) {
  std::size_t comma = line.find(',');
  // Exactly one comma is required: "0:02:44,164.5" gives clock "0:02:44" and 164.5 seconds, while
  // "a,b,c" or a line with no comma gives nullopt.
  if (comma == std::string::npos || line.find(',', comma + 1) != std::string::npos) return std::nullopt;
  auto seconds = readDecimal(line.substr(comma + 1));
  if (!seconds) return std::nullopt;
  return Estimate{line.substr(0, comma), *seconds};
}

std::string estimateSentence(double timeSecs) {
  // A NaN fails this comparison, so it moves on to the next check.
  if (timeSecs < 20) return "With current settings, the sculpture will take a few seconds to generate.";
  // minutes beyond any count (or no number at all) are no time a user can wait for
  double wholeMinutes = std::nearbyint(timeSecs / 60);
  // The negated comparison is true for NaN and for infinity as well as for huge values, so these
  // never reach the conversion to a 64-bit count below.
  if (!(wholeMinutes < 1e15)) return "With current settings, the sculpture will take far too long to generate.";
  std::int64_t minutes = roundHalfEven(timeSecs / 60);
  const char* wording = "roughly";
  // Below half a minute the rounded count is 0: for example, 25 s gives 0.42 minutes, rounds to 0,
  // and is worded "less than 1 minute". 200 s gives 3.33 minutes, which is worded "roughly 3
  // minutes".
  if (minutes == 0) {
    minutes = 1;
    wording = "less than";
  }
  return std::string("With current settings, the sculpture will take ") + wording + " " + std::to_string(minutes) +
         " minute" + (minutes > 1 ? "s" : "") + " to generate.";
}

EngineLines::Take EngineLines::next(const std::string& line) {
  // Every line is counted, including dropped lines and result lines.
  ++count_;
  // After the marker, every later line is classed as result, not only the first one.
  if (finished_) return Take::result;
  if (line == "FINISHED") {
    finished_ = true;
    return Take::show;
  }
  // a progress line that holds the word within other text is not shown
  if (line.find("FINISHED") != std::string::npos) return Take::drop;
  // The exact marker line itself is shown; only lines that contain the word among other text are
  // dropped.
  return Take::show;
}

std::vector<std::string> splitResult(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  // "f<sep>12<sep>done" gives three fields. A line without a separator gives one field holding the
  // whole line, and a trailing separator adds an empty last field.
  for (std::size_t k = line.find(kResultSeparator); k != std::string::npos; k = line.find(kResultSeparator, start)) {
    fields.push_back(line.substr(start, k - start));
    start = k + kResultSeparator.size();
  }
  fields.push_back(line.substr(start));
  return fields;
}

}  // namespace kelvaro::frontend

namespace kelvaro::frontend {

namespace {

// the lines of a text, without their line breaks (a CR before a LF included)
std::vector<std::string_view> linesOf(std::string_view text) {
  // An empty text gives no lines, and a final "\n" adds no empty line, because the loop stops once
  // the text is used up. For example, "a\r\nb\n" gives "a" and "b".
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

// "yyyy/mm/dd hh:mm:ss " at the start of the line
bool stamped(std::string_view line) {
  static const char pattern[] = "dddd/dd/dd dd:dd:dd ";
  // The pattern is 20 characters long; a shorter line is refused before it is indexed.
  if (line.size() < sizeof pattern - 1) return false;
  for (std::size_t k = 0; k + 1 < sizeof pattern; ++k) {
    char p = pattern[k], c = line[k];
    // 'd' accepts any digit, and every other character must match exactly; the digits are not
    // checked as real dates or times.
    if (p == 'd' ? (c < '0' || c > '9') : c != p) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> preferencesArgument(const std::string& text, const std::filesystem::path& assetDir,
                                               std::vector<std::filesystem::path>& temporaries, std::string& error) {
  // The +1 counts the terminating NUL, so a text of exactly argumentLimit bytes already goes to a
  // file.
  if (text.size() + 1 <= argumentLimit) return text;
  std::filesystem::path file;
  FileStatus st = writeExclusiveFile(assetDir, "KelvaroPreferences", ".json", text, file, 0600);
  if (!st.ok()) {
    error = "the preferences do not fit one argument and cannot be written to a file: " + st.error;
    return std::nullopt;
  }
  // The path is recorded only after the write succeeded, so the caller removes only files that
  // exist.
  temporaries.push_back(file);
  return "@" + file.string();
}

std::string engineReason(const std::string& errorText) {
  auto lines = linesOf(errorText);
  // The scan runs from the end, so the last stamped line wins; a stamp with only blanks after it
  // is skipped in favour of an earlier line.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    if (!stamped(*it)) continue;
    // 20 is the length of the stamp pattern checked by stamped.
    std::string_view reason = trimBlanks(it->substr(20));
    if (!reason.empty()) return std::string(reason);
  }
  return {};
}

EstimatorFailure estimatorFailure(const std::string& errorText) {
  using Whose = EstimatorFailure::Whose;
  auto lines = linesOf(errorText);
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    std::string_view line = trimBlanks(*it);
    if (line.empty()) continue;
    for (auto [lead, whose] : {std::pair{std::string_view("model: "), Whose::model},
                               std::pair{std::string_view("settings: "), Whose::settings}}) {
      // The lead must start the trimmed line and match case exactly.
      if (line.substr(0, lead.size()) != lead) continue;
      std::string_view reason = trimBlanks(line.substr(lead.size()));
      // A lead followed by nothing falls through, and the failure is then classed as the program's
      // fault.
      if (!reason.empty()) return {whose, std::string(reason)};
    }
    // Only the last non-blank line is examined; earlier lines are never read.
    break;
  }
  return {};
}

}  // namespace kelvaro::frontend
