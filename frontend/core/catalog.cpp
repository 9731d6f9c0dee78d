/*
 * Loads the two catalogue files, each a JSON object keyed by part number or colour code, in file
 * order through ordered_json. Key-to-index maps are built on the way, and then the two priority
 * lists are applied through them. A part must have a boolean "hide", and each kept record must
 * have a "sets" array; other fields fall back to defaults when missing or of another type. Any
 * failure throws a CatalogError that names the file.
 */
#include "frontend/core/catalog.h"

#include <unordered_map>

#include <nlohmann/json.hpp>

#include "frontend/core/file_ops.h"

namespace kelvaro::frontend {

namespace {

using Json = nlohmann::ordered_json;

std::string readWhole(const std::filesystem::path& file) {
  std::string text;
  if (!readWholeFile(file, text).ok()) throw CatalogError("Cannot read \"" + file.string() + "\"");
  return text;
}

Json readJson(const std::filesystem::path& file) {
  std::string text = readWhole(file);
  try {
    Json j = Json::parse(text);
    // An array or scalar is refused. That CatalogError is no Json::exception, so it passes the
    // catch below unchanged.
    if (!j.is_object()) throw CatalogError("\"" + file.string() + "\" is not a JSON object");
    return j;
  } catch (const Json::exception& e) {
    throw CatalogError("\"" + file.string() + "\" is not valid JSON: " + e.what());
  }
}

// Non-string entries and unknown set names are ignored. A named set sets both member and active,
// so every member starts out selected.
SetFlags readSets(const Json& record, const std::filesystem::path& file, const std::string& key) {
  auto it = record.find("sets");
  if (it == record.end() || !it->is_array())
    throw CatalogError("\"" + file.string() + "\": record \"" + key + "\" has no \"sets\"");
  SetFlags flags;
  for (const auto& name : *it) {
    if (!name.is_string()) continue;
    for (std::size_t s = 0; s < setNames.size(); ++s) {
      if (name.get_ref<const std::string&>() == setNames[s]) {
        flags.member[s] = true;
        flags.active[s] = true;
      }
    }
  }
  return flags;
}

// A missing key or a value of another JSON type gives the fallback; for example, "legoNumber":
// "12" throws a type error in get<int> and yields 0.
template <class T>
T valueOr(const Json& record, const char* key, T fallback) {
  auto it = record.find(key);
  if (it == record.end()) return fallback;
  try {
    return it->get<T>();
  } catch (const Json::exception&) {
    return fallback;
  }
}

}  // namespace

// Example: "\n3001 # brick\r\n3020\n" trims to "3001 # brick\r\n3020" and gives the keys "3001"
// and "3020". All-blank text, or a blank line inside, gives an empty key.
std::vector<std::string> listFileKeys(const std::string& text) {
  std::size_t b = text.find_first_not_of(" \t\r\n\f\v");
  std::size_t e = text.find_last_not_of(" \t\r\n\f\v");
  // When b is npos, the text is all blanks and e is npos too, so the body is empty.
  std::string body = b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
  std::vector<std::string> keys;
  std::size_t start = 0;
  for (;;) {
    std::size_t nl = body.find('\n', start);
    std::string line = body.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::size_t sep = line.find(" # ");
    keys.push_back(sep == std::string::npos ? line : line.substr(0, sep));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return keys;
}

// Linear search that returns the first record with that number.
const PartRecord* Catalogs::findPart(const std::string& number) const {
  for (const auto& p : parts)
    if (p.number == number) return &p;
  return nullptr;
}
const ColorRecord* Catalogs::findColor(const std::string& code) const {
  for (const auto& c : colors)
    if (c.code == code) return &c;
  return nullptr;
}
PartRecord* Catalogs::findPart(const std::string& number) {
  // The const_cast only undoes the const added by as_const, because this object is non-const.
  return const_cast<PartRecord*>(std::as_const(*this).findPart(number));
}
ColorRecord* Catalogs::findColor(const std::string& code) {
  return const_cast<ColorRecord*>(std::as_const(*this).findColor(code));
}

std::vector<std::size_t> Catalogs::partSet(SetId s) const {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < parts.size(); ++k)
    if (parts[k].sets.isMember(s)) out.push_back(k);
  return out;
}

std::vector<std::size_t> Catalogs::colorSet(SetId s) const {
  std::vector<std::size_t> out;
  for (std::size_t k = 0; k < colors.size(); ++k)
    if (colors[k].sets.isMember(s)) out.push_back(k);
  return out;
}

// Both catalogues must be loaded before the lists, because applyList looks keys up in the index
// maps built here.
Catalogs loadCatalogs(const std::filesystem::path& assetDir) {
  Catalogs cat;
  std::unordered_map<std::string, std::size_t> partIndex, colorIndex;

  // parts: hidden records are dropped
  auto partsFile = assetDir / "parts.json";
  Json parts = readJson(partsFile);
  for (const auto& [number, record] : parts.items()) {
    auto hide = record.find("hide");
    if (!record.is_object() || hide == record.end() || !hide->is_boolean())
      throw CatalogError("\"" + partsFile.string() + "\": part \"" + number + "\" has no \"hide\"");
    // Hidden parts get no index entry, so a list line naming one fails as not in the catalogue.
    if (hide->get<bool>()) continue;
    PartRecord p;
    p.number = number;
    p.sets = readSets(record, partsFile, number);
    p.name = valueOr<std::string>(record, "name", "");
    p.category = valueOr<std::string>(record, "category", "");
    p.technicalCategory = valueOr<std::string>(record, "technicalCategory", "");
    p.presets = valueOr<std::vector<int>>(record, "presets", {});
    partIndex.emplace(number, cat.parts.size());
    cat.parts.push_back(std::move(p));
  }

  auto colorsFile = assetDir / "colors.json";
  Json colors = readJson(colorsFile);
  for (const auto& [code, record] : colors.items()) {
    if (!record.is_object())
      throw CatalogError("\"" + colorsFile.string() + "\": colour \"" + code + "\" is no record");
    ColorRecord c;
    c.code = code;
    // atoi takes leading digits only: "12a" gives 12 and a non-numeric code gives 0.
    c.codeValue = std::atoi(code.c_str());
    c.sets = readSets(record, colorsFile, code);
    auto rgb = valueOr<std::vector<int>>(record, "rgb", {});
    // Extra rgb elements are ignored, and missing ones leave 0.
    for (std::size_t k = 0; k < 3 && k < rgb.size(); ++k) c.rgb[k] = rgb[k];
    c.legoNumber = valueOr<int>(record, "legoNumber", 0);
    c.bricklinkName = valueOr<std::string>(record, "bricklinkName", "");
    c.category = valueOr<int>(record, "category", 0);
    colorIndex.emplace(code, cat.colors.size());
    cat.colors.push_back(std::move(c));
  }

  // display orders: every line must name a record; a record listed twice keeps the later row
  auto applyList = [&](const std::filesystem::path& file, auto& index, auto assign) {
    std::vector<std::string> keys = listFileKeys(readWhole(file));
    for (std::size_t row = 0; row < keys.size(); ++row) {
      auto it = index.find(keys[row]);
      if (it == index.end())
        throw CatalogError("\"" + file.string() + "\" line " + std::to_string(row + 1) + ": \"" + keys[row] +
                           "\" is not in the catalogue");
      // Rows count from 0, while the error message counts lines from 1.
      assign(it->second, static_cast<int>(row));
    }
  };
  // The colour list is applied first, so if it fails the part list is never read.
  applyList(assetDir / "colorPriority.tsv", colorIndex, [&](std::size_t k, int row) { cat.colors[k].priority = row; });
  applyList(assetDir / "listPriority.tsv", partIndex, [&](std::size_t k, int row) { cat.parts[k].listOrder = row; });
  return cat;
}

}  // namespace kelvaro::frontend
