// Landscape set-up: the built-in material "0", the landscape data table and the landscape
// objects it names.
#include "engine/landscape/setup.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/base/fatal.h"
#include "engine/base/landscape_tables.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"
#include "engine/import/obj_import.h"
#include "engine/landscape/landscape.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// Splits at every separator and keeps empty fields: "a;;b" gives "a", "", "b", and an empty text
// gives one empty field, so the result is never empty. The views point into `text`, which must
// outlive them.
std::vector<std::string_view> splitAt(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

// Copies each part number of a table list as an owned string onto the end, so a list appended
// twice gives its numbers twice.
void append(std::vector<std::string>& to, const ls::List& list) {
  for (std::string_view p : list) to.emplace_back(p);
}

// the list a part-list token names, or nullptr ("lsCS", "lsT", "lsSN" and others name none)
const ls::List* tokenList(std::string_view token) {
  if (token == "lsBP") return &ls::lsBP;
  if (token == "lsWP") return &ls::lsWP;
  if (token == "lseWP") return &ls::lseWP;
  if (token == "lsSS") return &ls::lsSS;
  if (token == "lsWS") return &ls::lsWS;
  if (token == "lsIS") return &ls::lsIS;
  return nullptr;
}

// An empty column still yields one entry, since splitAt returns one empty field for it.
std::vector<int> wholeList(std::string_view field) {
  std::vector<int> out;
  for (std::string_view e : splitAt(field, ';')) out.push_back(wholeIntOrZero(e));
  return out;
}

// An empty column gives a list holding one empty string; lsSetup clears such patch lists and skips
// empty object names.
std::vector<std::string> textList(std::string_view field) {
  std::vector<std::string> out;
  for (std::string_view e : splitAt(field, ';')) out.emplace_back(e);
  return out;
}

// Grows rows and present together, so any id indexes both, and marks the id present. A later
// growth can move the rows, so each caller finishes with its reference before asking for another
// row.
LsMaterialRow& rowFor(LandscapeData& st, std::uint16_t id) {
  if (st.rows.size() <= id) {
    st.rows.resize(id + 1u);
    st.present.resize(id + 1u, 0);
  }
  st.present[id] = 1;
  return st.rows[id];
}

// the id lists of a row's part names, by the run's part table
void resolveParts(const PartTable& md, LsMaterialRow& row) {
  // One flag per part-table entry; a number the part table does not know (find below zero) sets no
  // flag.
  row.allowed.assign(md.size(), 0);
  for (const std::string& number : row.parts) {
    const PartId id = md.find(number);
    if (id >= 0) row.allowed[static_cast<std::size_t>(id)] = 1;
  }
  row.skinPartIds.clear();
  // Keeps one entry per skin name, in order, with unknown names kept as find returns them.
  for (const std::string& number : row.skinParts) row.skinPartIds.push_back(md.find(number));
}

// Ends the run with "path:line: problem", so every table or object fault names its place.
[[noreturn]] void lineFault(const fs::path& path, long line, const std::string& problem) {
  fatal(path.string() + ":" + std::to_string(line) + ": " + problem);
}

// Object names become file names in the landscape folder (lsObjectLoad), so a name with a path in
// it ends the run.
void checkObjectName(const fs::path& path, long line, const std::string& name) {
  if (!lsObjectNameIsSafe(name))
    lineFault(path, line, "the landscape object name \"" + name + "\" is a path, not a name");
}

// the built-in material "0"
void registerDefaultMaterial(const PartTable& md, LandscapeData& st) {
  LsMaterialRow& row = rowFor(st, 0);
  // The row is reset after rowFor so nothing of an earlier content survives; snot 5 makes lsSNOT
  // build this material's voxels upright.
  row = LsMaterialRow{};
  row.snot = 5;
  for (const ls::List* l : {&ls::lsSS, &ls::lsSN, &ls::lsWS, &ls::lsWP, &ls::lsIS, &ls::lsBP, &ls::lsCS})
    append(row.parts, *l);
  resolveParts(md, row);
  // Material 0 enters lsmi before any table row, so lsSetup sees it first.
  st.lsmi.push_back(0);
}

}  // namespace

