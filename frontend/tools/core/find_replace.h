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

// The page's fields a replacement reads.
enum class FrField { find, replace, color };
inline constexpr const char* frFindLabel = "Part ID to find";
inline constexpr const char* frReplaceLabel = "Replacement part ID";
inline constexpr const char* frColorLabel = "Color ID";

// A text the replacement cannot take, refused where it was typed: a part ID that is blank, holds
// a line break or is longer than any part's name could be, or, with the colour filter on, a colour
// that is neither a colour code (a whole number from 0 up) nor a direct colour ("0x2FF0000": 0x,
// then 2 to 7 and six hex digits). The message names the field and what it takes.
inline constexpr std::size_t frMaxPartIdLength = 64;  // characters; LDraw's longest part IDs have 26
inline constexpr const char* frColorTakes =
    " must be a colour code (a whole number of at least 0) or a direct colour such as 0x2FF0000.";
struct FrRefusal {
  FrField field;
  std::string message;
};
std::optional<FrRefusal> refuseFindReplace(const FindReplaceRequest& request);

// Replaces the part references in the LDraw text `input`. A reference is the file name of a type-1
// line as an LDraw reader reads it: the line type 1, a colour, twelve numbers and the file name,
// which is the rest of the line; fields are separated by any run of blanks or tabs and the line
// may be indented. A UTF-8 byte-order mark before the first line is skipped (and kept at the
// start of the result). The file name matches when it is the part ID followed by ".dat", letters
// in any case ("3001.DAT" is 3001). With the colour filter, the line's colour must be that colour
// (a code or a direct colour, by value). The matched part ID becomes the replacement, and every
// other byte of the file stays as it was. The header (every line before the first type-1 line,
// without its STEP meta-commands: lines whose words are "0" and "STEP" alone) comes first, then
// the line "0 // Kelvaro: <count> of part <find> replaced with part <replace> at <stamp>",
// "0 STEP" and the body; `count` counts the references replaced. The part IDs are taken without
// blanks at their ends, and a part ID typed as its file name ("3001.dat", in any case) without
// its ".dat". nullopt when no line is of type 1.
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
  std::string label;  // the text for the result label; a refusal's message
  FrField refusedField = FrField::find;
  std::string cause;  // a failure's real reason, for the interface log
  int count = 0;
  std::filesystem::path resultFile;
};

// One replacement of the chain: reads the picked file (first of a chain) or the chain's result
// file, writes the result through an exclusive temporary file in the same folder, then moves it
// to the next free numbered name (first of a chain, never replacing a file) or over the chain's
// result file. Texts `refuseFindReplace` refuses are refused before the file is read. A failure
// changes nothing, leaves no temporary file and keeps the chain as it was.
FindReplaceOutcome findReplace(FindReplaceChain& chain, const FindReplaceRequest& request, const LocalStamp& now,
                               std::string_view instructionsAddress);

}  // namespace kelvaro::frontend
