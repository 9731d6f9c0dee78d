#include "engine/base/catalog.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/helpers.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"

namespace kelvaro {
namespace {

using nlohmann::json;

// a file of the asset folder, the folder joined as a path (with or without its separator)
std::filesystem::path assetFile(const Settings& s, const char* name) {
  return std::filesystem::path(s.assetPath) / name;
}

// A part's cells lie this far from its origin at most, and its sizes are at most this large; the
// largest LDraw bricks and plates are 48 studs across. Beyond it a part would only make the
// placement passes run out of time or memory.
constexpr int kMaxPartExtent = 256;

// A value of a part entry that no part can have: reported with the part's number.
struct OutOfRange {
  std::string what;
};

// one point: an array of three or four integers; anything else is not a point
bool readPoint(const json& j, Pt& out) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  out = Pt{};
  out.n = static_cast<std::uint8_t>(j.size());
  for (std::size_t k = 0; k < j.size(); ++k) {
    if (!j[k].is_number_integer()) return false;
    const std::int64_t v = j[k].get<std::int64_t>();
    if (v < -kMaxPartExtent || v > kMaxPartExtent)
      throw OutOfRange{"the point " + j.dump() + " lies more than " + formatNumber(kMaxPartExtent) +
                       " cells from the part's origin"};
    out.v[k] = static_cast<int>(v);
  }
  return true;
}

// an array of points; a value of another type (or holding a non-point) leaves the list empty
PointList readPoints(const json& j) {
  PointList out;
  if (!j.is_array()) return out;
  out.reserve(j.size());
  for (const json& e : j) {
    Pt p;
    if (!readPoint(e, p)) return {};
    out.push_back(p);
  }
  return out;
}

std::map<std::string, PointList> readVariants(const json& entry, const char* key) {
  std::map<std::string, PointList> out;
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_object()) return out;
  for (auto v = it->begin(); v != it->end(); ++v) out[v.key()] = readPoints(v.value());
  return out;
}

std::string readString(const json& entry, const char* key) {
  auto it = entry.find(key);
  return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// a number truncated toward zero; one beyond the range of int is out of range
int readInt(const json& entry, const char* key) {
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_number()) return 0;
  const double v = std::trunc(it->get<double>());
  if (!(v >= INT32_MIN && v <= INT32_MAX))
    throw OutOfRange{"\"" + std::string(key) + "\" " + it->dump() + " is out of range"};
  return static_cast<int>(v);
}

// an array of numbers; any other value (or an array holding a non-number) gives an empty list
std::vector<double> readNumbers(const json& entry, const char* key) {
  std::vector<double> out;
  auto it = entry.find(key);
  if (it == entry.end() || !it->is_array()) return out;
  for (const json& e : *it) {
    if (!e.is_number()) return {};
    out.push_back(e.get<double>());
  }
  return out;
}

// reads a JSON object file; returns the problem, empty when it loaded
std::string readJsonObject(const std::filesystem::path& path, json& out) {
  std::string text, error;
  if (!readWholeFile(path, text, &error)) return error;
  out = json::parse(text, nullptr, false);
  if (out.is_discarded()) return path.string() + " is not valid JSON";
  if (!out.is_object()) return path.string() + " does not hold a JSON object";
  return "";
}

Rotations oneRotation(const std::map<std::string, PointList>& variants, bool brickMode) {
  if (brickMode) {
    auto b = variants.find("brickMode");
    if (b != variants.end()) return Rotations{b->second};
  }
  auto d = variants.find("default");
  return Rotations{d != variants.end() ? d->second : PointList{}};
}

Rotations fourRotations(const Rotations& list) {
  Rotations out(4);
  out[0] = list.empty() ? PointList{} : list.front();
  for (int k = 1; k < 4; ++k) out[static_cast<std::size_t>(k)] = rotate90(out[static_cast<std::size_t>(k - 1)]);
  return out;
}

}  // namespace

void getPartPriority(const Settings& s, RunCatalogue& catalogue) {
  LineReader reader;
  if (!reader.open(assetFile(s, "priority.tsv"))) fatal(reader.error());
  catalogue.mi.clear();
  std::string line;
  while (reader.next(line)) {
    std::string number;
    number.reserve(line.size());
    for (char ch : line)
      if (ch != ' ' && ch != '\n') number.push_back(ch);
    // " # " cannot survive the blank removal; the part number is the whole rest
    catalogue.mi.push_back(std::move(number));
  }
}

void getColorPriority(const Settings& s, RunCatalogue& catalogue) {
  LineReader reader;
  if (!reader.open(assetFile(s, "colorPriority.tsv"))) fatal(reader.error());
  catalogue.cdi.clear();
  std::string line;
  while (reader.next(line)) {
    auto cut = line.find(" # ");
    catalogue.cdi.push_back(wholeIntOrZero(cut == std::string::npos ? line : line.substr(0, cut)));
  }
}

