#pragma once
// Model checker: reads a written LDraw model back and rebuilds the grid cells every element
// occupies, from the part catalogue's geometry (box sizes of "brick" and "plate" parts, the "pa"
// offset lists and reference offsets of all others) and the element's orientation code, which
// it recovers from the line's rotation matrix. It reports the elements, the cells that two
// elements share, the cells outside the domain's grids, the parts it does not know, and the
// pieces that hold together by their studs (holding.h).
//
// Cells are compared in space, in LDraw units: a cell is 20 x 20 LDU across and 8 LDU along its
// grid's stud axis, so cells of different orientation grids are compared exactly.
#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kelvaro::ldrawcheck {

// Cells of a part as offsets from its anchor, in grid units of the part's grid (first axis,
// plates toward the studs, third axis) for quarter turn 0, with the reference point's offset
// from the anchor (where the element's position is).
struct OffsetCells {
  std::vector<std::array<int, 3>> at;
  std::array<double, 3> reference{0, 0, 0};
};

// A side stud: the cell it points into and the part's own cell on whose side it stands, as
// offsets from the anchor.
struct SideStud {
  std::array<int, 3> target{}, own{};
};

// The occupied cells of one part number, relative to its reference point, in grid units of the
// part's grid (first axis, plates toward the studs, third axis) for quarter turn 0.
struct PartGeometry {
  enum class Kind { box, offsets } kind = Kind::box;
  int x = 1, y = 1, z = 1;                   // box: studs, plates, studs
  std::vector<std::array<int, 3>> pa;        // offsets: occupied cells from the anchor
  std::array<double, 3> reference{0, 0, 0};  // offsets: reference offset from the anchor
  // a bracket ("SNOT bracket"): standing in the upward grid on a 2 x 2 footprint, it also takes
  // the two cells of its vertical plate in the sideways grid it faces
  bool bracket = false;
  // the cells its studs enter (above its top) and its bottom cells, the underside that takes
  // studs: a box has a stud above every cell of its top layer and its whole bottom layer; any
  // other part lists them ("studs", "tubes")
  OffsetCells studs, tubes;
  // side studs ("sv") and the plate level of the five-plate cycle they stand at ("sl")
  std::vector<SideStud> sideStuds;
  int sideLevel = 0;
};

class Catalogue {
 public:
  // Reads "parts.json"; `brickMode` takes the "brickMode" variant of "pa" where there is one.
  // Throws std::runtime_error when the file cannot be read or parsed.
  static Catalogue load(const std::filesystem::path& partsJson, bool brickMode = false);
  static Catalogue parse(std::string_view json, bool brickMode = false);
  const PartGeometry* find(const std::string& part) const;
  std::size_t size() const { return parts_.size(); }

 private:
  std::map<std::string, PartGeometry> parts_;
};

// The domain of the run that wrote the model, in studs; it fixes the used range of every grid.
struct Domain {
  int domx = 0, domy = 0, domz = 0;
};

// A cell in space: LDU box [lo, hi) per axis, and the grid it belongs to.
struct CellBox {
  std::array<int, 3> lo{}, hi{};
  int grid = 0;
};

// One element line read back.
struct Element {
  int line = 0;  // line number in the file, from 1
  int colour = 0;
  std::string part;  // without ".dat"
  int code = 0;      // orientation code 11-64 recovered from the matrix
  std::array<double, 3> position{};
};

struct Report {
  long elements = 0;
  std::map<std::string, long> partCounts;
  long occupiedCells = 0;     // cells of all elements of known parts
  long overlappingCells = 0;  // cells that share space with a cell of another element
  bool domainChecked = false;
  long cellsOutsideDomain = 0;  // cells outside the used range of their grid
  std::set<std::string> unknownParts;
  std::vector<std::string> problems;  // lines that are not elements the writer makes
  std::vector<Element> elementList;
  // the pieces that hold together by their studs (an element of an unknown part is a piece of
  // its own), the elements of the largest and their share of all elements in per cent, and the
  // line numbers of the elements outside the largest piece
  long pieces = 0;
  long largestPiece = 0;
  double largestPieceShare = 0;
  std::vector<int> looseLines;

  bool clean() const {
    return overlappingCells == 0 && cellsOutsideDomain == 0 && unknownParts.empty() && problems.empty();
  }
};

// The orientation code whose matrix the nine numbers (LDraw a to i) are, or 0.
int codeOfMatrix(const std::array<int, 9>& m);
// The nine matrix numbers of an orientation code 11-64 (placeholders of grid g write the matrix of
// code 10g + 1, of grid 5 that of code 53).
std::array<int, 9> matrixOfCode(int code);

// The cells of an element of `geometry` written with orientation code `code` at `position`; a
// bracket in the upward grid adds its vertical plate's two cells of the faced grid.
std::vector<CellBox> elementCells(const PartGeometry& geometry, int code, const std::array<double, 3>& position);
// The cells of an offset list of a part written with `code` at `position`, in the code's grid.
std::vector<CellBox> offsetCells(const OffsetCells& cells, int code, const std::array<double, 3>& position);

Report checkText(std::string_view text, const Catalogue& catalogue, const std::optional<Domain>& domain = {});
Report checkFile(const std::filesystem::path& ldr, const Catalogue& catalogue,
                 const std::optional<Domain>& domain = {});

// A few lines that say what the report found; the share of the largest piece with one decimal.
std::string summary(const Report& report);

}  // namespace kelvaro::ldrawcheck
