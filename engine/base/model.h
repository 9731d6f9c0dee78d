#pragma once
// The engine's grid and part model: the run state holds every table of a generation in named
// parts (services, catalogue, mesh and pictures, domain and grids, landscape data, output,
// settings); a stage that only reads takes the state, or the parts it reads, as a const
// reference. Nothing lives in globals, so a test can run many generations in one process.
//
// Naming: the records' fields have short names, each explained where it is declared (`s` state,
// `p` part, `c` colour, `pa` occupied cells, `sv` side studs, ...; the glossary of
// docs/reference.md lists them). The field that holds a grid id or an orientation code is spelled
// `or_`, because `or` is a C++ keyword.
#include <algorithm>
#include <array>
#include <cassert>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/console.h"
#include "engine/base/grid.h"
#include "engine/base/landscape_data.h"
#include "engine/base/part_id.h"
#include "engine/base/part_types.h"
#include "engine/base/rng.h"
#include "engine/base/settings.h"

namespace kelvaro {

// ---- units and codes ------------------------------------------------------------------------
inline constexpr double platesPerStud = 2.5;
inline constexpr int lduPerStud = 20;
inline constexpr int lduPerPlate = 8;
inline constexpr int mo = 0;   // margin before the used range on every axis
inline constexpr int to = 17;  // headroom after the used range on every axis

// P(n): a length of n studs in plates, round(n * 2.5) with halves away from zero, in whole
// numbers (exact for every |n| below 400 million; the frames use it per cell).
inline constexpr int platesFor(int studs) { return studs >= 0 ? (5 * studs + 1) / 2 : (5 * studs - 1) / 2; }

enum CellState : std::uint8_t { cellEmpty = 0, cellSolid = 1, cellVoid = 2, cellAirClaimed = 5 };

inline constexpr int neutralColorPlaceholder = -1;
inline constexpr int lsInteriorColorPlaceholder = -12;
inline constexpr int lsColumnColorPlaceholder = -13;
// the colours a part holds until it is written: neutral, a landscape's interior and its columns
inline constexpr bool isPlaceholderColor(int c) {
  return c == neutralColorPlaceholder || c == lsInteriorColorPlaceholder || c == lsColumnColorPlaceholder;
}
inline constexpr int connectColorPlaceholder = -1452;

inline constexpr const char* platePlaceholder = "3024";
inline constexpr const char* tilePlaceholder = "3070b";
inline constexpr const char* noPart = "0";
inline constexpr const char* objectCellMark = "-15";

// Parts a rule of the run is about.
// The 2 x 2 corner plate: while it is among the parts, brick mode's repair lays the corner
// plates first.
inline constexpr const char* kCornerPlate = "2420";
// The 1 x 1 brick: brick mode always builds with it, and keeps the colours it is sold in.
inline constexpr const char* kBrickModeBrick = "3005";
// A part a landscape never lays as a plate or brick.
inline constexpr const char* kLsExcludedPart = "30145";

inline constexpr int fullVoxelCount = 20;
inline constexpr int fullVoxelBorderMark = 77;

// orientation codes per grid id g: [0, 10g+1, 10g+2, 10g+3, 10g+4] (row g - 1)
inline constexpr std::array<std::array<int, 5>, 6> rd = {{{0, 11, 12, 13, 14},
                                                          {0, 21, 22, 23, 24},
                                                          {0, 31, 32, 33, 34},
                                                          {0, 41, 42, 43, 44},
                                                          {0, 51, 52, 53, 54},
                                                          {0, 61, 62, 63, 64}}};

// ---- points ---------------------------------------------------------------------------------
// A point of an offset list: normally three values (x, y, z), sometimes four (a value that
// rotations carry along). n == 0 is a point with no values (a malformed point after rotation).
struct Pt {
  std::array<int, 4> v{0, 0, 0, 0};
  std::uint8_t n = 3;
  int x() const { return v[0]; }
  int y() const { return v[1]; }
  int z() const { return v[2]; }
  bool operator==(const Pt&) const = default;
};
using PointList = std::vector<Pt>;
// one point list per quarter turn (one entry before the rotations are added)
using Rotations = std::vector<PointList>;
// The point list of quarter turn r (0-3), or an empty list for a turn the lists do not have.
const PointList& rotationOf(const Rotations& lists, int r);

// ---- placed parts ---------------------------------------------------------------------------
struct piID {
  PartId p = noPartId;               // part number (interned)
  std::int32_t i = 0;                // instance index
  std::int32_t x = 0, y = 0, z = 0;  // anchor cell in the part's grid
  std::int32_t q = 0;                // orientation code (1 for placeholders)
  std::int32_t or_ = 0;              // grid id of the part's grid
};

// Where a placed instance stands for the LDraw writer and the finishing passes.
struct partInstance {
  double x = 0, y = 0, z = 0;   // reference point in units of its grid (0 for placeholders)
  std::int32_t or_ = 0;         // orientation code (0 for placeholders)
  PartType t = PartType::none;  // part type (none for placeholders)
  bool top = false;             // some cell directly above the part is empty
  bool v = true;                // live
};

// ---- the catalogue: one definition per part number ------------------------------------------
// A part as this run builds with it, made once by the catalogue code (engine/base/catalog.h) and
// read-only afterwards: sizes, type, and the offset lists of its cells in each quarter turn.
struct PartDef {
  std::string number;              // the part number
  std::string n;                   // name
  PartType type = PartType::none;  // its type, from the catalogue's "technicalCategory"
  bool a = false;                  // active in this run
  double x = 0, y = 0, z = 0;      // sizes "d": studs, plates, studs
  int sl = 0;                      // the plate level (0-4) its side studs sit at
  int ss = 0;                      // its sides with side studs: 1, 2, or 3 for both
  // offset lists from the anchor cell, one per quarter turn 0-3 (box parts: `pa`, `tubes` and
  // `studs` of their box; `aa`, `pv` and `av` keep one list; parts outside the priority list
  // keep one list of each)
  Rotations pa{PointList{}};     // cells the part occupies
  Rotations aa{PointList{}};     // air cells it claims (they must be empty)
  Rotations pv{PointList{}};     // cells that must be solid
  Rotations av{PointList{}};     // cells that must be empty
  Rotations sv{PointList{}};     // side-stud points (turned only for PartType::snot)
  Rotations tubes{PointList{}};  // bottom tube points
  Rotations studs{PointList{}};  // top stud points
};

// ---- placements: one record per placed instance ---------------------------------------------
struct Placement {
  piID anchor;                               // the instance: part, index, anchor cell, code, grid
  partInstance loc;                          // its reference point, code, type, top flag, live flag
  std::int32_t c = neutralColorPlaceholder;  // its colour (a placeholder's is its cell's)
  bool live() const { return loc.v; }
};
using Placements = std::vector<Placement>;

struct pointT;
struct OrientationGrid;

// Told of what changes in the placed parts and the grids while it listens to the part table (the
// repair keeps the state that held best by noting what its rounds change): a writer of a grid
// cell or a master voxel tells it just before the write, and the table tells it when a live
// instance is retired. Only the writers the repair's rounds reach tell it (the placers' cell
// writers and the repair's own), so it listens only while those rounds run.
class PlacementChanges {
 public:
  // `cell` is a cell of `grid` about to be written
  virtual void cellChanging(const OrientationGrid& grid, const pointT& cell) = 0;
  // master voxel `index` (of the master grid's cells) is about to be written
  virtual void masterChanging(std::size_t index) = 0;
  // live instance i of part p is about to be retired
  virtual void retiring(PartId p, std::int32_t i) = 0;

