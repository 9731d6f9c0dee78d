#pragma once
// Landscape checker: reads a written landscape model back and measures what a builder meets.
//
// Terrain elements are the catalogue's parts in one of the 24 orientations; their cells, studs and
// undersides come from the catalogue (through ldraw-check's reading). Every other element is a part
// of a landscape object, whose body (its geometry without studs), studs (the stud primitives of its
// file tree, placed) and solid come from the LDraw parts library; its underside is the bottom of
// its body along its own up axis. Elements hold together by ldraw-check's one rule (holding.h): a
// stud holds a part only where it enters that part's underside along the part's own up axis, so
// bodies that touch, clips, pins and bars hold nothing.
// Measured: the share of the stud columns whose topmost terrain cell is sideways, the share of the
// elements in the largest piece that holds together, the terrain elements that nothing holds (a
// piece of their own: no stud joins them to another element), the object parts that hold to no terrain
// element through parts of objects, the cubes of 1 LDU of object parts' insides (their solids
// without the outer layer, so touching is no overlap) that lie in terrain cells, and the pairs of
// object parts that fill the same space beyond what a fit measures (ldrawshape::overlap).
// Given the colours of the landscape's style, also the terrain elements a builder sees in another
// colour: an element is seen when a side or the top of one of its cells borders space open to the
// sky (no terrain above it, objects aside) inside the landscape's footprint; the landscape's outer
// sides, which meet the next landscape's, and the faces underneath are not counted.
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ldraw_check.h"
#include "ldraw_shape.h"

namespace kelvaro::terraincheck {

struct Measures {
  long elements = 0;
  long terrainElements = 0;
  long objectParts = 0;
  long unknownParts = 0;     // neither catalogue parts nor parts of the library
  long columns = 0;          // stud columns with terrain
  long sidewaysColumns = 0;  // of them, those whose topmost cell is in a sideways grid
  long pieces = 0;           // sets of elements that hold together
  long largestPiece = 0;
  long loneElements = 0;            // terrain elements that are a piece of their own
  std::vector<long> loneLines;      // their line numbers, from 1
  std::vector<long> looseLines;     // the line numbers of every element outside the largest piece
  long floatingObjectParts = 0;     // object parts of pieces without a terrain element
  std::vector<long> floatingLines;  // their line numbers, from 1
  long objectTerrainOverlaps = 0;   // object parts sharing cubes with terrain cells
  long objectTerrainCubes = 0;
  long objectObjectOverlaps = 0;  // pairs of object parts filling the same space
  long objectObjectCubes = 0;
  long terrainOverlapCells = 0;  // terrain cells sharing space with another element's (ldraw-check)
  // with the style's colours
  bool coloursChecked = false;
  long seenElements = 0;                 // terrain elements a builder sees
  long foreignColourElements = 0;        // of them, those in a colour the style does not have
  std::vector<long> foreignColourLines;  // their line numbers, from 1
  std::set<int> foreignColours;          // their colours
};

// What a landscape style builds with, read as a run reads the landscape data of `kvlDir`: the
// colours of its terrain (the plate and skin colours of its row and of the rows of its patch
// materials) and the parts its objects write (those of its row's and its patch materials'
// objects and their alternatives, in every quarter turn). An element whose part, colour,
// rotation and place are those an object writes is taken for an object part, which keeps the
// colours of its object. Throws when the data cannot be read or has no row for `code`.
struct Style {
  std::set<int> colours;
  struct ObjectPart {
    std::string part;
    std::set<int> colours;      // its colour and its colour alternatives
    ldrawshape::Matrix matrix;  // as written in one quarter turn
    ldrawshape::Vec offset;     // from the object's base, which stands on the centre of a stud column
  };
  std::vector<ObjectPart> objectParts;
};
Style readStyle(const std::filesystem::path& kvlDir, const std::string& code);

// `style`: the style, when the colours seen are to be checked.
Measures measure(std::string_view ldr, const ldrawcheck::Catalogue& catalogue, ldrawshape::Library& library,
                 const Style* style = nullptr);

// One "name value" line per measure; shares in per cent with one decimal, rounded down.
std::string report(const Measures& m);

// What a landscape must not do, one line each, empty when it passes: less than
// kHeldShareNeeded per cent in its largest piece, an element that nothing holds (a terrain
// element that is a piece of its own, an object part that holds to no terrain), and, when the
// colours were checked, a terrain element seen in a colour the style does not have.
inline constexpr double kHeldShareNeeded = 90;
std::vector<std::string> problems(const Measures& m);

}  // namespace kelvaro::terraincheck
