/*
 * Turns LDraw part files into triangles and a model of 1 LDU cubes for the lint's placement and
 * overlap checks. Library::find loads a file from the library's "parts" folder, then "p",
 * following type-1 subfile lines recursively and flattening each child into its parent's triangle
 * lists; each name is normalised and its shape, or its failure, cached. A subfile whose name
 * begins "stud" and whose title has neither "Tube" nor "Underside" counts as a stud: its triangles
 * go to studTriangles and a stud is recorded where it is placed. bodyBox bounds body triangles
 * only; solidOf turns body and stud triangles into cubes, inner keeps the interior, and overlap
 * compares two parts.
 */
#include "ldraw_shape.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <fstream>
#include <sstream>

namespace kelvaro::ldrawshape {
namespace fs = std::filesystem;

// The first point sets both corners; later points only widen them.
void Box::add(const Vec& p) {
  for (std::size_t i = 0; i < 3; ++i) {
    lo[i] = empty ? p[i] : std::min(lo[i], p[i]);
    hi[i] = empty ? p[i] : std::max(hi[i], p[i]);
  }
  empty = false;
}

// Row-major 3x3 matrix times a column vector, in the order of the nine matrix numbers on an LDraw
// type-1 line; apply turns first, then moves.
Vec turn(const Matrix& m, const Vec& v) {
  return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
          m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

Vec apply(const Placement& p, const Vec& v) {
  const Vec t = turn(p.matrix, v);
  return {p.position[0] + t[0], p.position[1] + t[1], p.position[2] + t[2]};
}

namespace {

// Backslash becomes slash and letters go lower case, so "S\Stud.dat" and "s/stud.dat" share one
// cache entry and one lookup path.
std::string normalised(std::string name) {
  for (char& c : name) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::vector<std::string> fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string t; in >> t;) out.push_back(t);
  return out;
}

// Every token must read in full: "1.5" passes, while "1.5x", an empty token or a line with too few
// fields fails.
bool numbers(const std::vector<std::string>& f, std::size_t from, std::size_t n, double* out) {
  if (f.size() < from + n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char* end = nullptr;
    out[i] = std::strtod(f[from + i].c_str(), &end);
    if (end == f[from + i].c_str() || *end != '\0') return false;
  }
  return true;
}

Triangle placed(const Placement& p, const Triangle& t) { return {apply(p, t.a), apply(p, t.b), apply(p, t.c)}; }

}  // namespace

Library::Library(fs::path root) : root_(std::move(root)) {}

fs::path Library::locate(const std::string& file) const {
  for (const char* folder : {"parts", "p"}) {
    fs::path p = root_ / folder / file;
    if (fs::exists(p)) return p;
  }
  return {};
}

// Only the first line, the title, is read, and the answer is cached per name. With no '/' in the
// name, find_last_of gives npos and +1 wraps to 0, so the whole name is the base.
bool Library::isStud(const std::string& file) {
  auto it = studFiles_.find(file);
  if (it != studFiles_.end()) return it->second;
  const std::string base = file.substr(file.find_last_of('/') + 1);
  bool stud = false;
  if (base.rfind("stud", 0) == 0) {
    std::ifstream in(locate(file));
    std::string title;
    std::getline(in, title);
    stud = title.find("Tube") == std::string::npos && title.find("Underside") == std::string::npos;
  }
  studFiles_[file] = stud;
  return stud;
}

const Shape* Library::find(const std::string& file) { return load(normalised(file), 0); }

// Failures are cached as null too, so a missing file is looked up once; the depth limit of 40 ends
// a chain of files that refer back to themselves.
const Shape* Library::load(const std::string& file, int depth) {
  if (auto it = shapes_.find(file); it != shapes_.end()) return it->second.get();
  const fs::path path = locate(file);
  if (path.empty() || depth > 40) {
    shapes_[file] = nullptr;
    return nullptr;
  }
  auto shape = std::make_unique<Shape>();
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    const auto f = fields(line);
    if (f.empty()) continue;
    double v[12];
    // A type-1 line needs 12 numbers from field 2 and a name from field 14; field 1, the colour,
    // is ignored, and a name with blanks is rejoined with single blanks.
    if (f[0] == "1" && numbers(f, 2, 12, v) && f.size() >= 15) {
      std::string sub = f[14];
      for (std::size_t i = 15; i < f.size(); ++i) sub += " " + f[i];
      sub = normalised(sub);
      const Shape* child = load(sub, depth + 1);
      if (!child) continue;
      const Placement at{{v[0], v[1], v[2]}, {v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]}};
      const bool stud = isStud(sub);
      // A stud's own body triangles become stud triangles, and the stud triangles of children stay
      // stud triangles at any depth.
      auto& body = stud ? shape->studTriangles : shape->body;
      for (const Triangle& t : child->body) body.push_back(placed(at, t));
      for (const Triangle& t : child->studTriangles) shape->studTriangles.push_back(placed(at, t));
      for (const Stud& s : child->studs) shape->studs.push_back({apply(at, s.base), turn(at.matrix, s.up)});
      // The stud's base is its placement origin, and its up is the turned -y, since y points down.
      if (stud) shape->studs.push_back({at.position, turn(at.matrix, {0, -1, 0})});
    } else if (f[0] == "3" && numbers(f, 2, 9, v)) {
      shape->body.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}});
    } else if (f[0] == "4" && numbers(f, 2, 12, v)) {
      shape->body.push_back({{v[0], v[1], v[2]}, {v[3], v[4], v[5]}, {v[6], v[7], v[8]}});
      shape->body.push_back({{v[0], v[1], v[2]}, {v[6], v[7], v[8]}, {v[9], v[10], v[11]}});
    }
  }
  const Shape* result = shape.get();
  shapes_[file] = std::move(shape);
  return result;
}

