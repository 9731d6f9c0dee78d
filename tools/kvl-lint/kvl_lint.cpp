/*
 * Runs the landscape data checks declared in kvl_lint.h and collects each finding as a text line
 * instead of stopping at the first. One Lint holds the shared state. The colour catalogue and the
 * available part and colour pairs are loaded first, because every row's colour check reads them,
 * and one shape library caches shapes for every object. run walks the data table row by row, then
 * loads each named object and every alternative those objects lead to. checkObject loads a file
 * with the engine's reader, scans its raw lines for what the reader leaves unjudged, and hands the
 * loaded parts to the shape checks.
 */
#include "kvl_lint.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"
#include "engine/landscape/landscape.h"
#include "engine/landscape/setup.h"
#include "frontend/core/terrain_styles.h"
#include "ldraw_shape.h"

namespace kelvaro::kvllint {
namespace fs = std::filesystem;

namespace {

// a pair is available when it is commonly sold and cheap enough for the strictest usual cap
constexpr double kPriceCap = 0.55;
// The limits are strict: a pair needs more than 40 lots and more than 125 pieces, so exactly 40
// lots fails.
constexpr long kMinLots = 40, kMinPieces = 125;

// Keeps every field, empty ones too: "a,,b" gives three fields, "a," gives "a" and "", and an
// empty text gives one empty field; the row and line checks rely on these counts.
std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

bool isWhole(const std::string& s) { return wholeNumber(s).has_value(); }
bool isNumber(const std::string& s) { return decimalNumber(s).has_value(); }

// Geometry of the object checks, in LDU with LDraw's axes (y down) and the origin on the top face
// of the surface cell: the ground is y >= 0, stud columns are centred on multiples of 20.
constexpr double kTouch = 0.05;   // bodies this close touch
constexpr long kStrayCubes = 20;  // cubes of a part that may lie below the ground or beyond its cells

// True when the matrix leaves the y axis unchanged: its middle row is (0, 1, 0) and the other
// entries of its middle column are 0, each within 1e-3, so only turns about the vertical pass.
bool upright(const LsMatrix& m) {
  return std::fabs(m[4] - 1) < 1e-3 && std::fabs(m[1]) < 1e-3 && std::fabs(m[3]) < 1e-3 && std::fabs(m[5]) < 1e-3 &&
         std::fabs(m[7]) < 1e-3;
}

// rows of unit length at right angles, and no mirror
bool rotation(const LsMatrix& m) {
  // Compares the dot product of each pair of rows with 1 on the diagonal and 0 elsewhere, within
  // 2e-3; the determinant then rejects mirrors, e.g. the diagonal matrix (1, 1, -1) passes the
  // first test but has determinant -1.
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) {
      const double dot = m[3 * a] * m[3 * b] + m[3 * a + 1] * m[3 * b + 1] + m[3 * a + 2] * m[3 * b + 2];
      if (std::fabs(dot - (a == b ? 1 : 0)) > 2e-3) return false;
    }
  const double det =
      m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
  return det > 0;
}

// Boxes touch when, on every axis, they overlap or the gap between them is at most kTouch.
bool touching(const ldrawshape::Box& a, const ldrawshape::Box& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (a.hi[i] < b.lo[i] - kTouch || b.hi[i] < a.lo[i] - kTouch) return false;
  return true;
}

// Footprints overlap strictly in x and z, height ignored; boxes that only share an edge do not
// count.
bool overOneAnother(const ldrawshape::Box& a, const ldrawshape::Box& b) {
  return a.lo[0] < b.hi[0] && b.lo[0] < a.hi[0] && a.lo[2] < b.hi[2] && b.lo[2] < a.hi[2];
}

// A multiple of 10 LDU, within rounding: 30 is on the grid, 35 is not.
bool onGrid(double v) { return std::fabs(v / 10 - std::round(v / 10)) < 1e-6; }

// State of one run; problems only grow, and lint returns them in the order found.
struct Lint {
  explicit Lint(const Inputs& inputs) : in(inputs), library(inputs.ldrawDir) {}
  const Inputs& in;
  // Caches every shape it loads, so a part used by many objects is read once.
  ldrawshape::Library library;
  std::vector<std::string> problems;
  std::set<int> colours;                            // colour catalogue
  std::set<std::pair<std::string, int>> available;  // part and colour pairs

