#include "terrain_check.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <sstream>
#include <unordered_map>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/landscape_tables.h"
#include "engine/base/model.h"
#include "engine/base/rng.h"
#include "engine/landscape/setup.h"
#include "holding.h"

namespace kelvaro::terraincheck {
namespace {

using ldrawcheck::CellBox;
using ldrawcheck::PartGeometry;
using ldrawshape::Solid;

// cells are filed under the 40 LDU blocks they touch
constexpr int kBlock = 40;
int blockOf(double v) { return static_cast<int>(std::floor(v / kBlock)); }
std::uint64_t blockKey(int bx, int by, int bz) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bx + (1 << 20))) << 42) ^
         (static_cast<std::uint64_t>(static_cast<std::uint32_t>(by + (1 << 20))) << 21) ^
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(bz + (1 << 20)));
}

struct Filed {
  CellBox box;
  std::uint32_t element;
};

class BlockIndex {
 public:
  void add(const CellBox& b, std::uint32_t element) {
    const auto n = static_cast<std::uint32_t>(items_.size());
    items_.push_back({b, element});
    for (int x = blockOf(b.lo[0]); x <= blockOf(b.hi[0] - 1); ++x)
      for (int y = blockOf(b.lo[1]); y <= blockOf(b.hi[1] - 1); ++y)
        for (int z = blockOf(b.lo[2]); z <= blockOf(b.hi[2] - 1); ++z) blocks_[blockKey(x, y, z)].push_back(n);
  }
  // every filed cell whose block range meets [lo, hi]; a cell may come more than once
  template <class F>
  void near(const std::array<double, 3>& lo, const std::array<double, 3>& hi, F&& f) const {
    for (int x = blockOf(lo[0]); x <= blockOf(hi[0]); ++x)
      for (int y = blockOf(lo[1]); y <= blockOf(hi[1]); ++y)
        for (int z = blockOf(lo[2]); z <= blockOf(hi[2]); ++z) {
          auto it = blocks_.find(blockKey(x, y, z));
          if (it == blocks_.end()) continue;
          for (std::uint32_t n : it->second) f(items_[n]);
        }
  }

 private:
  std::vector<Filed> items_;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> blocks_;
};

struct Line {
  int colour = 0;
  std::string file, part;
  ldrawshape::Placement at;
};

bool readLine(std::string_view text, Line& out) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> t;
  for (std::string s; in >> s;) t.push_back(s);
  if (t.size() < 15 || t[0] != "1") return false;
  double v[12];
  for (std::size_t i = 0; i < 12; ++i) {
    char* end = nullptr;
    v[i] = std::strtod(t[i + 2].c_str(), &end);
    if (end == t[i + 2].c_str() || *end != '\0') return false;
  }
  out.colour = std::atoi(t[1].c_str());
  out.file = t[14];
  out.part = out.file.size() > 4 && out.file.compare(out.file.size() - 4, 4, ".dat") == 0
                 ? out.file.substr(0, out.file.size() - 4)
                 : out.file;
  out.at.position = {v[0], v[1], v[2]};
  for (std::size_t i = 0; i < 9; ++i) out.at.matrix[i] = v[i + 3];
  return true;
}

// the orientation code of an exact quarter-turn matrix, else 0
int codeOf(const ldrawshape::Matrix& m) {
  std::array<int, 9> whole{};
  for (std::size_t i = 0; i < 9; ++i) {
    if (m[i] != std::round(m[i])) return 0;
    whole[i] = static_cast<int>(m[i]);
  }
  return ldrawcheck::codeOfMatrix(whole);
}

// An object part's solid (whole, or without its outer layer), shared by the parts of one file,
// matrix and fractional position, and moved by whole LDU.
struct PlacedSolid {
  const Solid* solid = nullptr;
  std::array<int, 3> shift{0, 0, 0};
  bool at(int x, int y, int z) const { return solid->at(x - shift[0], y - shift[1], z - shift[2]); }
  std::array<int, 3> lo() const {
    return {solid->origin[0] + shift[0], solid->origin[1] + shift[1], solid->origin[2] + shift[2]};
  }
  std::array<int, 3> hi() const {
    const auto l = lo();
    return {l[0] + solid->size[0], l[1] + solid->size[1], l[2] + solid->size[2]};
  }
};

struct PartSolids {
  PlacedSolid whole, inner;
};