 protected:
  ~PlacementChanges() = default;
};

// The part table `md`: the catalogue's definitions and the placements of each part, indexed by
// interned id, looked up by part number. Instance i of part p is placements(p)[i].
class PartTable {
 public:
  PartTable();
  // the id of a part number, interning it (with an empty definition) when new
  PartId intern(const std::string& number);
  // the id of a part number, or -1 when unknown
  PartId find(const std::string& number) const;
  bool contains(const std::string& number) const { return find(number) >= 0; }
  // the definition of a part (of an id the table gave)
  const PartDef& operator[](PartId id) const { return defs_[slot(id)]; }
  // the definition of a part number to be filled in (interned when new): the catalogue code's
  PartDef& define(const std::string& number) { return defs_[slot(intern(number))]; }
  PartDef& define(PartId id) { return defs_[slot(id)]; }
  Placements& placements(PartId id) { return placed_[slot(id)]; }
  const Placements& placements(PartId id) const { return placed_[slot(id)]; }
  // the number of instances of a part placed so far
  std::int32_t count(PartId id) const { return static_cast<std::int32_t>(placed_[slot(id)].size()); }
  // whether instance i of part p exists and is live (false for any id or index outside)
  bool isLive(PartId p, std::int64_t i) const {
    if (p < 0 || static_cast<std::size_t>(p) >= placed_.size()) return false;
    const Placements& placed = placed_[static_cast<std::size_t>(p)];
    return i >= 0 && static_cast<std::size_t>(i) < placed.size() && placed[static_cast<std::size_t>(i)].live();
  }
  // instance i of part p is no longer live (nothing for an id or index outside)
  void retire(PartId p, std::int64_t i) {
    if (p < 0 || static_cast<std::size_t>(p) >= placed_.size()) return;
    Placements& placed = placed_[static_cast<std::size_t>(p)];
    if (i < 0 || static_cast<std::size_t>(i) >= placed.size()) return;
    partInstance& loc = placed[static_cast<std::size_t>(i)].loc;
    if (changes_ && loc.v) changes_->retiring(p, static_cast<std::int32_t>(i));
    loc.v = false;
  }
  // The listener told of changes from now on (nullptr: none), and the one listening.
  void listen(PlacementChanges* changes) { changes_ = changes; }
  const PlacementChanges* listener() const { return changes_; }
  // A writer of a cell or a master voxel tells the listener first.
  void cellChanging(const OrientationGrid& grid, const pointT& cell) const {
    if (changes_) changes_->cellChanging(grid, cell);
  }
  void masterChanging(std::size_t index) const {
    if (changes_) changes_->masterChanging(index);
  }
  const std::string& name(PartId id) const { return defs_[slot(id)].number; }
  std::size_t size() const { return defs_.size(); }

