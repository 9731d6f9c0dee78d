#pragma once
// Whole landscape runs on terrains written by the terrain writer, with the preferences the
// desktop program sends for a landscape ("kvl", "snot", "material" and "color" true).
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/run/run.h"
#include "support/core_fixtures.h"
#include "support/testing.h"
#include "terrain_shapes.h"

namespace kelvaro::testing {

// One generation kept with its run state, so that a test can look at the grids afterwards.
struct TerrainRun : TestRun {
  int status = 0;
  std::string error;               // the fatal error's message
  std::string ldr;                 // the written model
  std::vector<std::string> lines;  // its element lines ("1 ...")
};

// Runs a landscape generation in `dir`: our catalogue, our landscape data (or the table and
// objects already in dir/KVL when `ownData`), a dx by dx terrain of `shape` with factor `har`;
// `edit` may change the files in dir before the run.
inline std::unique_ptr<TerrainRun> runTerrain(const TempDir& dir, terrainshapes::Shape shape, const std::string& code,
                                              int size, int dx = 12, double har = 4, bool ownData = false,
                                              const std::string& changes = "{}",
                                              const std::function<void()>& edit = {}) {
  namespace fs = std::filesystem;
  copyCatalogueAssets(dir.path());
  if (!ownData) fs::copy(sourceDir() / "assets" / "KVL", dir.path() / "KVL", fs::copy_options::recursive);
  auto result = std::make_unique<TerrainRun>();
  TerrainRun& r = *result;
  const std::string error = terrainshapes::writeShape(dir.path(), shape, dx, dx, har, code);
  if (!error.empty()) {
    r.status = -1;
    r.error = error;
    return result;
  }
  if (edit) edit();
  nlohmann::json parts = nlohmann::json::array(), colors = nlohmann::json::array();
  const auto catalogue = nlohmann::ordered_json::parse(readFile(dir.path() / "parts.json"));
  for (const auto& [number, rec] : catalogue.items()) parts.push_back(number);
  const auto colourCatalogue = nlohmann::ordered_json::parse(readFile(dir.path() / "colors.json"));
  for (const auto& [colourCode, rec] : colourCatalogue.items()) colors.push_back(std::stoi(colourCode));
  nlohmann::json prefs = basePreferences(dir.withSlash(), (dir.path() / "KelvaroTerrain.obj").string());
  prefs.update(nlohmann::json::parse(R"({
    "kvl": true, "snot": true, "yrot": 90, "material": true, "color": true, "tile": true,
    "connectivity": true, "c_void": true, "c_v_passes": 2, "validate": true, "cheapest": true,
    "image_map": {"kvllp_empty_": ""}})"));
  prefs["base_size"] = size;
  prefs["parts"] = parts;
  prefs["colors"] = colors;
  prefs.update(nlohmann::json::parse(changes));
  try {
    runGeneration(r.run, {prefs.dump()});
  } catch (const FatalError& e) {
    r.status = e.status;
    r.error = e.what();
    return result;
  }
  const std::string& out = r.out.text;
  const std::size_t lastStart = out.rfind('\n', out.size() >= 2 ? out.size() - 2 : 0);
  const std::string last = out.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
  const std::size_t mark = last.find(" (8965429) ");
  if (mark == std::string::npos) {
    r.status = -1;
    r.error = "no result line";
    return result;
  }
  r.ldr = readFile(last.substr(0, mark));
  std::istringstream in(r.ldr);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("1 ", 0) == 0) r.lines.push_back(line);
  return result;
}

// The fields of an element line: colour, x, y, z, nine matrix entries, file.
struct ElementLine {
  int colour = 0;
  double x = 0, y = 0, z = 0;
  std::string part;  // without ".dat"
};
inline ElementLine parseElement(const std::string& line) {
  std::istringstream in(line);
  ElementLine e;
  int type = 0;
  double m;
  in >> type >> e.colour >> e.x >> e.y >> e.z;
  for (int k = 0; k < 9; ++k) in >> m;
  in >> e.part;
  if (e.part.size() > 4 && e.part.compare(e.part.size() - 4, 4, ".dat") == 0) e.part.resize(e.part.size() - 4);
  return e;
}

}  // namespace kelvaro::testing