class SolidCache {
 public:
  PartSolids get(const ldrawshape::Shape& shape, const Line& line) {
    PlacedSolid p;
    ldrawshape::Placement at = line.at;
    std::ostringstream key;
    key << line.file;
    for (double m : at.matrix) key << ' ' << m;
    for (std::size_t i = 0; i < 3; ++i) {
      const double whole = std::floor(at.position[i]);
      p.shift[i] = static_cast<int>(whole);
      at.position[i] -= whole;
      key << ' ' << std::llround(at.position[i] * 1000);
    }
    auto& slot = solids_[key.str()];
    if (!slot.first) {
      slot.first = std::make_unique<Solid>(ldrawshape::solidOf(shape, at));
      slot.second = std::make_unique<Solid>(ldrawshape::inner(*slot.first));
    }
    PlacedSolid inner = p;
    p.solid = slot.first.get();
    inner.solid = slot.second.get();
    return {p, inner};
  }

 private:
  std::unordered_map<std::string, std::pair<std::unique_ptr<Solid>, std::unique_ptr<Solid>>> solids_;
};

long shared(const PlacedSolid& a, const PlacedSolid& b) {
  const auto alo = a.lo(), ahi = a.hi(), blo = b.lo(), bhi = b.hi();
  long n = 0;
  for (int z = std::max(alo[2], blo[2]); z < std::min(ahi[2], bhi[2]); ++z)
    for (int y = std::max(alo[1], blo[1]); y < std::min(ahi[1], bhi[1]); ++y)
      for (int x = std::max(alo[0], blo[0]); x < std::min(ahi[0], bhi[0]); ++x)
        if (a.at(x, y, z) && b.at(x, y, z)) ++n;
  return n;
}

long insideCell(const PlacedSolid& s, const CellBox& c) {
  const auto lo = s.lo(), hi = s.hi();
  long n = 0;
  for (int z = std::max(lo[2], c.lo[2]); z < std::min(hi[2], c.hi[2]); ++z)
    for (int y = std::max(lo[1], c.lo[1]); y < std::min(hi[1], c.hi[1]); ++y)
      for (int x = std::max(lo[0], c.lo[0]); x < std::min(hi[0], c.hi[0]); ++x)
        if (s.at(x, y, z)) ++n;
  return n;
}

// The underside of a library part in its own frame (LDraw y down): the plane of its body's
// bottom and, across it (x and z), the box of the body's points within a stud's height of that
// plane, where the part meets what it stands on.
struct LocalUnderside {
  bool any = false;
  double bottom = 0;
  std::array<double, 2> lo{0, 0}, hi{0, 0};
};

// a stud stands 4 LDU and is 12 LDU across
constexpr double kStudHeight = 4;
constexpr double kStudRadius = 6;

LocalUnderside localUnderside(const ldrawshape::Shape& shape) {
  LocalUnderside u;
  for (const auto& t : shape.body)
    for (const ldrawshape::Vec& p : {t.a, t.b, t.c}) {
      u.bottom = u.any ? std::max(u.bottom, p[1]) : p[1];
      u.any = true;
    }
  bool first = true;
  for (const auto& t : shape.body)
    for (const ldrawshape::Vec& p : {t.a, t.b, t.c}) {
      if (p[1] < u.bottom - kStudHeight) continue;
      for (std::size_t i = 0; i < 2; ++i) {
        const double v = p[i == 0 ? 0 : 2];
        u.lo[i] = first ? v : std::min(u.lo[i], v);
        u.hi[i] = first ? v : std::max(u.hi[i], v);
      }
      first = false;
    }
  return u;
}

class UndersideCache {
 public:
  const LocalUnderside& of(const ldrawshape::Shape& shape) {
    auto [it, fresh] = cache_.try_emplace(&shape);
    if (fresh) it->second = localUnderside(shape);
    return it->second;
  }

 private:
  std::unordered_map<const ldrawshape::Shape*, LocalUnderside> cache_;
};

ldrawshape::Vec unit(const ldrawshape::Vec& v) {
  const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return n > 0 ? ldrawshape::Vec{v[0] / n, v[1] / n, v[2] / n} : v;
}

