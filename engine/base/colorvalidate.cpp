#include "engine/base/colorvalidate.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "engine/base/catalog.h"
#include "engine/base/format.h"
#include "engine/base/helpers.h"
#include "engine/base/kvcvd_format.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"

namespace kelvaro {

const std::vector<int> cValC = {15,  19,  14, 25,  4,   2,   1,   6,  7,   8,      0,   47,  40,  33,  43,
                                42,  36,  46, 34,  92,  27,  10,  3,  73,  5,      378, 379, 77,  320, 272,
                                80,  484, 28, 26,  313, 288, 72,  71, 70,  85,     78,  57,  226, 29,  212,
                                191, 308, 84, 323, 321, 31,  322, 30, 326, 100167, 353, 368};

namespace {

enum class LineShape { ok, fewFields, fewValues };

struct Fields {
  LineShape shape = LineShape::fewFields;
  std::string_view part;
  std::int64_t color = 0;
  std::vector<std::string_view> values;
};

// brackets dropped, split at "-" into three fields (a further "-" ends the third), the third split
// at ", "; the colour decoded. The fields view `text`, which holds the line without brackets.
void splitLine(const std::string& raw, std::string& text, Fields& f) {
  f.shape = LineShape::fewFields;
  f.part = {};
  f.color = 0;
  f.values.clear();
  text.clear();
  for (char ch : raw)
    if (ch != '[' && ch != ']') text.push_back(ch);
  const std::string_view line = text;
  auto d1 = line.find('-');
  if (d1 == std::string_view::npos) return;
  auto d2 = line.find('-', d1 + 1);
  if (d2 == std::string_view::npos) return;
  auto d3 = line.find('-', d2 + 1);
  f.part = line.substr(0, d1);
  const std::int64_t stored = wholeNumber(line.substr(d1 + 1, d2 - d1 - 1)).value_or(0);
  f.color = kvcvd::decodeColor(stored);
  const std::string_view values =
      line.substr(d2 + 1, d3 == std::string_view::npos ? std::string_view::npos : d3 - d2 - 1);
  std::size_t start = 0;
  while (true) {
    auto sep = values.find(", ", start);
    f.values.push_back(values.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start));
    if (sep == std::string_view::npos) break;
    start = sep + 2;
  }
  f.shape = f.values.size() >= 6 ? LineShape::ok : LineShape::fewValues;
}

double price(std::string_view text) { return kvcvd::decodePrice(plainDecimalNumber(text).value_or(0)); }

std::int64_t count(std::string_view text) { return wholeNumber(text).value_or(0); }

// the four prices and two counts of a line of six values
priceData pricesOf(const Fields& f) {
  priceData d;
  d.min = price(f.values[0]);
  d.max = price(f.values[1]);
  d.avg = price(f.values[2]);
  d.qavg = price(f.values[3]);
  d.uq = count(f.values[4]);
  d.tq = count(f.values[5]);
  return d;
}

bool inCValC(std::int64_t c) { return std::find(cValC.begin(), cValC.end(), c) != cValC.end(); }

// the part number and colour code of a cValData key "part-colour"
bool splitKey(const std::string& key, std::string& part, int& code) {
  auto dash = key.find('-');
  if (dash == std::string::npos) return false;
  part = key.substr(0, dash);
  code = wholeIntOrZero(key.substr(dash + 1));
  return true;
}

void buildTable(RunCatalogue& catalogue) {
  auto table = std::make_shared<ColorValidityTable>();
  std::vector<std::tuple<PartId, int, bool>> pairs;
  int maxCode = -1;
  for (const auto& [key, data] : catalogue.cValData) {
    std::string p;
    int code = 0;
    if (!splitKey(key, p, code) || code < 0) continue;
    PartId id = catalogue.md.find(p);
    if (id < 0) continue;
    pairs.emplace_back(id, code, data.valid);
    maxCode = std::max(maxCode, code);
  }
  table->column.assign(static_cast<std::size_t>(maxCode + 1), -1);
  for (const auto& [id, code, valid] : pairs) {
    std::int32_t& col = table->column[static_cast<std::size_t>(code)];
    if (col < 0) col = table->columns++;
  }
  table->parts = catalogue.md.size();
  table->valid.assign(table->parts * static_cast<std::size_t>(table->columns), 0);
  for (const auto& [id, code, valid] : pairs)
    table->valid[static_cast<std::size_t>(id) * static_cast<std::size_t>(table->columns) +
                 static_cast<std::size_t>(table->column[static_cast<std::size_t>(code)])] = valid ? 1 : 0;
  table->excluded.assign(table->parts, 0);
  for (const std::string& p : catalogue.excludedParts)
    if (PartId id = catalogue.md.find(p); id >= 0 && static_cast<std::size_t>(id) < table->parts)
      table->excluded[static_cast<std::size_t>(id)] = 1;
  catalogue.colorValidity = std::move(table);
}

// An uncoloured model shows its parts in the neutral colour, so a part without a chosen colour
// must be made in it. The cheapest colours change only the colour of hidden parts, never which
// parts are placed: with them on, the model and its visible surface are those of the run without.
bool placeholdersUncoloured(const MeshAndPictures& mesh) { return !mesh.colorsFromModel && !mesh.colorsFromMTL; }

}  // namespace

KecLine decodeKecLine(const std::string& line) {
  std::string text;
  Fields f;
  splitLine(line, text, f);
  KecLine k;
  k.part = std::string(f.part);
  k.color = f.color;
  if (f.shape != LineShape::ok) return k;
  k.wellFormed = true;
  static_cast<priceData&>(k) = pricesOf(f);
  return k;
}