  // A line of 0 or less leaves out the line number, giving "file: what".
  void report(const fs::path& file, long line, const std::string& what) {
    std::string text = file.string();
    if (line > 0) text.append(":").append(std::to_string(line));
    text.append(": ").append(what);
    problems.push_back(std::move(text));
  }

  // Each top-level key of the JSON object is read as a colour code; a parse error or a key that
  // stoi cannot read ends the load with one report, keeping the codes inserted before it.
  void loadColours() {
    std::ifstream f(in.colorsJson);
    try {
      const auto doc = nlohmann::json::parse(f);
      for (const auto& [key, value] : doc.items()) colours.insert(std::stoi(key));
    } catch (const std::exception& e) {
      report(in.colorsJson, 0, std::string("cannot read the colour catalogue: ") + e.what());
    }
  }

  // Rows without eight fields, or whose colour is not a whole number, are skipped without a
  // report, which also drops a header row. A pair counts only when its lots (field 6) and pieces
  // (field 7) clear kMinLots and kMinPieces and its average price (field 4) is above 0 and at most
  // kPriceCap.
  void loadAvailability() {
    LineReader r(in.kvcvdCsv);
    if (!r.isOpen()) return report(in.kvcvdCsv, 0, "cannot read the availability table");
    std::string line;
    while (r.next(line)) {
      const auto f = split(line, ',');
      if (f.size() != 8 || !isWhole(f[1])) continue;
      const double avg = decimalOrZero(f[4]);
      if (wholeIntOrZero(f[6]) > kMinLots && wholeIntOrZero(f[7]) > kMinPieces && avg > 0 && avg <= kPriceCap)
        available.insert({f[0], wholeIntOrZero(f[1])});
    }
  }

  // Stops at the first failure of form or catalogue; availability is then checked for both
  // placeholder parts, and each one missing gives its own report. Needs loadColours and
  // loadAvailability to have run.
  void checkColour(const fs::path& file, long line, const std::string& text, const char* column) {
    if (!isWhole(text)) return report(file, line, std::string(column) + " \"" + text + "\" is not a colour code");
    const int code = wholeIntOrZero(text);
    if (!colours.count(code))
      return report(file, line, std::string(column) + " " + text + " is not in the colour catalogue");
    for (const char* part : {platePlaceholder, tilePlaceholder})
      if (!available.count({part, code}))
        report(file, line, std::string(column) + " " + text + " is not available for part " + part);
  }

  // A missing file is not a part; an existing file is one unless its first line begins "0 ~Moved",
  // so an empty file passes.
  bool realPart(const std::string& id) {
    std::ifstream f(in.ldrawDir / "parts" / (id + ".dat"));
    if (!f) return false;
    std::string first;
    std::getline(f, first);
    return first.rfind("0 ~Moved", 0) != 0;  // a moved part is an alias, not a part
  }