// The studs of a placed library part (its stud primitives) and its underside: the bottom of its
// body along its own up axis, where a stud whose axis stands a stud's radius (less a tolerance of
// 1 LDU) inside the footprint enters.
ldrawcheck::Connectors objectConnectors(const ldrawshape::Shape& shape, const LocalUnderside& local,
                                        const ldrawshape::Placement& at) {
  ldrawcheck::Connectors out;
  for (const ldrawshape::Stud& s : shape.studs)
    out.studs.push_back({ldrawshape::apply(at, s.base), unit(ldrawshape::turn(at.matrix, s.up))});
  if (!local.any) return out;
  const std::array<double, 2> reach{(local.hi[0] - local.lo[0]) / 2 - (kStudRadius - 1),
                                    (local.hi[1] - local.lo[1]) / 2 - (kStudRadius - 1)};
  if (reach[0] < 0 || reach[1] < 0) return out;
  ldrawcheck::Underside u;
  u.centre = ldrawshape::apply(at, {(local.lo[0] + local.hi[0]) / 2, local.bottom, (local.lo[1] + local.hi[1]) / 2});
  u.up = unit(ldrawshape::turn(at.matrix, {0, -1, 0}));
  u.across = {unit(ldrawshape::turn(at.matrix, {1, 0, 0})), unit(ldrawshape::turn(at.matrix, {0, 0, 1}))};
  u.reach = reach;
  out.underside.push_back(u);
  return out;
}

// The terrain elements a builder sees: those with a cell whose top, or a side, borders space open
// to the sky inside the landscape. The ground plan is cut into columns along every cell's sides;
// each column knows the top of its terrain. A top is seen where it is its column's, a side where
// the column in front of it tops out below the side's upper edge. Columns without terrain that
// reach the plan's edge through columns without terrain lie outside the landscape: a side toward
// them, or toward the plan's edge, is the landscape's outer side.
std::vector<bool> seenElements(const std::vector<CellBox>& cells, const std::vector<std::uint32_t>& owner,
                               std::size_t elements) {
  std::vector<bool> seen(elements, false);
  std::vector<int> xs, zs;
  for (const CellBox& c : cells) {
    xs.insert(xs.end(), {c.lo[0], c.hi[0]});
    zs.insert(zs.end(), {c.lo[2], c.hi[2]});
  }
  for (std::vector<int>* v : {&xs, &zs}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  if (xs.size() < 2 || zs.size() < 2) return seen;
  const int nx = static_cast<int>(xs.size()) - 1, nz = static_cast<int>(zs.size()) - 1;
  auto index = [](const std::vector<int>& v, int at) {
    return static_cast<int>(std::lower_bound(v.begin(), v.end(), at) - v.begin());
  };
  auto slot = [&](int x, int z) { return static_cast<std::size_t>(x) * static_cast<std::size_t>(nz) + z; };
  // the top (least y: LDraw's y points down) of each column's terrain, INT_MAX where it has none
  std::vector<int> top(static_cast<std::size_t>(nx) * static_cast<std::size_t>(nz), INT_MAX);
  struct Span {
    int x0, x1, z0, z1;  // the columns a cell covers, [x0, x1) x [z0, z1)
  };
  auto spanOf = [&](const CellBox& c) {
    return Span{index(xs, c.lo[0]), index(xs, c.hi[0]), index(zs, c.lo[2]), index(zs, c.hi[2])};
  };
  for (const CellBox& c : cells) {
    const Span s = spanOf(c);
    for (int x = s.x0; x < s.x1; ++x)
      for (int z = s.z0; z < s.z1; ++z) top[slot(x, z)] = std::min(top[slot(x, z)], c.lo[1]);
  }
  // the columns outside: without terrain, reached from the plan's edge
  std::vector<bool> outside(top.size(), false);
  std::vector<std::pair<int, int>> stack;
  auto reach = [&](int x, int z) {
    if (x < 0 || x >= nx || z < 0 || z >= nz || outside[slot(x, z)] || top[slot(x, z)] != INT_MAX) return;
    outside[slot(x, z)] = true;
    stack.emplace_back(x, z);
  };
  for (int x = 0; x < nx; ++x) {
    reach(x, 0);
    reach(x, nz - 1);
  }
  for (int z = 0; z < nz; ++z) {
    reach(0, z);
    reach(nx - 1, z);
  }
  while (!stack.empty()) {
    const auto [x, z] = stack.back();
    stack.pop_back();
    reach(x - 1, z);
    reach(x + 1, z);
    reach(x, z - 1);
    reach(x, z + 1);
  }
  // the side of cell c toward column (x, z) shows where that column tops out below its upper edge
  auto open = [&](const CellBox& c, int x, int z) {
    return x >= 0 && x < nx && z >= 0 && z < nz && !outside[slot(x, z)] && c.lo[1] < top[slot(x, z)];
  };
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (seen[owner[i]]) continue;
    const CellBox& c = cells[i];
    const Span s = spanOf(c);
    bool shows = false;
    for (int x = s.x0; x < s.x1 && !shows; ++x)
      for (int z = s.z0; z < s.z1 && !shows; ++z) shows = top[slot(x, z)] == c.lo[1];
    for (int z = s.z0; z < s.z1 && !shows; ++z) shows = open(c, s.x0 - 1, z) || open(c, s.x1, z);
    for (int x = s.x0; x < s.x1 && !shows; ++x) shows = open(c, x, s.z0 - 1) || open(c, x, s.z1);
    if (shows) seen[owner[i]] = true;
  }
  return seen;
}

}  // namespace

