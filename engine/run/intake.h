#pragma once
// The generation preferences intake: one JSON object on the command line becomes the run's
// settings, the catalogues are loaded, parts and colours are switched on, one part record is made
// per catalogue part, and the mode rules settle which options win over others.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// Part numbers that brick mode keeps besides the parts of category "bricks".
inline constexpr std::array<const char*, 33> brickModeIncludes = {
    "3040", "4286", "60477", "3039",  "3045",  "3046",  "3038",  "3037",  "23949", "4445",  "3298",
    "4161", "3675", "99301", "3297",  "30363", "60481", "3678b", "4460b", "3684c", "3685",  "3665",
    "4287", "2341", "3660",  "3747b", "2449",  "6565",  "6564",  "30505", "41768", "41767", "2577"};

// Exit status of a run stopped by bad preferences (a missing key, a wrong type, a bad value).
inline constexpr int kPreferencesErrorStatus = 2;

// The folder the running program lives in.
std::filesystem::path programFolder();

// The settings file read when the engine gets no preferences on its command line: "tst.json" in
// the program's folder. Its relative paths (the asset folder, "" being that folder itself, the
// model, the picture and the picture copies) are taken from that folder, so a copied program
// reads and writes beside itself.
std::string fallbackPreferencesPath(const std::filesystem::path& folder);

// Reads the preferences (the first argument, or the fallback file without one) into the run.
// A value outside its limit (engine/base/setting_limits.h) that the run would use, and brick mode
// without a brick among the parts, stop the run with status 2 and one line naming the cause.
// The settings are final when it returns: the mode rules (a mosaic's last) have run, and no
// later stage writes them.
void readJSON(RunState& run, const std::vector<std::string>& args);
// The same with the fallback file of the program folder `folder`.
void readJSON(RunState& run, const std::vector<std::string>& args, const std::filesystem::path& folder);

}  // namespace kelvaro
