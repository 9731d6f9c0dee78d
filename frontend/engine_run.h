#pragma once
// One engine run for the desktop program: the generation preferences filled from the store, the
// PNG copies of the pictures the engine needs, KelvaroCore started from the asset folder with the
// document as its one argument, its lines shown as they arrive, and its result line handed back.
#include <functional>
#include <string>

#include "frontend/app.h"

namespace kelvaro::frontend {

// Converts a picture to PNG (any format the window program reads).
bool convertToPng(const std::filesystem::path& from, const std::filesystem::path& to);

struct EngineRunCallbacks {
  // the result line, or empty text when the output ended without one
  std::function<void(const std::string& result)> done;
  // the run could not be made or started (a picture that cannot be converted, no engine program)
  std::function<void(const std::string& reason)> failed;
};

// Starts the run; the callbacks come later, from the event loop. Return does nothing meanwhile.
void halvernd(App& app, bool mosaic, EngineRunCallbacks callbacks);

}  // namespace kelvaro::frontend
