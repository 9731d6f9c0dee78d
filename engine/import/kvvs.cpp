/*
 * Reads a KVVS voxel file into a KvvsModel, then maps its colour codes onto catalogue colours.
 * readKVVS decodes three header lines of domain extents, then one voxel line at a time until the
 * file ends or a line starts with "e". It undoes each field's kvvs transform and refuses any
 * number, extent, position or repeated cell outside what the engine takes, naming the file and
 * line. parseKVVS runs readKVVS with the list of voxel lines, uses those lines for its own colour
 * errors, and writes the voxel count and the extents into the domain.
 */
#include "engine/import/kvvs.h"

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"
#include "engine/import/kvvs_format.h"
#include "engine/import/texture_color.h"

namespace kelvaro {
namespace {

// the largest domain extent a KVVS file may declare, in studs
constexpr std::int64_t kMaxExtent = 4096;

// Splits on single spaces only. Two blanks in a row give an empty field, an empty line gives one
// empty field, and a tab stays inside its field: "a  b" gives "a", "" and "b".
std::vector<std::string> splitBlanks(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t blank = line.find(' ', start);
    // When blank is npos, substr takes the rest of the line, so the last field is always pushed
    // before the loop ends.
    fields.push_back(line.substr(start, blank - start));
    if (blank == std::string::npos) break;
    start = blank + 1;
  }
  return fields;
}

[[noreturn]] void badFile(const std::string& path, long line, const std::string& what) {
  fatal("KVVS file " + path + " line " + formatNumber(line) + ": " + what);
}

// Stored numbers beyond this cannot be decoded without overflow, and none decodes to a size,
// position or colour the engine takes.
constexpr std::int64_t kMaxStored = std::int64_t{1} << 62;

// A field decoded with its transform; a stored number out of range ends the run.
std::int64_t decodeField(const kvvs::FieldTransform& transform, const std::string& field, const std::string& path,
                         long line) {
  std::string text = field;
  std::erase(text, '\n');
  // A field that does not read as a whole number counts as stored 0, which is then decoded like
  // any other value.
  const std::int64_t stored = wholeNumber(text).value_or(0);
  // Worked through kVoxelX (pre 389, div 3, post 17): stored 455 decodes to (455 - 389) / 3 - 17 =
  // 5, and encode(5) gives 455 back.
  if (stored < -kMaxStored || stored > kMaxStored) badFile(path, line, "the number " + field + " is out of range");
  return transform.decode(stored);
}

struct CellKey {
  std::int64_t x, y, z;
  bool operator==(const CellKey&) const = default;
};
struct CellKeyHash {
  std::size_t operator()(const CellKey& k) const {
    // Equal cells always hash alike; distinct cells that collide are told apart by operator==.
    return std::hash<std::int64_t>()((k.x * 73856093) ^ (k.y * 19349663) ^ (k.z * 83492791));
  }
};

}  // namespace