  // the lines of an object file that the loader does not judge: numbers that do not read in
  // full, cells below the ground and empty alternative names; the line numbers of the part lines
  std::vector<long> scanObjectLines(const fs::path& file) {
    LineReader r(file);
    std::string line;
    std::vector<long> partLines;
    while (r.next(line)) {
      const long n = r.lineNumber();
      const auto f = split(line, ' ');
      // Checks the fields from `from` up to `to` that exist; a line too short to have them is left
      // to the loader.
      auto numbers = [&](std::size_t from, std::size_t to, bool whole) {
        for (std::size_t k = from; k < to && k < f.size(); ++k)
          if (!(whole ? isWhole(f[k]) : isNumber(f[k])))
            report(file, n,
                   "field " + std::to_string(k) + " \"" + f[k] + "\" does not read as a " +
                       (whole ? "whole number" : "number"));
      };
      // The type is the first character only when a blank follows it, so a line like "12 ..." has
      // no type and is not checked.
      const char type = line.size() >= 2 && line[1] == ' ' ? line[0] : '\0';
      // A type-1 line that names "origin" anywhere is the origin line: only its fields 2 to 4 are
      // numbers, and it is not counted among the parts.
      if (type == '1' && line.find("origin") != std::string::npos) {
        numbers(2, 5, false);
      } else if (type == '1') {
        // Part lines are recorded in file order; checkObjectShapes pairs the i-th entry with the
        // i-th part of the loaded object.
        partLines.push_back(n);
        numbers(1, 2, true);
        numbers(2, 14, false);
      } else if (type == '2' || type == '5') {
        numbers(1, 4, true);
      } else if (type == '3') {
        numbers(2, f.size(), true);
      } else if (type == '4') {
        numbers(2, 3, false);
      } else if (type == '6') {
        numbers(1, 2, false);
      } else if (type == '8') {
        numbers(1, 2, true);
      }
      // Only a field that reads as a number reaches the range test, so a bad number is reported
      // once, above.
      if (type == '4' && f.size() >= 3 && isNumber(f[2]) && !(decimalOrZero(f[2]) >= 0 && decimalOrZero(f[2]) <= 1))
        report(file, n, "the keep probability " + f[2] + " is not in [0, 1]");
      // The second cell index is the height, and layer 1 is the first above the ground, matching
      // the cell bounds used in checkObjectShapes.
      if (type == '2' && f.size() >= 4 && wholeIntOrZero(f[2]) < 1)
        report(file, n, "occupied cell (" + f[1] + ", " + f[2] + ", " + f[3] + ") is not above the ground");
      // Splitting on single blanks turns a doubled or trailing blank into an empty name, and a
      // bare "7" has no name at all.
      if (type == '7' &&
          (f.size() < 2 || std::any_of(f.begin() + 1, f.end(), [](const std::string& s) { return s.empty(); })))
        report(file, n, "the alternatives line has an empty name");
    }
    return partLines;
  }

