#pragma once
// LDraw find and replace: swaps one part reference for another in an LDraw file, optionally in
// one colour only. Files are handled as bytes, so a file in any encoding comes out unchanged
// except for the replaced references and the two lines each replacement adds to its head.
// A chain of replacements follows each pick of a file: the first writes a new numbered result
// file beside the picked one, every later one rewrites that result file.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kelvaro::frontend {

// A local date and time with microseconds.
struct LocalStamp {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int microsecond = 0;
};
LocalStamp localStampNow();

// "2024-05-01 09:07:03.000250", or without the fraction when the microseconds are 0.
std::string stampText(const LocalStamp& t);

struct FindReplaceRequest {
  std::string find;     // part ID to find, as typed
  std::string replace;  // replacement part ID, as typed
  bool colorOnly = false;
  std::string color;  // colour ID, used only with colorOnly
};

// Replaces the part references in the LDraw text `input`: the header (every line before the
// first line that begins with "1", without lines holding "0 STEP") comes first, then the line
// "0 // Kelvaro: <count> of part <find> replaced with part <replace> at <stamp>", "0 STEP" and the
// body. In each body line every " <find>.dat" becomes " <replace>.dat"; `count` counts changed
// lines. nullopt when no line begins with "1".
std::optional<std::string> replaceInLdraw(std::string_view input, const FindReplaceRequest& request,
                                          std::string_view stamp, int& count);

// The names the tool takes from a file's path, split as `splitPickedPath` does: the folder path
// (up to and including the last separator), the folder's own name and the base name (the file
// name up to its first point). nullopt for a path without a separator.
struct LdrawPathNames {
  std::string folderPath;
  std::string folderName;
  std::string baseName;
};
std::optional<LdrawPathNames> ldrawPathNames(std::string_view path);

// The texts of the page's result label.
std::string frResultText(int count, std::string_view find, std::string_view replace, std::string_view baseName,
                         int number, std::string_view folderName);
// "The replacement failed: <the real cause>.", then the address of the instructions.
std::string frFailureText(std::string_view cause, std::string_view instructionsAddress);
inline constexpr const char* frRefusalText = "Please enter a part ID to find and a replacement part ID.";
// Title of the interface log entry of a failure; the outcome's `cause` goes with it.
inline constexpr const char* frLogTitle = "Could not open file";

// The replacements that follow one pick of a file.
struct FindReplaceChain {
  std::string pickedFile;
  bool firstTime = false;   // the next replacement starts a new chain from pickedFile
  std::string currentFile;  // the chain's result file once it has one

  void pick(std::string path) {
    pickedFile = std::move(path);
    firstTime = true;
  }
};

struct FindReplaceOutcome {
  enum class Status { replaced, refused, failed };
  Status status = Status::failed;
  std::string label;  // the text for the result label
  std::string cause;  // a failure's real reason, for the interface log
  int count = 0;
  std::filesystem::path resultFile;
};

// One replacement of the chain: reads the picked file (first of a chain) or the chain's result
// file, writes the result through an exclusive temporary file in the same folder, then moves it
// to the next free numbered name (first of a chain, never replacing a file) or over the chain's
// result file. An empty find or replace text is refused. A failure changes nothing, leaves no
// temporary file and keeps the chain as it was.
FindReplaceOutcome findReplace(FindReplaceChain& chain, const FindReplaceRequest& request, const LocalStamp& now,
                               std::string_view instructionsAddress);

}  // namespace kelvaro::frontend
