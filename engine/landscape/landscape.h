#pragma once
// Landscape mode's own state: the per-material tables read from the landscape data table, the
// loaded landscape objects, the terrain height map, the patch mask and the object placements.
// Materials are interned to the small ids that grid cells carry (`lsm`); their names live in
// the run's `lsMaterialNames`. The stages themselves are declared in engine/stages.h.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/model.h"

namespace kelvaro {

// ---- built-in part lists and constants ------------------------------------------------------
namespace ls {

using List = std::vector<std::string_view>;
// bricks and plates
inline const List lsBP = {"3005", "3004", "3622", "3010", "3009", "3003", "2357", "3002", "3001", "3023",
                          "3623", "3710", "3666", "3022", "2420", "3021", "3020", "11212", "2639"};
// wedge plates
inline const List lsWP = {"26601", "24299", "24307", "43722", "43723", "41769", "41770", "2450", "47397", "47398"};
// wedge plates, extended set
inline const List lseWP = {"26601", "24299", "24307", "43722", "43723", "41769", "41770", "2450",
                           "30503", "60474", "30565", "47397", "47398", "11213", "6106", "30504"};
// slopes; the 45 degree 2 x 1 slope is the catalogue's current mould "3040b"
inline const List lsSS = {"54200", "85984", "3040b", "92946", "4286", "60477", "3045", "3298", "60481", "4460b"};
// wedge slopes
inline const List lsWS = {"13548", "43710", "43711", "6565", "6564"};
// curved slopes
inline const List lsCS = {"11477", "29120", "29119", "50950", "61678"};
// tiles
inline const List lsT = {"3069b", "63864", "2431", "6636", "3068b", "14719", "26603", "87079"};
// sideways-stud bricks
inline const List lsSN = {"87087", "26604", "99206", "11211", "30414", "22885", "32952", "67329"};
// inverted slopes; the 45 degree 2 x 1 inverted slope is the current mould "3665a"
inline const List lsIS = {"2449", "3665a"};
// never placed as plates or bricks in a landscape
inline const List lsExclusions = {"30145"};
// tiles and smooth-topped slopes next to which a part counts as visible
inline const List grooveParts = {"54200", "85984", "3069b", "63864", "2431", "6636", "3068b", "14719", "26603", "87079"};
// colours never turned into surface tiles
inline constexpr std::array<int, 2> lsTileExclusionColors = {330, 308};

inline constexpr const char* defaultLsMatl = "0";
inline constexpr int lsThickness = 3;
inline constexpr int maxLsObjectHeight = 79;
inline constexpr double pEdgeFeather = 0;
inline constexpr double patchSpawn = 0.004;
inline constexpr int patchIterations = 24;
inline constexpr double patchGrowth = 0.1;

inline constexpr const char* dataTableName = "KVL Landscape Data.csv";
inline constexpr const char* objectExtension = ".kvl";

}  // namespace ls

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

// Loads the landscape object `objectName` from the landscape folder into lsObjectDataDict.
void lsObjectLoad(RunState& run, const std::string& objectName);
// Reads the landscape data table into the per-material tables.
void lsMaterialLoad(RunState& run);

// Reads the landscape object file at `path` into a record, by the object file rules; a fault
// of the file ends the run with a message naming it and the line.
lsObjectDataT readLandscapeObject(const std::string& path);

// Whether a landscape object name can be used as a file name in the landscape folder: not a
// path ("/", "\" or "..").
bool lsObjectNameIsSafe(std::string_view name);

// The search offsets of the material gap filling: the 1,331 offsets of the cube -5..5, nearest
// first, equal distances in lexicographic order of (dx, dy, dz).
const std::vector<std::array<int, 3>>& lsTestPts();

// Understructure steps: enclosed 1x1 plates of a grid become neutral; empty cells over a plate
// not yet visibly coloured get a coloured 1x1 plate.
void lsRecolorPlates(RunState& run, OrientationGrid& grid);
void lsFixSurfaceGaps(RunState& run);

// The stud flag grid of a grid id (1-5), or nullptr (grid 6, or no stud grids).
Grid3<std::uint8_t>* lsStudGrid(RunState& run, int gridId);

}  // namespace kelvaro
