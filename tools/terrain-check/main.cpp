// terrain-check: measures a written landscape model (see terrain_check.h).
//   terrain-check [--parts PARTS.JSON] --ldraw LDRAW_DIR [--floating] [--loose] MODEL.ldr
// Prints one "name value" line per measure, with --floating also the line number of every floating
// object part and of every terrain element that nothing holds, with --loose that of every element
// outside the largest piece. Exit status 0, or 2 on a usage or read error.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "terrain_check.h"

int main(int argc, char** argv) {
  using namespace kelvaro;
  std::string parts = "parts.json", ldraw, model;
  bool floating = false, loose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--parts" && i + 1 < argc) parts = argv[++i];
    else if (a == "--ldraw" && i + 1 < argc) ldraw = argv[++i];
    else if (a == "--floating") floating = true;
    else if (a == "--loose") loose = true;
    else if (model.empty() && !a.empty() && a[0] != '-') model = a;
    else {
      model.clear();
      break;
    }
  }
  if (model.empty() || ldraw.empty()) {
    std::cerr << "usage: terrain-check [--parts PARTS.JSON] --ldraw LDRAW_DIR [--floating] [--loose] MODEL.ldr\n";
    return 2;
  }
  try {
    const auto catalogue = ldrawcheck::Catalogue::load(parts);
    ldrawshape::Library library(ldraw);
    std::ifstream in(model, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the model " + model);
    std::stringstream text;
    text << in.rdbuf();
    const auto m = terraincheck::measure(text.str(), catalogue, library);
    std::cout << terraincheck::report(m);
    if (floating) {
      for (long line : m.floatingLines) std::cout << "floating line " << line << "\n";
      for (long line : m.loneLines) std::cout << "lone line " << line << "\n";
    }
    if (loose)
      for (long line : m.looseLines) std::cout << "loose line " << line << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
