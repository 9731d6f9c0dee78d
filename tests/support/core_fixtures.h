#pragma once
// Small asset folders and preferences for the engine core's tests: a handful of catalogue
// parts and colours, written as the four data files, and the preferences every test starts from.
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "support/testing.h"

namespace kelvaro::testing {

struct FixturePart {
  const char* number;
  const char* name;
  const char* category;
  const char* technicalCategory;
  double d[3];
};

inline constexpr FixturePart kFixtureParts[] = {
    {"3024", "Plate 1 x 1", "plates", "plate", {1, 1, 1}},
    {"3070b", "Tile 1 x 1", "tiles", "tile", {1, 1, 1}},
    {"3023", "Plate 1 x 2", "plates", "plate", {1, 1, 2}},
    {"3710", "Plate 1 x 4", "plates", "plate", {1, 1, 4}},
    {"3005", "Brick 1 x 1", "bricks", "brick", {1, 3, 1}},
    {"3001", "Brick 2 x 4", "bricks", "brick", {2, 3, 4}},
    {"3040", "Slope 45 2 x 1", "slopes", "slope", {1, 3, 2}},
    {"41682", "Bracket 2 x 2 - 1 x 2 Up Centred", "snot", "SNOT bracket", {-0.5, 1, 0.5}},
};

struct FixtureColor {
  int code;
  const char* name;
  int rgb[3];
};

inline constexpr FixtureColor kFixtureColors[] = {
    {15, "White", {255, 255, 255}}, {0, "Black", {27, 42, 52}},      {71, "Light Bluish Gray", {160, 165, 169}},
    {1, "Blue", {0, 85, 191}},      {36, "Trans-Red", {201, 26, 9}},
};

inline void writeText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Writes parts.json, colors.json, priority.tsv and colorPriority.tsv into dir.
inline void writeFixtureCatalogue(const std::filesystem::path& dir) {
  nlohmann::json parts = nlohmann::json::object();
  std::string priority;
  for (const auto& p : kFixtureParts) {
    parts[p.number] = {{"name", p.name},
                       {"category", p.category},
                       {"technicalCategory", p.technicalCategory},
                       {"d", {p.d[0], p.d[1], p.d[2]}},
                       {"hide", false},
                       {"sets", {"all"}},
                       {"presets", nlohmann::json::array()}};
  }
  // placeholders last, as the engine's priority list keeps them
  for (const char* n : {"41682", "3001", "3005", "3040", "3710", "3023", "3024", "3070b"})
    priority += std::string(n) + "\n";
  nlohmann::json colors = nlohmann::json::object();
  std::string colorPriority;
  for (const auto& c : kFixtureColors) {
    colors[std::to_string(c.code)] = {{"rgb", {c.rgb[0], c.rgb[1], c.rgb[2]}},
                                      {"bricklinkName", c.name},
                                      {"legoNumber", c.code},
                                      {"category", 1},
                                      {"sets", {"all"}}};
    colorPriority += std::to_string(c.code) + " # " + c.name + "\n";
  }
  writeText(dir / "parts.json", parts.dump(1));
  writeText(dir / "colors.json", colors.dump(1));
  writeText(dir / "priority.tsv", priority);
  writeText(dir / "colorPriority.tsv", colorPriority);
}

// The same catalogue put straight into the run's tables, so that tests of the intake do not
// depend on the loader (which reads the files written above into the same tables).
inline void preloadFixtureCatalogue(RunState& run) {
  for (const auto& p : kFixtureParts) {
    partInfo& info = run.pdp[p.number];
    info.Name = p.name;
    info.Category = p.category;
    info.TechnicalCategory = p.technicalCategory;
    info.D = {p.d[0], p.d[1], p.d[2]};
  }
  for (const auto& c : kFixtureColors) {
    color& col = run.cd[c.code];
    col.Name = c.name;
    col.RGB = {c.rgb[0] / 255.0, c.rgb[1] / 255.0, c.rgb[2] / 255.0};
  }
}

// The shipped settings file tst.json as the engine reads it when started without preferences:
// its relative paths (the asset folder, the default model and its picture copy) taken from the
// build's asset folder.
inline nlohmann::json shippedPreferences() {
  nlohmann::json p = nlohmann::json::parse(readFile(assetDir() + "tst.json"));
  const std::filesystem::path assets = assetDir();
  for (const char* key : {"ap", "filepath"}) p[key] = (assets / p[key].get<std::string>()).string();
  for (auto& value : p["image_map"]) value = (assets / value.get<std::string>()).string();
  return p;
}

// The generation preferences every test starts from: the shipped settings file tst.json, which
// holds every key the engine reads (so a new key is added there alone), for an asset folder and a
// model file, as a plain run: no colours or parts sent, the model's colours off, no surface
// tiles, connectivity rounds, culled voids or availability check. A test sets the keys it is
// about.
inline nlohmann::json basePreferences(const std::string& assetFolder, const std::string& model) {
  nlohmann::json p = nlohmann::json::parse(readFile(assetDir() + "tst.json"));
  p.update(nlohmann::json{
      {"ap", assetFolder},
      {"filepath", model},
      {"material", false},
      {"color", false},
      {"image_map", nlohmann::json::object()},
      {"colors", nlohmann::json::array({71})},  // the neutral colour of "tst.json"
      {"parts", nlohmann::json::array()},
      {"tile", false},
      {"connectivity", false},
      {"c_iterations", 2},
      {"c_void", false},
      {"c_v_passes", 3},
      {"validate", false},
      {"v_pricecap", 0.55},
      {"cheapest", false},
  });
  return p;
}

// The 44 keys read in every run, in reading order ("image_map" is read only with MTL colour).
inline const std::vector<std::string>& everyReadKey() {
  static const std::vector<std::string> keys = {"mosaic",       "kvl",
                                                "grid",         "support",
                                                "snot",         "hollow",
                                                "wall",         "floor",
                                                "upside_down",  "xrot",
                                                "yrot",         "zrot",
                                                "ap",           "format",
                                                "image",        "base_size",
                                                "filepath",     "material",
                                                "color",        "brick",
                                                "shell",        "colors",
                                                "parts",        "vid",
                                                "tile",         "connectivity",
                                                "c_iterations", "c_chunks",
                                                "c_void",       "c_v_passes",
                                                "height",       "instructions",
                                                "i_parts",      "neutral",
                                                "presmooth",    "presmooth_radius",
                                                "validate",     "v_pricecap",
                                                "cheapest",     "v_limit",
                                                "v_pvcap",      "v_ppv_threshold",
                                                "obj_scale",    "obj_scale_factor"};
  return keys;
}

// While it lives, files this process writes stop at `bytes`: a write beyond fails as on a full
// file system (with "File too large" instead of "No space left on device").
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

}  // namespace kelvaro::testing
