// partcat: writes the part catalogue "parts.json" from the part descriptions and checks every
// catalogue record against the real LDraw parts library.
//
//   partcat generate DESCRIPTIONS_DIR OUT_FILE   every *.txt of the folder, in file-name order
//   partcat generated DESCRIPTIONS_DIR FILE      exit 0 when FILE is what generate writes
//   partcat check ASSET_DIR LDRAW_DIR            checks ASSET_DIR/parts.json; exit 1 on problems
//
// The descriptions live in tools/partcat/parts/, one file per family of parts (bricks.txt,
// plates.txt, ...). To add parts: add or extend a file, then regenerate and check:
//   build/bin/partcat generate tools/partcat/parts assets/parts.json
//   build/bin/partcat check assets/ ~/.cache/kelvaro/ldraw   (scripts/fetch-test-data installs it)
// and list the new parts in assets/priority.tsv (and their availability in assets/kvcvd.csv).
//
// DESCRIPTION FORMAT
// A text file of records. "#" starts a comment; blank lines are ignored. A record starts with
//   part NUMBER              the LDraw file name without ".dat" ("3001", "3070b")
// followed by one key per line:
//   name TEXT                display name (front end, "Placed ..." lines)
//   category TEXT            front-end group: bricks, plates, tiles, wedge plates, slopes, ...
//   type TEXT                "technicalCategory": a text of the engine's part-type table
//                            (kTypeNames, engine/base/model.cpp), such as brick, plate, slope,
//                            w plate or SNOT bracket
//   hide true|false          the front end does not offer hidden parts (default false)
//   sets NAME...             front-end sets among all, standard, mosaic (required)
//   presets N...             front-end presets 0-5 that offer the part (may be empty)
// Box parts (type brick or plate) give only their size; their cells, tubes and studs follow
// from it:
//   size W H D               W studs along LDraw x, H plates high, D studs along LDraw z
// Every other type gives the position of its LDraw origin and its lists:
//   origin X Y Z             the LDraw origin seen from the anchor cell: X and Z studs from the
//                            anchor cell's centre along LDraw +x and +z, Y plates above the
//                            anchor cell's bottom (a 1x1 tile: origin 0 1 0)
//   pa CELLS                 occupied cells (the anchor, normally 0 0 0, first)
//   aa CELLS                 air cells the part claims
//   pv CELLS                 cells that must be solid
//   av CELLS                 cells that must be empty (for SNOT parts: the cell each side stud
//                            faces, in the order of sv)
//   studs CELLS              cells just above the part that its top studs reach into
//   tubes CELLS              cells of the part whose underside grips the part below
//   sv CELLS4                side studs (SNOT): the cell each side stud points into, plus its
//                            side as a fourth value: 0 toward LDraw +z, 1 toward -x, 2 toward -z,
//                            3 toward +x
//   sl N                     SNOT: plate level 0-4 of the side studs in a master voxel's cycle
//   ss N                     SNOT: sides with studs, 1, 2 or 3
//   pa.brickMode CELLS       the "brickMode" variant of a list (any of the six lists above)
// CELLS are separated by ";"; each is "i j k": i studs along LDraw +x, j plates upward (against
// LDraw y), k studs along LDraw +z, counted from the anchor cell, as the part stands with the
// identity matrix in the upward grid (orientation code 53). A value may be a range "a..b", which
// stands for every value from a to b: "0..1 0 0..2" is six cells.
//
// The generator turns these into the catalogue's own frame (rotation 0, two quarter turns from
// code 53): a cell (i, j, k) becomes [-i, j, -k], a side s becomes (s + 2) mod 4, and "d" is the
// origin turned the same way, [-X, Y, -Z]; for box parts "d" is [W, H, D].
//
// THE CHECK
// Each record is placed at an anchor in each of the 24 orientation codes with the reference
// point the placers give (box parts: the centre of the footprint and the top layer; others:
// the anchor plus the turned "d"), turned into an LDraw position and matrix with the writer's
// tables, and compared with the part's geometry from the library:
//   - the part file exists and every file it refers to;
//   - the body (everything but its studs) fills exactly the bounding box of the "pa" cells
//     (a box of the right size in the wrong place: "d" is wrong);
//   - every top stud sits on the centre of a cell's bottom face, and the cells the studs reach
//     into are exactly "studs";
//   - every "tubes" cell is a "pa" cell whose bottom face the part reaches, and every cell of
//     the lowest layer that reaches its bottom face is in "tubes";
//   - SNOT parts: the side studs point into exactly the "sv" cells, on the sides "sv" gives;
//     "av" has a point for every side stud; in the upward grid each side stud's axis lies 2
//     (level 1) or 6 (level 3) LDraw units above its cell's bottom, as "sl" requires, so that
//     it meets the studs of the sideways grids; "ss" is 1, 2 or 3.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "check.h"
#include "description.h"

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  try {
    if (cmd == "generate" && argc == 4) {
      auto parts = partcat::readDescriptions(argv[2]);
      std::ofstream out(argv[3], std::ios::binary);
      out << partcat::catalogueJson(parts);
      if (!out) throw std::runtime_error(std::string("cannot write ") + argv[3]);
      std::cout << "wrote " << parts.size() << " parts to " << argv[3] << "\n";
      return 0;
    }
    if (cmd == "generated" && argc == 4) {
      std::string want = partcat::catalogueJson(partcat::readDescriptions(argv[2]));
      std::ifstream in(argv[3], std::ios::binary);
      std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (have == want) return 0;
      std::cout << argv[3] << " is not what the descriptions in " << argv[2] << " generate: run partcat generate\n";
      return 1;
    }
    if (cmd == "check" && argc == 4) {
      std::string assets = argv[2];
      if (!assets.empty() && assets.back() != '/') assets += '/';
      int checked = 0;
      auto problems = partcat::checkCatalogue(assets, argv[3], &checked);
      for (const auto& p : problems) std::cout << p << "\n";
      std::cout << checked << " parts checked in 24 orientation codes, " << problems.size() << " problems\n";
      return problems.empty() ? 0 : 1;
    }
  } catch (const std::exception& e) {
    std::cerr << "partcat: " << e.what() << "\n";
    return 2;
  }
  std::cerr << "usage: partcat generate DESCRIPTIONS_DIR OUT_FILE\n"
               "       partcat generated DESCRIPTIONS_DIR FILE\n"
               "       partcat check ASSET_DIR LDRAW_DIR\n";
  return 2;
}
