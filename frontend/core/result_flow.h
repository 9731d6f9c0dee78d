#pragma once
// The flow of a sculpture's result, without widgets: the engine's result line taken into the run
// state (or the reason it ends on the fatal page), the result page's texts for a success, a
// failure or the engine's own reason, the name the save dialog suggests, the texts after saving,
// and where the generation and result pages' ways back lead.
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/state.h"

namespace kelvaro::frontend {

// The pages a run's way back leads to.
enum class RunBack { terrain, snotSettings, studsUpSettings };
// "Go back" on the generation page: a KVVS model's studs-up settings, the terrain sculptor of a
// landscape, else the settings of the model's style.
RunBack generationBack(const Store& store);
// "Back" on the result page: the terrain sculptor of a landscape, else the style's settings.
RunBack resultBack(const Store& store);

// The engine's result line "<working file> (8965429) <elements placed> (8965429) <summary>" into
// the run's `tempFileName`, `partsPlaced` and `finalText` (its "$" as line breaks). The working
// file must be an existing LDraw file in the asset folder. Returns the reason for the fatal page
// when the line is no such result, nullopt when it was taken.
std::optional<std::string> takeResultLine(FrontState& run, const std::string& line);
// The engine ended with its one-line reason: the result is that reason alone.
void takeEngineReason(FrontState& run, const std::string& reason);

// The line the result page adds when the run could not use all of the model's pictures: the
// whole picture collection failed (`collectionFailed`: the model was built without its colours),
// or the pictures named in `notFound` were found nowhere. Empty when nothing was lost.
std::string picturesNote(bool collectionFailed, const std::vector<std::string>& notFound);

// What the result page shows. A success has elements placed and a summary that does not say
// the model may be too small; it offers "Save model", anything else "Back to start". The save
// note stands under the summary unless the engine gave its reason or the summary says the
// generation failed (it begins with "G"). The run's `picturesNote`, when there is one, ends the
// summary of a run the engine finished.
struct ResultPage {
  bool success = false;
  std::string title;
  std::string summary;
  std::string note;
};
ResultPage resultPage(const FrontState& run, bool engineReason);

// The name the save dialog suggests: the model's file name up to its first point ("sculpture"
// when nothing is left), a KVVS model's with " restructured.ldr".
std::string suggestedSaveName(const Store& store);

inline constexpr const char* savedTitle = "Your model has been saved.";
inline constexpr const char* savedNote =
    "Your model has been saved as an LDraw (.ldr) file.\nLDraw files can be imported into Studio, MecaBricks, LDD, "
    "and LDraw programs.";
// the note when the model could not be moved to the picked name
std::string saveFailedNote(const std::string& error);

}  // namespace kelvaro::frontend