  // How the parts of an object stand, as the LDraw library shapes them. Every part touches the
  // ground or a part that stands, through parts that are always kept: a part with a keep
  // probability carries nothing. An upright part that sits on the ground or on another part's top
  // stands on a stud of it, on the stud grid. No two parts fill the same space, none reaches into
  // the ground, and none reaches beyond the cells the object takes.
  void checkObjectShapes(const fs::path& file, const lsObjectDataT& d, const std::vector<long>& partLines) {
    const std::size_t n = d.id.size();
    auto where = [&](std::size_t i) {
      return "part " + d.id[i] + (i < partLines.size() ? " (line " + std::to_string(partLines[i]) + ")" : "");
    };
    // 0 when the part has no recorded line, so report prints no line number.
    auto lineOf = [&](std::size_t i) { return i < partLines.size() ? partLines[i] : 0L; };
    std::vector<const ldrawshape::Shape*> shapes(n);
    std::vector<ldrawshape::Placement> at(n);
    std::vector<ldrawshape::Box> body(n);
    std::vector<bool> optional(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (!rotation(d.r[0][i])) report(file, lineOf(i), "the matrix of " + where(i) + " is not a rotation");
      shapes[i] = library.find(d.id[i] + ".dat");
      at[i] = {d.l[0][i], d.r[0][i]};
      if (shapes[i]) body[i] = ldrawshape::bodyBox(*shapes[i], at[i]);
      auto keep = d.sp.find(d.id[i]);
      // The keep probability is looked up by part id, so every copy of that id in the object is
      // optional.
      optional[i] = keep != d.sp.end() && keep->second < 1;
    }
    // A part the library cannot load, or whose body has no triangles, is skipped by every check
    // below.
    auto known = [&](std::size_t i) { return shapes[i] && !body[i].empty; };
    // y points down and the ground starts at 0, so a bottom (hi[1]) within kTouch above the ground
    // counts as on it.
    auto onGround = [&](std::size_t i) { return body[i].hi[1] >= -kTouch; };

    // parts that stand through parts that are always kept
    std::vector<bool> stands(n, false);
    // Grows the standing set until a pass adds nothing: a part stands when it is on the ground or
    // touches a part already standing, and optional parts never join. With B listed before A, A on
    // the ground and B touching only A, pass one adds A, pass two adds B, pass three adds nothing
    // and ends.
    for (bool grew = true; grew;) {
      grew = false;
      for (std::size_t i = 0; i < n; ++i) {
        if (stands[i] || optional[i] || !known(i)) continue;
        bool ok = onGround(i);
        for (std::size_t j = 0; j < n && !ok; ++j) ok = j != i && stands[j] && touching(body[i], body[j]);
        if (ok) stands[i] = grew = true;
      }
    }
    // Optional parts are judged here too, since they are never in stands; when a part fails, the
    // first optional part it touches is named as what it rests on.
    for (std::size_t i = 0; i < n; ++i) {
      if (!known(i) || stands[i]) continue;
      bool held = onGround(i);
      for (std::size_t j = 0; j < n && !held; ++j) held = j != i && stands[j] && touching(body[i], body[j]);
      if (held) continue;
      std::string dropped;
      for (std::size_t j = 0; j < n && dropped.empty(); ++j)
        if (j != i && optional[j] && known(j) && touching(body[i], body[j])) dropped = where(j);
      report(file, lineOf(i),
             dropped.empty()
                 ? where(i) + " rests on nothing"
                 : where(i) + " rests on " + dropped + ", which has a keep probability and may be left out");
    }

    // upright parts sitting on a top: on a stud of it, on the stud grid
    for (std::size_t i = 0; i < n; ++i) {
      if (!known(i) || !upright(d.r[0][i])) continue;
      const ldrawshape::Box& b = body[i];
      // With y down, hi[1] is the bottom of the body box, which bodyBox takes from body triangles
      // only, so the part's own studs do not lower it.
      const double bottom = b.hi[1];
      auto under = [&](double x, double z) { return b.lo[0] < x && x < b.hi[0] && b.lo[2] < z && z < b.hi[2]; };
      bool sits = false;
      // On the ground, the stud columns are the multiples of 20 strictly inside the footprint: a
      // 1x1 body from x -10 to 10 has 0 under it, while the same body from 0 to 20 has none, since
      // an edge does not count.
      if (std::fabs(bottom) <= kTouch) {
        sits = true;
        bool stud = false;
        for (double x = std::ceil(b.lo[0] / 20) * 20; x < b.hi[0]; x += 20)
          for (double z = std::ceil(b.lo[2] / 20) * 20; z < b.hi[2]; z += 20) stud = stud || under(x, z);
        if (!stud) report(file, lineOf(i), where(i) + " stands on the ground between its studs");
      }
      for (std::size_t j = 0; j < n; ++j) {
        // Another part carries this one when its top (lo[1]) is level with this bottom within
        // kTouch and their footprints overlap.
        if (j == i || !known(j) || std::fabs(bottom - body[j].lo[1]) > kTouch || !overOneAnother(b, body[j])) continue;
        sits = true;
        // a part with studs only below its top (a bowl with a stud inside) holds what sits on
        // its rim another way; a part without studs holds nothing on its top
        bool studOnTop = false, stud = false;
        // Only studs whose base lies at the height of this bottom are on the face that holds the
        // part.
        for (const ldrawshape::Stud& s : shapes[j]->studs) {
          const ldrawshape::Vec base = ldrawshape::apply(at[j], s.base);
          if (std::fabs(base[1] - bottom) > kTouch) continue;
          studOnTop = true;
          stud = stud || under(base[0], base[2]);
        }
        // No report when the lower part has studs but none at this height.
        if (!stud && (studOnTop || shapes[j]->studs.empty()))
          report(file, lineOf(i), where(i) + " sits on " + where(j) + " where it has no stud");
      }
      // The grid is judged by the part's position, not its box, and only for parts that sit on the
      // ground or on another part.
      if (sits && !(onGrid(d.l[0][i][0]) && onGrid(d.l[0][i][2])))
        report(file, lineOf(i), where(i) + " is off the stud grid");
    }

    // the space the parts fill
    std::vector<ldrawshape::Solid> whole(n), solid(n);
    // whole is the filled shape in 1 LDU cubes; solid is its interior, with the surface layer
    // peeled off.
    for (std::size_t i = 0; i < n; ++i)
      if (known(i)) {
        whole[i] = ldrawshape::solidOf(*shapes[i], at[i]);
        solid[i] = ldrawshape::inner(whole[i]);
      }
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = i + 1; j < n; ++j) {
        if (!known(i) || !known(j)) continue;
        // Surfaces that merely meet share only surface cubes, which the interiors leave out, so
        // stacked parts do not count as filling the same space.
        const long shared = ldrawshape::overlap(whole[i], solid[i], whole[j], solid[j]);
        if (shared > ldrawshape::kFitCubes)
          report(file, lineOf(j),
                 where(i) + " and " + where(j) + " fill the same space (" + std::to_string(shared) + " LDU3)");
      }
    for (std::size_t i = 0; i < n; ++i) {
      if (!known(i)) continue;
      long below = 0, outside = 0;
      const ldrawshape::Solid& s = solid[i];
      // Counts interior cubes only, so a face lying on the ground or on a cell boundary adds
      // nothing.
      for (int z = s.origin[2]; z < s.origin[2] + s.size[2]; ++z)
        for (int y = s.origin[1]; y < s.origin[1] + s.size[1]; ++y)
          for (int x = s.origin[0]; x < s.origin[0] + s.size[0]; ++x) {
            if (!s.at(x, y, z)) continue;
            // A cube at y >= 0 is below the ground top and is not also tested against the cells.
            if (y >= 0) {
              ++below;
              continue;
            }
            bool inCell = false;
            // Cell c spans x from 20*c[0]-10 to 20*c[0]+10, z likewise, and y from -8*c[1] to
            // -8*c[1]+8; cell (0, 1, 0) holds y from -8 to 0, the layer just above the ground.
            for (const LsCell& c : d.col[0])
              inCell = inCell || (x >= 20 * c[0] - 10 && x < 20 * c[0] + 10 && y >= -8 * c[1] && y < -8 * c[1] + 8 &&
                                  z >= 20 * c[2] - 10 && z < 20 * c[2] + 10);
            if (!inCell) ++outside;
          }
      // Up to kStrayCubes cubes are allowed in each count; only a larger count is reported.
      if (below > kStrayCubes)
        report(file, lineOf(i), where(i) + " reaches into the ground (" + std::to_string(below) + " LDU3)");
      if (outside > kStrayCubes)
        report(file, lineOf(i), where(i) + " reaches out of the object's cells (" + std::to_string(outside) + " LDU3)");
    }
  }

