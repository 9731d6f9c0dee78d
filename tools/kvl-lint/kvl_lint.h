#pragma once
// Checks of the landscape data table and the landscape object files: every terrain-style code
// has a row, rows are well formed, every object and alternative loads, objects stand above the
// ground, every colour is known and available for the 1x1 plate and tile, and every object part
// is a real LDraw part.
#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro::kvllint {

// The material codes the desktop program's terrain styles write into a terrain.
extern const std::vector<std::string> kTerrainStyleCodes;

struct Inputs {
  std::filesystem::path kvlDir;      // the folder of "KVL Landscape Data.csv" and the objects
  std::filesystem::path colorsJson;  // the colour catalogue
  std::filesystem::path kvcvdCsv;    // the readable availability table
  std::filesystem::path ldrawDir;    // the LDraw library (its "parts" folder is read)
};

// Every problem found, each "file:line: what" (or "file: what"); empty when the data is sound.
std::vector<std::string> lint(const Inputs& in);

}  // namespace kelvaro::kvllint