 private:
  std::size_t slot(PartId id) const {
    assert(id >= 0 && static_cast<std::size_t>(id) < defs_.size());
    return static_cast<std::size_t>(id);
  }
  std::vector<PartDef> defs_;
  std::vector<Placements> placed_;
  std::unordered_map<std::string, PartId> ids_;
  PlacementChanges* changes_ = nullptr;
};

// ---- grid cells -----------------------------------------------------------------------------
// One cell of an orientation grid (1 x 1 stud, 1 plate). The occupant is stored as the part id
// and instance index; its anchor, code and grid id are its placement's `anchor` (a cell's
// occupant always names the instance that holds it). The grid id `vs` is the grid's, and the
// master voxel link `v` follows from the grid frames (see grid_mapping.h).
struct pointT {
  std::int32_t c = neutralColorPlaceholder;  // colour code
  std::int32_t i = 0;                        // occupant instance index
  PartId p = noPartId;                       // occupant part number
  std::uint8_t s = cellEmpty;                // state
  std::uint8_t spare = 0;
  std::uint16_t lsm = 0;  // landscape material id (0 = "0")
};
static_assert(sizeof(pointT) <= 16, "grid cells stay compact");

struct OrientationGrid {
  int id = 0;           // grid id 1-6 (`vs` of every cell)
  bool linked = false;  // voxelStamp has linked the cells to their master voxels
  Grid3<pointT> cells;
  bool empty() const { return cells.empty(); }
};
inline int orientID(const OrientationGrid& g) { return g.id; }

// One master voxel: 2 x 2 studs across, 5 plates high.
struct pointvT {
  std::int8_t s = 0;     // 1 solid
  std::int8_t or_ = 0;   // grid id of its stud direction; 0 undecided; 11-16 temporary
  std::int8_t edge = 0;  // edge class
  std::uint8_t sPtCt = 0;
  bool full = false;
};

// ---- catalogues -----------------------------------------------------------------------------
struct partInfo {
  std::string Category, Name, TechnicalCategory;
  std::map<std::string, PointList> Pa, Aa, Pv, Av, Tubes, Studs;  // variant -> points
  PointList Sv;
  int Sl = 0, Ss = 0;
  std::vector<double> D;
  bool Hide = false;
  bool active = false;
};

struct color {
  std::string Name;
  std::vector<double> RGB;  // 0..1 after loading
  bool active = false;
  int Category = 0;
  int LEGONumber = 0;
};

struct priceData {
  bool valid = false;
  double min = 0, max = 0, avg = 0, qavg = 0;
  std::int64_t uq = 0, tq = 0;
};

struct partPrice {
  int color = 0;
  double price = 0;
};

// ---- mesh -----------------------------------------------------------------------------------
struct vertex {
  double x = 0, y = 0, z = 0;
};
struct textureCoordinate {
  double u = 0, v = 0;
};
struct face {
  vertex a, b, c;
  textureCoordinate ta, tb, tc;
  vertex g;            // centroid
  std::int32_t m = 0;  // material: its index in the mesh's material names (`materialNames`)
};

// A decoded picture: [x][y] of r, g, b (0-255), x left to right, y top to bottom.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::array<std::uint8_t, 3>> px;  // index x * height + y
  std::array<std::uint8_t, 3>& at(int x, int y) {
    assert(x >= 0 && x < width && y >= 0 && y < height);
    return px[static_cast<std::size_t>(x) * height + y];
  }
  const std::array<std::uint8_t, 3>& at(int x, int y) const {
    assert(x >= 0 && x < width && y >= 0 && y < height);
    return px[static_cast<std::size_t>(x) * height + y];
  }
  bool empty() const { return px.empty(); }
};