// Refuses a slash or backslash anywhere and ".." anywhere, so "a..b" is refused too.
bool lsObjectNameIsSafe(std::string_view name) {
  return name.find('/') == std::string_view::npos && name.find('\\') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// Grid ids 1 to 5 map to pointLSD[0] to pointLSD[4]; an empty grid gives nullptr, which studShows
// reads as every stud showing and coverStud as nothing to clear.
Grid3<std::uint8_t>* lsStudGrid(DomainAndGrids& domain, int gridId) {
  if (gridId < 1 || gridId > 5) return nullptr;
  auto& g = domain.pointLSD[static_cast<std::size_t>(gridId - 1)];
  return g.empty() ? nullptr : &g;
}

void lsMaterialLoad(const Settings& s, Console& out, const PartTable& md, DomainAndGrids& domain, LandscapeData& st) {
  const fs::path path = fs::path(s.lsDirectory) / ls::kDataTableName;
  LineReader in(path);
  if (!in.isOpen()) {
    out.line(path.string());
    fatal("Failed to load landscape data");
  }
  std::string line;
  // A table holding only its header gives no rows.
  if (!in.next(line)) return;  // the header line
  // Reading stops at the first empty line; rows after it are not read.
  while (in.next(line) && !line.empty()) {
    const std::vector<std::string_view> f = splitAt(line, ',');
    // Fewer than 14 fields ends the run; fields past the fourteenth are ignored.
    if (f.size() < 14)
      lineFault(path, in.lineNumber(),
                "a landscape data row needs 14 fields, this one has " + std::to_string(f.size()));
    const std::string name(f[0]);
    // lsMaterials keeps the table order, repeats included; a repeated name overwrites its earlier
    // row.
    const std::uint16_t m = lsMaterialId(domain, name);
    st.lsMaterials.push_back(m);
    LsMaterialRow& row = rowFor(st, m);
    row = LsMaterialRow{};
    row.colors = wholeList(f[1]);
    row.snot = wholeIntOrZero(f[2]);
    // Part tokens are joined by '+'; a token tokenList does not know adds nothing, and lsT and
    // lsSN are added to every row.
    for (std::string_view token : splitAt(f[3], '+'))
      if (const ls::List* l = tokenList(token)) append(row.parts, *l);
    append(row.parts, ls::lsT);
    append(row.parts, ls::lsSN);
    row.skinProbability = decimalOrZero(f[4]);
    // The skin part is always the plate placeholder; the table gives only the skin colours.
    row.skinParts = {platePlaceholder};
    row.skinColors = wholeList(f[5]);
    row.vegetationProbability = decimalOrZero(f[7]);
    row.vc = wholeList(f[8]);
    row.tileProbability = decimalOrZero(f[9]);
    row.feather = wholeIntOrZero(f[10]);
    row.disrupt = decimalOrZero(f[11]);
    row.objects = textList(f[12]);
    // Every object name is checked with this row's line number before the object is loaded.
    for (const std::string& object : row.objects) checkObjectName(path, in.lineNumber(), object);
    st.lsmi.push_back(m);
    row.patches = textList(f[13]);
    // Resolved last, once the parts and skin parts are complete.
    resolveParts(md, row);
  }
}

lsObjectDataT readLandscapeObject(const std::string& pathText) {
  const fs::path path(pathText);
  LineReader in(path);
  lsObjectDataT d;
  // An unopened file gives an empty record.
  if (!in.isOpen()) return d;  // the caller tests that the file opens
  std::string line;
  long firstPartLine = 0;  // origin and part lines come in any order; the origin is applied at the end
  int section = 1;         // 1 comments, 2 parts and origin, 3 cells, 4 colours, 5 keep, 6 ground,
                           // 7 probability, 8 alternatives; 9: only turn lines are read
  auto begins = [&](std::string_view prefix) { return std::string_view(line).substr(0, prefix.size()) == prefix; };
  // A line belongs to section s by its first characters; section 1 takes any line starting with
  // "0", with or without a space.
  auto belongs = [&](int s) {
    switch (s) {
      case 1: return begins("0");
      case 2: return begins("1 ");
      case 3: return begins("2 ");
      case 4: return begins("3 ");
      case 5: return begins("4 ");
      case 6: return begins("5 ");
      case 7: return begins("6 ");
      case 8: return begins("7 ");
      default: return false;
    }
  };
  auto need = [&](const std::vector<std::string_view>& f, std::size_t n, const char* what) {
    if (f.size() < n)
      lineFault(
          path, in.lineNumber(),
          std::string(what) + " needs " + std::to_string(n) + " fields, this one has " + std::to_string(f.size()));
  };
  auto cell = [](const std::vector<std::string_view>& f) {
    return LsCell{wholeIntOrZero(f[1]), wholeIntOrZero(f[2]), wholeIntOrZero(f[3])};
  };
  // Sections only move forward: a line that does not fit the current section skips to the first
  // later section it fits. A "1 " line met in section 3 fits none of 3 to 8, so the section
  // becomes 9 and from then on only turn lines are read.
  while (in.next(line)) {
    while (section <= 8 && !belongs(section)) ++section;
    if (section > 8) {
      // A line starting "8 " sets rr; every other line past section 8 is skipped.
      if (begins("8 ")) {
        const auto f = splitAt(line, ' ');
        need(f, 2, "a turn line");
        d.rr = wholeIntOrZero(f[1]);
      }
      continue;
    }
    const auto f = splitAt(line, ' ');
    switch (section) {
      case 1: break;
      case 2:
        // The word "origin" anywhere in the line makes it an origin line; fields 2 to 4 are the
        // origin.
        if (line.find("origin") != std::string::npos) {
          need(f, 5, "an origin line");
          d.or_ = {decimalOrZero(f[2]), decimalOrZero(f[3]), decimalOrZero(f[4])};
        } else {
          // Field 1 goes to c, fields 2 to 4 are the position, 5 to 13 the nine matrix entries,
          // and 14 the part number.
          need(f, 15, "a part line");
          if (firstPartLine == 0) firstPartLine = in.lineNumber();
          d.c.push_back(wholeIntOrZero(f[1]));
          d.l[0].push_back({decimalOrZero(f[2]), decimalOrZero(f[3]), decimalOrZero(f[4])});
          LsMatrix m;
          for (std::size_t k = 0; k < 9; ++k) m[k] = decimalOrZero(f[5 + k]);
          d.r[0].push_back(m);
          std::string id(f[14]);
          // Removes every ".dat", not only a final one: "a.dat.dat" becomes "a".
          for (auto at = id.find(".dat"); at != std::string::npos; at = id.find(".dat")) id.erase(at, 4);
          d.id.push_back(std::move(id));
        }
        break;
      case 3:
        need(f, 4, "an occupied-cell line");
        d.col[0].push_back(cell(f));
        break;
      case 4: {
        need(f, 2, "a colour line");
        std::vector<int> codes;
        // Field 1 is the key and each later field a code; a line with only the key gives an empty
        // list, and a repeated key replaces the earlier list.
        for (std::size_t k = 2; k < f.size(); ++k) codes.push_back(wholeIntOrZero(f[k]));
        d.sc[std::string(f[1])] = std::move(codes);
        break;
      }
      case 5:
        need(f, 3, "a keep line");
        // A repeated key keeps its last value.
        d.sp[std::string(f[1])] = decimalOrZero(f[2]);
        break;
      case 6:
        need(f, 4, "a ground-cell line");
        d.gnd[0].push_back(cell(f));
        break;
      case 7:
        need(f, 2, "a probability line");
        d.p = decimalOrZero(f[1]);
        break;
      case 8:
        // Every field after the first; a later alternatives line replaces the list.
        d.alt.assign(f.begin() + 1, f.end());
        for (const std::string& name : d.alt) checkObjectName(path, in.lineNumber(), name);
        break;
    }
  }

  // Part positions need an origin; the fault names the first part line.
  if (firstPartLine != 0 && d.or_.empty())
    lineFault(path, firstPartLine, "the object has part lines but no origin line");

  // the quarter turns of the matrices
  const bool turn = d.rr == 0;
  for (std::size_t k = 1; k < 4; ++k) {
    d.r[k].clear();
    // Each turn is made from the one before, so r[k] holds k quarter turns: the new first row is
    // the old third, the second stays, and the third is the old first negated. A nonzero rr makes
    // all four copies equal.
    for (const LsMatrix& m : d.r[k - 1])
      d.r[k].push_back(turn ? LsMatrix{m[6], m[7], m[8], m[3], m[4], m[5], -m[0], -m[1], -m[2]} : m);
  }
  // positions relative to the origin
  if (!d.or_.empty())
    for (LsVec3& p : d.l[0]) p = {p[0] - d.or_[0], p[1] - d.or_[1], p[2] - d.or_[2]};
  // the quarter turns of positions and cells: (x, y, z) -> (z, y, -x)
  for (std::size_t k = 1; k < 4; ++k) {
    d.l[k].clear();
    // Only l[0] was moved by the origin, so the turned copies stay relative to it. (1,0,2) turns
    // to (2,0,-1), then (-1,0,-2), then (-2,0,1); cells turn alike but are not moved.
    for (const LsVec3& p : d.l[k - 1]) d.l[k].push_back(turn ? LsVec3{p[2], p[1], -p[0]} : p);
    for (auto* cells : {&d.col, &d.gnd}) {
      (*cells)[k].clear();
      for (const LsCell& c : (*cells)[k - 1]) (*cells)[k].push_back(turn ? LsCell{c[2], c[1], -c[0]} : c);
    }
  }
  return d;
}

void lsObjectLoad(const Settings& s, Console& out, LandscapeData& st, const std::string& objectName) {
  const fs::path path = fs::path(s.lsDirectory) / (objectName + ls::kObjectExtension);
  {
    // The file is opened first so a missing file prints its path and ends the run;
    // readLandscapeObject then opens it again. Loading a name again replaces its entry.
    LineReader probe(path);
    if (!probe.isOpen()) {
      out.line(path.string());
      fatal("Failed to landscape data");
    }
  }
  st.lsObjectDataDict[objectName] = readLandscapeObject(path.string());
}

void lsSetup(RunState& run) {
  const Settings& s = run.settings;
  DomainAndGrids& domain = run;
  LandscapeData& st = run;
  st.lsLoaded = true;
  // Material 0 comes before the table's rows, so lsmi starts with 0.
  registerDefaultMaterial(run.md, st);
  lsMaterialLoad(s, run.out, run.md, domain, st);

  // the materials that have an object list, in table order, "0" first
  std::vector<std::uint16_t> materials;
  // Distinct materials of lsmi in first-seen order; lsObjectMatCount counts them.
  for (std::uint16_t m : st.lsmi)
    if (std::find(materials.begin(), materials.end(), m) == materials.end()) materials.push_back(m);
  st.lsObjectMatCount = static_cast<int>(materials.size());

  // Each object name once, empty names skipped, in material order.
  for (std::uint16_t m : materials)
    for (const std::string& name : st.rows[m].objects)
      if (!name.empty() && std::find(st.lsObjectArr.begin(), st.lsObjectArr.end(), name) == st.lsObjectArr.end())
        st.lsObjectArr.push_back(name);

  // patch lists: an empty column gives no patch materials
  for (std::uint16_t m : materials) {
    LsMaterialRow& row = st.rows[m];
    // An empty patch column reads as one empty name; only that case is cleared.
    if (!row.patches.empty() && row.patches.front().empty()) row.patches.clear();
  }
  for (std::uint16_t m : materials) {
    LsMaterialRow& row = st.rows[m];
    row.patchIds.clear();
    for (const std::string& name : row.patches) row.patchIds.push_back(lsMaterialId(domain, name));
  }

  for (const std::string& name : st.lsObjectArr) lsObjectLoad(s, run.out, st, name);

  // alternatives of the loaded objects, each once; an alternative's own alternatives are not loaded
  std::vector<std::string> alternatives;
  for (const std::string& name : st.lsObjectArr)
    for (const std::string& alt : st.lsObjectDataDict[name].alt)
      if (!alt.empty() && std::find(alternatives.begin(), alternatives.end(), alt) == alternatives.end())
        alternatives.push_back(alt);
  // An alternative already in lsObjectArr is not loaded again; the others are loaded but not added
  // to lsObjectArr.
  for (const std::string& alt : alternatives)
    if (std::find(st.lsObjectArr.begin(), st.lsObjectArr.end(), alt) == st.lsObjectArr.end())
      lsObjectLoad(s, run.out, st, alt);
}

void lsCheckTerrainMaterials(const RunState& run) {
  const LandscapeData& st = run;
  // Without a loaded table there is nothing to check against.
  if (!st.lsLoaded) return;
  std::set<std::string> rows;  // the table's material names; the built-in "0" is no row
  for (std::uint16_t m : st.lsMaterials) rows.insert(run.lsMaterialNames[m]);
  const fs::path table = fs::path(run.settings.lsDirectory) / ls::kDataTableName;
  std::set<std::int32_t> seen;
  for (const std::vector<face>& object : run.faces)
    for (const face& f : object) {
      const std::string& name = run.materialName(f);
      // Each face material index is checked once: insert gives false for a repeat. Faces whose
      // name is a row pass; the first that is not ends the run.
      if (!seen.insert(f.m).second || rows.count(name)) continue;
      // An empty or unspecified name gets its own message.
      if (name.empty() || name == kUnspecifiedMaterial)
        fatal("The terrain has faces without a material; each needs a material of the landscape data table " +
              table.string() + ".");
      fatal("The terrain material \"" + name + "\" has no row in the landscape data table " + table.string() + ".");
    }
}

}  // namespace kelvaro
