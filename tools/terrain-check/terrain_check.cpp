#include "terrain_check.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

namespace kelvaro::terraincheck {
namespace {

using ldrawcheck::CellBox;
using ldrawcheck::PartGeometry;
using ldrawshape::Box;
using ldrawshape::Solid;

std::vector<std::array<int, 3>> points(const nlohmann::json& record, const char* key) {
  std::vector<std::array<int, 3>> out;
  auto it = record.find(key);
  if (it == record.end()) return out;
  const nlohmann::json* list = &*it;
  if (list->is_object()) {
    if (!list->contains("default")) return out;
    list = &(*list)["default"];
  }
  for (const auto& p : *list)
    if (p.is_array() && p.size() >= 3) out.push_back({p[0].get<int>(), p[1].get<int>(), p[2].get<int>()});
  return out;
}

// the stud direction of a grid, in LDraw axes
constexpr std::array<std::array<int, 3>, 6> kStudWay = {{{0, 0, 1}, {-1, 0, 0}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}}};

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

struct Pieces {
  std::vector<std::uint32_t> up;
  explicit Pieces(std::size_t n) : up(n) { std::iota(up.begin(), up.end(), 0u); }
  std::uint32_t root(std::uint32_t a) {
    while (up[a] != a) a = up[a] = up[up[a]];
    return a;
  }
  void join(std::uint32_t a, std::uint32_t b) { up[root(a)] = root(b); }
};

// a cell by its low corner (within 2^18 LDU of the origin) and its grid
std::uint64_t cellKey(const CellBox& b) {
  auto field = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v + (1 << 18)) & 0x7FFFF); };
  return field(b.lo[0]) << 41 | field(b.lo[1]) << 22 | field(b.lo[2]) << 3 | static_cast<std::uint64_t>(b.grid & 7);
}

bool contains(const CellBox& b, const std::array<double, 3>& p) {
  for (std::size_t i = 0; i < 3; ++i)
    if (p[i] < b.lo[i] || p[i] >= b.hi[i]) return false;
  return true;
}

// positive volume in common, within a tolerance
bool meets(const Box& a, const std::array<int, 3>& lo, const std::array<int, 3>& hi) {
  for (std::size_t i = 0; i < 3; ++i)
    if (a.hi[i] <= lo[i] + 0.01 || hi[i] <= a.lo[i] + 0.01) return false;
  return true;
}

// touching or overlapping
bool touches(const Box& a, const Box& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (a.hi[i] < b.lo[i] - 0.05 || b.hi[i] < a.lo[i] - 0.05) return false;
  return true;
}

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

struct Terrain {
  std::uint32_t element;
  std::vector<CellBox> cells, studs, tubes;
  std::vector<std::pair<std::array<double, 3>, int>> sideStuds;  // tip point, stud way (grid id)
};

// the side studs of a part: the cell each one points into, the own cell beside it, and the tip of
// the stud 2 LDU into the cell
void addSideStuds(Terrain& t, const std::vector<CellBox>& targets) {
  for (const CellBox& target : targets)
    for (const CellBox& own : t.cells)
      for (std::size_t axis = 0; axis < 3; ++axis) {
        bool aligned = true;
        for (std::size_t o = 0; o < 3; ++o)
          if (o != axis && (own.lo[o] != target.lo[o] || own.hi[o] != target.hi[o])) aligned = false;
        if (!aligned) continue;
        int way = 0;
        if (own.hi[axis] == target.lo[axis]) way = 1;
        else if (own.lo[axis] == target.hi[axis]) way = -1;
        if (way == 0) continue;
        std::array<double, 3> tip{};
        for (std::size_t o = 0; o < 3; ++o) tip[o] = (target.lo[o] + target.hi[o]) / 2.0;
        tip[axis] = (way > 0 ? target.lo[axis] : target.hi[axis]) + 2.0 * way;
        std::array<int, 3> dir{0, 0, 0};
        dir[axis] = way;
        for (int g = 1; g <= 6; ++g)
          if (kStudWay[static_cast<std::size_t>(g - 1)] == dir) t.sideStuds.push_back({tip, g});
      }
}

}  // namespace

Connectors Connectors::parse(std::string_view text) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("the part catalogue is not JSON: ") + e.what());
  }
  const ldrawcheck::Catalogue cells = ldrawcheck::Catalogue::parse(text);
  Connectors c;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const PartGeometry* g = cells.find(it.key());
    if (!g) continue;
    Part p;
    PartGeometry base;
    base.kind = PartGeometry::Kind::offsets;
    if (g->kind == PartGeometry::Kind::box) {
      // a box's studs stand on every cell of its top layer, its tubes under its bottom layer
      base.reference = {(g->x - 1) / 2.0, double(g->y), (g->z - 1) / 2.0};
      p.studs = p.tubes = p.sideStuds = base;
      for (int b = 0; b < g->x; ++b)
        for (int w = 0; w < g->z; ++w) {
          p.studs.pa.push_back({b, g->y, w});
          p.tubes.pa.push_back({b, 0, w});
        }
    } else {
      base.reference = g->reference;
      p.studs = p.tubes = p.sideStuds = base;
      p.studs.pa = points(it.value(), "studs");
      p.tubes.pa = points(it.value(), "tubes");
      p.sideStuds.pa = points(it.value(), "sv");
    }
    c.parts_.emplace(it.key(), std::move(p));
  }
  return c;
}

