#include "engine/run/mosaic.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/colorvalidate.h"
#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/memory_file.h"
#include "engine/base/model.h"
#include "engine/base/result_line.h"
#include "engine/import/picture.h"
#include "engine/placement/bricks.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

namespace {

// the corners of a cell's quad, inset from the cell's edges so that no corner lies on an edge
// (the perturbation turn of the import moves points by millionths of a stud) and so small that
// the quad is not subdivided (its longest edge, the diagonal, stays below half a stud)
constexpr int kInsetAcross = 6, kInsetUp = 2;
// where the wall stands in the domain, in studs: its first column and its lowest plate two studs
// in from the domain's edges, as other models stand, and its plane across the middle of a stud
// column of depth
constexpr double kWallStartAcross = 2, kWallStartUp = 2, kPlaneDepth = 2.5;
// the tallest wall, 3000 studs: ten times the widest; it keeps the temporary model and the grids
// of the largest wall within a few hundred megabytes
constexpr long long kMosaicMaxPlates = 7500;

class ChunkWriter {
 public:
  explicit ChunkWriter(std::FILE* f) : f_(f) { buf_.reserve(kChunk + 512); }
  void text(const char* s) { buf_.append(s); }
  void integer(long long v) {
    char tmp[24];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, v);
    buf_.append(tmp, end);
  }
  // printf's "%f": six digits after the point
  void fixed6(double v) {
    char tmp[400];
    auto [end, ec] = std::to_chars(tmp, tmp + sizeof tmp, v, std::chars_format::fixed, 6);
    buf_.append(tmp, end);
  }
  void endLine() {
    buf_.push_back('\n');
    if (buf_.size() >= kChunk) flush();
  }
  bool flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size()) ok_ = false;
    buf_.clear();
    return ok_;
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  std::FILE* f_;
  std::string buf_;
  bool ok_ = true;
};

// The texel lookup reads pixel intRound(u x width) from the left and the row ending intRound(v x
// height) pixels above the bottom. These coordinates name the pixel under the middle of cell k
// of `cells` along an axis of `pixels` pixels, a quarter of a pixel past the whole number that
// names it: clear of the halves where the rounding turns and of the whole numbers that it may
// take down from just below.
double pixelAcross(long long k, long long cells, int pixels) {
  const double pixel = std::floor((static_cast<double>(k) + 0.5) * pixels / static_cast<double>(cells));
  return (pixel + 0.25) / pixels;
}
double pixelUp(long long k, long long cells, int pixels) {
  const double fromBottom = std::floor((static_cast<double>(k) + 0.5) * pixels / static_cast<double>(cells));
  return (fromBottom + 1.25) / pixels;
}

}  // namespace

MosaicWall mosaicWall(double width, double aspectRatio) {
  MosaicWall wall;
  wall.studs = static_cast<long long>(std::trunc(width));
  // the default rounding mode sends halves to the even neighbour, as the result page rounds
  const double plates = std::nearbyint(static_cast<double>(wall.studs) * aspectRatio * 15 / 6);
  wall.plates = plates < 1 ? 1 : static_cast<long long>(plates);
  return wall;
}

