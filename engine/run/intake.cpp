#include "engine/run/intake.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/base/catalog.h"
#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/lines.h"
#include "engine/base/setting_limits.h"
#include "engine/run/mosaic.h"
#include "engine/voxel/holding.h"

namespace kelvaro {
namespace {

using nlohmann::json;

constexpr double kPi = 3.141592653589793;

const char* jsonTypeName(const json& v) {
  switch (v.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float: return "a number";
    default: return "not a JSON value";
  }
}

[[noreturn]] void prefsError(const std::string& message) {
  fatal("Generation preferences: " + message, kPreferencesErrorStatus);
}

std::string quoted(const std::string& key) { return "\"" + key + "\""; }

// a file of the asset folder, the folder joined as a path (with or without its separator)
std::string assetFile(const Settings& s, const char* name) {
  return (std::filesystem::path(s.assetPath) / name).string();
}

// The parsed document and typed access to its keys. Every failure names the key.
class Prefs {
 public:
  Prefs(const std::string& text) {
    doc_ = json::parse(text, nullptr, false);
    if (doc_.is_discarded() || !doc_.is_object()) {
      notObject_ = true;
      doc_ = json::object();
    }
  }

  const json& doc() const { return doc_; }

  // Rewrites the paths of the document ("ap", a non-empty "filepath" and "image", the values of
  // "image_map") by `resolve`; values of another type are left for the reading to refuse.
  template <class F>
  void resolvePaths(F&& resolve) {
    for (const char* key : {"ap", "filepath", "image"}) {
      auto it = doc_.find(key);
      if (it != doc_.end() && it->is_string() && (key == std::string("ap") || !it->get<std::string>().empty()))
        *it = resolve(it->get<std::string>());
    }
    auto map = doc_.find("image_map");
    if (map != doc_.end() && map->is_object())
      for (auto& value : *map)
        if (value.is_string() && !value.get<std::string>().empty()) value = resolve(value.get<std::string>());
  }

  const json& get(const std::string& key, const char* want) const {
    auto it = doc_.find(key);
    if (it == doc_.end()) {
      if (notObject_) prefsError("the text is not a JSON object, so the key " + quoted(key) + " is missing");
      prefsError("the key " + quoted(key) + " is missing; it must be " + want);
    }
    if (it->is_null()) prefsError("the key " + quoted(key) + " is null; it must be " + want);
    return *it;
  }

  bool boolean(const std::string& key) const {
    const json& v = get(key, "a boolean");
    if (!v.is_boolean()) wrongType(key, v, "a boolean");
    return v.get<bool>();
  }

  double number(const std::string& key) const {
    const json& v = get(key, "a number");
    if (!v.is_number()) wrongType(key, v, "a number");
    double d = v.get<double>();
    if (!std::isfinite(d)) prefsError("the key " + quoted(key) + " is not a finite number");
    return d;
  }

  // a number truncated toward zero; it must fit the setting
  int integer(const std::string& key) const { return truncated(number(key), quoted(key)); }

  std::string text(const std::string& key) const {
    const json& v = get(key, "a string");
    if (!v.is_string()) wrongType(key, v, "a string");
    return v.get<std::string>();
  }

  const json& array(const std::string& key) const {
    const json& v = get(key, "an array");
    if (!v.is_array()) wrongType(key, v, "an array");
    return v;
  }

  const json& object(const std::string& key) const {
    const json& v = get(key, "an object");
    if (!v.is_object()) wrongType(key, v, "an object");
    return v;
  }

  [[noreturn]] static void wrongType(const std::string& key, const json& v, const char* want) {
    prefsError("the key " + quoted(key) + " must be " + want + ", not " + jsonTypeName(v));
  }

  static int truncated(double d, const std::string& what) {
    double t = std::trunc(d);
    if (!(t >= std::numeric_limits<int>::min() && t <= std::numeric_limits<int>::max()))
      prefsError(what + " is out of range: " + formatNumber(d));
    return static_cast<int>(t);
  }

