// terrain-check: measures a written landscape model and says what it must not do (see
// terrain_check.h).
//   terrain-check [--parts PARTS.JSON] --ldraw LDRAW_DIR [--style CODE [--kvl KVL_DIR]] [--floating] [--loose]
//                 [--colours] MODEL.ldr
// Prints one "name value" line per measure and one "problem ..." line for each thing the
// landscape must not do; with --style the terrain elements seen are checked against the colours
// of the style CODE in the landscape data of KVL_DIR (the "KVL" folder beside the parts
// catalogue unless given). With --floating also the line number of every floating object part and
// of every terrain element that nothing holds, with --loose that of every element outside the
// largest piece, with --colours that of every element seen in a colour outside the style. Exit
// status 0 when the landscape passes, 1 when it does not, 2 on a usage or read error.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "terrain_check.h"

int main(int argc, char** argv) {
  using namespace kelvaro;
  std::string parts = "parts.json", ldraw, model, style, kvl;
  bool floating = false, loose = false, colours = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--parts" && i + 1 < argc) parts = argv[++i];
    else if (a == "--ldraw" && i + 1 < argc) ldraw = argv[++i];
    else if (a == "--style" && i + 1 < argc) style = argv[++i];
    else if (a == "--kvl" && i + 1 < argc) kvl = argv[++i];
    else if (a == "--floating") floating = true;
    else if (a == "--loose") loose = true;
    else if (a == "--colours") colours = true;
    else if (model.empty() && !a.empty() && a[0] != '-') model = a;
    else {
      model.clear();
      break;
    }
  }
  if (model.empty() || ldraw.empty() || (style.empty() && (!kvl.empty() || colours))) {
    std::cerr << "usage: terrain-check [--parts PARTS.JSON] --ldraw LDRAW_DIR [--style CODE [--kvl KVL_DIR]] "
                 "[--floating] [--loose] [--colours] MODEL.ldr\n";
    return 2;
  }
  try {
    const auto catalogue = ldrawcheck::Catalogue::load(parts);
    terraincheck::Style styleRead;
    if (!style.empty())
      styleRead = terraincheck::readStyle(
          kvl.empty() ? std::filesystem::path(parts).parent_path() / "KVL" : std::filesystem::path(kvl), style);
    ldrawshape::Library library(ldraw);
    std::ifstream in(model, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read the model " + model);
    std::stringstream text;
    text << in.rdbuf();
    const auto m = terraincheck::measure(text.str(), catalogue, library, style.empty() ? nullptr : &styleRead);
    std::cout << terraincheck::report(m);
    if (floating) {
      for (long line : m.floatingLines) std::cout << "floating line " << line << "\n";
      for (long line : m.loneLines) std::cout << "lone line " << line << "\n";
    }
    if (loose)
      for (long line : m.looseLines) std::cout << "loose line " << line << "\n";
    if (colours)
      for (long line : m.foreignColourLines) std::cout << "foreign colour line " << line << "\n";
    const std::vector<std::string> found = terraincheck::problems(m);
    for (const std::string& p : found) std::cout << "problem " << p << "\n";
    return found.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}
