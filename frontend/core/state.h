#pragma once
// The whole state of one run of the desktop program, apart from its widgets: the folders, the
// interface log, the catalogues, the settings store, the engine's argument document and the
// lines of the current run. One object, created at start and passed by reference.
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "frontend/core/catalog.h"
#include "frontend/core/logs.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

struct Folders {
  std::filesystem::path assets;  // `assetDirectory`: catalogues, pictures, the console programs
  std::filesystem::path logs;    // `workingDirectory`: the Logs folder
  // the asset folder as text ending with the path separator, as the engine's "ap" wants it
  std::string assetText() const;
};

// The asset folder is the given home folder; the Logs folder lies inside it and is made when
// missing.
Folders foldersFor(const std::filesystem::path& home);

struct FrontState {
  Folders folders;
  Clock::time_point started;
  InterfaceLog log;
  Catalogs catalogs;
  Store store;
  nlohmann::ordered_json ep;  // the generation preferences, filled before every engine run
  std::string logText;        // the lines shown during the current run
  bool doingMosaic = false;
  // the fields of the last result line: the working file, the elements placed, the summary
  std::string tempFileName, partsPlaced, finalText;
  // what the last run could not use of the model's pictures, for the result page (picturesNote)
  std::string picturesNote;

  FrontState(Folders f, Catalogs c);
};

}  // namespace kelvaro::frontend
