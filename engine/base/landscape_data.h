#pragma once
// Landscape mode's data, one part of the run state: the per-material tables read from the
// landscape data table, the loaded landscape objects, the terrain height map, the patch mask and
// the object placements. Materials are interned to the small ids that grid cells carry (`lsm`);
// their names live in the run's `lsMaterialNames`. The look-ups into these tables are
// engine/base/landscape_tables.h.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/part_id.h"

namespace kelvaro {

// ---- per-material tables --------------------------------------------------------------------
// One material's entries of every per-material table. A material without a row (a mesh
// material the table does not name) reads the defaults below: no colours, not upright, no
// allowed part, no skin, no tiles, no objects, no patches.
struct LsMaterialRow {
  std::vector<int> colors;            // plate colours
  int snot = 0;                       // 5: always built upright
  std::vector<std::string> parts;     // allowed part numbers, in list order
  std::vector<std::uint8_t> allowed;  // the same by part id (1 allowed)
  double skinProbability = 0;
  std::vector<std::string> skinParts;
  std::vector<PartId> skinPartIds;  // the same by part id (-1 for a number without record)
  std::vector<int> skinColors;
  double vegetationProbability = 0;  // read, used by no pass
  std::vector<int> vc;               // read, used by no pass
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
  std::vector<int> c;                          // colour per part line
  std::array<std::vector<LsVec3>, 4> l;        // position per part line, per quarter turn
  std::array<std::vector<LsMatrix>, 4> r;      // matrix per part line, per quarter turn
  std::vector<double> or_;                     // origin (empty without origin line)
  std::vector<std::string> id;                 // part number per part line
  std::array<std::vector<LsCell>, 4> col;      // occupied cells per quarter turn
  std::map<std::string, std::vector<int>> sc;  // colour alternatives by part number
  std::map<std::string, double> sp;            // keep probability by part number
  std::array<std::vector<LsCell>, 4> gnd;      // ground cells per quarter turn
  double p = 0;                                // placement probability
  std::vector<std::string> alt;                // alternative objects
  int rr = 0;                                  // non-zero: no quarter turns
};

struct lsObjectPlacementT {
  int x = 0, y = 0, z = 0;  // anchor cell of point5 (the cell above the surface cell)
  std::string o;            // object placed
  int r = 0;                // quarter turn
};

// ---- the landscape data of the run ----------------------------------------------------------
// Filled by lsSetup from the data table and the objects it names; the terrain passes write the
// height map and the patch mask, the objects their placements; the fills and the placers read it.
// Outside a landscape (and in a unit test that sets none up) `lsLoaded` stays false and the
// tables empty.
struct LandscapeData {
  bool lsLoaded = false;  // lsSetup has read the data table and its objects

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

  const LsMaterialRow* row(std::uint16_t id) const { return id < present.size() && present[id] ? &rows[id] : nullptr; }
};

inline std::uint64_t lsCoordKey(int mx, int mz) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(mx)) << 32) | static_cast<std::uint32_t>(mz);
}

}  // namespace kelvaro
