#include "engine/voxel/surface.h"

#include <string>
#include <type_traits>
#include <unordered_map>

#include "engine/base/format.h"
#include "engine/base/helpers.h"
#include "engine/base/landscape_tables.h"
#include "engine/import/texture_color.h"
#include "engine/voxel/fills.h"
#include "engine/voxel/material_ids.h"
#include "engine/voxel/placeholders.h"
#include "engine/voxel/subdivision.h"
#include "engine/voxel/vertex_memo.h"

namespace kelvaro {

namespace {

constexpr std::array<const char*, 6> kDirections = {"forward", "left", "backward", "right", "upward", "downward"};

// Where a face's corners take their colour from: a picture, a fixed colour, or nothing.
struct ColorSource {
  const Picture* picture = nullptr;
  bool fixed = false;
  std::array<double, 3> rgb{0, 0, 0};
};

ColorSource colorSourceOf(const MeshAndPictures& mesh, const std::string& material) {
  ColorSource src;
  if (!mesh.colorsFromMTL) {
    if (!mesh.pixArr0.empty()) src.picture = &mesh.pixArr0;
    return src;
  }
  auto m = mesh.mtlIndex.find(material);
  if (m == mesh.mtlIndex.end()) return src;  // a material the MTL file does not define: no colour
  if (m->second.tex) {
    auto img = mesh.imgIndex.find(m->second.img);
    if (img != mesh.imgIndex.end() && !img->second.pixArr.empty()) {
      src.picture = &img->second.pixArr;
      return src;
    }
  }
  // a diffuse colour (also for a material whose picture was not decoded)
  if (m->second.kd) {
    src.fixed = true;
    src.rgb = {m->second.r, m->second.g, m->second.b};
  }
  return src;
}

// The colour source of every material of the mesh, by the faces' material index (found once per
// material, not once per face: a name may be long); the last entry serves an index outside.
std::vector<ColorSource> colorSources(const MeshAndPictures& mesh) {
  std::vector<ColorSource> out;
  out.reserve(mesh.materialNames.size() + 1);
  for (const std::string& name : mesh.materialNames) out.push_back(colorSourceOf(mesh, name));
  out.push_back(colorSourceOf(mesh, ""));
  return out;
}

const ColorSource& colorSourceOf(const std::vector<ColorSource>& sources, const face& f) {
  const auto index = static_cast<std::size_t>(f.m);
  return f.m >= 0 && index + 1 < sources.size() ? sources[index] : sources.back();
}

// exactly black is colour 0 whatever the nearest catalogue colour would be, when black is one of
// the colours sent; otherwise it takes the nearest colour sent, as every other colour does
int roundColor(const RunCatalogue& catalogue, const std::array<double, 3>& rgb) {
  if (rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 0) {
    auto black = catalogue.cd.find(0);
    if (black != catalogue.cd.end() && black->second.active) return 0;
  }
  return colorRound(catalogue, rgb);
}

}  // namespace

namespace {

// The frame of surfaceCell for one grid, with the run's constants read once.
struct SurfaceFrame {
  SurfaceFrame(const Settings& s, const DomainAndGrids& domain, int gridId, int lenL, int lenM)
      : offI(domain.studOffsetI),
        offJ(domain.studOffsetJ),
        offK(domain.studOffsetK),
        us(domain.univScale),
        // the sideways and downward grids count plates without the half-plate shift in landscape mode
        add((s.landscape && gridId != 5) ? 0.0 : 0.5),
        g(gridId),
        L(lenL),
        M(lenM) {}

  // the cell of point (x, y, z) in model units; false when an index is negative or the grid id
  // is not 1-6
  bool cell(double x, double y, double z, std::array<int, 3>& c) const {
    const double X = (x + offI) * us;
    const double Y = (y + offJ) * us;
    const double Z = (z + offK) * us;
    auto S = [](double v) { return static_cast<int>(intRound(v - 0.5)); };
    auto P = [this](double v) { return static_cast<int>(intRound((v - 0.4) * 2.5 + add)); };
    switch (g) {
      case 1: c = {L - to - 1 - S(X), P(Z), S(Y)}; break;
      case 2: c = {L - to - S(Z), M - to - 1 - P(X), S(Y)}; break;
      case 3: c = {S(X), M - to - 1 - P(Z), S(Y)}; break;
      case 4: c = {S(Z), P(X), S(Y)}; break;
      case 5: c = {S(X), P(Y), S(Z)}; break;
      case 6: c = {L - to - S(X), M - to - 1 - P(Y), S(Z)}; break;
      default: return false;
    }
    return c[0] >= 0 && c[1] >= 0 && c[2] >= 0;
  }

