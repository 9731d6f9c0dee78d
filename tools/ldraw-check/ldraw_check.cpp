#include "ldraw_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/base/model.h"
#include "holding.h"

namespace kelvaro::ldrawcheck {

namespace {

using Matrix = std::array<int, 9>;

// the rotation matrix of every orientation code (10 x grid id + quarter turn), as the writer
// writes them
struct CodeMatrix {
  int code;
  Matrix m;
};
constexpr CodeMatrix kCodes[] = {
    {11, {1, 0, 0, 0, 0, 1, 0, -1, 0}},   {12, {0, 0, -1, 1, 0, 0, 0, -1, 0}}, {13, {-1, 0, 0, 0, 0, -1, 0, -1, 0}},
    {14, {0, 0, 1, -1, 0, 0, 0, -1, 0}},  {21, {0, 1, 0, 0, 0, 1, 1, 0, 0}},   {22, {0, 1, 0, 1, 0, 0, 0, 0, -1}},
    {23, {0, 1, 0, 0, 0, -1, -1, 0, 0}},  {24, {0, 1, 0, -1, 0, 0, 0, 0, 1}},  {31, {-1, 0, 0, 0, 0, 1, 0, 1, 0}},
    {32, {0, 0, 1, 1, 0, 0, 0, 1, 0}},    {33, {1, 0, 0, 0, 0, -1, 0, 1, 0}},  {34, {0, 0, -1, -1, 0, 0, 0, 1, 0}},
    {41, {0, -1, 0, 0, 0, 1, -1, 0, 0}},  {42, {0, -1, 0, 1, 0, 0, 0, 0, 1}},  {43, {0, -1, 0, 0, 0, -1, 1, 0, 0}},
    {44, {0, -1, 0, -1, 0, 0, 0, 0, -1}}, {51, {-1, 0, 0, 0, 1, 0, 0, 0, -1}}, {52, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
    {53, {1, 0, 0, 0, 1, 0, 0, 0, 1}},    {54, {0, 0, -1, 0, 1, 0, 1, 0, 0}},  {61, {1, 0, 0, 0, -1, 0, 0, 0, -1}},
    {62, {0, 0, -1, 0, -1, 0, -1, 0, 0}}, {63, {-1, 0, 0, 0, -1, 0, 0, 0, 1}}, {64, {0, 0, 1, 0, -1, 0, 1, 0, 0}},
};

// How a step of one cell along a grid's first, second (plate) and third index moves the
// element's position in LDU (columns), per grid id: the linear part of the writer's position
// formulas, the same for placeholders and placed parts.
constexpr std::array<std::array<std::array<int, 3>, 3>, 6> kStep = {{
    {{{-20, 0, 0}, {0, 0, -20}, {0, 8, 0}}},   // 1: x = -20 xi, y = -20 zi, z = 8 yi
    {{{0, -8, 0}, {0, 0, -20}, {-20, 0, 0}}},  // 2: x = -8 yi, y = -20 zi, z = -20 xi
    {{{20, 0, 0}, {0, 0, -20}, {0, -8, 0}}},   // 3
    {{{0, 8, 0}, {0, 0, -20}, {20, 0, 0}}},    // 4
    {{{20, 0, 0}, {0, -8, 0}, {0, 0, 20}}},    // 5
    {{{-20, 0, 0}, {0, 8, 0}, {0, 0, 20}}},    // 6
}};

// the placeholder matrix of a grid: that of code 10g + 1, for grid 5 that of code 53
Matrix cellMatrix(int grid) { return matrixOfCode(grid == 5 ? 53 : grid * 10 + 1); }

// A 1x1 plate in its own frame: 20 LDU across, 8 LDU high below its origin (LDraw y down).
constexpr std::array<int, 3> kLocalLo{-10, 0, -10}, kLocalHi{10, 8, 10};

CellBox boxAt(const std::array<long long, 3>& p, int grid) {
  const Matrix m = cellMatrix(grid);
  CellBox b;
  b.grid = grid;
  for (int i = 0; i < 3; ++i) {
    long long lo = p[static_cast<std::size_t>(i)], hi = lo;
    for (int j = 0; j < 3; ++j) {
      const int a = m[static_cast<std::size_t>(i * 3 + j)];
      const long long u = static_cast<long long>(a) * kLocalLo[static_cast<std::size_t>(j)];
      const long long v = static_cast<long long>(a) * kLocalHi[static_cast<std::size_t>(j)];
      lo += std::min(u, v);
      hi += std::max(u, v);
    }
    b.lo[static_cast<std::size_t>(i)] = static_cast<int>(lo);
    b.hi[static_cast<std::size_t>(i)] = static_cast<int>(hi);
  }
  return b;
}

// P(n): n studs in plates, halves away from zero
int plates(int studs) { return static_cast<int>(std::round(studs * 2.5)); }

// The used range of grid g of a domain, as a box in space: the cells from (0, 0, 0) to the last
// cell before the headroom of 17 on every axis. Empty (nothing) when an axis has no cell.
std::optional<CellBox> scanBox(const Domain& d, int g) {
  constexpr int to = 17;
  std::array<int, 3> used{};
  switch (g) {
    case 1:
    case 3: used = {d.domx, plates(d.domz), d.domy}; break;
    case 2:
    case 4: used = {d.domz, plates(d.domx), d.domy}; break;
    default: used = {d.domx, plates(d.domy), d.domz}; break;
  }
  if (used[0] <= 0 || used[1] <= 0 || used[2] <= 0) return std::nullopt;
  const int X = used[0] + to, Y = used[1] + to;
  auto position = [&](int mx, int my, int mz) -> std::array<long long, 3> {
    switch (g) {
      case 1: return {20LL * (X - 17 - mx) - 10, -20LL * mz - 10, 8LL * my + 8};
      case 2: return {8LL * (Y - 17 - my) - 8, -20LL * mz - 10, 20LL * (X - 17 - mx) + 10};
      case 3: return {20LL * mx + 10, -20LL * mz - 10, 8LL * (Y - 17 - my) - 8};
      case 4: return {8LL * my + 8, -20LL * mz - 10, 20LL * mx + 10};
      case 5: return {20LL * mx + 10, -8LL * my - 8, 20LL * mz + 10};
      default: return {20LL * (X - 17 - mx) + 10, 8LL * my - 8LL * (Y - 18), 20LL * mz + 10};
    }
  };
  CellBox a = boxAt(position(0, 0, 0), g);
  CellBox b = boxAt(position(used[0] - 1, used[1] - 1, used[2] - 1), g);
  for (std::size_t i = 0; i < 3; ++i) {
    a.lo[i] = std::min(a.lo[i], b.lo[i]);
    a.hi[i] = std::max(a.hi[i], b.hi[i]);
  }
  return a;
}

bool inside(const CellBox& c, const CellBox& range) {
  for (std::size_t i = 0; i < 3; ++i)
    if (c.lo[i] < range.lo[i] || c.hi[i] > range.hi[i]) return false;
  return true;
}

bool intersect(const CellBox& a, const CellBox& b) {
  for (std::size_t i = 0; i < 3; ++i)
    if (a.hi[i] <= b.lo[i] || b.hi[i] <= a.lo[i]) return false;
  return true;
}

std::vector<std::array<int, 3>> points(const nlohmann::json& list) {
  std::vector<std::array<int, 3>> out;
  if (!list.is_array()) return out;
  for (const auto& p : list)
    if (p.is_array() && p.size() >= 3) out.push_back({p[0].get<int>(), p[1].get<int>(), p[2].get<int>()});
  return out;
}

// the points of a list that has variants ({"default": ..., "brickMode": ...}) or is a plain list
std::vector<std::array<int, 3>> variantPoints(const nlohmann::json& record, const char* key, bool brickMode) {
  auto it = record.find(key);
  if (it == record.end()) return {};
  if (!it->is_object()) return points(*it);
  if (brickMode && it->contains("brickMode")) return points((*it)["brickMode"]);
  if (it->contains("default")) return points((*it)["default"]);
  return {};
}

// The side studs of "sv": each names the cell it points into; the part's own cell it stands on
// is the neighbour of that cell across the side, in the same plate.
std::vector<SideStud> sideStuds(const nlohmann::json& record, const std::vector<std::array<int, 3>>& pa) {
  std::vector<SideStud> out;
  for (const auto& target : points(record.value("sv", nlohmann::json::array())))
    for (const std::array<int, 3> step : {std::array<int, 3>{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}}) {
      const std::array<int, 3> own{target[0] - step[0], target[1], target[2] - step[2]};
      if (std::find(pa.begin(), pa.end(), own) != pa.end()) {
        out.push_back({target, own});
        break;
      }
    }
  return out;
}

// The boxes of cells at `rel` (grid units from the element's reference point) of grid g.
std::vector<CellBox> placedCells(const std::vector<std::array<double, 3>>& rel, int g,
                                 const std::array<double, 3>& position) {
  std::vector<CellBox> out;
  out.reserve(rel.size());
  const auto& step = kStep[static_cast<std::size_t>(g - 1)];
  for (const auto& r : rel) {
    std::array<long long, 3> p{};
    for (std::size_t i = 0; i < 3; ++i) {
      double v = position[i];
      for (std::size_t j = 0; j < 3; ++j) v += step[i][j] * r[j];
      p[i] = std::llround(v);
    }
    out.push_back(boxAt(p, g));
  }
  return out;
}

// quarter turn k - 1 of offsets from the anchor and of the reference offset, (x, y, z) -> (-z, y, x);
// the offsets relative to the reference point, whose cell is the one just below it
std::vector<std::array<double, 3>> turnedOffsets(const std::vector<std::array<int, 3>>& at,
                                                 const std::array<double, 3>& reference, int k) {
  std::array<double, 3> ref = reference;
  for (int t = 1; t < k; ++t) ref = {-ref[2], ref[1], ref[0]};
  std::vector<std::array<double, 3>> rel;
  rel.reserve(at.size());
  for (auto p : at) {
    for (int t = 1; t < k; ++t) p = {-p[2], p[1], p[0]};
    rel.push_back({p[0] - ref[0], p[1] - (ref[1] - 1), p[2] - ref[2]});
  }
  return rel;
}

// one token after another, blanks and tabs between
std::vector<std::string_view> tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

std::optional<double> number(std::string_view t) {
  std::string s(t);
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The vertical plate of a bracket of turn k (code 50 + k) whose footprint cells are `cells`: it
// faces grid k, rises over the footprint into the lower half (20 LDU) of the master voxel above,
// and fills the middle plate (8 of 40 LDU) of that voxel along grid k's stud direction: two cells
// of grid k, one per stud column across.
void appendBracketPlate(std::vector<CellBox>& cells, int k) {
  CellBox foot = cells.front();
  for (const CellBox& c : cells)
    for (std::size_t i = 0; i < 3; ++i) {
      foot.lo[i] = std::min(foot.lo[i], c.lo[i]);
      foot.hi[i] = std::max(foot.hi[i], c.hi[i]);
    }
  // the stud direction of grid k lies along LDraw x or z
  const auto& step = kStep[static_cast<std::size_t>(k - 1)];
  const std::size_t along = step[0][1] != 0 ? 0 : 2, across = 2 - along;
  CellBox plate;
  plate.grid = k;
  plate.lo[1] = foot.lo[1] - 20;  // LDraw y points down: the plate stands on the footprint's top
  plate.hi[1] = foot.lo[1];
  plate.lo[along] = foot.lo[along] + 16;
  plate.hi[along] = foot.lo[along] + 24;
  for (int column = 0; column < 2; ++column) {
    plate.lo[across] = foot.lo[across] + 20 * column;
    plate.hi[across] = plate.lo[across] + 20;
    cells.push_back(plate);
  }
}

}  // namespace

Catalogue Catalogue::parse(std::string_view text, bool brickMode) {
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("the part catalogue is not JSON: ") + e.what());
  }
  if (!doc.is_object()) throw std::runtime_error("the part catalogue is not a JSON object");
  Catalogue cat;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    const auto& v = it.value();
    PartGeometry g;
    const std::string type = v.value("technicalCategory", "");
    std::array<double, 3> d{0, 0, 0};
    if (v.contains("d") && v["d"].is_array())
      for (std::size_t i = 0; i < 3 && i < v["d"].size(); ++i) d[i] = v["d"][i].get<double>();
    if (isBoxType(partTypeFromText(type))) {
      g.kind = PartGeometry::Kind::box;
      g.x = static_cast<int>(d[0]);
      g.y = static_cast<int>(d[1]);
      g.z = static_cast<int>(d[2]);
      // a stud above every cell of the top layer, the whole bottom layer underneath
      g.studs.reference = g.tubes.reference = {(g.x - 1) / 2.0, double(g.y), (g.z - 1) / 2.0};
      for (int b = 0; b < g.x; ++b)
        for (int w = 0; w < g.z; ++w) {
          g.studs.at.push_back({b, g.y, w});
          g.tubes.at.push_back({b, 0, w});
        }
    } else {
      g.kind = PartGeometry::Kind::offsets;
      g.reference = d;
      g.bracket = type == "SNOT bracket";
      if (v.contains("pa") && v["pa"].is_object()) {
        const auto& pa = v["pa"];
        if (brickMode && pa.contains("brickMode")) g.pa = points(pa["brickMode"]);
        else if (pa.contains("default")) g.pa = points(pa["default"]);
      }
      g.studs = {variantPoints(v, "studs", brickMode), d};
      g.tubes = {variantPoints(v, "tubes", brickMode), d};
      g.sideStuds = sideStuds(v, g.pa);
      if (v.contains("sl") && v["sl"].is_number_integer()) g.sideLevel = v["sl"].get<int>();
    }
    cat.parts_.emplace(it.key(), std::move(g));
  }
  return cat;
}