Style readStyle(const std::filesystem::path& kvlDir, const std::string& code) {
  CaptureConsole out;
  SystemClock clock;
  MtRandom random(100);
  RunState run(out, clock, random);
  run.settings.landscape = true;
  run.settings.lsDirectory = kvlDir.string();
  lsSetup(run);
  const LandscapeData& st = run;
  const LsMaterialRow* row = st.row(lsMaterialId(run, code));
  if (!row) throw std::runtime_error("the landscape data table has no row for the style \"" + code + "\"");
  Style style;
  std::vector<std::string> objects;
  auto add = [&](const LsMaterialRow& r) {
    style.colours.insert(r.colors.begin(), r.colors.end());
    style.colours.insert(r.skinColors.begin(), r.skinColors.end());
    objects.insert(objects.end(), r.objects.begin(), r.objects.end());
  };
  add(*row);
  for (std::uint16_t patch : row->patchIds)
    if (const LsMaterialRow* p = st.row(patch)) add(*p);
  // the objects and, as far as they are loaded, their alternatives
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto it = st.lsObjectDataDict.find(objects[i]);
    if (it == st.lsObjectDataDict.end()) continue;
    for (const std::string& alt : it->second.alt)
      if (std::find(objects.begin(), objects.end(), alt) == objects.end()) objects.push_back(alt);
    const lsObjectDataT& d = it->second;
    for (std::size_t k = 0; k < 4; ++k)
      for (std::size_t j = 0; j < d.id.size() && j < d.l[k].size(); ++j) {
        Style::ObjectPart part{d.id[j], {d.c[j]}, d.r[k][j], d.l[k][j]};
        if (auto alt = d.sc.find(d.id[j]); alt != d.sc.end())
          part.colours.insert(alt->second.begin(), alt->second.end());
        style.objectParts.push_back(std::move(part));
      }
  }
  return style;
}

namespace {

// Whether an element line is one an object of the style writes: a part of it in one of its
// colours and quarter turns, at a place whose base is the centre of a stud column on a plate line.
bool writtenByAnObject(const Style& style, const Line& line) {
  auto whole = [](double v, double unit) { return std::fabs(v / unit - std::round(v / unit)) < 1e-9; };
  for (const Style::ObjectPart& o : style.objectParts) {
    if (o.part != line.part || !o.colours.count(line.colour) || o.matrix != line.at.matrix) continue;
    const ldrawshape::Vec& p = line.at.position;
    if (whole(p[0] - o.offset[0] - 10, 20) && whole(p[1] - o.offset[1], 8) && whole(p[2] - o.offset[2] - 10, 20))
      return true;
  }
  return false;
}

}  // namespace