  double offI, offJ, offK, us, add;
  int g, L, M;
};

}  // namespace

std::optional<std::array<int, 3>> surfaceCell(const Settings& s, const DomainAndGrids& domain, int gridId, int L, int M,
                                              double x, double y, double z) {
  std::array<int, 3> c;
  if (!SurfaceFrame(s, domain, gridId, L, M).cell(x, y, z, c)) return std::nullopt;
  return c;
}

namespace {

// One call of the surface pass over one grid: objects are begun and ended around their faces.
class SurfacePass {
 public:
  SurfacePass(RunState& run, OrientationGrid& grid)
      : run_(run),
        grid_(grid),
        g_(orientID(grid)),
        ph_(placeholderIds(run.md)),
        links_(run, grid),
        frame_(run.settings, run, g_, grid.cells.len0(), grid.cells.len1()) {
    if (run.settings.landscape) materials_.emplace(run, run);
    if (run.colorsFromModel) sources_ = colorSources(run);
    if (run.snotInUse) where_ = std::string(" in ") + kDirections[static_cast<std::size_t>(g_ - 1)] + " orientation";
  }

  void beginObject(long object, long faces) {
    object_ = object;
    faces_ = faces;
    run_.out.write(line("0.00"));
  }
  void endObject() {
    run_.out.write("Resurfaced 100.00% of faces" + where_ + " for object " + formatNumber(object_) + "\n\n");
  }

  // the k-th face (from 0) of the current object
  void face(long k, const std::array<const vertex*, 3>& corners, const std::array<const textureCoordinate*, 3>& tex,
            const kelvaro::face& source) {
    const Settings& s = run_.settings;
    ColorSource src;
    bool srcKnown = false;
    for (std::size_t j = 0; j < 3; ++j) {
      std::array<int, 3> c;
      if (!frame_.cell(corners[j]->x, corners[j]->y, corners[j]->z, c)) continue;
      const auto [mx, my, mz] = c;
      pointT* cell = grid_.cells.find(mx, my, mz);
      if (!cell || cell->s != cellEmpty) continue;
      std::array<int, 3> vox;
      if (!links_.linkInto(mx, my, mz, vox) || run_.pointv.atUnchecked(vox[0], vox[1], vox[2]).or_ != g_) continue;
      // a tile where the cell above lies in a region of another stud direction
      int above = 0;
      if (std::array<int, 3> va; links_.linkInto(mx, my + 1, mz, va))
        above = run_.pointv.atUnchecked(va[0], va[1], va[2]).or_;
      const bool tile = above != 0 && above != g_;
      makePlaceholder(run_.md, tile ? ph_.tile : ph_.plate, *cell, g_, mx, my, mz);
      if (s.landscape) {
        const std::uint16_t m = (*materials_)(source);
        cell->lsm = m;
        cell->c = lsColor(run_, *cell);
        if (auto* lm = run_.pointvL.find(vox[0], vox[1], vox[2])) *lm = m;
      } else if (run_.colorsFromModel) {
        if (!srcKnown) {
          src = colorSourceOf(sources_, source);
          srcKnown = true;
        }
        if (src.picture) cell->c = roundColor(run_, getPixelRGB(*src.picture, tex[j]->u, tex[j]->v));
        else if (src.fixed) cell->c = roundColor(run_, src.rgb);
      }
    }
    if (progressDue(run_)) run_.out.write(line(formatNumber(static_cast<double>(k * 10000 / faces_) / 100)));
  }

 private:
  std::string line(const std::string& pct) const {
    return "Resurfaced " + pct + "% of faces" + where_ + " for object " + formatNumber(object_) + "\n";
  }