int landscapeBlack(const RunCatalogue& catalogue, const Settings& s) {
  auto it = catalogue.cd.find(0);
  return it != catalogue.cd.end() && it->second.active ? 0 : s.neutralColor;
}

bool pricePairValid(const Settings& s, double volume, double avg, std::int64_t uq, std::int64_t tq) {
  return tq > 125 && uq > 40 &&
         (!s.limitPricePerVolume || s.pricePerVolume > avg / volume || volume <= s.ignorePPVThreshold) &&
         avg <= s.priceCap && avg > 0;
}

void colorValidateLoad(const Settings& s, Console& out, RunCatalogue& catalogue) {
  out.line("Accessing data");
  LineReader reader;
  catalogue.colorsValidated = reader.open(std::filesystem::path(s.assetPath) / "kvcvd.kec");
  if (!catalogue.colorsValidated) return;
  long unusable = 0;
  std::string line, text, key;
  Fields f;
  while (reader.next(line)) {
    splitLine(line, text, f);
    if (f.shape == LineShape::fewFields) {
      ++unusable;
      continue;
    }
    if (!s.landscape && !inCValC(f.color)) continue;
    const std::string partNumber(f.part);
    PartId id = catalogue.md.find(partNumber);
    if (f.shape == LineShape::fewValues || f.color < 0 || !catalogue.pdp.count(partNumber) || id < 0) {
      ++unusable;
      continue;
    }
    priceData d = pricesOf(f);
    if (d.max <= 0 || d.uq <= 0) continue;
    const PartDef& rec = catalogue.md[id];
    double volume =
        isBoxType(rec.type) ? rec.x * rec.y * rec.z : static_cast<double>(rec.pa.empty() ? 0 : rec.pa.front().size());
    d.valid = pricePairValid(s, volume, d.avg, d.uq, d.tq);
    key.assign(partNumber).append("-").append(formatNumber(static_cast<long long>(f.color)));
    catalogue.cValData[key] = d;
  }
  if (unusable > 0)
    out.line("Skipped " + formatNumber(unusable) + " line" + (unusable == 1 ? "" : "s") +
             " of kvcvd.kec that could not be used");
  buildTable(catalogue);
}

void calculateCheapestColors(const Settings& s, RunCatalogue& catalogue) {
  // only the colours the user sent are candidates: a part written in its cheapest colour must
  // still be in a colour the user chose
  auto sent = [&catalogue](int code) {
    auto it = catalogue.cd.find(code);
    return it != catalogue.cd.end() && it->second.active;
  };
  // scanned in a fixed order, by part number and then colour code, so that of equally cheap
  // valid colours the lowest code is kept
  std::vector<std::tuple<std::string, int, const priceData*>> entries;
  entries.reserve(catalogue.cValData.size());
  for (const auto& [key, data] : catalogue.cValData) {
    std::string p;
    int code = 0;
    if (splitKey(key, p, code) && data.valid && sent(code)) entries.emplace_back(p, code, &data);
  }
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b));
  });
  catalogue.cheapest.clear();
  for (const auto& [p, code, data] : entries) {
    auto it = catalogue.cheapest.find(p);
    if (it == catalogue.cheapest.end()) catalogue.cheapest[p] = {code, data->avg};
    else if (data->avg < it->second.price) it->second = {code, data->avg};
  }
  // a part without a chosen colour is written in the neutral colour or in one of the colours
  // sent: a part valid in none of them cannot be written and is left out
  const std::string neutral = "-" + formatNumber(s.neutralColor);
  auto neutralValid = [&](const std::string& p) {
    auto it = catalogue.cValData.find(p + neutral);
    return it != catalogue.cValData.end() && it->second.valid;
  };
  catalogue.excludedParts.clear();
  for (const std::string& p : catalogue.mi)
    if (!catalogue.cheapest.count(p) && !neutralValid(p) && !contains(catalogue.excludedParts, p))
      catalogue.excludedParts.push_back(p);
  buildTable(catalogue);
}

bool colorValidate(const RunState& run, PartId part, int color) {
  const Settings& s = run.settings;
  const ColorValidityTable* t = run.colorValidity.get();
  if (color < 0) {
    if (placeholdersUncoloured(run)) return s.neutralColor >= 0 && colorValidate(run, part, s.neutralColor);
    if (t && part >= 0 && static_cast<std::size_t>(part) < t->parts)
      return !t->excluded[static_cast<std::size_t>(part)];
    return !contains(run.excludedParts, run.md.name(part));
  }
  if (!t) return colorValidate(run, run.md.name(part), color);
  if (part < 0 || static_cast<std::size_t>(part) >= t->parts || static_cast<std::size_t>(color) >= t->column.size())
    return false;
  std::int32_t col = t->column[static_cast<std::size_t>(color)];
  return col >= 0 && t->valid[static_cast<std::size_t>(part) * static_cast<std::size_t>(t->columns) +
                              static_cast<std::size_t>(col)] != 0;
}

bool colorValidate(const RunState& run, const std::string& part, int color) {
  if (run.colorValidity) {
    PartId id = run.md.find(part);
    if (id >= 0) return colorValidate(run, id, color);
  }
  const Settings& s = run.settings;
  if (color < 0) {
    if (placeholdersUncoloured(run)) return s.neutralColor >= 0 && colorValidate(run, part, s.neutralColor);
    return !contains(run.excludedParts, part);
  }
  auto it = run.cValData.find(part + "-" + formatNumber(color));
  return it != run.cValData.end() && it->second.valid;
}

}  // namespace kelvaro