Measures measure(std::string_view ldr, const ldrawcheck::Catalogue& catalogue, ldrawshape::Library& library,
                 const Style* style) {
  Measures m;
  struct ObjectPart {
    std::uint32_t element;
    long lineNumber;
    Line line;
    const ldrawshape::Shape* shape;
  };
  std::vector<ObjectPart> objects;
  std::vector<std::uint32_t> terrainElements;
  std::vector<long> elementLines;  // per element, its line number
  std::vector<int> elementColours;
  std::vector<bool> foreignColour;  // per element: in a colour outside the style, and no object's part
  std::vector<CellBox> terrainCells;
  std::vector<std::uint32_t> cellOwner;
  ldrawcheck::Holding holding;
  UndersideCache undersides;
  std::uint32_t count = 0;
  std::size_t pos = 0;
  long lineNumber = 0;
  while (pos < ldr.size()) {
    std::size_t end = ldr.find('\n', pos);
    if (end == std::string_view::npos) end = ldr.size();
    Line line;
    const bool element = readLine(ldr.substr(pos, end - pos), line);
    pos = end + 1;
    ++lineNumber;
    if (!element) continue;
    const std::uint32_t id = count++;
    elementLines.push_back(lineNumber);
    elementColours.push_back(line.colour);
    foreignColour.push_back(style && !style->colours.count(line.colour) && !writtenByAnObject(*style, line));
    const PartGeometry* g = catalogue.find(line.part);
    const int code = codeOf(line.at.matrix);
    if (g && code != 0) {
      terrainElements.push_back(id);
      for (const CellBox& c : ldrawcheck::elementCells(*g, code, line.at.position)) {
        terrainCells.push_back(c);
        cellOwner.push_back(id);
      }
      holding.add(id, ldrawcheck::elementConnectors(*g, code, line.at.position));
      continue;
    }
    const ldrawshape::Shape* shape = library.find(line.file);
    if (!shape) {
      ++m.unknownParts;
      continue;
    }
    holding.add(id, objectConnectors(*shape, undersides.of(*shape), line.at));
    objects.push_back({id, lineNumber, line, shape});
  }
  m.elements = count;
  m.terrainElements = static_cast<long>(terrainElements.size());
  m.objectParts = static_cast<long>(objects.size());

  // the topmost terrain cell of every stud column (column centres at 20 i + 10)
  std::unordered_map<std::uint64_t, std::pair<int, int>> top;  // column -> (top y, grid)
  for (const CellBox& c : terrainCells)
    for (int x = static_cast<int>(std::ceil((c.lo[0] - 10) / 20.0)); 20 * x + 10 < c.hi[0]; ++x)
      for (int z = static_cast<int>(std::ceil((c.lo[2] - 10) / 20.0)); 20 * z + 10 < c.hi[2]; ++z) {
        auto [it, fresh] = top.try_emplace(blockKey(x, 0, z), c.lo[1], c.grid);
        if (!fresh && c.lo[1] < it->second.first) it->second = {c.lo[1], c.grid};
      }
  m.columns = static_cast<long>(top.size());
  for (const auto& [column, t] : top)
    if (t.second >= 1 && t.second <= 4) ++m.sidewaysColumns;

  // the pieces, and the object parts of pieces without a terrain element
  const ldrawcheck::Pieces pieces = holding.pieces(count);
  m.pieces = pieces.count;
  m.largestPiece = pieces.largest;
  std::vector<bool> holdsTerrain(static_cast<std::size_t>(pieces.count), false);
  std::vector<long> pieceSize(static_cast<std::size_t>(pieces.count), 0);
  for (std::uint32_t e : terrainElements) holdsTerrain[pieces.pieceOf[e]] = true;
  for (std::uint32_t e = 0; e < count; ++e) ++pieceSize[pieces.pieceOf[e]];
  for (std::uint32_t e : terrainElements)
    if (pieceSize[pieces.pieceOf[e]] == 1) m.loneLines.push_back(elementLines[e]);
  m.loneElements = static_cast<long>(m.loneLines.size());
  for (std::uint32_t e = 0; e < count; ++e)
    if (pieces.pieceOf[e] != 0) m.looseLines.push_back(elementLines[e]);
  for (const ObjectPart& o : objects)
    if (!holdsTerrain[pieces.pieceOf[o.element]]) m.floatingLines.push_back(o.lineNumber);
  m.floatingObjectParts = static_cast<long>(m.floatingLines.size());

  if (style) {
    m.coloursChecked = true;
    const std::vector<bool> seen = seenElements(terrainCells, cellOwner, count);
    for (std::uint32_t e : terrainElements) {
      if (!seen[e]) continue;
      ++m.seenElements;
      if (!foreignColour[e]) continue;
      m.foreignColourLines.push_back(elementLines[e]);
      m.foreignColours.insert(elementColours[e]);
    }
    m.foreignColourElements = static_cast<long>(m.foreignColourLines.size());
  }

  BlockIndex cells;
  for (std::size_t i = 0; i < terrainCells.size(); ++i) cells.add(terrainCells[i], cellOwner[i]);

  // overlaps of object parts, with the terrain's cells and with each other
  SolidCache solids;
  std::vector<PartSolids> placed;
  placed.reserve(objects.size());
  for (const ObjectPart& o : objects) placed.push_back(solids.get(*o.shape, o.line));
  for (const PartSolids& part : placed) {
    const PlacedSolid& s = part.inner;
    const auto lo = s.lo(), hi = s.hi();
    long n = 0;
    std::vector<const CellBox*> seen;
    cells.near({double(lo[0]), double(lo[1]), double(lo[2])}, {double(hi[0]), double(hi[1]), double(hi[2])},
               [&](const Filed& f) {
                 if (std::find(seen.begin(), seen.end(), &f.box) != seen.end()) return;
                 seen.push_back(&f.box);
                 n += insideCell(s, f.box);
               });
    if (n > 0) {
      ++m.objectTerrainOverlaps;
      m.objectTerrainCubes += n;
    }
  }
  for (std::size_t i = 0; i < placed.size(); ++i)
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      const PartSolids &a = placed[i], &b = placed[j];
      const auto alo = a.whole.lo(), ahi = a.whole.hi(), blo = b.whole.lo(), bhi = b.whole.hi();
      bool apart = false;
      for (std::size_t k = 0; k < 3; ++k) apart = apart || ahi[k] <= blo[k] || bhi[k] <= alo[k];
      if (apart) continue;
      const long n = std::max(shared(a.inner, b.whole), shared(a.whole, b.inner));
      if (n > ldrawshape::kFitCubes) {
        ++m.objectObjectOverlaps;
        m.objectObjectCubes += n;
      }
    }

  m.terrainOverlapCells = ldrawcheck::checkText(ldr, catalogue).overlappingCells;
  return m;
}

