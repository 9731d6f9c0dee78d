/*
 * Turns the text part descriptions into the catalogue text. readDescriptions gathers every .txt
 * file of a folder in sorted name order and hands each file to parseDescriptions.
 * parseDescriptions reads a file line by line into PartDescription records and checks each record
 * once the next "part" line or the end of the text closes it. catalogueJson then writes the
 * records, in that order, as one JSON object. Cells are kept as written (identity placement) and
 * are turned into the catalogue's rotation 0 only on output. Every error throws std::runtime_error
 * naming the file and line.
 */
#include "description.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/base/model.h"

namespace partcat {
namespace {

// These names are accepted as list keys, with or without a ".variant" suffix; sv is read on its
// own because its cells take four values.
const std::set<std::string> kListNames = {"pa", "aa", "pv", "av", "studs", "tubes"};
const std::set<std::string> kSetNames = {"all", "standard", "mosaic"};

// Every parse error goes through here, so messages read "file:line: what" and reading stops at the
// first error.
[[noreturn]] void fail(const std::string& file, int line, const std::string& what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// Strips spaces, tabs and the '\r' of CRLF line endings, which stays in the text because files are
// read in binary mode.
std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// Succeeds only when from_chars consumes the whole text, so "3x" fails instead of reading as 3.
bool toInt(const std::string& s, int& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

bool toDouble(const std::string& s, double& out) {
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && p == s.data() + s.size();
}

// "a" or "a..b" -> the values
std::vector<int> values(const std::string& s, const std::string& file, int line) {
  // Without ".." the text is one value; "2..4" yields 2, 3, 4, while "4..2" or "a..3" fail.
  auto dots = s.find("..");
  int a = 0, b = 0;
  if (dots == std::string::npos) {
    if (!toInt(s, a)) fail(file, line, "\"" + s + "\" is not a whole number or range");
    return {a};
  }
  if (!toInt(s.substr(0, dots), a) || !toInt(s.substr(dots + 2), b) || b < a)
    fail(file, line, "\"" + s + "\" is not a range a..b with a <= b");
  std::vector<int> out;
  for (int v = a; v <= b; ++v) out.push_back(v);
  return out;
}

// "i j k; i j k; ..." with ranges; width 3, or 4 for side studs
std::vector<Cell> cells(const std::string& text, std::size_t width, const std::string& file, int line) {
  std::vector<Cell> out;
  std::string item;
  std::istringstream in(text);
  // Items are split on ';'. Empty items, such as the one after a trailing ';', are skipped.
  while (std::getline(in, item, ';')) {
    auto w = words(item);
    if (w.empty()) continue;
    if (w.size() != width)
      fail(file, line, "a cell needs " + std::to_string(width) + " values: \"" + trim(item) + "\"");
    std::vector<std::vector<int>> axes;
    for (const auto& v : w) axes.push_back(values(v, file, line));
    // every combination, first value outermost
    std::vector<Cell> partial{{}};
    // Starts from one empty cell; each axis multiplies the partial cells by its value count, so
    // the last axis varies fastest. For example, "0..1 0 0..2" gives (0,0,0), (0,0,1), (0,0,2),
    // (1,0,0), (1,0,1), (1,0,2).
    for (const auto& axis : axes) {
      std::vector<Cell> next;
      for (const auto& p : partial)
        for (int v : axis) {
          Cell c = p;
          c.push_back(v);
          next.push_back(c);
        }
      partial = std::move(next);
    }
    out.insert(out.end(), partial.begin(), partial.end());
  }
  return out;
}

std::string number(double v) {
  // -0.0 compares equal to zero, so this assignment drops the sign and to_chars never prints "-0".
  if (v == 0) v = 0;  // no "-0" in the catalogue
  char buf[64];
  // to_chars without a format gives the shortest round-trip text: 3.0 becomes "3" and 0.5 becomes
  // "0.5". Whole values from presets, sl and ss also pass through here.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, p);
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char ch : s) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "\"";
}

// a cell of the description (identity placement, rotation 2) as a catalogue point (rotation 0):
// two quarter turns back, (i, j, k) -> (-i, j, -k); a side value turns with it
std::string point(const Cell& c) {
  // Worked example: cell (1, 2, -3) with side 1 becomes [-1, 2, 3, 3], and side 3 would become 1.
  std::string s = "[" + number(-c[0]) + ", " + number(c[1]) + ", " + number(-c[2]);
  if (c.size() == 4) s += ", " + number((c[3] + 2) % 4);
  return s + "]";
}

std::string points(const std::vector<Cell>& list) {
  std::string s = "[";
  for (std::size_t i = 0; i < list.size(); ++i) s += (i ? ", " : "") + point(list[i]);
  return s + "]";
}

}  // namespace

// Box-ness comes from the engine's own part-type table, so the parser and the generator share the
// engine's view of which types take a size.
bool isBoxType(const std::string& type) { return kelvaro::isBoxType(kelvaro::partTypeFromText(type)); }

std::vector<PartDescription> parseDescriptions(const std::string& text, const std::string& file) {
  std::vector<PartDescription> out;
  std::istringstream in(text);
  std::string raw;
  int line = 0;
  // A record is checked only when it is closed, so its keys may come in any order. Box types need
  // size and reject origin, lists and sv; all other types need origin and reject size.
  auto finish = [&](PartDescription& d) {
    if (d.name.empty()) fail(d.file, d.line, "part " + d.number + " has no name");
    if (d.category.empty()) fail(d.file, d.line, "part " + d.number + " has no category");
    const kelvaro::PartType type = kelvaro::partTypeFromText(d.type);
    if (type == kelvaro::PartType::none || type == kelvaro::PartType::other)
      fail(d.file, d.line, "part " + d.number + " has no known type");
    if (!d.hasSets) fail(d.file, d.line, "part " + d.number + " has no sets line");
    if (isBoxType(d.type)) {
      if (!d.hasSize) fail(d.file, d.line, "box part " + d.number + " needs a size line");
      if (d.hasOrigin || !d.lists.empty() || d.hasSv)
        fail(d.file, d.line, "box part " + d.number + " takes only a size (its lists follow from it)");
    } else {
      if (!d.hasOrigin) fail(d.file, d.line, "part " + d.number + " needs an origin line");
      if (d.hasSize) fail(d.file, d.line, "part " + d.number + " is not a box part: no size line");
    }
  };
  while (std::getline(in, raw)) {
    ++line;
    // '#' cuts the line wherever it appears, so no value (a name, for one) can contain '#'.
    auto hash = raw.find('#');
    std::string s = trim(hash == std::string::npos ? raw : raw.substr(0, hash));
    if (s.empty()) continue;
    auto sp = s.find_first_of(" \t");
    std::string key = s.substr(0, sp);
    std::string rest = sp == std::string::npos ? "" : trim(s.substr(sp));
    if (key == "part") {
      // The previous record is checked before the new one is appended.
      if (!out.empty()) finish(out.back());
      if (rest.empty() || rest.find_first_of(" \t") != std::string::npos)
        fail(file, line, "\"part\" takes one part number");
      PartDescription d;
      d.number = rest;
      d.file = file;
      d.line = line;
      out.push_back(d);
      continue;
    }
    if (out.empty()) fail(file, line, "\"" + key + "\" before the first \"part\" line");
    PartDescription& d = out.back();
    auto three = [&](std::array<double, 3>& target) {
      auto w = words(rest);
      if (w.size() != 3) fail(file, line, key + " takes three numbers");
      for (int k = 0; k < 3; ++k)
        if (!toDouble(w[static_cast<std::size_t>(k)], target[static_cast<std::size_t>(k)]))
          fail(file, line, "\"" + w[static_cast<std::size_t>(k)] + "\" is not a number");
    };
    auto oneInt = [&](int& target) {
      if (!toInt(rest, target)) fail(file, line, key + " takes one whole number");
    };
    // "pa.brickMode" splits into list "pa" and variant "brickMode"; a key without a dot is variant
    // "default". Only list names accept a suffix, so "sv.brickMode" or "name.x" end as unknown
    // keys.
    std::string list = key, variant = "default";
    if (auto dot = key.find('.'); dot != std::string::npos) {
      list = key.substr(0, dot);
      variant = key.substr(dot + 1);
    }
    // A repeated key overwrites its earlier value. presets clears first, so a second presets line
    // replaces the first instead of appending to it.
    if (key == "name") d.name = rest;
    else if (key == "category") d.category = rest;
    else if (key == "type") d.type = rest;
    else if (key == "hide") {
      if (rest != "true" && rest != "false") fail(file, line, "hide takes true or false");
      d.hide = rest == "true";
    } else if (key == "sets") {
      // A bare "sets" line still sets hasSets, so it passes finish with no set names.
      d.hasSets = true;
      d.sets = words(rest);
      for (const auto& w : d.sets)
        if (!kSetNames.count(w)) fail(file, line, "unknown set \"" + w + "\"");
    } else if (key == "presets") {
      d.presets.clear();
      for (const auto& w : words(rest)) {
        int v = 0;
        if (!toInt(w, v) || v < 0 || v > 5) fail(file, line, "a preset is a whole number 0-5");
        d.presets.push_back(v);
      }
    } else if (key == "size") {
      three(d.size);
      d.hasSize = true;
    } else if (key == "origin") {
      three(d.origin);
      d.hasOrigin = true;
    } else if (kListNames.count(list)) {
      if (variant != "default" && variant != "brickMode") fail(file, line, "unknown variant \"" + variant + "\"");
      // Cells are stored in the description's frame; point() turns them when writing.
      d.lists[list][variant] = cells(rest, 3, file, line);
    } else if (key == "sv") {
      d.sv = cells(rest, 4, file, line);
      d.hasSv = true;
      // Sides are checked after range expansion, so "0..4" as a side fails on the 4.
      for (const auto& c : d.sv)
        if (c[3] < 0 || c[3] > 3) fail(file, line, "a side is 0-3");
    } else if (key == "sl") {
      oneInt(d.sl);
      d.hasSl = true;
    } else if (key == "ss") {
      oneInt(d.ss);
      d.hasSs = true;
    } else {
      fail(file, line, "unknown key \"" + key + "\"");
    }
  }
  // The last record has no following "part" line to close it, so it is checked here.
  if (!out.empty()) finish(out.back());
  return out;
}

std::vector<PartDescription> readDescriptions(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.is_regular_file() && e.path().extension() == ".txt") files.push_back(e.path());
  // Sorting makes the record order independent of directory listing order, so generate gives the
  // same text each time and "generated" can compare byte for byte.
  std::sort(files.begin(), files.end());
  std::vector<PartDescription> all;
  std::set<std::string> seen;
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    for (auto& d : parseDescriptions(ss.str(), f.filename().string())) {
      // A number described twice, in the same file or another, fails at the second description's
      // place.
      if (!seen.insert(d.number).second) fail(d.file, d.line, "part " + d.number + " is described twice");
      all.push_back(std::move(d));
    }
  }
  return all;
}