Connectors Connectors::load(const std::filesystem::path& partsJson) {
  std::ifstream in(partsJson, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the part catalogue " + partsJson.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str());
}

const Connectors::Part* Connectors::find(const std::string& part) const {
  auto it = parts_.find(part);
  return it == parts_.end() ? nullptr : &it->second;
}

Measures measure(std::string_view ldr, const ldrawcheck::Catalogue& catalogue, const Connectors& connectors,
                 ldrawshape::Library& library) {
  Measures m;
  std::vector<Terrain> terrain;
  struct ObjectPart {
    std::uint32_t element;
    long lineNumber;
    Line line;
    const ldrawshape::Shape* shape;
    Box body;
  };
  std::vector<ObjectPart> objects;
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
    const PartGeometry* g = catalogue.find(line.part);
    const Connectors::Part* c = connectors.find(line.part);
    const int code = codeOf(line.at.matrix);
    if (g && c && code != 0) {
      Terrain t;
      t.element = id;
      t.cells = ldrawcheck::elementCells(*g, code, line.at.position);
      t.studs = ldrawcheck::elementCells(c->studs, code, line.at.position);
      t.tubes = ldrawcheck::elementCells(c->tubes, code, line.at.position);
      if (!c->sideStuds.pa.empty()) addSideStuds(t, ldrawcheck::elementCells(c->sideStuds, code, line.at.position));
      terrain.push_back(std::move(t));
      continue;
    }
    const ldrawshape::Shape* shape = library.find(line.file);
    if (!shape) {
      ++m.unknownParts;
      continue;
    }
    objects.push_back({id, lineNumber, line, shape, ldrawshape::bodyBox(*shape, line.at)});
  }
  m.elements = count;
  m.terrainElements = static_cast<long>(terrain.size());
  m.objectParts = static_cast<long>(objects.size());

  // the topmost terrain cell of every stud column (column centres at 20 i + 10)
  std::unordered_map<std::uint64_t, std::pair<int, int>> top;  // column -> (top y, grid)
  for (const Terrain& t : terrain)
    for (const CellBox& c : t.cells)
      for (int x = static_cast<int>(std::ceil((c.lo[0] - 10) / 20.0)); 20 * x + 10 < c.hi[0]; ++x)
        for (int z = static_cast<int>(std::ceil((c.lo[2] - 10) / 20.0)); 20 * z + 10 < c.hi[2]; ++z) {
          auto [it, fresh] = top.try_emplace(blockKey(x, 0, z), c.lo[1], c.grid);
          if (!fresh && c.lo[1] < it->second.first) it->second = {c.lo[1], c.grid};
        }
  m.columns = static_cast<long>(top.size());
  for (const auto& [column, t] : top)
    if (t.second >= 1 && t.second <= 4) ++m.sidewaysColumns;

  Pieces pieces(count);
  std::unordered_map<std::uint64_t, std::uint32_t> tubeAt;
  BlockIndex tubes, cells, upwardStuds;
  for (const Terrain& t : terrain) {
    for (const CellBox& c : t.tubes) {
      tubeAt.emplace(cellKey(c), t.element);
      tubes.add(c, t.element);
    }
    for (const CellBox& c : t.cells) cells.add(c, t.element);
    for (const CellBox& c : t.studs)
      if (c.grid == 5) upwardStuds.add(c, t.element);
  }
  for (const Terrain& t : terrain) {
    for (const CellBox& c : t.studs) {
      auto it = tubeAt.find(cellKey(c));
      if (it != tubeAt.end() && it->second != t.element) pieces.join(t.element, it->second);
    }
    for (const auto& [tip, way] : t.sideStuds)
      tubes.near(tip, tip, [&](const Filed& f) {
        if (f.element != t.element && f.box.grid == way && contains(f.box, tip)) pieces.join(t.element, f.element);
      });
  }
  std::vector<bool> grounded(count, false);
  for (const Terrain& t : terrain) grounded[t.element] = true;
  for (const ObjectPart& o : objects)
    upwardStuds.near(o.body.lo, o.body.hi, [&](const Filed& f) {
      if (meets(o.body, f.box.lo, f.box.hi)) pieces.join(o.element, f.element);
    });
  for (std::size_t i = 0; i < objects.size(); ++i)
    for (std::size_t j = i + 1; j < objects.size(); ++j)
      if (touches(objects[i].body, objects[j].body)) pieces.join(objects[i].element, objects[j].element);

  std::unordered_map<std::uint32_t, long> size;
  std::unordered_map<std::uint32_t, bool> holdsTerrain;
  for (std::uint32_t e = 0; e < count; ++e) {
    const std::uint32_t r = pieces.root(e);
    ++size[r];
    if (grounded[e]) holdsTerrain[r] = true;
  }
  m.pieces = static_cast<long>(size.size());
  for (const auto& [r, n] : size) m.largestPiece = std::max(m.largestPiece, n);
  for (const ObjectPart& o : objects)
    if (!holdsTerrain[pieces.root(o.element)]) m.floatingLines.push_back(o.lineNumber);
  m.floatingObjectParts = static_cast<long>(m.floatingLines.size());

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
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(1);
    s << (whole > 0 ? 100.0 * part / whole : 0.0);
    return s.str();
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
      << "floating object parts " << m.floatingObjectParts << "\n"
      << "object parts in the terrain " << m.objectTerrainOverlaps << " (" << m.objectTerrainCubes << " LDU3)\n"
      << "object part pairs overlapping " << m.objectObjectOverlaps << " (" << m.objectObjectCubes << " LDU3)\n"
      << "terrain overlapping cells " << m.terrainOverlapCells << "\n";
  return out.str();
}

}  // namespace kelvaro::terraincheck