KvvsModel readKVVS(const std::string& path, std::vector<long>* voxelLines) {
  LineReader in(path);
  if (!in.isOpen()) fatal(in.error());
  KvvsModel model;
  std::string line;
  const kvvs::FieldTransform* header[3] = {&kvvs::kHeaderX, &kvvs::kHeaderY, &kvvs::kHeaderZ};
  std::int64_t* extent[3] = {&model.x, &model.y, &model.z};
  for (int h = 0; h < 3; ++h) {
    if (!in.next(line)) badFile(path, h + 1, "the header ends early (three lines of domain size expected)");
    auto fields = splitBlanks(line);
    if (fields.size() < 2) badFile(path, h + 1, "a header line needs a label and a number");
    *extent[h] = decodeField(*header[h], fields[1], path, h + 1);
    // The bounds apply to the decoded extent, not the stored number. An extent of 1 to 4096 also
    // fits the int casts in parseKVVS.
    if (*extent[h] <= 0 || *extent[h] > kMaxExtent)
      badFile(path, h + 1,
              "the domain size " + formatNumber(*extent[h]) + " is outside 1 to " + formatNumber(kMaxExtent));
  }
  // A voxel's y is counted in plates while the header's y is in studs, so the y bound is what
  // platesFor gives for the y extent.
  const std::int64_t plates = platesFor(static_cast<int>(model.y));
  std::unordered_set<CellKey, CellKeyHash> seen;
  // An empty line before the end reaches the field check as one empty field and ends the run as a
  // short voxel line.
  while (in.next(line) && !(line.size() > 0 && line[0] == 'e')) {
    auto fields = splitBlanks(line);
    const long at = in.lineNumber();
    if (fields.size() < 5) badFile(path, at, "a voxel line needs type, x, colour, z and y");
    pointKVVS p;
    p.t = fields[0];
    p.mx = decodeField(kvvs::kVoxelX, fields[1], path, at);
    p.c = decodeField(kvvs::kVoxelColor, fields[2], path, at);
    p.mz = decodeField(kvvs::kVoxelZ, fields[3], path, at);
    p.my = decodeField(kvvs::kVoxelY, fields[4], path, at);
    // Keeps the later int cast of the code in parseKVVS within range.
    if (p.c < INT32_MIN || p.c > INT32_MAX) badFile(path, at, "the colour " + formatNumber(p.c) + " is out of range");
    if (p.mx < 0 || p.mx >= model.x || p.my < 0 || p.my >= plates || p.mz < 0 || p.mz >= model.z)
      badFile(path, at,
              "voxel (" + formatNumber(p.mx) + ", " + formatNumber(p.my) + ", " + formatNumber(p.mz) +
                  ") lies outside the declared domain");
    // The set holds every accepted cell, so a second line for the same x, y, z ends the run at
    // that second line.
    if (!seen.insert(CellKey{p.mx, p.my, p.mz}).second)
      badFile(
          path, at,
          "voxel (" + formatNumber(p.mx) + ", " + formatNumber(p.my) + ", " + formatNumber(p.mz) + ") is listed twice");
    model.voxels.push_back(std::move(p));
    // Pushed in step with each voxel, so voxelLines[k] is the line of voxels[k].
    if (voxelLines) voxelLines->push_back(at);
  }
  return model;
}

KvvsModel parseKVVS(const Settings& settings, const RunCatalogue& catalogue, Console& out, DomainAndGrids& domain) {
  std::vector<long> lines;
  KvvsModel model = readKVVS(settings.filePath, &lines);
  // the colour each code of the file is built in, found once per code
  std::unordered_map<std::int64_t, std::int64_t> builtIn;
  for (std::size_t k = 0; k < model.voxels.size(); ++k) {
    pointKVVS& v = model.voxels[k];
    // A voxel of type "l" keeps its decoded code as it is and is never looked up in the catalogue.
    if (v.t == "l") continue;
    auto known = builtIn.find(v.c);
    if (known == builtIn.end()) {
      // a code the catalogue names has its colour; the codes sent that it does not name have none
      auto entry = catalogue.cd.find(static_cast<int>(v.c));
      if (entry == catalogue.cd.end() || entry->second.RGB.size() < 3)
        badFile(settings.filePath, lines[k],
                "the colour " + formatNumber(v.c) + " is not a colour of the colour catalogue " +
                    (std::filesystem::path(settings.assetPath) / "colors.json").string());
      const std::vector<double>& rgb = entry->second.RGB;
      // An active catalogue colour is kept as written; an inactive one is replaced by colorRound's
      // pick for its rgb. The cache gives every later voxel with the same code that result without
      // another search.
      const std::int64_t colour = entry->second.active ? v.c : colorRound(catalogue, {rgb[0], rgb[1], rgb[2]});
      known = builtIn.emplace(v.c, colour).first;
    }
    v.c = known->second;
  }
  // Prints the number of voxels read, "l" voxels included.
  out.line(formatNumber(static_cast<long>(model.voxels.size())));
  domain.domx = static_cast<int>(model.x);
  domain.domy = static_cast<int>(model.y);
  domain.domz = static_cast<int>(model.z);
  return model;
}

}  // namespace kelvaro
