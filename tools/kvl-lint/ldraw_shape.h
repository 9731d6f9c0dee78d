#pragma once
// The shapes of real LDraw parts, read from the LDraw parts library, for the checks of landscape
// objects: a part's body (its geometry without the studs on its faces), where its studs stand,
// and the solid it fills, as 1 LDU cubes, once it is placed.
//
// Everything is in LDraw units with LDraw's axes (y points down). The studs of a part are the
// library's stud primitives ("stud*.dat" whose title is not a tube or an underside): a body box
// that leaves them out tells where the next part stacks.
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kelvaro::ldrawshape {

using Vec = std::array<double, 3>;
using Matrix = std::array<double, 9>;  // rows in order, as on an LDraw type-1 line

struct Box {
  Vec lo{0, 0, 0}, hi{0, 0, 0};
  bool empty = true;
  void add(const Vec& p);
};

// A part placed in a frame: position and rotation of its type-1 line.
struct Placement {
  Vec position{0, 0, 0};
  Matrix matrix{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

Vec apply(const Placement& p, const Vec& v);  // a point of the part in the frame
Vec turn(const Matrix& m, const Vec& v);      // a direction of the part in the frame

struct Triangle {
  Vec a, b, c;
};

struct Stud {
  Vec base;  // centre of the stud's foot, on the face that carries it
  Vec up;    // the way the stud points
};

struct Shape {
  std::vector<Triangle> body;  // without the studs
  std::vector<Triangle> studTriangles;
  std::vector<Stud> studs;
};

// The parts of one LDraw library, read on first use and kept.
class Library {
 public:
  explicit Library(std::filesystem::path root);
  // The shape of a part file ("3062b.dat"), or nullptr when the library does not have it.
  const Shape* find(const std::string& file);

 private:
  const Shape* load(const std::string& file, int depth);
  std::filesystem::path locate(const std::string& file) const;
  bool isStud(const std::string& file);
  std::filesystem::path root_;
  std::map<std::string, std::unique_ptr<Shape>> shapes_;  // by lower-case name; nullptr: missing
  std::map<std::string, bool> studFiles_;
};

// The body box of a placed shape (studs left out).
Box bodyBox(const Shape& shape, const Placement& at);

// The solid a placed shape fills, as 1 LDU cubes: every cube its surface passes through and every
// cube its surface encloses. A part with openings (an anti-stud, a hollow stud, a helmet's inside)
// keeps them open: what can be reached from outside is not solid.
struct Solid {
  std::array<int, 3> origin{0, 0, 0};  // cube (0, 0, 0) spans origin to origin + 1
  std::array<int, 3> size{0, 0, 0};
  std::vector<std::uint8_t> cells;     // x fastest, then y, then z
  bool at(int x, int y, int z) const;  // in frame units, false outside
  long count() const;
};
Solid solidOf(const Shape& shape, const Placement& at);

// The solid without its outer layer of cubes.
Solid inner(const Solid& s);

// Cubes that two solids share.
long sharedCubes(const Solid& a, const Solid& b);

// How far two placed parts fill the same space: the cubes of one part's inside (its solid without
// the outer layer) that the other part's solid takes, the larger of the two ways round. Parts that
// only touch share nothing; a thin wall inside the other part counts.
long overlap(const Solid& a, const Solid& aInner, const Solid& b, const Solid& bInner);

// The most that parts fitting together measure by `overlap`: where round surfaces meet (a stud in
// a tube, a pin in a hole, a hand round a bar, a shaft in a socket) the cube grid counts up to
// about 750 cubes; parts set into one another measure well over a thousand.
inline constexpr long kFitCubes = 1000;

}  // namespace kelvaro::ldrawshape