  RunState& run_;
  OrientationGrid& grid_;
  const int g_;
  const PlaceholderIds ph_;
  const MasterLinks links_;
  const SurfaceFrame frame_;
  std::optional<MaterialIds> materials_;
  std::vector<ColorSource> sources_;  // by material index, when the model colours the cells
  std::string where_;
  long object_ = 0, faces_ = 0;
};

}  // namespace

void edgeGenS(RunState& run, OrientationGrid& grid, const std::vector<std::vector<face>>& objects) {
  if (grid.empty()) return;
  SurfacePass pass(run, grid);
  long object = 0;
  for (const auto& faces : objects) {
    pass.beginObject(++object, static_cast<long>(faces.size()));
    for (std::size_t k = 0; k < faces.size(); ++k) {
      const face& f = faces[k];
      pass.face(static_cast<long>(k), {&f.a, &f.b, &f.c}, {&f.ta, &f.tb, &f.tc}, f);
    }
    pass.endObject();
  }
}

void edgeGenS(RunState& run, OrientationGrid& grid, const InterpolationArr& subFaces) {
  if (grid.empty()) return;
  SurfacePass pass(run, grid);
  const std::size_t objects = interpolatedObjectCount(run, subFaces);
  for (std::size_t o = 0; o < objects; ++o) {
    pass.beginObject(static_cast<long>(o) + 1, static_cast<long>(interpolatedFaceCount(run, subFaces, o)));
    forEachInterpolatedFace(run, subFaces, o, [&](std::size_t k, const InterpolatedFace& f) {
      pass.face(static_cast<long>(k), {&f.a, &f.b, &f.c}, {&f.ta, &f.tb, &f.tc}, *f.source);
    });
    pass.endObject();
  }
}

namespace {

// The six rounded coordinates of a corner that every grid frame picks its cell indices from
// (outside landscape mode every frame rounds plates with the half-plate shift).
struct CornerIndices {
  int sx, sy, sz, px, py, pz;
  bool operator==(const CornerIndices&) const = default;
};

// Corners met recently, by their indices. A corner whose indices equal an earlier corner's makes
// nothing in any grid: it maps to the same cell in every grid, which the earlier corner either
// left taken or rejected by tests (link, stud direction) that no surface placeholder changes.
class RecentCorners {
 public:
  // true when `c` was met before (and is remembered); else remembers it
  bool seen(const CornerIndices& c) {
    std::uint64_t h = static_cast<std::uint32_t>(c.sx) * 0x9E3779B97F4A7C15ull;
    for (int v : {c.sy, c.sz, c.px, c.py, c.pz}) h = (h ^ static_cast<std::uint32_t>(v)) * 0x9E3779B97F4A7C15ull;
    Slot& slot = slots_[h >> (64 - kBits)];
    if (slot.used && slot.c == c) return true;
    slot = {c, true};
    return false;
  }

