#include "kvl_lint.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/fatal.h"
#include "engine/landscape/landscape.h"
#include "engine/lines.h"

namespace kelvaro::kvllint {
namespace fs = std::filesystem;

const std::vector<std::string> kTerrainStyleCodes = {
    "forest1",  "hill1",   "ajjungle", "lushplain1", "lushjungle1", "pelennor1",   "pelennorgrass",
    "pelennorurukhai", "pelennorrohirrim", "desert1", "snow1", "mePlains", "plimoth1", "plimoth2",
    "grass1",   "rock1",   "field1",   "stone1",     "ajrocks",     "egypt2",      "egypt3",
    "sand1",    "egypt4",  "egypt5",   "ajwater",    "water1",      "egypt1",      "meIceSea",
    "meSea",    "meRhun",  "meForest", "meMountains", "meMordorMountains", "ajrocks2", "ajgrass",
    "ajpatch"};

namespace {

// a pair is available when it is commonly sold and cheap enough for the strictest usual cap
constexpr double kPriceCap = 0.55;
constexpr long kMinLots = 40, kMinPieces = 125;

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return out;
    start = at + 1;
  }
}

bool isWhole(const std::string& s) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i == s.size()) return false;
  return std::all_of(s.begin() + static_cast<long>(i), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNumber(const std::string& s) {
  if (s.empty() || s.find(' ') != std::string::npos) return false;
  if (s == "0") return true;
  return lsDouble(s) != 0 || s.find_first_not_of("+-0.eE") == std::string::npos;
}

struct Lint {
  const Inputs& in;
  std::vector<std::string> problems;
  std::set<int> colours;                        // colour catalogue
  std::set<std::pair<std::string, int>> available;  // part and colour pairs

  void report(const fs::path& file, long line, const std::string& what) {
    std::string text = file.string();
    if (line > 0) text.append(":").append(std::to_string(line));
    text.append(": ").append(what);
    problems.push_back(std::move(text));
  }

  void loadColours() {
    std::ifstream f(in.colorsJson);
    try {
      const auto doc = nlohmann::json::parse(f);
      for (const auto& [key, value] : doc.items()) colours.insert(std::stoi(key));
    } catch (const std::exception& e) {
      report(in.colorsJson, 0, std::string("cannot read the colour catalogue: ") + e.what());
    }
  }

  void loadAvailability() {
    LineReader r(in.kvcvdCsv);
    if (!r.isOpen()) return report(in.kvcvdCsv, 0, "cannot read the availability table");
    std::string line;
    while (r.next(line)) {
      const auto f = split(line, ',');
      if (f.size() != 8 || !isWhole(f[1])) continue;
      const double avg = lsDouble(f[4]);
      if (lsWhole(f[6]) > kMinLots && lsWhole(f[7]) > kMinPieces && avg > 0 && avg <= kPriceCap)
        available.insert({f[0], lsWhole(f[1])});
    }
  }

  void checkColour(const fs::path& file, long line, const std::string& text, const char* column) {
    if (!isWhole(text)) return report(file, line, std::string(column) + " \"" + text + "\" is not a colour code");
    const int code = lsWhole(text);
    if (!colours.count(code))
      return report(file, line, std::string(column) + " " + text + " is not in the colour catalogue");
    for (const char* part : {platePlaceholder, tilePlaceholder})
      if (!available.count({part, code}))
        report(file, line, std::string(column) + " " + text + " is not available for part " + part);
  }

  bool realPart(const std::string& id) {
    std::ifstream f(in.ldrawDir / "parts" / (id + ".dat"));
    if (!f) return false;
    std::string first;
    std::getline(f, first);
    return first.rfind("0 ~Moved", 0) != 0;  // a moved part is an alias, not a part
  }

  // the lines of an object file that the loader does not judge: cells below the ground and
  // empty alternative names
  void scanObjectLines(const fs::path& file) {
    LineReader r(file);
    std::string line;
    while (r.next(line)) {
      const auto f = split(line, ' ');
      if (line.rfind("2 ", 0) == 0 && f.size() >= 4 && lsWhole(f[2]) < 1)
        report(file, r.lineNumber(), "occupied cell (" + f[1] + ", " + f[2] + ", " + f[3] + ") is not above the ground");
      if (line.rfind("7 ", 0) == 0 &&
          (f.size() < 2 || std::any_of(f.begin() + 1, f.end(), [](const std::string& s) { return s.empty(); })))
        report(file, r.lineNumber(), "the alternatives line has an empty name");
    }
  }

  // loads one object; its alternatives are added to `pending`
  void checkObject(const std::string& name, std::vector<std::string>& pending) {
    const fs::path file = in.kvlDir / (name + ls::objectExtension);
    if (!fs::exists(file)) return report(in.kvlDir / ls::dataTableName, 0, "object \"" + name + "\" has no file " + file.string());
    lsObjectDataT d;
    try {
      d = readLandscapeObject(file.string());
    } catch (const FatalError& e) {
      return report(file, 0, std::string("does not load: ") + e.what());
    }
    scanObjectLines(file);
    if (d.id.size() < 2 || d.id.size() > 60) report(file, 0, "an object has 2 to 60 parts, this one " + std::to_string(d.id.size()));
    if (d.or_.empty()) report(file, 0, "the object has no origin line");
    if (!(d.p > 0 && d.p <= 1)) report(file, 0, "the placement probability is not in (0, 1]");
    if (d.col[0].empty()) report(file, 0, "the object takes no cells");
    std::set<std::string> parts(d.id.begin(), d.id.end());
    for (const std::string& id : parts)
      if (!realPart(id)) report(file, 0, "part " + id + " is not a part of the LDraw library");
    auto knownColour = [&](int c, const std::string& what) {
      if (c != 16 && !colours.count(c)) report(file, 0, what + " colour " + std::to_string(c) + " is not in the colour catalogue");
    };
    for (int c : d.c) knownColour(c, "part");
    for (const auto& [part, codes] : d.sc) {
      if (!parts.count(part)) report(file, 0, "colour alternatives for part " + part + ", which the object does not hold");
      for (int c : codes) knownColour(c, "alternative");
    }
    for (const auto& [part, p] : d.sp)
      if (!parts.count(part)) report(file, 0, "keep probability for part " + part + ", which the object does not hold");
    for (const std::string& alt : d.alt) pending.push_back(alt);
  }

  void run() {
    loadColours();
    loadAvailability();
    const fs::path table = in.kvlDir / ls::dataTableName;
    LineReader r(table);
    if (!r.isOpen()) return report(table, 0, "cannot read the landscape data table");
    std::string line;
    r.next(line);  // header
    std::map<std::string, long> rows;
    std::vector<std::pair<std::string, long>> patchNames;
    std::vector<std::string> objects;
    while (r.next(line)) {
      const long n = r.lineNumber();
      if (line.empty()) {
        report(table, n, "an empty line ends the table: the rows after it are never read");
        break;
      }
      const auto f = split(line, ',');
      if (f.size() < 14) {
        report(table, n, "a row has 14 fields, this one " + std::to_string(f.size()));
        continue;
      }
      for (std::size_t k = 0; k < f.size(); ++k) {
        const std::string& v = f[k];
        const bool numeric = k == 2 || k == 4 || k == 7 || k == 9 || k == 10 || k == 11;
        if ((!v.empty() && (v.front() == ' ' || v.back() == ' ')) || (k != 6 && v.find(' ') != std::string::npos))
          report(table, n, "field " + std::to_string(k) + " \"" + v + "\" has a stray blank");
        else if (numeric && !isNumber(v))
          report(table, n, "field " + std::to_string(k) + " \"" + v + "\" is not a number");
      }
      const std::string& m = f[0];
      if (m.empty()) report(table, n, "a row has no material name");
      if (m == ls::defaultLsMatl) report(table, n, "a row named \"0\" replaces the built-in material");
      if (auto it = rows.find(m); it != rows.end())
        report(table, n, "material \"" + m + "\" repeats the row of line " + std::to_string(it->second));
      else
        rows[m] = n;
      for (const std::string& c : split(f[1], ';')) checkColour(table, n, c, "plate colour");
      for (const std::string& c : split(f[5], ';')) checkColour(table, n, c, "skin colour");
      for (const std::string& o : split(f[12], ';')) {
        if (o.empty()) continue;
        if (!lsObjectNameIsSafe(o)) report(table, n, "object name \"" + o + "\" is a path");
        else if (std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
      }
      for (const std::string& p : split(f[13], ';'))
        if (!p.empty()) patchNames.emplace_back(p, n);
    }
    for (const std::string& code : kTerrainStyleCodes)
      if (!rows.count(code)) report(table, 0, "terrain style code \"" + code + "\" has no row");
    for (const auto& [p, n] : patchNames)
      if (!rows.count(p)) report(table, n, "patch material \"" + p + "\" has no row");

    // the objects the table names, then every alternative they lead to
    std::set<std::string> seen;
    std::vector<std::string> pending = objects;
    while (!pending.empty()) {
      const std::string name = pending.back();
      pending.pop_back();
      if (name.empty() || !seen.insert(name).second) continue;
      if (!lsObjectNameIsSafe(name)) {
        report(table, 0, "alternative object name \"" + name + "\" is a path");
        continue;
      }
      checkObject(name, pending);
    }
  }
};

}  // namespace

std::vector<std::string> lint(const Inputs& in) {
  Lint l{in, {}, {}, {}};
  l.run();
  return l.problems;
}

}  // namespace kelvaro::kvllint