Catalogue Catalogue::load(const std::filesystem::path& partsJson, bool brickMode) {
  std::ifstream in(partsJson, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the part catalogue " + partsJson.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return parse(ss.str(), brickMode);
}

const PartGeometry* Catalogue::find(const std::string& part) const {
  auto it = parts_.find(part);
  return it == parts_.end() ? nullptr : &it->second;
}

int codeOfMatrix(const Matrix& m) {
  for (const auto& c : kCodes)
    if (c.m == m) return c.code;
  return 0;
}

Matrix matrixOfCode(int code) {
  for (const auto& c : kCodes)
    if (c.code == code) return c.m;
  return {};
}

std::vector<CellBox> elementCells(const PartGeometry& geometry, int code, const std::array<double, 3>& position) {
  const int g = code / 10, k = code % 10;
  if (g < 1 || g > 6 || k < 1 || k > 4) return {};
  // the cells relative to the element's reference point, in grid units (halves for even boxes)
  std::vector<std::array<double, 3>> rel;
  if (geometry.kind == PartGeometry::Kind::box) {
    const bool turned = k % 2 == 0;  // codes 10g + 2 and 10g + 4 lay the box's depth along the first axis
    const int ex = turned ? geometry.z : geometry.x, ez = turned ? geometry.x : geometry.z;
    for (int h = 0; h < geometry.y; ++h)
      for (int b = 0; b < ex; ++b)
        for (int w = 0; w < ez; ++w)
          rel.push_back({b - (ex - 1) / 2.0, double(h - (geometry.y - 1)), w - (ez - 1) / 2.0});
  } else {
    rel = turnedOffsets(geometry.pa, geometry.reference, k);
  }
  std::vector<CellBox> out = placedCells(rel, g, position);
  if (geometry.bracket && g == 5 && !out.empty()) appendBracketPlate(out, k);
  return out;
}

std::vector<CellBox> offsetCells(const OffsetCells& cells, int code, const std::array<double, 3>& position) {
  const int g = code / 10, k = code % 10;
  if (g < 1 || g > 6 || k < 1 || k > 4) return {};
  return placedCells(turnedOffsets(cells.at, cells.reference, k), g, position);
}

Report checkText(std::string_view text, const Catalogue& catalogue, const std::optional<Domain>& domain) {
  Report rep;
  std::array<std::optional<CellBox>, 6> ranges;
  if (domain) {
    rep.domainChecked = true;
    for (int g = 1; g <= 6; ++g) ranges[static_cast<std::size_t>(g - 1)] = scanBox(*domain, g);
  }

  std::vector<CellBox> cells;
  std::vector<std::uint32_t> owner;  // element index of each cell
  Holding holding;
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto t = tokens(line);
    if (t.empty() || t[0] == "0") continue;
    auto problem = [&](const std::string& what) {
      rep.problems.push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    if (t[0] != "1") {
      problem("not an element line");
      continue;
    }
    if (t.size() != 15) {
      problem("an element line has 15 fields, this one " + std::to_string(t.size()));
      continue;
    }
    std::array<double, 12> v{};
    bool ok = true;
    for (std::size_t i = 0; i < 12; ++i) {
      auto n = number(t[i + 2]);
      if (!n) ok = false;
      else v[i] = *n;
    }
    auto colour = number(t[1]);
    if (!ok || !colour) {
      problem("a field is not a number");
      continue;
    }
    Matrix m{};
    for (std::size_t i = 0; i < 9; ++i) {
      m[i] = static_cast<int>(std::lround(v[i + 3]));
      if (m[i] != v[i + 3]) ok = false;
    }
    const int code = ok ? codeOfMatrix(m) : 0;
    if (code == 0) {
      problem("the matrix is none of the 24 orientation codes");
      continue;
    }
    std::string part(t[14]);
    if (part.size() > 4 && part.compare(part.size() - 4, 4, ".dat") == 0) part.resize(part.size() - 4);
    Element e{lineNo, static_cast<int>(*colour), part, code, {v[0], v[1], v[2]}};
    const auto elementIndex = static_cast<std::uint32_t>(rep.elementList.size());
    rep.elementList.push_back(e);
    ++rep.elements;
    ++rep.partCounts[part];
    const PartGeometry* geom = catalogue.find(part);
    if (!geom) {
      rep.unknownParts.insert(part);
      continue;
    }
    holding.add(elementIndex, elementConnectors(*geom, code, e.position));
    for (const CellBox& c : elementCells(*geom, code, e.position)) {
      cells.push_back(c);
      owner.push_back(elementIndex);
      if (domain) {
        const auto& r = ranges[static_cast<std::size_t>(c.grid - 1)];
        if (!r || !inside(c, *r)) ++rep.cellsOutsideDomain;
      }
    }
  }
  rep.occupiedCells = static_cast<long>(cells.size());

  // cells of well-formed elements lie inside one block of 40 LDU (2 studs = 5 plates) per axis;
  // a cell is filed under every block it touches and compared with the cells filed there
  constexpr int block = 40;
  auto blockOf = [](int v) { return v >= 0 ? v / block : -((-v + block - 1) / block); };
  auto key = [](int bx, int by, int bz) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(bx + (1 << 20))) << 42) ^
           (static_cast<std::uint64_t>(static_cast<std::uint32_t>(by + (1 << 20))) << 21) ^
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(bz + (1 << 20)));
  };
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> blocks;
  blocks.reserve(cells.size() / 8 + 1);
  std::vector<bool> overlapping(cells.size(), false);
  for (std::uint32_t i = 0; i < cells.size(); ++i) {
    const CellBox& c = cells[i];
    for (int bx = blockOf(c.lo[0]); bx <= blockOf(c.hi[0] - 1); ++bx)
      for (int by = blockOf(c.lo[1]); by <= blockOf(c.hi[1] - 1); ++by)
        for (int bz = blockOf(c.lo[2]); bz <= blockOf(c.hi[2] - 1); ++bz) {
          auto& list = blocks[key(bx, by, bz)];
          for (std::uint32_t j : list)
            if (owner[j] != owner[i] && intersect(cells[j], c)) overlapping[i] = overlapping[j] = true;
          list.push_back(i);
        }
  }
  rep.overlappingCells = static_cast<long>(std::count(overlapping.begin(), overlapping.end(), true));

  const Pieces pieces = holding.pieces(rep.elementList.size());
  rep.pieces = pieces.count;
  rep.largestPiece = pieces.largest;
  rep.largestPieceShare = rep.elements > 0 ? 100.0 * double(pieces.largest) / double(rep.elements) : 0.0;
  for (std::size_t e = 0; e < rep.elementList.size(); ++e)
    if (pieces.pieceOf[e] != 0) rep.looseLines.push_back(rep.elementList[e].line);
  return rep;
}

Report checkFile(const std::filesystem::path& ldr, const Catalogue& catalogue, const std::optional<Domain>& domain) {
  std::ifstream in(ldr, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read the model " + ldr.string());
  std::stringstream ss;
  ss << in.rdbuf();
  return checkText(ss.str(), catalogue, domain);
}

std::string summary(const Report& r) {
  std::ostringstream out;
  out << "elements " << r.elements << "\n";
  for (const auto& [part, n] : r.partCounts) out << "part " << part << " " << n << "\n";
  out << "occupied cells " << r.occupiedCells << "\n";
  out << "overlapping cells " << r.overlappingCells << "\n";
  if (r.domainChecked) out << "cells outside the domain " << r.cellsOutsideDomain << "\n";
  else out << "cells outside the domain not checked (no domain given)\n";
  out << "pieces " << r.pieces << "\n";
  out << "largest piece " << r.largestPiece << "\n";
  out << "largest piece share " << shareText(r.largestPieceShare) << "\n";
  for (const auto& p : r.unknownParts) out << "unknown part " << p << "\n";
  for (const auto& p : r.problems) out << p << "\n";
  return out.str();
}

}  // namespace kelvaro::ldrawcheck