 private:
  static constexpr int kBits = 14;
  struct Slot {
    CornerIndices c{};
    bool used = false;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(std::size_t{1} << kBits);
};

// A surface placeholder decided in the shared walk, made when its grid's turn comes.
struct SurfaceMark {
  std::uint32_t face;  // index of the face within its object
  int mx, my, mz;
  bool tile;
};

}  // namespace

void edgeGenSAll(RunState& run, const InterpolationArr& subFaces) {
  const Settings& s = run.settings;
  std::vector<OrientationGrid*> grids;
  for (int id : gridsInUse(run, s, GridOrder::upwardFirst))
    if (!run.point(id).empty()) grids.push_back(&run.point(id));
  // landscape mode writes the master voxels' materials as it goes: grid by grid
  if (s.landscape) {
    for (OrientationGrid* g : grids) edgeGenS(run, *g, subFaces);
    return;
  }
  const std::size_t objects = interpolatedObjectCount(run, subFaces);
  struct PerGrid {
    OrientationGrid* grid;
    int g, L, M, N;
    MasterLinks links;
    std::vector<std::vector<SurfaceMark>> marks;  // per object, in the order the pass makes them
  };
  std::vector<PerGrid> per;
  per.reserve(grids.size());
  for (OrientationGrid* grid : grids)
    per.push_back({grid, grid->id, grid->cells.len0(), grid->cells.len1(), grid->cells.len2(), MasterLinks(run, *grid),
                   std::vector<std::vector<SurfaceMark>>(objects)});

  const pointvT* const master = run.pointv.raw().data();
  const double offI = run.studOffsetI, offJ = run.studOffsetJ, offK = run.studOffsetK, us = run.univScale;
  RecentCorners recent;
  RecentVertices recentVertices;  // a vertex met before has the indices it had then
  const std::vector<ColorSource> sources = run.colorsFromModel ? colorSources(run) : std::vector<ColorSource>{};
  auto S = [](double v) { return static_cast<int>(intRound(v - 0.5)); };
  auto P = [](double v) { return static_cast<int>(intRound((v - 0.4) * 2.5 + 0.5)); };
  // One walk over the faces decides every grid's placeholders: a grid's decisions read only its
  // own cells (set solid at once, so later corners see them taken) and the master voxels'
  // directions, which no surface pass changes. Colours are pure functions of the face.
  auto walk = [&]<bool uprightOnly>(std::bool_constant<uprightOnly>, std::size_t o, std::size_t k,
                                    const InterpolatedFace& f, int piece) {
    const vertex* corners[3] = {&f.a, &f.b, &f.c};
    const textureCoordinate* tex[3] = {&f.ta, &f.tb, &f.tc};
    ColorSource src;
    bool srcKnown = false;
    // corners from `fresh` on repeat corners of earlier pieces of the same cut (piece 1 repeats
    // its third, piece 2 its last two, piece 3 all three): met just before, they make nothing
    const std::size_t fresh = piece <= 0 ? 3 : static_cast<std::size_t>(3 - piece);
    for (std::size_t j = 0; j < fresh; ++j) {
      if (recentVertices.seen(*corners[j])) continue;
      const double X = (corners[j]->x + offI) * us;
      const double Y = (corners[j]->y + offJ) * us;
      const double Z = (corners[j]->z + offK) * us;
      // with the upward grid alone, only the indices its frame reads (the others stay 0: corners
      // equal on the indices read map to the same cell)
      const CornerIndices ci =
          uprightOnly ? CornerIndices{S(X), 0, S(Z), 0, P(Y), 0} : CornerIndices{S(X), S(Y), S(Z), P(X), P(Y), P(Z)};
      if (recent.seen(ci)) continue;
      for (PerGrid& pg : per) {
        std::array<int, 3> c;
        switch (pg.g) {
          case 1: c = {pg.L - to - 1 - ci.sx, ci.pz, ci.sy}; break;
          case 2: c = {pg.L - to - ci.sz, pg.M - to - 1 - ci.px, ci.sy}; break;
          case 3: c = {ci.sx, pg.M - to - 1 - ci.pz, ci.sy}; break;
          case 4: c = {ci.sz, ci.px, ci.sy}; break;
          case 5: c = {ci.sx, ci.py, ci.sz}; break;
          default: c = {pg.L - to - ci.sx, pg.M - to - 1 - ci.py, ci.sz}; break;
        }
        const auto [mx, my, mz] = c;
        if (mx < 0 || my < 0 || mz < 0 || mx >= pg.L || my >= pg.M || mz >= pg.N) continue;
        pointT* cell = &pg.grid->cells.atUnchecked(mx, my, mz);
        if (cell->s != cellEmpty) continue;
        const std::ptrdiff_t at = pg.links.offsetAt(mx, my, mz);
        if (at < 0 || master[at].or_ != pg.g) continue;
        // a tile where the cell above lies in a region of another stud direction
        int above = 0;
        if (const std::ptrdiff_t up = pg.links.offsetAt(mx, my + 1, mz); up >= 0) above = master[up].or_;
        pg.marks[o].push_back({static_cast<std::uint32_t>(k), mx, my, mz, above != 0 && above != pg.g});
        cell->s = cellSolid;
        if (run.colorsFromModel) {
          if (!srcKnown) {
            src = colorSourceOf(sources, *f.source);
            srcKnown = true;
          }
          if (src.picture) cell->c = roundColor(run, getPixelRGB(*src.picture, tex[j]->u, tex[j]->v));
          else if (src.fixed) cell->c = roundColor(run, src.rgb);
        }
      }
    }
  };
  for (std::size_t o = 0; o < objects; ++o) {
    auto walkAs = [&](auto uprightOnly) {
      auto visit = [&](std::size_t k, const InterpolatedFace& f, int piece) { walk(uprightOnly, o, k, f, piece); };
      // texture coordinates only for colours
      if (run.colorsFromModel) forEachInterpolatedFace<kTexture>(run, subFaces, o, visit);
      else forEachInterpolatedFace<kCornersOnly>(run, subFaces, o, visit);
    };
    if (per.size() == 1 && per[0].g == 5) walkAs(std::true_type{});
    else walkAs(std::false_type{});
  }

  // The placeholders and progress lines grid by grid, face by face, as separate passes make them.
  const PlaceholderIds ph = placeholderIds(run.md);
  for (PerGrid& pg : per) {
    const std::string where =
        run.snotInUse ? std::string(" in ") + kDirections[static_cast<std::size_t>(pg.g - 1)] + " orientation" : "";
    for (std::size_t o = 0; o < objects; ++o) {
      const std::string object = formatNumber(static_cast<long>(o) + 1);
      auto line = [&](const std::string& pct) {
        return "Resurfaced " + pct + "% of faces" + where + " for object " + object + "\n";
      };
      const auto faces = static_cast<long>(interpolatedFaceCount(run, subFaces, o));
      run.out.write(line("0.00"));
      const std::vector<SurfaceMark>& marks = pg.marks[o];
      std::size_t next = 0;
      for (long k = 0; k < faces; ++k) {
        for (; next < marks.size() && marks[next].face == static_cast<std::uint32_t>(k); ++next) {
          const SurfaceMark& m = marks[next];
          makePlaceholder(run.md, m.tile ? ph.tile : ph.plate, pg.grid->cells.atUnchecked(m.mx, m.my, m.mz), pg.g, m.mx,
                          m.my, m.mz);
        }
        if (progressDue(run)) run.out.write(line(formatNumber(static_cast<double>(k * 10000 / faces) / 100)));
      }
      run.out.write("Resurfaced 100.00% of faces" + where + " for object " + object + "\n\n");
    }
  }
}

}  // namespace kelvaro