struct mtlMaterial {
  bool tex = false;  // has a picture
  bool kd = false;   // has a diffuse colour
  std::string img;   // picture key
  double r = 0, g = 0, b = 0;
  bool mapped = false;  // img names a prepared copy from the image map, not a name from the MTL file
};

struct mtlImage {
  Picture pixArr;
  int tx = 0, ty = 0;
};

// One placed landscape object queued for the building steps: its element lines (each beginning
// with a line break) and its anchor position in LDraw units.
struct lsObjectBufferT {
  std::string b;
  double x = 0, y = 0, z = 0;
};

// The open working LDraw file (defined by the LDraw writer).
class WorkingFile;
// A file held in memory (engine/base/memory_file.h).
class MemoryFile;

// The colour validity table of the catalogue (defined by engine/base/colorvalidate.h).
struct ColorValidityTable;

// ---- the run, in named parts --------------------------------------------------------------
// A stage takes the parts it reads as `const&` and the parts it writes as `&`; the run driver
// holds them all as one RunState and hands it on, which converts to any part.

// The run's random numbers. A draw changes the generator, so drawing needs a writable part: a
// stage given `const RunServices&` (or a const run state) can print but not draw.
class RunRandom {
 public:
  explicit RunRandom(Random& random) : random_(&random) {}
  std::uint64_t uniformInt(std::uint64_t n) { return random_->uniformInt(n); }
  double uniformDouble() { return random_->uniformDouble(); }
  void seed(std::uint64_t value) { random_->seed(value); }
  operator Random&() { return *random_; }

