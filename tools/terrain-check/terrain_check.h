#pragma once
// Landscape checker: reads a written landscape model back and measures what a builder meets.
//
// Terrain elements are the catalogue's parts in one of the 24 orientations; their cells, studs and
// tubes come from the catalogue (through ldraw-check's reading). Every other element is a part of
// a landscape object, whose body (its geometry without studs) and solid come from the LDraw parts
// library. Two elements hold together when
// - a stud cell of one is a tube cell of the other in the same grid (a stud in a tube),
// - a side stud of a sideways-stud part points into a tube cell of a grid facing it,
// - an object part's body stands in the stud cell of an upward terrain element, or
// - the bodies of two object parts touch (clips, pins and stacks alike).
// Measured: the share of the stud columns whose topmost terrain cell is sideways, the share of the
// elements in the largest piece that holds together, the object parts that hold to no terrain
// element through parts of objects, the cubes of 1 LDU of object parts' insides (their solids
// without the outer layer, so touching is no overlap) that lie in terrain cells, and the pairs of
// object parts that fill the same space beyond what a fit measures (ldrawshape::overlap).
#include <filesystem>
#include <map>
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
  long unknownParts = 0;         // neither catalogue parts nor parts of the library
  long columns = 0;              // stud columns with terrain
  long sidewaysColumns = 0;      // of them, those whose topmost cell is in a sideways grid
  long pieces = 0;               // sets of elements that hold together
  long largestPiece = 0;
  long floatingObjectParts = 0;  // object parts of pieces without a terrain element
  std::vector<long> floatingLines;  // their line numbers, from 1
  long objectTerrainOverlaps = 0;  // object parts sharing cubes with terrain cells
  long objectTerrainCubes = 0;
  long objectObjectOverlaps = 0;   // pairs of object parts filling the same space
  long objectObjectCubes = 0;
  long terrainOverlapCells = 0;    // terrain cells sharing space with another element's (ldraw-check)
};

// The catalogue's stud, tube and side-stud cells of every part, as offset lists that
// ldraw-check's `elementCells` places like the part's own cells.
class Connectors {
 public:
  // Reads "parts.json"; throws std::runtime_error when it cannot be read or parsed.
  static Connectors load(const std::filesystem::path& partsJson);
  static Connectors parse(std::string_view json);
  struct Part {
    ldrawcheck::PartGeometry studs, tubes, sideStuds;
  };
  const Part* find(const std::string& part) const;

 private:
  std::map<std::string, Part> parts_;
};

Measures measure(std::string_view ldr, const ldrawcheck::Catalogue& catalogue, const Connectors& connectors,
                 ldrawshape::Library& library);

// One "name value" line per measure; shares in per cent with one decimal.
std::string report(const Measures& m);

}  // namespace kelvaro::terraincheck
