#pragma once
// Part descriptions (the format is documented at the top of partcat.cpp) and their conversion
// into catalogue records of "parts.json".
#include <array>
#include <map>
#include <string>
#include <vector>

namespace partcat {

using Cell = std::vector<int>;  // three values, or four for side studs (cell + side)

struct PartDescription {
  std::string number;
  std::string file;  // description file and line, for messages
  int line = 0;
  std::string name, category, type;
  bool hide = false;
  std::vector<std::string> sets;
  bool hasSets = false;
  std::vector<int> presets;
  bool hasSize = false, hasOrigin = false;
  std::array<double, 3> size{0, 0, 0};    // box types: W, H, D
  std::array<double, 3> origin{0, 0, 0};  // other types: LDraw origin seen from the anchor
  // list name -> variant -> cells, as written (identity placement in the upward grid)
  std::map<std::string, std::map<std::string, std::vector<Cell>>> lists;
  std::vector<Cell> sv;
  bool hasSv = false;
  int sl = 0, ss = 0;
  bool hasSl = false, hasSs = false;
};

bool isBoxType(const std::string& type);

// Reads every "*.txt" file of a folder in file-name order. Throws std::runtime_error with the
// file and line on any error.
std::vector<PartDescription> readDescriptions(const std::string& folder);
// Parses one description text (file names a source for messages).
std::vector<PartDescription> parseDescriptions(const std::string& text, const std::string& file);

// The catalogue text: one JSON object, keys in description order.
std::string catalogueJson(const std::vector<PartDescription>& parts);

}  // namespace partcat
