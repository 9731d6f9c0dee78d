#pragma once
// Start-up of the desktop program, in order: folders and the interface log, catalogues and list
// files (a failure stops the program before any window), the preferences file over the
// defaults, the window with its splash, the pictures, the start page.
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/shell/app.h"

namespace kelvaro::frontend {

struct Program {
  std::unique_ptr<FrontState> state;
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<App> app;
  // what the user must hear as soon as the window shows (an asset folder that cannot be written)
  std::string startWarning;
};

// Everything before the window: nullptr and the message when a catalogue, list file or picture
// cannot be loaded. The message is then in the interface log, on standard error and in a message
// box, since a program started from a desktop menu has no console.
std::unique_ptr<Program> loadProgram(const std::filesystem::path& home, std::unique_ptr<Dialogs> dialogs,
                                     std::unique_ptr<Desktop> desktop, std::string& error);

// The window, the pictures and the start page, on the primary screen; then the start warning.
void showProgram(Program& program);

// The message of an asset folder where no file can be created, or empty text when one can.
std::string assetFolderWarning(const std::filesystem::path& assets);

}  // namespace kelvaro::frontend