// Stud triangles are left out, so the top of the box is the top face and not the stud tops.
Box bodyBox(const Shape& shape, const Placement& at) {
  Box b;
  for (const Triangle& t : shape.body)
    for (const Vec& p : {t.a, t.b, t.c}) b.add(apply(at, p));
  return b;
}

// A cube outside the grid reads as empty; x varies fastest in cells.
bool Solid::at(int x, int y, int z) const {
  const int i = x - origin[0], j = y - origin[1], k = z - origin[2];
  if (i < 0 || j < 0 || k < 0 || i >= size[0] || j >= size[1] || k >= size[2]) return false;
  return cells[(static_cast<std::size_t>(k) * size[1] + j) * size[0] + i] != 0;
}

long Solid::count() const { return static_cast<long>(std::count(cells.begin(), cells.end(), std::uint8_t{1})); }

Solid solidOf(const Shape& shape, const Placement& at) {
  std::vector<Triangle> all;
  all.reserve(shape.body.size() + shape.studTriangles.size());
  Box box;
  for (const auto* list : {&shape.body, &shape.studTriangles})
    for (const Triangle& t : *list) {
      all.push_back(placed(at, t));
      for (const Vec& p : {all.back().a, all.back().b, all.back().c}) box.add(p);
    }
  Solid s;
  if (box.empty) return s;
  // two free cubes around the shape, so that the outside is one connected region
  for (std::size_t i = 0; i < 3; ++i) {
    // Example: lo -10 and hi 10 give origin -12 and size 25, so cubes -12 to 12; points reach cube
    // 10, leaving two free cubes on each side.
    s.origin[i] = static_cast<int>(std::floor(box.lo[i])) - 2;
    s.size[i] = static_cast<int>(std::floor(box.hi[i])) + 3 - s.origin[i];
  }
  const std::size_t nx = static_cast<std::size_t>(s.size[0]), ny = static_cast<std::size_t>(s.size[1]),
                    nz = static_cast<std::size_t>(s.size[2]);
  auto index = [&](std::size_t i, std::size_t j, std::size_t k) { return (k * ny + j) * nx + i; };
  // 0 unknown, 1 surface, 2 outside
  std::vector<std::uint8_t> mark(nx * ny * nz, 0);
  for (const Triangle& t : all) {
    // points of the triangle no more than half a cube apart
    const double longest = std::max({std::hypot(t.b[0] - t.a[0], t.b[1] - t.a[1], t.b[2] - t.a[2]),
                                     std::hypot(t.c[0] - t.b[0], t.c[1] - t.b[1], t.c[2] - t.b[2]),
                                     std::hypot(t.a[0] - t.c[0], t.a[1] - t.c[1], t.a[2] - t.c[2])});
    // n steps along the longest edge keep samples at most 0.5 LDU apart: a 20 LDU edge gives n =
    // 40 and 861 samples.
    const int n = std::max(1, static_cast<int>(std::ceil(longest / 0.5)));
    for (int i = 0; i <= n; ++i)
      for (int j = 0; i + j <= n; ++j) {
        const double u = double(i) / n, v = double(j) / n, w = 1 - u - v;
        std::size_t c[3];
        for (std::size_t a = 0; a < 3; ++a) {
          const double p = w * t.a[a] + u * t.b[a] + v * t.c[a];
          c[a] = static_cast<std::size_t>(static_cast<int>(std::floor(p)) - s.origin[a]);
        }
        mark[index(c[0], c[1], c[2])] = 1;
      }
  }
  // The flood starts in corner cube 0, which the margin keeps free, and spreads through six
  // neighbours, stopped by surface cubes.
  std::deque<std::size_t> open{0};
  mark[0] = 2;
  while (!open.empty()) {
    const std::size_t at0 = open.front();
    open.pop_front();
    const std::size_t i = at0 % nx, j = (at0 / nx) % ny, k = at0 / (nx * ny);
    auto visit = [&](std::size_t a, std::size_t b, std::size_t c) {
      const std::size_t n = index(a, b, c);
      if (mark[n] == 0) {
        mark[n] = 2;
        open.push_back(n);
      }
    };
    if (i > 0) visit(i - 1, j, k);
    if (i + 1 < nx) visit(i + 1, j, k);
    if (j > 0) visit(i, j - 1, k);
    if (j + 1 < ny) visit(i, j + 1, k);
    if (k > 0) visit(i, j, k - 1);
    if (k + 1 < nz) visit(i, j, k + 1);
  }
  s.cells.resize(mark.size());
  // What the flood does not reach, surface and enclosed space, is solid; a gap in the sampled
  // surface lets the flood in and leaves that space hollow.
  for (std::size_t n = 0; n < mark.size(); ++n) s.cells[n] = mark[n] != 2 ? 1 : 0;
  return s;
}

