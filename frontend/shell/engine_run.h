#pragma once
// One engine run for the desktop program: the generation preferences filled from the store, the
// PNG copies of the pictures the engine needs, KelvaroCore started from the asset folder with the
// document as its one argument, its lines shown as they arrive, and its result line handed back.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "frontend/shell/app.h"

namespace kelvaro::frontend {

// A picture held in memory, in any format the window program reads, decoded whole (the
// PictureDecoder of preparePicture): in PNG form when `encode` is set, else empty text; nullopt
// and `reason` when it does not decode.
std::optional<std::string> decodePicture(std::string_view bytes, bool encode, std::string& reason);

struct EngineRunCallbacks {
  // the result line, or empty text when the output ended without one
  std::function<void(const std::string& result)> done;
  // the run could not be made or started (a picture that cannot be converted, no engine program)
  std::function<void(const std::string& reason)> failed;
  // the engine ended with its one-line reason (a non-zero exit status and a time-stamped line on
  // standard error) and no result line, or the run's picture cannot be read: a mistake the user
  // can mend. Unset: done("") for the engine's reason, failed for the picture.
  std::function<void(const std::string& reason)> unsuccessful = nullptr;
  // each line the run shows (its own and the engine's), as it comes: the generation page's box
  std::function<void(const QString& line)> shown = nullptr;
};

// Starts the run; the callbacks come later, from the event loop. Return does nothing meanwhile.
// The lines shown are also kept in the run's text for its log (not a mosaic's).
void halvernd(App& app, bool mosaic, EngineRunCallbacks callbacks);

}  // namespace kelvaro::frontend