bool writeMosaicObj(std::FILE* file, const MosaicWall& wall, int pictureWidth, int pictureHeight) {
  ChunkWriter w(file);
  // cell (c, q), column c from the left and plate q from the bottom, is cell number c * plates + q;
  // its quad's corners are vertices 4k + 1 to 4k + 4 of the file (numbered from 1)
  for (long long c = 0; c < wall.studs; ++c)
    for (long long q = 0; q < wall.plates; ++q) {
      const long long left = c * lduPerStud + kInsetAcross, right = (c + 1) * lduPerStud - kInsetAcross;
      const long long low = q * lduPerPlate + kInsetUp, high = (q + 1) * lduPerPlate - kInsetUp;
      for (auto [x, y] : {std::pair{left, low}, {right, low}, {right, high}, {left, high}}) {
        w.text("v ");
        w.integer(x);
        w.text(" ");
        w.integer(y);
        w.text(" 0");
        w.endLine();
      }
    }
  // one texture coordinate per cell, the picture under its middle
  for (long long c = 0; c < wall.studs; ++c) {
    const double u = pixelAcross(c, wall.studs, pictureWidth);
    for (long long q = 0; q < wall.plates; ++q) {
      w.text("vt ");
      w.fixed6(u);
      w.text(" ");
      w.fixed6(pixelUp(q, wall.plates, pictureHeight));
      w.endLine();
    }
  }
  for (long long k = 0; k < wall.studs * wall.plates; ++k) {
    w.text("f");
    for (long long corner = 4 * k + 1; corner <= 4 * k + 4; ++corner) {
      w.text(" ");
      w.integer(corner);
      w.text("/");
      w.integer(k + 1);
      w.text("/0");
    }
    w.endLine();
  }
  return w.flush();
}

void mosaicFrame(const MeshAndPictures& mesh, DomainAndGrids& domain) {
  // a unit of the model was a twentieth of a stud before the importer scaled it, and the import
  // moved the first cell's lowest corner, inset from the wall's corner, to 0
  const double unit = mesh.utilityScale;
  domain.univScale = 1 / (lduPerStud * unit);
  domain.studOffsetI = kPlaneDepth / domain.univScale;
  domain.studOffsetJ = kWallStartUp / domain.univScale + kInsetUp * unit;
  domain.studOffsetK = kWallStartAcross / domain.univScale + kInsetAcross * unit;
}

void mosaicModeRules(Settings& s) {
  // a flat picture wall: studs up, no hollowing, no extras
  s.doSupportGrid = false;
  s.doSNOT = false;
  s.doVoid = false;
  s.brickMode = false;
  s.doKVVS = false;
  s.rx = s.ry = s.rz = 0;
  s.fileFormat = "obj";
  s.doMTL = false;
  s.doColor = true;
  s.tileSurface = false;
  s.useCheapest = false;
  s.connectivity = false;
  s.cullVoid = false;
  s.maxHeightMode = false;
  s.objScale = false;
  s.instructions = false;
  s.doColorPreSmooth = false;
}

void mosaicSetup(const Settings& s, const Clock& clock, RunOutput& output) {
  // (its width was checked with the preferences, before anything was read or written)
  Picture picture;
  std::string error;
  if (!decodePictureFile(s.textureFile, picture, error))
    fatal("Failed to read the mosaic picture " + s.textureFile + ": the file " + error);
  output.mAspectRatio = static_cast<double>(picture.height) / static_cast<double>(picture.width);
  const MosaicWall wall = mosaicWall(s.desiredMaxDimension, output.mAspectRatio);
  if (wall.plates > kMosaicMaxPlates)
    fatal("The mosaic would be " + formatNumber(wall.plates) + " plates tall; a mosaic is at most " +
          formatNumber(kMosaicMaxPlates) + " plates (" + formatNumber(kMosaicMaxPlates * 2 / 5) + " studs) tall.");

  // The grid model lives in memory only, as a file with no name in any folder: nothing another
  // run could read or take, and nothing a stopped run (whatever signal ends it) leaves behind.
  output.tempMosaicObj = std::make_shared<MemoryFile>(tempMosaicObjName + formatDotTime(clock.localNow()) + ".obj");
  errno = 0;
  if (!writeMosaicObj(output.tempMosaicObj->stream(), wall, picture.width, picture.height))
    fatal(std::string("Could not write the temporary mosaic model in memory: ") + std::strerror(errno ? errno : EIO));
  output.tempMosaicObjPath = output.tempMosaicObj->path();
}

namespace {

// The sets of a union-find over dense indices.
class Pieces {
 public:
  int add() {
    parent_.push_back(static_cast<int>(parent_.size()));
    return parent_.back();
  }
  int find(int a) {
    while (up(a) != a) a = up(a) = up(up(a));
    return a;
  }
  void join(int a, int b) { up(find(a)) = find(b); }