std::string getPartsInformation(const Settings& s, RunCatalogue& catalogue) {
  catalogue.pdp.clear();
  json doc;
  std::string problem = readJsonObject(assetFile(s, "parts.json"), doc);
  if (!problem.empty()) return problem;
  for (auto it = doc.begin(); it != doc.end(); ++it) try {
      partInfo info;
      const json& e = it.value();
      if (e.is_object()) {
        info.Category = readString(e, "category");
        info.Name = readString(e, "name");
        info.TechnicalCategory = readString(e, "technicalCategory");
        info.Pa = readVariants(e, "pa");
        info.Aa = readVariants(e, "aa");
        info.Pv = readVariants(e, "pv");
        info.Av = readVariants(e, "av");
        info.Tubes = readVariants(e, "tubes");
        info.Studs = readVariants(e, "studs");
        if (auto sv = e.find("sv"); sv != e.end()) info.Sv = readPoints(*sv);
        info.Sl = readInt(e, "sl");
        info.Ss = readInt(e, "ss");
        info.D = readNumbers(e, "d");
        if (auto h = e.find("hide"); h != e.end() && h->is_boolean()) info.Hide = h->get<bool>();
        for (double d : info.D)
          if (!(std::fabs(d) <= kMaxPartExtent))
            throw OutOfRange{"the size " + formatNumber(d) + " of \"d\" is not a number from -" +
                             formatNumber(kMaxPartExtent) + " to " + formatNumber(kMaxPartExtent)};
      }
      catalogue.pdp[it.key()] = std::move(info);
    } catch (const OutOfRange& e) {
      return "parts.json: part " + it.key() + ": " + e.what;
    }
  return "";
}

std::string getColorData(const Settings& s, RunCatalogue& catalogue) {
  catalogue.cdPre.clear();
  catalogue.cd.clear();
  json doc;
  std::string problem = readJsonObject(assetFile(s, "colors.json"), doc);
  if (!problem.empty()) return problem;
  for (auto it = doc.begin(); it != doc.end(); ++it) try {
      color col;
      const json& e = it.value();
      if (e.is_object()) {
        col.Name = readString(e, "bricklinkName");
        col.RGB = readNumbers(e, "rgb");
        col.Category = readInt(e, "category");
        col.LEGONumber = readInt(e, "legoNumber");
      }
      catalogue.cdPre[it.key()] = col;
    } catch (const OutOfRange& e) {
      return "colors.json: colour " + it.key() + ": " + e.what;
    }
  for (const auto& [key, col] : catalogue.cdPre) catalogue.cd[wholeIntOrZero(key)] = col;
  return "";
}

void checkCatalogues(const RunCatalogue& catalogue, const std::string& partsProblem, const std::string& colorsProblem) {
  if (!partsProblem.empty()) fatal("The part catalogue cannot be loaded: " + partsProblem);
  if (!colorsProblem.empty()) fatal("The colour catalogue cannot be loaded: " + colorsProblem);
  if (catalogue.pdp.empty()) fatal("The part catalogue parts.json holds no parts");
  if (catalogue.cd.empty()) fatal("The colour catalogue colors.json holds no colours");

  for (const auto& [number, info] : catalogue.pdp)
    if (info.D.size() < 3)
      fatal("parts.json: part " + number + " has " + formatNumber(static_cast<long>(info.D.size())) +
            " \"d\" numbers; it needs at least three");
  for (const auto& [key, col] : catalogue.cdPre)
    if (col.RGB.size() < 3)
      fatal("colors.json: colour " + key + " has " + formatNumber(static_cast<long>(col.RGB.size())) +
            " \"rgb\" values; it needs three");
  if (catalogue.cd.size() != catalogue.cdPre.size()) {
    std::map<int, std::string> seen;
    for (const auto& [key, col] : catalogue.cdPre) {
      int code = wholeIntOrZero(key);
      auto [it, fresh] = seen.emplace(code, key);
      if (!fresh)
        fatal("colors.json: the keys \"" + it->second + "\" and \"" + key + "\" both name colour code " +
              formatNumber(code) + " (a key that is not a whole number counts as 0)");
    }
  }

  for (std::size_t i = 0; i < catalogue.mi.size(); ++i)
    if (!catalogue.pdp.count(catalogue.mi[i]))
      fatal("priority.tsv line " + formatNumber(static_cast<long>(i + 1)) + ": \"" + catalogue.mi[i] +
            "\" is not a part of parts.json");

  std::map<int, std::size_t> listed;  // code -> first line (0-based)
  for (std::size_t i = 0; i < catalogue.cdi.size(); ++i) {
    int code = catalogue.cdi[i];
    if (!catalogue.cd.count(code))
      fatal("colorPriority.tsv line " + formatNumber(static_cast<long>(i + 1)) + ": colour " + formatNumber(code) +
            " is not a colour of colors.json");
    auto [it, fresh] = listed.emplace(code, i);
    if (!fresh)
      fatal("colorPriority.tsv lists colour " + formatNumber(code) + " twice, on lines " +
            formatNumber(static_cast<long>(it->second + 1)) + " and " + formatNumber(static_cast<long>(i + 1)) +
            " (a line that is not a colour code counts as 0)");
  }
  for (const auto& [code, col] : catalogue.cd)
    if (!listed.count(code)) fatal("colorPriority.tsv does not list colour " + formatNumber(code) + " of colors.json");
}

