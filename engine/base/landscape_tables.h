#pragma once
// Landscape mode's tables: the per-material tables read from the landscape data table, the
// loaded landscape objects, the terrain height map, the patch mask and the object placements,
// and the look-ups that the voxel fills and the placers make in them (a cell's colour and
// material, whether a material allows a part, the terrain height of a column). Materials are
// interned to the small ids that grid cells carry (`lsm`); their names live in the run's
// `lsMaterialNames`.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// the shell of a hollowed landscape, in plates; bricks keep this far below the terrain surface too
inline constexpr int lsThickness = 3;
// studs of head room above the terrain, added to the domain's height for the objects
inline constexpr int maxLsObjectHeight = 79;

// ---- per-material tables --------------------------------------------------------------------
// One material's entries of every per-material table. A material without a row (a mesh
// material the table does not name) reads the defaults below: no colours, not upright, no
// allowed part, no skin, no tiles, no objects, no patches.
struct LsMaterialRow {
  std::vector<int> colors;              // plate colours
  int snot = 0;                         // 5: always built upright
  std::vector<std::string> parts;       // allowed part numbers, in list order
  std::vector<std::uint8_t> allowed;    // the same by part id (1 allowed)
  double skinProbability = 0;
  std::vector<std::string> skinParts;
  std::vector<PartId> skinPartIds;      // the same by part id (-1 for a number without record)
  std::vector<int> skinColors;
  double vegetationProbability = 0;     // read, used by no pass
  std::vector<int> vc;                  // read, used by no pass
  double tileProbability = 0;
  int feather = 0;                      // 1: never feathered
  double disrupt = 0;                   // template-part disruption probability
  std::vector<std::string> objects;     // landscape object names
  std::vector<std::string> patches;     // patch material names
  std::vector<std::uint16_t> patchIds;  // the same as material ids
};

// ---- landscape objects ----------------------------------------------------------------------
using LsVec3 = std::array<double, 3>;
using LsMatrix = std::array<double, 9>;
using LsCell = std::array<int, 3>;

struct lsObjectDataT {
  std::vector<int> c;                            // colour per part line
  std::array<std::vector<LsVec3>, 4> l;          // position per part line, per quarter turn
  std::array<std::vector<LsMatrix>, 4> r;        // matrix per part line, per quarter turn
  std::vector<double> or_;                       // origin (empty without origin line)
  std::vector<std::string> id;                   // part number per part line
  std::array<std::vector<LsCell>, 4> col;        // occupied cells per quarter turn
  std::map<std::string, std::vector<int>> sc;    // colour alternatives by part number
  std::map<std::string, double> sp;              // keep probability by part number
  std::array<std::vector<LsCell>, 4> gnd;        // ground cells per quarter turn
  double p = 0;                                  // placement probability
  std::vector<std::string> alt;                  // alternative objects
  int rr = 0;                                    // non-zero: no quarter turns
};

struct lsObjectPlacementT {
  int x = 0, y = 0, z = 0;  // anchor cell of point5 (the cell above the surface cell)
  std::string o;            // object placed
  int r = 0;                // quarter turn
};

// ---- the state ------------------------------------------------------------------------------
struct LandscapeState {
  // rows[id]: the tables of material id; present[id] = 1 when the material has a row (or is "0")
  std::vector<LsMaterialRow> rows;
  std::vector<std::uint8_t> present;
  std::vector<std::uint16_t> lsMaterials;  // material ids of the table's rows in file order
  std::vector<std::uint16_t> lsmi;         // index -> material id; "0" first
  int lsObjectMatCount = 0;                // materials with an object list ("0" included)
  std::vector<std::string> lsObjectArr;    // object names the table gives, once each
  std::map<std::string, lsObjectDataT> lsObjectDataDict;

  // the terrain height map: column -> surface plate index; columns outside the grid are kept
  std::unordered_map<std::uint64_t, int> lsElevations;
  // the patch mask, row x, entry z: flat, patchZ entries per row
  std::vector<std::uint8_t> patchArr;
  int patchX = 0, patchZ = 0;

  std::vector<lsObjectPlacementT> lsObjectPartPlacementArr;

  const LsMaterialRow* row(std::uint16_t id) const {
    return id < present.size() && present[id] ? &rows[id] : nullptr;
  }
};

inline std::uint64_t lsCoordKey(int mx, int mz) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(mx)) << 32) | static_cast<std::uint32_t>(mz);
}

// The run's landscape state, made on first use.
LandscapeState& landscapeState(RunState& run);
// The run's landscape state, or nullptr before set-up.
inline const LandscapeState* landscapeStateIf(const RunState& run) { return run.landscape.get(); }

// The material id of a name, interning it into the run's material names when new.
std::uint16_t lsMaterialId(RunState& run, const std::string& name);

// landscape tables read by the placers' fit tests: whether a cell's material allows a part, and
// the probability that a fitting turn of a template part is refused on it
bool lsPartAllowed(const RunState& run, std::uint16_t lsm, PartId part);
double lsDisruptProbability(const RunState& run, std::uint16_t lsm);
// terrain height of a column of the upward grid (0 for a column without terrain)
int lsElevationAt(const RunState& run, int mx, int mz);
// whether the terrain covers a column of the upward grid
bool lsHasElevation(const RunState& run, int mx, int mz);
// colour code for a cell's landscape material and occupant part (draws random numbers)
int lsColor(RunState& run, const pointT& cell);
// landscape material id of the model face whose centroid is nearest to a point in model units
std::uint16_t lsMaterial(RunState& run, const std::array<double, 3>& point);

}  // namespace kelvaro