 private:
  Random* random_;
};

// The services: the console, the clock and the random numbers, and the progress throttle.
struct RunServices {
  RunServices(Console& console, Clock& clk, Random& random);
  RunServices(const RunServices&) = delete;
  RunServices& operator=(const RunServices&) = delete;
  HeldConsole heldOut;  // in front of the console the run was given
  Console& out;         // writes through `heldOut`
  Clock& clock;
  RunRandom rng;
  TimePoint startTime;
  TimePoint printRefreshClock;
  std::chrono::nanoseconds printIntervalDuration = std::chrono::seconds(1);
};

// The catalogues, the priority lists, the availability tables and the part table `md` (the
// part definitions and every placed instance).
struct RunCatalogue {
  std::map<std::string, partInfo> pdp;
  std::map<std::string, color> cdPre;
  std::map<int, color> cd;
  std::vector<std::string> mi;  // priority index -> part number
  std::vector<int> cdi;         // priority index -> colour code
  PartTable md;

  // colour validation
  std::unordered_map<std::string, priceData> cValData;
  std::unordered_map<std::string, partPrice> cheapest;
  std::vector<std::string> excludedParts;
  std::shared_ptr<ColorValidityTable> colorValidity;  // the same answers by part id
  // the placers and the writer check colours against the table: the setting "validate", unless
  // the table's file is missing (set once by colorValidateLoad)
  bool colorsValidated = false;

  // the occupant of a cell as a full placed-part id
  piID occupant(const pointT& cell) const;
};

// The imported model and its pictures (emptied after voxelisation).
struct MeshAndPictures {
  std::vector<std::vector<face>> faces;
  // the names of the faces' materials, each once, by index (a face holds the index, so a long
  // name costs its length once, not once per face)
  std::vector<std::string> materialNames;
  // a face's material name ("" for an index the mesh does not name)
  const std::string& materialName(const face& f) const {
    static const std::string none;
    return f.m >= 0 && static_cast<std::size_t>(f.m) < materialNames.size()
               ? materialNames[static_cast<std::size_t>(f.m)]
               : none;
  }
  std::vector<std::array<double, 3>> maxDim;
  double utilityScale = 1;
  int objs = 1;
  std::string mtlFileName;
  std::map<std::string, mtlMaterial> mtlIndex;
  std::map<std::string, mtlImage> imgIndex;
  int imageCount = 0;
  Picture pixArr0;
  int texturex0 = 0, texturey0 = 0;
  // How the cells take their colours, set once by the import (`importModel`): from the model at
  // all (the setting "color"; off for an STL model, on for a landscape), and from its MTL
  // materials rather than the one texture picture (the setting "material"); both off when the
  // MTL file is missing. They outlast the mesh.
  bool colorsFromModel = false;
  bool colorsFromMTL = false;
};

// The domain, its grids and the landscape material names their cells refer to.
struct DomainAndGrids {
  double univScale = 1;
  double studOffsetI = 0, studOffsetJ = 0, studOffsetK = 0;
  int domx = 0, domy = 0, domz = 0;
  long solidVoxels = 0;

