#pragma once
// What the desktop program makes of its two child programs' output: the estimator's preferences,
// its estimate line and the sentence it gives, and the engine's lines up to its result line.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "frontend/core/catalog.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

// The estimator's argument: "color", "SNOT", "format", "active", "dim", "path", "obj_scale",
// "obj_scale_factor".
nlohmann::ordered_json estimatorPrefs(const Store& store, const Catalogs& catalogs);

// The estimate line split at ",": exactly two fields, the second a finite number of seconds.
struct Estimate {
  std::string clock;  // `timeEst`
  double seconds = 0;
};
std::optional<Estimate> readEstimateLine(const std::string& line);

// The front end's seconds (`timeSecs`): the estimator's divided by 7.
inline double frontSeconds(const Estimate& e) { return e.seconds / 7; }

// "With current settings, the sculpture will take ..." for `timeSecs`, whatever its value: an
// estimate of 1e15 minutes or more, an infinite one or none gives "far too long".
std::string estimateSentence(double timeSecs);

// The engine's output, line by line: which lines are shown and which is the result line.
class EngineLines {
 public:
  enum class Take { show, drop, result };
  Take next(const std::string& line);
  int count() const { return count_; }
  bool finishedSeen() const { return finished_; }

 private:
  int count_ = 0;
  bool finished_ = false;
};

// The marks of the engine's result line "<working file> (8965429) <elements placed> (8965429)
// <summary>": the separator between its fields and the line break within its summary. The
// engine writes them from its own copy (engine/base/result_line.h); a test holds the two together.
inline constexpr std::string_view kResultSeparator = " (8965429) ";
inline constexpr char kResultLineBreak = '$';

// The result line split at every separator; a run succeeded only with exactly three fields.
std::vector<std::string> splitResult(const std::string& line);

// The longest argument the system passes to a program, its terminating NUL included (Linux:
// 32 pages of 4 KiB).
inline constexpr std::size_t argumentLimit = 131072;

// The argument that gives a child program its preferences: the text itself when it fits one
// argument, otherwise "@" and the path of a file created exclusively in the asset folder that
// holds the text (listed in `temporaries`, for removal whatever happens). nullopt, with the
// reason in `error`, when that file cannot be written.
std::optional<std::string> preferencesArgument(const std::string& text, const std::filesystem::path& assetDir,
                                               std::vector<std::filesystem::path>& temporaries, std::string& error);

// The engine's one-line reason in what it wrote on standard error: the last line that begins with
// its time stamp ("2024/05/01 09:07:03 "), without the stamp. Empty when there is none.
std::string engineReason(const std::string& errorText);

// Why the estimator gave no estimate, from what it wrote on standard error: its last line that is
// not blank, read by its lead. "model: " means the model file gives the engine nothing to build,
// "settings: " that the size the settings give cannot be built; a line without either is about the
// preferences it was given, a fault of this program that the user cannot mend.
struct EstimatorFailure {
  enum class Whose { model, settings, program };
  Whose whose = Whose::program;
  std::string reason;  // without its lead; empty for the program's own fault
};
EstimatorFailure estimatorFailure(const std::string& errorText);

}  // namespace kelvaro::frontend