void normaliseColors(RunCatalogue& catalogue) {
  for (std::size_t i = 0; i < catalogue.cd.size(); ++i) {
    int c = i < catalogue.cdi.size() ? catalogue.cdi[i] : 0;
    auto it = catalogue.cd.find(c);
    if (it == catalogue.cd.end() || it->second.RGB.size() < 3) continue;
    std::vector<double>& rgb = it->second.RGB;
    rgb = {rgb[0] / 255, rgb[1] / 255, rgb[2] / 255};
  }
}

void instantiatePartLists(const Settings& s, RunCatalogue& catalogue) {
  getPartPriority(s, catalogue);
  getColorPriority(s, catalogue);
  std::string partsProblem = getPartsInformation(s, catalogue);
  std::string colorsProblem = getColorData(s, catalogue);
  // checked before normalising: the list then names every catalogue colour exactly once
  checkCatalogues(catalogue, partsProblem, colorsProblem);
  normaliseColors(catalogue);
}

namespace {

bool isBoxPart(const PartDef& def) { return isBoxType(def.type); }

// the three further quarter turns of every list (of `sv` only for parts with side studs)
void fourTurns(PartDef& def) {
  def.pa = fourRotations(def.pa);
  def.aa = fourRotations(def.aa);
  def.pv = fourRotations(def.pv);
  def.av = fourRotations(def.av);
  def.tubes = fourRotations(def.tubes);
  def.studs = fourRotations(def.studs);
  if (def.type == PartType::snot) def.sv = fourRotations(def.sv);
}

// the four turns of a box of x by y by z cells: its cells, the tubes of its bottom layer and
// the studs above its top layer
void boxLists(PartDef& def) {
  const int w = static_cast<int>(def.x), h = static_cast<int>(def.y), d = static_cast<int>(def.z);
  Rotations pa(4), tubes(4), studs(4);
  for (int r = 0; r < 4; ++r) {
    const bool across = r == 1 || r == 3;
    auto point = [&](int a, int y, int c) {
      Pt p;
      p.v = across ? std::array<int, 4>{c, y, a, 0} : std::array<int, 4>{a, y, c, 0};
      p.n = 3;
      return p;
    };
    for (int mx = 0; mx < w; ++mx)
      for (int my = 0; my < h; ++my)
        for (int mz = 0; mz < d; ++mz) pa[static_cast<std::size_t>(r)].push_back(point(mx, my, mz));
    for (int mx = 0; mx < w; ++mx)
      for (int mz = 0; mz < d; ++mz) tubes[static_cast<std::size_t>(r)].push_back(point(mx, 0, mz));
    for (int mx = 0; mx < w; ++mx)
      for (int mz = 0; mz < d; ++mz) studs[static_cast<std::size_t>(r)].push_back(point(mx, h, mz));
  }
  def.pa = std::move(pa);
  def.tubes = std::move(tubes);
  def.studs = std::move(studs);
}

}  // namespace

void turnDefinition(PartDef& def) {
  if (isBoxPart(def)) boxLists(def);
  else fourTurns(def);
}

PartDef partDefinition(const std::string& number, const partInfo& info, bool brick) {
  PartDef def;
  def.number = number;
  def.a = info.active;
  def.x = info.D.size() > 0 ? info.D[0] : 0;
  def.y = info.D.size() > 1 ? info.D[1] : 0;
  def.z = info.D.size() > 2 ? info.D[2] : 0;
  def.type = partTypeFromText(info.TechnicalCategory);
  def.n = info.Name;
  def.sl = info.Sl;
  def.ss = info.Ss;
  def.pa = oneRotation(info.Pa, brick);
  def.aa = oneRotation(info.Aa, brick);
  def.pv = oneRotation(info.Pv, brick);
  def.av = oneRotation(info.Av, brick);
  def.tubes = oneRotation(info.Tubes, brick);
  def.studs = oneRotation(info.Studs, brick);
  def.sv = Rotations{info.Sv};
  return def;
}

void definePart(const Settings& s, RunCatalogue& catalogue, const std::string& number) {
  auto it = catalogue.pdp.find(number);
  PartDef def;
  if (it != catalogue.pdp.end()) def = partDefinition(number, it->second, s.brickMode);
  def.number = number;
  // the plate placeholder gets the box lists of its sizes whatever its catalogue type; a part
  // outside the priority list is never placed and keeps its one turn
  const bool box = isBoxPart(def);
  if (box || number == platePlaceholder) boxLists(def);
  const bool listed = std::find(catalogue.mi.begin(), catalogue.mi.end(), number) != catalogue.mi.end();
  if (!box && listed) fourTurns(def);
  catalogue.md.define(number) = std::move(def);
}

void defineParts(const Settings& s, RunCatalogue& catalogue) {
  for (const auto& entry : catalogue.pdp) definePart(s, catalogue, entry.first);
}

}  // namespace kelvaro
