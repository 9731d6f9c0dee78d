#pragma once
// Which elements of a model hold together. A stud holds a part only where it enters that part's
// underside along the part's own up axis; a stud against a side or a top, or two bodies that
// touch, hold nothing. One such stud joins the two elements into one piece.
//
// Studs and undersides are in space, in LDraw units and axes (y points down). Those of a
// catalogue part come from the part catalogue (`elementConnectors`); a checker may add those of
// other parts, read from their geometry, in the same form.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ldraw_check.h"

namespace kelvaro::ldrawcheck {

using Point = std::array<double, 3>;

struct Stud {
  Point foot;  // the centre of the stud's foot, on the face that carries it
  Point way;   // the unit vector the stud points along
};

// A stretch of an element's underside that takes a stud: its centre, in the plane of the bottom
// face, the element's own up axis (a unit vector), two unit axes across it, and how far from the
// centre along each a stud's axis may stand and still enter.
struct Underside {
  Point centre;
  Point up;
  std::array<Point, 2> across;
  std::array<double, 2> reach{0, 0};
};

// How far, in LDU, a stud's foot may lie off the plane of an underside and still enter it.
inline constexpr double kPlaneTolerance = 1.0;
// How far a stud's axis may stand from the centre of a catalogue part's bottom cell: the cells
// lie on the stud pitch, so a stud that enters one stands on its centre.
inline constexpr double kCellReach = 1.0;

// Whether the stud enters the underside: it points along the underside's up axis, its foot lies
// in the underside's plane and its axis within the reach of the centre.
bool enters(const Stud& stud, const Underside& underside);

// The studs an element carries and the stretches of its underside.
struct Connectors {
  std::vector<Stud> studs;
  std::vector<Underside> underside;
};

// The studs and underside of an element of a catalogue part written with orientation code `code`
// at `position`:
// - a stud on every cell its studs enter (`PartGeometry::studs`), standing on the middle of the
//   cell's bottom face and pointing the way of the code's grid;
// - a side stud on the side of its own cell that faces the cell it points into, in the middle of
//   that side across, at the height of the sideways grids' rows of studs (10 and 30 LDU into the
//   five plates of the cycle, so 2 LDU above its plate's bottom at level 1, 6 LDU at level 3), and
//   one more every 20 LDU up the side that the part's height still holds;
// - a bracket's two studs on the face of its vertical plate toward the grid it faces, one in the
//   middle of each of the plate's cells;
// - the bottom face of each of its bottom cells (`PartGeometry::tubes`), up the code's grid's way.
Connectors elementConnectors(const PartGeometry& geometry, int code, const Point& position);

// The pieces that hold together.
struct Pieces {
  long count = 0;
  long largest = 0;                    // the elements of the largest piece
  std::vector<std::uint32_t> pieceOf;  // per element, its piece: 0 is the largest (of pieces as
                                       // large, the one of the first element), the others in
                                       // the order of their first elements
};

// The connectors of every element, and the pieces they hold together into.
class Holding {
 public:
  void add(std::uint32_t element, const Connectors& connectors);
  // `elements` elements numbered from 0; those without connectors are pieces of their own
  Pieces pieces(std::size_t elements) const;

 private:
  std::vector<Stud> studs_;
  std::vector<std::uint32_t> studOwner_;
  std::vector<Underside> undersides_;
  std::vector<std::uint32_t> undersideOwner_;
};

// A share in per cent with one decimal, rounded down: "100.0" only when it is all.
std::string shareText(double percent);

}  // namespace kelvaro::ldrawcheck