 private:
  int& up(int a) { return parent_[static_cast<std::size_t>(a)]; }
  std::vector<int> parent_;
};

// The wall in the upward grid: one stud deep at x, its plates from y0 to y1, its columns from
// z0 to z1 along the third axis; empty when the solid cells are not such a wall.
struct WallExtent {
  int x = 0, y0 = 0, y1 = -1, z0 = 0, z1 = -1;
  bool empty() const { return y1 < y0 || z1 < z0; }
  int columns() const { return z1 - z0 + 1; }
};

WallExtent wallExtent(const OrientationGrid& grid) {
  const Grid3<pointT>& cells = grid.cells;
  int x0 = cells.len0(), x1 = -1, y0 = cells.len1(), y1 = -1, z0 = cells.len2(), z1 = -1;
  for (int x = 0; x < cells.len0(); ++x)
    for (int y = 0; y < cells.len1(); ++y)
      for (int z = 0; z < cells.len2(); ++z)
        if (cells.atUnchecked(x, y, z).s == cellSolid) {
          x0 = std::min(x0, x), x1 = std::max(x1, x);
          y0 = std::min(y0, y), y1 = std::max(y1, y);
          z0 = std::min(z0, z), z1 = std::max(z1, z);
        }
  if (x1 < 0 || x0 != x1) return {};
  return {x0, y0, y1, z0, z1};
}

// A plate one stud wide and one plate high, by its length in studs.
struct OneWidePlate {
  PartId part = noPartId;
  bool turned = false;  // its length lies along its record's first axis
};

// The active 1 x n plates (n of 2 or more) that may take `colour`, the first in priority order
// for each length.
std::map<int, OneWidePlate> oneWidePlates(const RunState& run, int colour) {
  std::map<int, OneWidePlate> plates;
  for (const std::string& number : run.mi) {
    const PartId id = run.md.find(number);
    if (id < 0 || isPlaceholderPart(run, id)) continue;
    const PartDef& rec = run.md[id];
    if (!rec.a || rec.type != PartType::plate || rec.y != 1 || std::min(rec.x, rec.z) != 1) continue;
    if (run.colorsValidated && !colorValidate(run, id, colour)) continue;
    const int length = static_cast<int>(std::max(rec.x, rec.z));
    if (length >= 2 && !plates.count(length)) plates[length] = {id, rec.x != 1};
  }
  return plates;
}

// Puts `plate`, `length` studs long, on the plate placeholders from cell (x, y, z) of the upward
// grid along its third axis, in `colour`.
void putPlate(PartTable& md, DomainAndGrids& domain, const OneWidePlate& plate, int length, int x, int y, int z,
              int colour) {
  OrientationGrid& grid = domain.point(5);
  const int code = rd[4][plate.turned ? 2 : 3];
  Placement placed;
  placed.loc.top = isTopN(grid, x, y, z, 1, 1, length);
  placed.loc.x = x;
  placed.loc.y = y;
  placed.loc.z = z + (length - 1) / 2.0;
  placed.loc.or_ = code;
  placed.loc.t = md[plate.part].type;
  placed.c = colour;
  placed.anchor = updatePosition(md, x, y, z, plate.part, 1, 1, length, grid, code, 5);
  md.placements(plate.part).push_back(placed);
}

// The colours the rows under the wall take, so that they show no colour the picture does not
// hold: a plate continues the colours of the cells above it, the colour most of those cells have
// first (the leftmost of equals first), in a colour it exists in; where it exists in none of them,
// the picture's other colours, the most used first. Only a picture in whose colours no 1 x n plate
// exists gets a base in the neutral colour (a colour sent like the others).
class BaseColours {
 public:
  BaseColours(const RunState& run, const WallExtent& wall) : run_(run), x_(wall.x) {
    const Grid3<pointT>& cells = run.point(5).cells;
    std::map<int, long> used;
    for (int z = wall.z0; z <= wall.z1; ++z)
      for (int y = wall.y0; y <= wall.y1; ++y) {
        const pointT& cell = cells.atUnchecked(wall.x, y, z);
        if (cell.s == cellSolid) ++used[cell.c];
      }
    for (const auto& [colour, count] : used) byUse_.push_back(colour);
    std::stable_sort(byUse_.begin(), byUse_.end(), [&](int a, int b) { return used.at(a) > used.at(b); });
    measure();
    if (!longest_) {
      byUse_ = {neutralColorPlaceholder};
      measure();
    }
  }

