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
};

Measures measure(std::string_view ldr, const ldrawcheck::Catalogue& catalogue, ldrawshape::Library& library);

// One "name value" line per measure; shares in per cent with one decimal, rounded down.
std::string report(const Measures& m);

}  // namespace kelvaro::terraincheck
