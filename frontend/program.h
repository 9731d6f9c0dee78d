#pragma once
// Start-up of the desktop program, in order: folders and the interface log, catalogues and list
// files (a failure stops the program before any window), the preferences file over the
// defaults, the window with its splash, the pictures, the start page.
#include <filesystem>
#include <memory>
#include <string>

#include "frontend/app.h"

namespace kelvaro::frontend {

struct Program {
  std::unique_ptr<FrontState> state;
  std::unique_ptr<Dialogs> dialogs;
  std::unique_ptr<Desktop> desktop;
  std::unique_ptr<App> app;
};

// Everything before the window: nullptr and the message when a catalogue, list file or picture
// cannot be loaded.
std::unique_ptr<Program> loadProgram(const std::filesystem::path& home, std::unique_ptr<Dialogs> dialogs,
                                     std::unique_ptr<Desktop> desktop, std::string& error);

// The window, the pictures and the start page, on the primary screen.
void showProgram(Program& program);

}  // namespace kelvaro::frontend