  // grids: index grid id - 1 (point1 ... point6), each with its id from the start; an unused
  // grid is empty
  std::array<OrientationGrid, 6> grids{
      {{1, false, {}}, {2, false, {}}, {3, false, {}}, {4, false, {}}, {5, false, {}}, {6, false, {}}}};
  OrientationGrid& point(int gridId) {
    assert(gridId >= 1 && gridId <= 6 && grids[static_cast<std::size_t>(gridId - 1)].id == gridId);
    return grids[static_cast<std::size_t>(gridId - 1)];
  }
  const OrientationGrid& point(int gridId) const {
    assert(gridId >= 1 && gridId <= 6 && grids[static_cast<std::size_t>(gridId - 1)].id == gridId);
    return grids[static_cast<std::size_t>(gridId - 1)];
  }
  Grid3<pointvT> pointv;
  Grid3<std::uint16_t> pointvL;                 // landscape material id per master voxel
  std::array<Grid3<std::uint8_t>, 5> pointLSD;  // stud flags of grids 1-5 (landscape + SNOT)
  // the run builds sideways, on grids 1-4 (and 6 upside down): SNOT was asked for and the model
  // has solid voxels to orient (set once by the voxelisation; the grids were made by the setting)
  bool snotInUse = false;

  // landscape material names (id -> name); id 0 is "0"
  std::vector<std::string> lsMaterialNames{"0"};
};

// The orders the grids in use are visited in: the placement passes take 1-4, 5, 6; the linking,
// the surface, the tiling of exposed plates and the repair's rescans take the upward grid first
// (5, 1-4, 6).
enum class GridOrder { passes, upwardFirst };
// The grid ids in use: 5 alone; with the sideways grids (`sideways`) 1-5; building upside down
// too, 1-6. The run's grids in use are those of `snotInUse` and the setting `doUpsideDown`; the
// stages before the voxelisation, which knows `snotInUse`, take the grids made for the setting
// `doSNOT`.
std::span<const int> gridsInUse(bool sideways, bool upsideDown, GridOrder order = GridOrder::passes);
inline std::span<const int> gridsInUse(const DomainAndGrids& domain, const Settings& s,
                                       GridOrder order = GridOrder::passes) {
  return gridsInUse(domain.snotInUse, s.doUpsideDown, order);
}
// The sideways grids in use: 1-4 with the sideways grids (`sideways`), none without them.
std::span<const int> sidewaysGridsInUse(bool sideways);

// What the run reports and writes: the counts and extents of the result, the building steps'
// buffers and the working file.
// A box in LDraw units, [lo, hi] on x, y and z, grown point by point; empty until the first.
struct LduBounds {
  std::array<double, 3> lo{0, 0, 0}, hi{0, 0, 0};
  bool any = false;
  void add(const std::array<double, 3>& p) {
    for (std::size_t k = 0; k < 3; ++k) {
      lo[k] = any ? std::min(lo[k], p[k]) : p[k];
      hi[k] = any ? std::max(hi[k], p[k]) : p[k];
    }
    any = true;
  }
};

struct RunOutput {
  std::array<long, 2> partsPlaced{0, 0};
  // what the landscape objects wrote: the space their parts take, the parts' numbers and how
  // many element lines
  LduBounds objectBounds;
  std::set<std::string> objectParts;
  long objectElements = 0;
  double mAspectRatio = 0;
  std::string tempMosaicObjPath;              // a mosaic's picture wall model, written by mosaicSetup
  std::shared_ptr<MemoryFile> tempMosaicObj;  // the file behind it, in memory until imported

  // output buffers (building steps)
  std::string outputBuffer;
  std::vector<int> outputSNOT;
  std::vector<double> outputRelativeY;
  std::vector<lsObjectBufferT> outputLSBuffer;
  std::shared_ptr<WorkingFile> f;  // the working LDraw file while it is open
};

// The landscape data (`LandscapeData`, engine/base/landscape_data.h) is the sixth part.
struct RunState : RunServices, RunCatalogue, MeshAndPictures, DomainAndGrids, LandscapeData, RunOutput {
  RunState(Console& console, Clock& clk, Random& random) : RunServices(console, clk, random) {}

  Settings settings;
};

// The model file the run imports: a mosaic's picture wall model, else the file the preferences
// name.
inline const std::string& modelFile(const Settings& s, const RunOutput& output) {
  return output.tempMosaicObjPath.empty() ? s.filePath : output.tempMosaicObjPath;
}

}  // namespace kelvaro