  // the longest 1 x n plate (n of 2 or more) in the colours, 0 for none
  int longest() const { return longest_; }

  // The colour of a plate `length` studs long under the cells of row `y` from column `z` on, or
  // nullopt when the plate exists in none of the colours (a plate of one stud always has one).
  std::optional<int> under(int y, int z, int length) {
    const Grid3<pointT>& cells = run_.point(5).cells;
    std::vector<std::pair<int, int>> above;  // colour, cells
    for (int k = 0; k < length; ++k) {
      const int colour = cells.atUnchecked(x_, y, z + k).c;
      auto it = std::find_if(above.begin(), above.end(), [&](const auto& a) { return a.first == colour; });
      if (it == above.end()) above.emplace_back(colour, 1);
      else ++it->second;
    }
    std::stable_sort(above.begin(), above.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& [colour, count] : above)
      if (exists(colour, length)) return colour;
    for (int colour : byUse_)
      if (exists(colour, length)) return colour;
    if (length == 1) return neutralColorPlaceholder;
    return std::nullopt;
  }

  // the plate of `length` studs (2 or more) in `colour`, which `under` gave
  const OneWidePlate& plate(int colour, int length) { return platesIn(colour).at(length); }

 private:
  void measure() {
    for (int colour : byUse_)
      for (const auto& [length, plate] : platesIn(colour)) longest_ = std::max(longest_, length);
  }
  const std::map<int, OneWidePlate>& platesIn(int colour) {
    auto [it, fresh] = plates_.try_emplace(colour);
    if (fresh) it->second = oneWidePlates(run_, colour);
    return it->second;
  }
  // a plate of one stud is a plate placeholder; the neutral colour is the writer's to resolve
  bool exists(int colour, int length) {
    if (length >= 2) return platesIn(colour).count(length) > 0;
    const PartId plate = knownPlaceholderIds(run_).plate;
    return colour == neutralColorPlaceholder || !run_.colorsValidated || colorValidate(run_, plate, colour);
  }