 private:
  json doc_;
  bool notObject_ = false;
};

// A path of the settings file beside the program, taken from the program's folder when it is
// relative ("" for a folder is the program's folder itself).
std::string besideProgram(const std::filesystem::path& folder, const std::string& path) {
  if (std::filesystem::path(path).is_absolute()) return path;
  return (folder / path).string();
}

// The preferences document: the argument's text (or the file "@PATH" names), or, without one,
// the settings file beside the program, whose asset folder, model, picture and picture copies
// are named relative to that folder.
Prefs readPreferences(Console& out, const std::vector<std::string>& args, const std::filesystem::path& folder) {
  if (!args.empty() && !args[0].empty()) {
    // a long text comes in a file named by "@PATH"
    std::string text, error;
    if (!argumentText(args[0], text, error)) fatal("Could not read generation preferences: " + error);
    return Prefs(text);
  }
  const std::string path = fallbackPreferencesPath(folder);
  out.line(path);
  std::string text, error;
  if (!readWholeFile(path, text, &error)) fatal("Could not read generation preferences: " + error);
  Prefs prefs(text);
  prefs.resolvePaths([&](const std::string& p) { return besideProgram(folder, p); });
  return prefs;
}

// The keys before the colour and part lists, in the order they are read ("mosaic" to "shell"):
// the modes, the hollowing and support grid, the turns, the asset folder, the model file and its
// size, how it is coloured, brick mode and the shell.
void readModelKeys(const Prefs& p, Settings& s) {
  s.mosaic = p.boolean("mosaic");
  s.landscape = p.boolean("kvl");
  s.supportGrid = p.integer("grid");
  s.doSupportGrid = p.boolean("support");
  s.doSNOT = p.boolean("snot");
  s.doVoid = p.boolean("hollow");
  s.voidX = s.voidZ = p.integer("wall");
  s.voidY = p.integer("floor");
  s.doUpsideDown = p.boolean("upside_down");
  double xrot = p.number("xrot");
  double yrot = p.number("yrot");
  double zrot = p.number("zrot");
  s.assetPath = p.text("ap");
  // degrees to radians; x and z change sign
  s.rx = (-xrot * kPi) / 180;
  s.ry = (yrot * kPi) / 180;
  s.rz = (-zrot * kPi) / 180;
  s.fileFormat = p.text("format");
  s.textureFile = p.text("image");
  s.desiredMaxDimension = p.number("base_size");
  s.filePath = p.text("filepath");
  // a mosaic builds its picture; every other run reads the model this names
  if (!s.mosaic && s.filePath.empty()) prefsError("the key \"filepath\" is empty; it must name the model file");
  s.doMTL = p.boolean("material");
  s.doColor = p.boolean("color");
  s.brickMode = p.boolean("brick");
  s.shellOnly = p.boolean("shell");
}

// Switches on the colours of the key "colors" and returns their codes.
std::set<int> activateColors(RunCatalogue& catalogue, const Prefs& p) {
  std::set<int> sent;
  const json& colors = p.array("colors");
  for (std::size_t k = 0; k < colors.size(); ++k) {
    const json& v = colors[k];
    std::string what = "element " + std::to_string(k) + " of \"colors\"";
    if (!v.is_number()) prefsError(what + " must be a number, not " + jsonTypeName(v));
    int code = Prefs::truncated(v.get<double>(), what);
    catalogue.cd[code].active = true;  // an unknown code gets an entry with only the flag
    sent.insert(code);
  }
  return sent;
}

bool brickModeKeeps(const std::string& number, const partInfo& info) {
  if (info.Category == "bricks") return true;
  return std::find(brickModeIncludes.begin(), brickModeIncludes.end(), number) != brickModeIncludes.end();
}

// Whether a part builds the plate and tile cells a KVVS file lists: a plate or tile of any shape.
// Brick mode narrows the parts that take whole bricks' cells only, or those cells could take
// nothing but 1 x 1 plates and tiles, each column held to no other.
bool buildsPlateCells(const partInfo& info) {
  switch (partTypeFromText(info.TechnicalCategory)) {
    case PartType::plate:
    case PartType::tile:
    case PartType::wPlate:
    case PartType::cPlate: return true;
    default: return false;
  }
}

// Part activation follows the brick mode the run ends with: SNOT (outside a KVVS run) and mosaic
// runs build without it, so a "brick" sent with them does not narrow the parts to bricks. In a
// KVVS run brick mode keeps the plates and tiles sent for the file's plate and tile cells.
// Returns whether a part sent is a brick (technical category "brick"), which brick mode needs.
bool activateParts(const Settings& s, RunCatalogue& catalogue, const Prefs& p) {
  const bool kvvs = s.fileFormat == "kvvs";
  const bool brickMode = s.brickMode && (!s.doSNOT || kvvs) && !s.mosaic;
  bool brickSent = false;
  const json& parts = p.array("parts");
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const json& v = parts[k];
    if (!v.is_string())
      prefsError("element " + std::to_string(k) + " of \"parts\" must be a string, not " + jsonTypeName(v));
    const std::string number = v.get<std::string>();
    auto it = catalogue.pdp.find(number);
    if (it == catalogue.pdp.end())
      prefsError("the part " + quoted(number) + " of \"parts\" is not in the part catalogue " +
                 assetFile(s, "parts.json"));
    if (!brickMode || brickModeKeeps(number, it->second) || (kvvs && buildsPlateCells(it->second)))
      it->second.active = true;
    brickSent = brickSent || partTypeFromText(it->second.TechnicalCategory) == PartType::brick;
  }
  if (brickMode) {
    auto it = catalogue.pdp.find(kBrickModeBrick);
    if (it == catalogue.pdp.end())
      fatal("The part catalogue " + assetFile(s, "parts.json") + " has no part \"" + kBrickModeBrick +
            "\", which brick mode builds with.");
    it->second.active = true;
  }
  return brickSent;
}

// The keys after the colour and part lists, in the order they are read ("vid" to
// "obj_scale_factor"): the version, tiles, the connectivity rounds and culling, the height mode,
// the building steps, the neutral colour, the colour smoothing, the availability check and
// prices, and the model's own units.
void readBuildKeys(const Prefs& p, Settings& s) {
  s.versionID = p.text("vid");
  s.tileSurface = p.boolean("tile");
  s.connectivity = p.boolean("connectivity");
  s.connectivityIterations = p.integer("c_iterations");
  s.connectivityChunks = p.integer("c_chunks");
  s.cullVoid = p.boolean("c_void");
  s.cullPasses = p.integer("c_v_passes");
  s.maxHeightMode = p.boolean("height");
  s.instructions = p.boolean("instructions");
  s.partsPerStep = p.integer("i_parts");
  s.neutralColor = p.integer("neutral");
  s.doColorPreSmooth = p.boolean("presmooth");
  s.colorSmoothRadius = p.integer("presmooth_radius");
  s.validateColors = p.boolean("validate");
  s.priceCap = p.number("v_pricecap");
  s.useCheapest = p.boolean("cheapest");
  s.limitPricePerVolume = p.boolean("v_limit");
  s.pricePerVolume = p.number("v_pvcap");
  s.ignorePPVThreshold = p.integer("v_ppv_threshold");
  s.objScale = p.boolean("obj_scale");
  s.objScaleFactor = p.number("obj_scale_factor");
}

void readImageMap(const Prefs& p, Settings& s) {
  const json& map = p.object("image_map");
  s.imageMap.clear();
  for (auto it = map.begin(); it != map.end(); ++it) {
    if (!it->is_string())
      prefsError("the entry " + quoted(it.key()) + " of \"image_map\" must be a string, not " + jsonTypeName(*it));
    s.imageMap[it.key()] = it->get<std::string>();
  }
}

void applyModeRules(Settings& s, const RunServices& services, const RunCatalogue& catalogue, const Prefs& p) {
  if (s.fileFormat == "kvvs") {
    services.out.line("KVVS Mode");
    s.doKVVS = true;
    s.landscape = false;
    s.doSNOT = false;
    s.brickMode = true;
    s.cullVoid = false;
  }
  if (s.doMTL && s.fileFormat == "obj") readImageMap(p, s);
  if (s.doSNOT || s.mosaic) s.brickMode = false;
  // sideways regions are held only by brackets and bricks with side studs: without one, a
  // sculpture is built studs up; a landscape keeps its stud grids and builds every voxel upright
  if (s.doSNOT && !s.mosaic && !listedHolders(catalogue).any()) {
    s.snotWithoutHolders = true;
    if (!s.landscape) s.doSNOT = false;
  }
  if (s.landscape) {
    s.connectivity = false;
    s.cullVoid = false;
    s.validateColors = true;
    s.doVoid = false;
    s.tileSurface = false;
    s.useCheapest = true;
    s.doSupportGrid = false;
    s.lsDirectory = (std::filesystem::path(s.assetPath) / "KVL").string();
  }
  s.bypassSNOTFirstPassRestrictions = s.tileSurface;
  if (!s.doMTL && !s.doColor) s.shellOnly = false;
  if (s.shellOnly) {
    s.connectivity = false;
    s.doVoid = false;
    s.cullVoid = false;
    s.doSupportGrid = false;
  }
  s.tempFileName =
      (std::filesystem::path(s.assetPath) / ("KelvaroWorking" + formatDotTime(services.clock.localNow()) + ".ldr"))
          .string();
}

// What the values are checked against beside the settings: the colour codes of the catalogue
// as loaded (before the codes sent join the table) and whether a part sent is a brick.
struct IntakeFacts {
  std::set<int> catalogueColours;
  std::set<int> sentColours;  // the codes of the key "colors"
  bool partSent = false;      // the key "parts" names a part
  bool brickSent = false;
};

std::set<int> colourCodes(const RunCatalogue& catalogue) {
  std::set<int> codes;
  for (const auto& entry : catalogue.cd) codes.insert(entry.first);
  return codes;
}

// A value outside its limit stops the run with the bound it broke.
template <class V>
void checkLimit(const SettingLimit& limit, V value) {
  const double v = static_cast<double>(value);
  if (limit.holds(v)) return;
  const std::string key = quoted(std::string(limit.key));
  if (v > limit.max)
    prefsError("the key " + key + " must be at most " + formatNumber(limit.max) + ", not " + formatNumber(value));
  prefsError("the key " + key + (limit.minOpen ? " must be above " : " must be at least ") + formatNumber(limit.min) +
             ", not " + formatNumber(value));
}

// Values that parse but cannot be built with, tested against the settings the run ends up using,
// so a value the run never reads (a support grid step while hollowing is off) is not refused.
void checkValues(const Settings& s, const IntakeFacts& facts) {
  if (s.fileFormat != "obj" && s.fileFormat != "stl" && s.fileFormat != "kvvs")
    prefsError("the key \"format\" must be \"obj\", \"stl\" or \"kvvs\", not " + quoted(s.fileFormat));
  if (!s.doKVVS && (!s.objScale || s.mosaic))
    checkLimit(s.mosaic ? kMosaicWidthLimit : kBaseSizeLimit, s.desiredMaxDimension);
  if (!s.doKVVS && s.objScale && !s.mosaic) checkLimit(kObjScaleFactorLimit, s.objScaleFactor);
  if (s.doVoid) {
    checkLimit(kWallLimit, s.voidX);
    checkLimit(kFloorLimit, s.voidY);
    if (s.doSupportGrid) checkLimit(kGridLimit, s.supportGrid);
  }
  if (s.validateColors) {
    checkLimit(kPriceCapLimit, s.priceCap);
    if (s.limitPricePerVolume) {
      checkLimit(kPricePerVolumeLimit, s.pricePerVolume);
      checkLimit(kPricePerVolumeThresholdLimit, s.ignorePPVThreshold);
    }
  }
  if (s.cullVoid) checkLimit(kCullPassesLimit, s.cullPasses);
  if (s.connectivity) checkLimit(kConnectivityIterationsLimit, s.connectivityIterations);
  // every run's share in one piece is measured against the pieces it is meant to have, whether
  // the repair runs or not
  checkLimit(kConnectivityChunksLimit, s.connectivityChunks);
  if (s.instructions) checkLimit(kPartsPerStepLimit, s.partsPerStep);
  // An empty choice builds nothing the user chose: a model with no colour, or a wall of 1 x 1
  // plates nobody asked for. (A sculpture's empty part list is the row "1x1 plates only".)
  if (facts.sentColours.empty()) prefsError("the key \"colors\" holds no colour; choose at least one colour");
  if (s.mosaic && !facts.partSent) prefsError("the key \"parts\" holds no part; a mosaic needs at least one part");
  const std::string neutralKey = quoted(std::string(kNeutralColourLimit.key));
  if (!facts.catalogueColours.count(s.neutralColor))
    prefsError("the key " + neutralKey + " must be the code of a colour of the colour catalogue " +
               assetFile(s, "colors.json") + ", not " + formatNumber(s.neutralColor));
  // the model's uncoloured cells and hidden parts take the neutral colour: it must be one the
  // user chose (a mosaic's colours are chosen apart from it)
  if (!s.mosaic && !facts.sentColours.count(s.neutralColor))
    prefsError("the key " + neutralKey + " must be one of the colours of the key \"colors\", not " +
               formatNumber(s.neutralColor));
  if (s.doColorPreSmooth && s.colorSmoothRadius < 0)
    prefsError("the key \"presmooth_radius\" must not be negative, not " + formatNumber(s.colorSmoothRadius));
  // brick mode builds with bricks: without one it would stack 1 x 1 bricks only
  if (s.brickMode && !s.doKVVS && !facts.brickSent)
    prefsError(
        "brick mode (the key \"brick\") builds with bricks, but the key \"parts\" holds no part of the "
        "technical category \"brick\"");
}

}  // namespace

std::filesystem::path programFolder() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::string fallbackPreferencesPath(const std::filesystem::path& folder) { return (folder / "tst.json").string(); }

void readJSON(RunState& run, const std::vector<std::string>& args) { readJSON(run, args, programFolder()); }

void readJSON(RunState& run, const std::vector<std::string>& args, const std::filesystem::path& folder) {
  Settings& s = run.settings;
  RunCatalogue& catalogue = run;
  const Prefs prefs = readPreferences(run.out, args, folder);
  readModelKeys(prefs, s);
  instantiatePartLists(s, catalogue);
  IntakeFacts facts;
  facts.catalogueColours = colourCodes(catalogue);
  facts.sentColours = activateColors(catalogue, prefs);
  facts.brickSent = activateParts(s, catalogue, prefs);
  facts.partSent = !prefs.array("parts").empty();
  defineParts(s, catalogue);
  readBuildKeys(prefs, s);
  applyModeRules(s, run, catalogue, prefs);
  checkValues(s, facts);
  if (s.mosaic) mosaicModeRules(s);
}

}  // namespace kelvaro