std::string report(const Measures& m) {
  auto share = [](long part, long whole) {
    return ldrawcheck::shareText(whole > 0 ? 100.0 * double(part) / double(whole) : 0.0);
  };
  std::ostringstream out;
  out << "elements " << m.elements << "\n"
      << "terrain elements " << m.terrainElements << "\n"
      << "object parts " << m.objectParts << "\n"
      << "unknown parts " << m.unknownParts << "\n"
      << "top columns " << m.columns << "\n"
      << "sideways top columns " << m.sidewaysColumns << "\n"
      << "sideways top share " << share(m.sidewaysColumns, m.columns) << "\n"
      << "pieces " << m.pieces << "\n"
      << "largest piece " << m.largestPiece << "\n"
      << "largest piece share " << share(m.largestPiece, m.elements) << "\n"
      << "lone elements " << m.loneElements << "\n"
      << "floating object parts " << m.floatingObjectParts << "\n"
      << "object parts in the terrain " << m.objectTerrainOverlaps << " (" << m.objectTerrainCubes << " LDU3)\n"
      << "object part pairs overlapping " << m.objectObjectOverlaps << " (" << m.objectObjectCubes << " LDU3)\n"
      << "terrain overlapping cells " << m.terrainOverlapCells << "\n";
  if (m.coloursChecked) {
    out << "seen terrain elements " << m.seenElements << "\n"
        << "seen in colours outside the style " << m.foreignColourElements;
    for (int c : m.foreignColours) out << (c == *m.foreignColours.begin() ? " (colours " : " ") << c;
    out << (m.foreignColours.empty() ? "" : ")") << "\n";
  }
  return out.str();
}

std::vector<std::string> problems(const Measures& m) {
  std::vector<std::string> found;
  const double share = m.elements > 0 ? 100.0 * double(m.largestPiece) / double(m.elements) : 0.0;
  if (share < kHeldShareNeeded)
    found.push_back("only " + ldrawcheck::shareText(share) + " % of the elements in the largest piece");
  if (m.loneElements > 0) found.push_back(std::to_string(m.loneElements) + " terrain elements that nothing holds");
  if (m.floatingObjectParts > 0)
    found.push_back(std::to_string(m.floatingObjectParts) + " object parts that hold to no terrain");
  if (m.foreignColourElements > 0)
    found.push_back(std::to_string(m.foreignColourElements) + " terrain elements seen in colours outside the style");
  return found;
}

}  // namespace kelvaro::terraincheck