  // loads one object; its alternatives are added to `pending`
  void checkObject(const std::string& name, std::vector<std::string>& pending) {
    const fs::path file = in.kvlDir / (name + ls::kObjectExtension);
    // A missing file is reported against the data table that names it.
    if (!fs::exists(file))
      return report(in.kvlDir / ls::kDataTableName, 0, "object \"" + name + "\" has no file " + file.string());
    lsObjectDataT d;
    try {
      // The engine's reader throws FatalError for a file it rejects; such an object gets no
      // further checks, and its alternatives are not followed.
      d = readLandscapeObject(file.string());
    } catch (const FatalError& e) {
      return report(file, 0, std::string("does not load: ") + e.what());
    }
    // The raw scan runs only after a successful load, adding what the reader accepts without
    // judging.
    const std::vector<long> partLines = scanObjectLines(file);
    if (d.id.size() < 2 || d.id.size() > 60)
      report(file, 0, "an object has 2 to 60 parts, this one " + std::to_string(d.id.size()));
    if (d.or_.empty()) report(file, 0, "the object has no origin line");
    if (!(d.p > 0 && d.p <= 1)) report(file, 0, "the placement probability is not in (0, 1]");
    if (d.col[0].empty()) report(file, 0, "the object takes no cells");
    std::set<std::string> parts(d.id.begin(), d.id.end());
    for (const std::string& id : parts)
      if (!realPart(id)) report(file, 0, "part " + id + " is not a part of the LDraw library");
    auto knownColour = [&](int c, const std::string& what) {
      // 16 is exempt as LDraw's code for the inherited colour.
      if (c != 16 && !colours.count(c))
        report(file, 0, what + " colour " + std::to_string(c) + " is not in the colour catalogue");
    };
    for (int c : d.c) knownColour(c, "part");
    for (const auto& [part, codes] : d.sc) {
      if (!parts.count(part))
        report(file, 0, "colour alternatives for part " + part + ", which the object does not hold");
      for (int c : codes) knownColour(c, "alternative");
    }
    for (const auto& [part, p] : d.sp)
      if (!parts.count(part)) report(file, 0, "keep probability for part " + part + ", which the object does not hold");
    // Alternatives are queued for run, which skips names it has seen.
    for (const std::string& alt : d.alt) pending.push_back(alt);
    // Shape checks run even when earlier checks of the object failed.
    checkObjectShapes(file, d, partLines);
  }