  const RunState& run_;
  int x_;
  std::vector<int> byUse_;  // the picture's colours, the most used first (or the neutral one alone)
  std::map<int, std::map<int, OneWidePlate>> plates_;  // by colour
  int longest_ = 0;
};

// Lays a plate of `length` studs under the wall from cell (x, y, z), in `colour`: new plate
// placeholders, covered by `plate` unless it is one stud.
void layPlate(PartTable& md, DomainAndGrids& domain, BaseColours& colours, int length, int x, int y, int z,
              int colour) {
  const PlaceholderIds ph = placeholderIds(md);
  for (int k = 0; k < length; ++k) {
    pointT& cell = domain.point(5).cells(x, y, z + k);
    makePlaceholder(md, ph.plate, cell, 5, x, y, z + k);
    cell.c = colour;
  }
  if (length > 1) putPlate(md, domain, colours.plate(colour, length), length, x, y, z, colour);
}

// A plate of a tie row: its first column (counted from the wall's first) and its length.
struct TiePlate {
  int start = 0, length = 0;
};

// Lays `rows` rows (1 or 2) of plates under the n columns of a wall, each row across the whole
// width in plates of at most `longest` studs: at a joint where the columns above do not hold
// together (held[k] false for the joint before column k), not every row may end a plate. Of the
// ways that do, the one whose plates differ least from the colours of the cells above them
// (`cost`, the plates under the wall's lowest row standing for both rows), then the one of fewest
// plates. False, with `out` untouched, when no way exists.
bool tieRows(int n, int rows, int longest, const std::vector<char>& held,
             const std::function<std::optional<long>(int start, int length)>& cost, std::vector<TiePlate> (&out)[2]) {
  // the state at a joint: how far back each row's current plate began (0: a plate ends here)
  const int width = longest;
  const int states = rows == 1 ? width : width * width;
  struct Best {
    long other = std::numeric_limits<long>::max(), plates = 0;
    int from = -1;  // the state at the joint before
    bool operator<(const Best& b) const { return other != b.other ? other < b.other : plates < b.plates; }
  };
  std::vector<Best> best(static_cast<std::size_t>((n + 1) * states));
  auto at = [&](int p, int state) -> Best& { return best[static_cast<std::size_t>(p * states + state)]; };
  at(0, 0) = {0, 0, 0};
  for (int p = 0; p < n; ++p)
    for (int state = 0; state < states; ++state) {
      const Best& here = at(p, state);
      if (here.from < 0) continue;
      const int back[2] = {state % width, state / width};
      // each row either goes on with its plate or ends it at the next joint
      for (int ends = 0; ends < (1 << rows); ++ends) {
        const bool last = p + 1 == n;
        if (last && ends != (1 << rows) - 1) continue;  // every plate ends at the wall's end
        if (!last && !held[static_cast<std::size_t>(p + 1)] && ends == (1 << rows) - 1) continue;
        Best next = here;
        next.from = state;
        int to[2] = {0, 0};
        bool fits = true;
        for (int r = 0; r < rows && fits; ++r) {
          const int length = back[r] + 1;
          if (ends & (1 << r)) {
            const std::optional<long> c = cost(p + 1 - length, length);
            fits = c.has_value();
            if (fits) next.other += *c, ++next.plates;
          } else {
            fits = length < width;
            to[r] = length;
          }
        }
        if (!fits) continue;
        Best& there = at(p + 1, to[0] + to[1] * width);
        if (there.from < 0 || next < there) there = next;
      }
    }
  if (at(n, 0).from < 0) return false;
  for (auto& row : out) row.clear();
  // back from the wall's end: a row whose plate ended at joint p began it `back` + 1 columns before
  for (int p = n, state = 0; p > 0; --p) {
    const int from = at(p, state).from;
    const int back[2] = {from % width, from / width}, now[2] = {state % width, state / width};
    for (int r = 0; r < rows; ++r)
      if (now[r] == 0) out[r].push_back({p - back[r] - 1, back[r] + 1});
    state = from;
  }
  for (auto& row : out) std::reverse(row.begin(), row.end());
  return true;
}

}  // namespace

std::string mosaicResultText(double aspectRatio, long long studs, long long plates) {
  return formatNumber(aspectRatio) + kResultLineBreak + formatNumber(studs) + " x " + formatNumber(plates);
}

void mosaicBridges(RunState& run) {
  OrientationGrid& grid = run.point(5);
  if (grid.empty()) return;
  const WallExtent wall = wallExtent(grid);
  if (wall.empty() || wall.columns() < 2) return;
  const PartId plate = knownPlaceholderIds(run).plate;
  std::map<int, std::map<int, OneWidePlate>> platesOf;  // by colour
  for (int z = wall.z0 + 1; z <= wall.z1; ++z)
    // the lowest plate row whose two cells beside the joint are free and of one colour
    for (int y = wall.y0; y <= wall.y1; ++y) {
      const pointT& a = grid.cells.atUnchecked(wall.x, y, z - 1);
      const pointT& b = grid.cells.atUnchecked(wall.x, y, z);
      if (a.s != cellSolid || b.s != cellSolid || a.p != plate || b.p != plate || a.c != b.c) continue;
      auto [it, fresh] = platesOf.try_emplace(a.c);
      if (fresh) it->second = oneWidePlates(run, a.c);
      if (!it->second.count(2)) continue;
      putPlate(run.md, run, it->second.at(2), 2, wall.x, y, z - 1, a.c);
      break;
    }
}

