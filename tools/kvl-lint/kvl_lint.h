#pragma once
// Checks of the landscape data table and the landscape object files: every code of the terrain
// sculptor's styles (`lsMaterials`, frontend/core/terrain_styles.h) has a row, rows are well
// formed and their numbers read in full, every object and alternative loads, every colour is
// known and available for the 1x1 plate and tile, and every object part is a real LDraw part
// with a rotation for its matrix. From the parts' LDraw shapes: every part of an object stands on
// the ground or on parts that are always kept (a part with a keep probability carries nothing),
// upright parts stand on studs and on the stud grid, and no part is inside another, in the ground
// or beyond the object's cells.
#include <filesystem>
#include <string>
#include <vector>

namespace kelvaro::kvllint {

struct Inputs {
  std::filesystem::path kvlDir;      // the folder of "KVL Landscape Data.csv" and the objects
  std::filesystem::path colorsJson;  // the colour catalogue
  std::filesystem::path kvcvdCsv;    // the readable availability table
  std::filesystem::path ldrawDir;    // the LDraw library (its "parts" folder is read)
};

// Every problem found, each "file:line: what" (or "file: what"); empty when the data is sound.
std::vector<std::string> lint(const Inputs& in);

}  // namespace kelvaro::kvllint
