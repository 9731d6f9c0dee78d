/*
 * Turns the engine's final output into run state and page texts, and picks where the back buttons
 * of the generation and result pages lead. takeResultLine cuts the line with splitResult and
 * checks that its first field is an existing .ldr file directly in the asset folder before it
 * stores the three fields in FrontState; takeEngineReason instead clears the first two fields and
 * keeps only the reason. resultPage reads those fields, so one of the two take functions has to
 * run before it. The remaining functions only read the store or format text.
 */
#include "frontend/core/result_flow.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "frontend/core/runs.h"

namespace kelvaro::frontend {

namespace fs = std::filesystem;

namespace {

// Only the SNOT flag picks between the two style settings pages; both back routes end here when no
// earlier case applies.
RunBack styleSettings(const Store& s) { return s.doSNOT ? RunBack::snotSettings : RunBack::studsUpSettings; }

// the working file named by the result line: an existing LDraw file in the asset folder
bool isWorkingFile(const fs::path& assets, const std::string& path) {
  // The error_code overloads report failures instead of throwing, so a missing or unreadable path
  // makes the function return false rather than end the program.
  std::error_code ec;
  fs::path p(path);
  if (p.extension() != ".ldr" || !fs::is_regular_file(p, ec)) return false;
  // Both sides are made weakly canonical so that relative parts and ".." compare by location; only
  // a file directly in the folder matches, so assets/sub/x.ldr has parent assets/sub and is
  // refused.
  fs::path folder = fs::weakly_canonical(p, ec).parent_path();
  return folder == fs::weakly_canonical(assets, ec);
}

}  // namespace

RunBack generationBack(const Store& s) {
  // The KVVS test comes before the landscape test, so a KVVS model goes back to the studs-up
  // settings even with landscape mode on.
  if (s.fileFormat == "kvvs") return RunBack::studsUpSettings;
  if (s.doLandscape) return RunBack::terrain;
  return styleSettings(s);
}

// There is no KVVS case here, so a KVVS result goes back to the settings chosen by the SNOT flag.
RunBack resultBack(const Store& s) { return s.doLandscape ? RunBack::terrain : styleSettings(s); }

std::optional<std::string> takeResultLine(FrontState& run, const std::string& line) {
  std::vector<std::string> fields = splitResult(line);
  // splitResult gives one empty field for an empty line, so that case is reported as 0 fields. A
  // line with a single separator gives 2 fields and is refused.
  if (line.empty() || fields.size() != 3)
    return "the engine's result line has " + std::to_string(line.empty() ? 0 : fields.size()) + " fields: \"" + line +
           "\"";
  // The run state is written only after both checks pass, so a refused line leaves the previous
  // fields untouched.
  if (!isWorkingFile(run.folders.assets, fields[0]))
    return "the engine's result names no LDraw file in the asset folder: \"" + fields[0] + "\"";
  run.tempFileName = fields[0];
  run.partsPlaced = fields[1];
  run.finalText = fields[2];
  // Each '$' becomes a line break, so "Done$12 parts" is shown as two lines.
  std::replace(run.finalText.begin(), run.finalText.end(), kResultLineBreak, '\n');
  return std::nullopt;
}

void takeEngineReason(FrontState& run, const std::string& reason) {
  // The working file and element count are cleared so that nothing from an earlier result line
  // remains with the engine's reason.
  run.tempFileName.clear();
  run.partsPlaced.clear();
  run.finalText = reason;
}

std::string picturesNote(bool collectionFailed, const std::vector<std::string>& notFound) {
  // A failed collection takes precedence: the list of missing pictures is then ignored.
  if (collectionFailed)
    return "The model's textures could not be used (its material file or a picture could not be read), so it was "
           "built without its colours.";
  if (notFound.empty()) return "";
  std::string names;
  // Names are joined with ", ", so {"a.png", "b.png"} gives "a.png, b.png".
  for (const std::string& name : notFound) names += (names.empty() ? "" : ", ") + name;
  if (notFound.size() == 1)
    return "The picture " + names +
           " named by the model's material file was not found, so the faces it colours were built without it.";
  return "The pictures " + names +
         " named by the model's material file were not found, so the faces they colour were built without them.";
}

ResultPage resultPage(const FrontState& run, bool engineReason) {
  ResultPage page;
  // Success needs a run the engine finished, a non-empty elements field, and no "may be too small"
  // anywhere in the summary.
  page.success =
      !engineReason && !run.partsPlaced.empty() && run.finalText.find("may be too small") == std::string::npos;
  page.title = page.success ? "Generation complete." : "Generation unsuccessful.";
  page.summary = run.finalText;
  // The pictures note is added only when the engine finished, never after its own reason.
  if (!engineReason && !run.picturesNote.empty()) page.summary += "\n" + run.picturesNote;
  // An empty summary also gets the save note, because the first-letter test is reached only when
  // the summary is non-empty.
  if (!engineReason && (run.finalText.empty() || run.finalText[0] != 'G'))
    page.note =
        "Your model will be saved as an LDraw (.ldr) file.\nLDraw files can be imported into Studio, MecaBricks, LDD, "
        "and LDraw programs.";
  return page;
}

std::string suggestedSaveName(const Store& s) {
  // The name is cut at the first '.', so "my.model.obj" gives "my", and ".obj" gives an empty name
  // that falls back to "sculpture". Without a '.', the whole name is kept.
  std::string name = s.fileName3D.substr(0, s.fileName3D.find('.'));
  if (name.empty()) name = "sculpture";
  // Only a KVVS model gets an extension here; other names are returned without one.
  if (s.fileFormat == "kvvs") name += " restructured.ldr";
  return name;
}

std::string saveFailedNote(const std::string& error) {
  return "The model could not be saved: " + error + "\nIt is still in the asset folder; try another place.";
}

}  // namespace kelvaro::frontend
