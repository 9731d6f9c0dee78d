#pragma once
// Generations of the bunny kept in memory, so that tests can examine the grids and records.
#include <filesystem>
#include <fstream>
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "ldraw_check.h"
#include "support/grid_fixture.h"
#include "support/testing.h"

namespace kelvaro::testing {

namespace fs = std::filesystem;

// One generation kept in memory, so the grids and records can be examined afterwards.
using Generation = TestRun;

inline nlohmann::json bunnyPreferences(const fs::path& assets, double size, bool snot) {
  std::ifstream in(fs::path(assetDir()) / "tst.json");
  nlohmann::json p = nlohmann::json::parse(in);
  std::ifstream catalogue(fs::path(assetDir()) / "parts.json");
  const nlohmann::json entries = nlohmann::json::parse(catalogue);
  nlohmann::json parts = nlohmann::json::array();
  for (auto& [number, entry] : entries.items()) parts.push_back(number);
  p["ap"] = assets.string() + "/";
  p["parts"] = parts;
  p["base_size"] = size;
  p["snot"] = snot;
  p["format"] = "stl";
  p["filepath"] = bunnyBinary().string();
  p["material"] = false;
  p["color"] = false;
  p["validate"] = false;
  p["connectivity"] = false;
  p["c_void"] = false;
  p["hollow"] = false;
  p["instructions"] = false;
  return p;
}

// The parts the desktop program sends for a catalogue preset code, with the parts of category
// "snot" added when `sideways` (as it sends them with SNOT on).
inline nlohmann::json presetParts(int preset, bool sideways) {
  std::ifstream in(fs::path(assetDir()) / "parts.json");
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  nlohmann::json parts = nlohmann::json::array();
  for (const auto& [number, entry] : catalogue.items()) {
    if (entry.value("hide", false)) continue;
    bool listed = false;
    for (const auto& code : entry.value("presets", nlohmann::json::array())) listed = listed || code == preset;
    if (listed || (sideways && entry.value("category", "") == "snot")) parts.push_back(number);
  }
  return parts;
}

// a private asset folder (the working file is written there), with the catalogue files
inline fs::path copyAssets(const TempDir& dir) {
  for (const char* name : {"parts.json", "colors.json", "priority.tsv", "colorPriority.tsv"})
    fs::copy_file(fs::path(assetDir()) / name, dir.path() / name);
  return dir.path();
}

inline std::unique_ptr<Generation> generate(const nlohmann::json& prefs) {
  auto g = std::make_unique<Generation>();
  try {
    runGeneration(g->run, {prefs.dump()});
  } catch (const FatalError& e) {
    ADD_FAILURE() << e.what();
  }
  return g;
}

// The working file of a finished generation, read back by the model checker.
inline ldrawcheck::Report checkWrittenModel(const RunState& run) {
  const auto catalogue = ldrawcheck::Catalogue::load(fs::path(run.settings.assetPath) / "parts.json");
  return ldrawcheck::checkFile(run.settings.tempFileName, catalogue, ldrawcheck::Domain{run.domx, run.domy, run.domz});
}

}  // namespace kelvaro::testing
