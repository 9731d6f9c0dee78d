/*
 * Implements the landscape look-ups. Materials are interned by position in the run's material
 * names. Rows are reached through LandscapeData::row, so a material without a row reads as no
 * allowed part, zero disruption and the neutral colour. The elevation look-ups use the same column
 * key as the height map. The colour and material functions draw random numbers or search the mesh
 * on every call.
 */
#include "engine/base/landscape_tables.h"

#include <cmath>
#include <limits>

#include "engine/base/colorvalidate.h"
#include "engine/base/fatal.h"

namespace kelvaro {

std::uint16_t lsMaterialId(DomainAndGrids& domain, const std::string& name) {
  auto& names = domain.lsMaterialNames;
  // A name's id is its position in the list, so a name interned once keeps its id and a repeated
  // name finds the first entry.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<std::uint16_t>(i);
  // Capping the list at 0xffff names keeps every id that can be returned within the uint16 range.
  if (names.size() >= 0xffff) fatal("Too many landscape materials.");
  names.push_back(name);
  return static_cast<std::uint16_t>(names.size() - 1);
}

bool lsPartAllowed(const LandscapeData& ls, std::uint16_t lsm, PartId part) {
  // a placer tried before any landscape set-up (a unit test of the placer) is not restricted
  if (!ls.lsLoaded) return true;
  const LsMaterialRow* row = ls.row(lsm);
  // A negative part id and an id past the material's allowed table are both refused.
  return row && part >= 0 && static_cast<std::size_t>(part) < row->allowed.size() &&
         row->allowed[static_cast<std::size_t>(part)];
}

double lsDisruptProbability(const LandscapeData& ls, std::uint16_t lsm) {
  const LsMaterialRow* row = ls.row(lsm);
  return row ? row->disrupt : 0;
}

int lsElevationAt(const LandscapeData& ls, int mx, int mz) {
  auto it = ls.lsElevations.find(lsCoordKey(mx, mz));
  // A missing column reads as 0; lsHasElevation tells such a column apart from a stored height of
  // 0.
  return it == ls.lsElevations.end() ? 0 : it->second;
}

bool lsHasElevation(const LandscapeData& ls, int mx, int mz) { return ls.lsElevations.count(lsCoordKey(mx, mz)) != 0; }

int lsColor(RunState& run, const pointT& point) {
  const LandscapeData& ls = run;
  const LsMaterialRow* row = ls.row(point.lsm);
  if (!row || row->colors.empty()) return neutralColorPlaceholder;
  const std::vector<int>& list = row->colors;
  // Up to 100 random picks are made, stopping at the first colour colorValidate accepts; when none
  // is accepted the last pick is kept.
  int k = list.front();
  for (int tries = 0; tries < 100; ++tries) {
    k = list[static_cast<std::size_t>(run.rng.uniformInt(list.size()))];
    if (colorValidate(run, point.p, k)) break;
  }
  return k == -1 ? 2 : k;
}

std::uint16_t lsMaterial(const MeshAndPictures& mesh, DomainAndGrids& domain, const std::array<double, 3>& point) {
  // the best face starts as the first face of the first object
  std::size_t bestObject = 0, bestFace = 0;
  // Starting at the largest double lets the first face win, and the strict comparison keeps the
  // earlier face on a tie.
  double best = std::numeric_limits<double>::max();
  for (std::size_t o = 0; o < mesh.faces.size(); ++o) {
    const std::vector<face>& list = mesh.faces[o];
    for (std::size_t i = 0; i < list.size(); ++i) {
      const vertex& g = list[i].g;
      const double dx = point[0] - g.x, dy = point[1] - g.y, dz = point[2] - g.z;
      const double d = std::sqrt((dx * dx + dy * dy) + dz * dz);
      if (d < best) {
        best = d;
        bestObject = o;
        bestFace = i;
      }
    }
  }
  // When every object has no faces, the start indices still point at no face, and this check
  // catches that.
  if (bestObject >= mesh.faces.size() || bestFace >= mesh.faces[bestObject].size()) return 0;  // no faces: "0"
  return lsMaterialId(domain, mesh.materialName(mesh.faces[bestObject][bestFace]));
}

}  // namespace kelvaro