void mosaicBase(RunState& run) {
  OrientationGrid& grid = run.point(5);
  if (grid.empty()) return;
  const Grid3<pointT>& cells = grid.cells;
  const WallExtent wall = wallExtent(grid);
  if (wall.empty() || wall.columns() < 2 || wall.y0 < 2) return;
  const int x = wall.x, y0 = wall.y0, z0 = wall.z0, z1 = wall.z1;

  // the pieces: a part holds the part on its studs, the one in the cell above any of its cells
  Pieces pieces;
  std::unordered_map<std::uint64_t, int> indexOf;
  auto piece = [&](const pointT& cell) {
    const std::uint64_t key = (std::uint64_t(std::uint32_t(cell.p)) << 32) | std::uint32_t(cell.i);
    auto [it, fresh] = indexOf.try_emplace(key, 0);
    if (fresh) it->second = pieces.add();
    return it->second;
  };
  // the piece of each column's lowest part
  std::vector<int> lowest(static_cast<std::size_t>(wall.columns()), -1);
  auto column = [&](int z) -> int& { return lowest[static_cast<std::size_t>(z - z0)]; };
  for (int z = z0; z <= z1; ++z)
    for (int y = y0; y <= wall.y1; ++y) {
      const pointT& cell = cells.atUnchecked(x, y, z);
      if (cell.s != cellSolid || cell.p == noPartId) continue;
      const int own = piece(cell);
      if (column(z) < 0) column(z) = own;
      const pointT& above = cells.atUnchecked(x, y + 1, z);
      if (above.s == cellSolid && above.p != noPartId) pieces.join(own, piece(above));
    }
  if (std::find(lowest.begin(), lowest.end(), -1) != lowest.end()) return;  // a column without a part
  // held[k]: the columns k - 1 and k (counted from the wall's first) hold together above the base
  const int n = wall.columns();
  std::vector<char> held(static_cast<std::size_t>(n), 1);
  bool whole = true;
  for (int k = 1; k < n; ++k) {
    held[static_cast<std::size_t>(k)] = pieces.find(column(z0 + k - 1)) == pieces.find(column(z0 + k));
    whole = whole && held[static_cast<std::size_t>(k)];
  }
  if (whole) return;

  BaseColours colours(run, wall);
  if (!colours.longest()) return;
  // what a plate of each length from each column costs under the wall's lowest row: the cells
  // above it in another colour than the one it takes; none where no such plate exists
  const int longest = std::min(colours.longest(), n);
  std::vector<std::optional<long>> cost(static_cast<std::size_t>(n * (longest + 1)));
  for (int k = 0; k < n; ++k)
    for (int l = 1; l <= longest && k + l <= n; ++l)
      if (const std::optional<int> c = colours.under(y0, z0 + k, l)) {
        long other = 0;
        for (int j = 0; j < l; ++j) other += cells.atUnchecked(x, y0, z0 + k + j).c != *c;
        cost[static_cast<std::size_t>(k * (longest + 1) + l)] = other;
      }
  auto plateCost = [&](int k, int l) { return cost[static_cast<std::size_t>(k * (longest + 1) + l)]; };

  // One row when its joints can all lie where the columns hold together; otherwise a second row
  // under the first, each joint of either row crossed by a plate of the other where the columns
  // do not hold. Both lie under the whole width, so the wall stands flat.
  std::vector<TiePlate> rows[2];
  if (!tieRows(n, 1, longest, held, plateCost, rows) && !tieRows(n, 2, longest, held, plateCost, rows)) return;
  for (int r = 0; r < 2; ++r)
    for (const TiePlate& plate : rows[r]) {
      // each plate in the colours of the cells right above it: the wall's, or the row above
      const int y = y0 - 1 - r;
      const std::optional<int> colour = colours.under(y + 1, z0 + plate.start, plate.length);
      if (colour) layPlate(run.md, run, colours, plate.length, x, y, z0 + plate.start, *colour);
    }
}

}  // namespace kelvaro