  void run() {
    // The colour sets must be filled before any row's colours are checked.
    loadColours();
    loadAvailability();
    const fs::path table = in.kvlDir / ls::kDataTableName;
    LineReader r(table);
    if (!r.isOpen()) return report(table, 0, "cannot read the landscape data table");
    std::string line;
    // The first line is taken as the header and not checked.
    r.next(line);  // header
    std::map<std::string, long> rows;
    std::vector<std::pair<std::string, long>> patchNames;
    std::vector<std::string> objects;
    while (r.next(line)) {
      const long n = r.lineNumber();
      if (line.empty()) {
        report(table, n, "an empty line ends the table: the rows after it are never read");
        break;
      }
      const auto f = split(line, ',');
      // Rows with more than 14 fields are still checked; shorter ones are skipped.
      if (f.size() < 14) {
        report(table, n, "a row has 14 fields, this one " + std::to_string(f.size()));
        continue;
      }
      for (std::size_t k = 0; k < f.size(); ++k) {
        const std::string& v = f[k];
        const bool numeric = k == 2 || k == 4 || k == 7 || k == 9 || k == 10 || k == 11;
        // No field may start or end with a blank, and only field 6 may hold one inside; a stray
        // blank is reported in place of the number check for that field.
        if ((!v.empty() && (v.front() == ' ' || v.back() == ' ')) || (k != 6 && v.find(' ') != std::string::npos))
          report(table, n, "field " + std::to_string(k) + " \"" + v + "\" has a stray blank");
        else if (numeric && !isNumber(v))
          report(table, n, "field " + std::to_string(k) + " \"" + v + "\" is not a number");
      }
      const std::string& m = f[0];
      if (m.empty()) report(table, n, "a row has no material name");
      if (m == ls::defaultLsMatl) report(table, n, "a row named \"0\" replaces the built-in material");
      // The first row of a name is kept; each later one is reported with the line of the first.
      if (auto it = rows.find(m); it != rows.end())
        report(table, n, "material \"" + m + "\" repeats the row of line " + std::to_string(it->second));
      else rows[m] = n;
      for (const std::string& c : split(f[1], ';')) checkColour(table, n, c, "plate colour");
      for (const std::string& c : split(f[5], ';')) checkColour(table, n, c, "skin colour");
      // Object names are kept once each, in first-seen order; an empty entry from a doubled ';' is
      // skipped.
      for (const std::string& o : split(f[12], ';')) {
        if (o.empty()) continue;
        if (!lsObjectNameIsSafe(o)) report(table, n, "object name \"" + o + "\" is a path");
        else if (std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
      }
      // Patch names are checked after the loop, so a patch may name a row further down.
      for (const std::string& p : split(f[13], ';'))
        if (!p.empty()) patchNames.emplace_back(p, n);
    }
    for (const frontend::TerrainStyle& style : frontend::lsMaterials)
      if (!rows.count(style.code))
        report(table, 0, "terrain style code \"" + std::string(style.code) + "\" has no row");
    for (const auto& [p, n] : patchNames)
      if (!rows.count(p)) report(table, n, "patch material \"" + p + "\" has no row");

    // the objects the table names, then every alternative they lead to
    std::set<std::string> seen;
    // A stack, so objects are loaded depth-first, starting from the last one named; seen keeps a
    // cycle of alternatives such as A to B to A from looping.
    std::vector<std::string> pending = objects;
    while (!pending.empty()) {
      const std::string name = pending.back();
      pending.pop_back();
      // A name enters seen before the path test, so an unsafe name is reported once.
      if (name.empty() || !seen.insert(name).second) continue;
      if (!lsObjectNameIsSafe(name)) {
        report(table, 0, "alternative object name \"" + name + "\" is a path");
        continue;
      }
      checkObject(name, pending);
    }
  }
};

}  // namespace

// Each call builds a fresh Lint, so nothing carries over between calls.
std::vector<std::string> lint(const Inputs& in) {
  Lint l(in);
  l.run();
  return l.problems;
}

}  // namespace kelvaro::kvllint