std::string catalogueJson(const std::vector<PartDescription>& parts) {
  std::string out = "{\n";
  for (std::size_t n = 0; n < parts.size(); ++n) {
    const PartDescription& d = parts[n];
    std::string s = "  " + quoted(d.number) + ": {\"name\": " + quoted(d.name) +
                    ", \"category\": " + quoted(d.category) + ", \"technicalCategory\": " + quoted(d.type) +
                    ", \"hide\": " + (d.hide ? "true" : "false") + ", \"sets\": [";
    for (std::size_t i = 0; i < d.sets.size(); ++i) s += (i ? ", " : "") + quoted(d.sets[i]);
    s += "], \"presets\": [";
    for (std::size_t i = 0; i < d.presets.size(); ++i) s += (i ? ", " : "") + number(d.presets[i]);
    s += "], \"d\": [";
    // Box "d" is the size unchanged. Other types turn the origin like a cell: origin 1 1 -0.5
    // becomes [-1, 1, 0.5].
    if (isBoxType(d.type)) s += number(d.size[0]) + ", " + number(d.size[1]) + ", " + number(d.size[2]);
    else  // the origin seen from the anchor, turned back to rotation 0
      s += number(-d.origin[0]) + ", " + number(d.origin[1]) + ", " + number(-d.origin[2]);
    s += "]";
    // std::map iterates in name order, so lists come out as aa, av, pa, pv, studs, tubes, with
    // "brickMode" before "default", whatever order the description used.
    for (const auto& [list, variants] : d.lists) {
      s += ",\n    " + quoted(list) + ": {";
      bool first = true;
      for (const auto& [variant, cellList] : variants) {
        s += (first ? "" : ", ") + quoted(variant) + ": " + points(cellList);
        first = false;
      }
      s += "}";
    }
    if (d.hasSv) s += ",\n    \"sv\": " + points(d.sv);
    if (d.hasSl) s += ", \"sl\": " + number(d.sl);
    if (d.hasSs) s += ", \"ss\": " + number(d.ss);
    s += "}";
    // The comma goes only between records, so the object has no trailing comma.
    out += s + (n + 1 < parts.size() ? ",\n" : "\n");
  }
  return out + "}\n";
}

}  // namespace partcat