// A cube stays only when it and its six neighbours are solid, with cubes outside the grid empty,
// so the outer layer is peeled and a wall one cube thick vanishes.
Solid inner(const Solid& s) {
  Solid out = s;
  for (int k = 0; k < s.size[2]; ++k)
    for (int j = 0; j < s.size[1]; ++j)
      for (int i = 0; i < s.size[0]; ++i) {
        const int x = s.origin[0] + i, y = s.origin[1] + j, z = s.origin[2] + k;
        const bool keep = s.at(x, y, z) && s.at(x - 1, y, z) && s.at(x + 1, y, z) && s.at(x, y - 1, z) &&
                          s.at(x, y + 1, z) && s.at(x, y, z - 1) && s.at(x, y, z + 1);
        out.cells[(static_cast<std::size_t>(k) * s.size[1] + j) * s.size[0] + i] = keep ? 1 : 0;
      }
  return out;
}

// Only the range both grids cover is walked.
long sharedCubes(const Solid& a, const Solid& b) {
  long n = 0;
  const int x0 = std::max(a.origin[0], b.origin[0]), x1 = std::min(a.origin[0] + a.size[0], b.origin[0] + b.size[0]);
  const int y0 = std::max(a.origin[1], b.origin[1]), y1 = std::min(a.origin[1] + a.size[1], b.origin[1] + b.size[1]);
  const int z0 = std::max(a.origin[2], b.origin[2]), z1 = std::min(a.origin[2] + a.size[2], b.origin[2] + b.size[2]);
  for (int z = z0; z < z1; ++z)
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (a.at(x, y, z) && b.at(x, y, z)) ++n;
  return n;
}

// Takes the interior of one against the whole of the other, whichever way round is larger, so
// parts that only meet at their surfaces share few cubes.
long overlap(const Solid& a, const Solid& aInner, const Solid& b, const Solid& bInner) {
  return std::max(sharedCubes(aInner, b), sharedCubes(a, bInner));
}

}  // namespace kelvaro::ldrawshape
