/*
 * Reads and writes the preferences text as lines known by their position. Block 1 is a static
 * table of FixedLine entries, each pairing a kind with write and read lambdas over a Store member
 * pointer, so one table fixes the line order in both directions. Block 2 walks the catalogues' set
 * flags through forEachFlag, and block 3 the store's mchArr literals. Block 4 holds prefixed lines
 * matched by their prefix. Reading stops at the first bad line of blocks 1 to 3, and readPrefsText
 * then resets values the settings pages refuse, whether or not the reading finished.
 */
#include "frontend/core/prefs.h"

#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

#include "frontend/core/advanced_settings.h"
#include "frontend/core/file_ops.h"
#include "frontend/core/generation_settings.h"
#include "frontend/core/selection.h"

namespace kelvaro::frontend {

namespace {

// What a fixed line may hold.
enum class Kind { flag, whole, number };

// One fixed line of block 1: its kind and the setting it reads and writes.
struct FixedLine {
  // Chooses which literals fits accepts for the line before read is called.
  Kind kind;
  std::function<std::string(const Store&)> write;
  std::function<void(Store&, const Literal&)> read;
};

// a flag is written "1" or "0"
FixedLine flagLine(bool Store::*member) {
  // Reading sets the member only for exactly 1, after fits has already limited the value to 0, 1,
  // True or False.
  return {Kind::flag, [member](const Store& s) { return std::string(s.*member ? "1" : "0"); },
          [member](Store& s, const Literal& v) { s.*member = v.whole == 1; }};
}

template <class T>
FixedLine wholeLine(T Store::*member) {
  // fits admits only whole literals for such a line, so True, False and reals are refused, and the
  // value is cast to the member's type T.
  return {Kind::whole, [member](const Store& s) { return std::to_string(s.*member); },
          [member](Store& s, const Literal& v) { s.*member = static_cast<T>(v.whole); }};
}

FixedLine numberLine(Num Store::*member) {
  return {Kind::number, [member](const Store& s) { return (s.*member).text(); },
          [member](Store& s, const Literal& v) {
            // A whole literal stays a whole Num, written back as digits, and a real stays real,
            // written by doubleText. So "90" and "90.0" each survive a round trip unchanged.
            s.*member = v.kind == Literal::Kind::real ? Num::real(v.real) : Num::whole(v.whole);
          }};
}

const std::vector<FixedLine>& block1() {
  // Built once on first use. Entry order is block 1's line order for both prefsText and
  // readPrefsLines, so inserting or moving an entry shifts every later line of the file.
  static const std::vector<FixedLine> lines = {
      flagLine(&Store::shellOnly),
      flagLine(&Store::objScale),
      numberLine(&Store::objScaleFactor),
      flagLine(&Store::tileSurface),
      flagLine(&Store::cheapest),
      flagLine(&Store::connectivity),
      wholeLine(&Store::connectivityIterations),
      wholeLine(&Store::connectivityChunks),
      flagLine(&Store::cullVoid),
      flagLine(&Store::maxHeightMode),
      flagLine(&Store::instructions),
      wholeLine(&Store::partsPerStep),
      wholeLine(&Store::neutralColor),
      flagLine(&Store::doColorPreSmooth),
      wholeLine(&Store::colorSmoothRadius),
      flagLine(&Store::colorValidate),
      numberLine(&Store::priceCap),
      flagLine(&Store::limitPricePerVolume),
      numberLine(&Store::pricePerVolume),
      wholeLine(&Store::ignorePricePerVolumeThreshold),
      wholeLine(&Store::cullPasses),
      flagLine(&Store::brickMode),
      wholeLine(&Store::pgenerationPreset),
      wholeLine(&Store::generationPreset),
      wholeLine(&Store::desiredMaxDimension),
      flagLine(&Store::doVoid),
      wholeLine(&Store::voidX),
      wholeLine(&Store::voidY),
      wholeLine(&Store::voidZ),
      flagLine(&Store::doSupportGrid),
      wholeLine(&Store::supportGrid),
      numberLine(&Store::rxM),
      numberLine(&Store::ryM),
      numberLine(&Store::rzM),
      flagLine(&Store::doFRColor),
      numberLine(&Store::mwidth),
      flagLine(&Store::doUpsideDown),
      flagLine(&Store::doneAspec),
  };
  return lines;
}

bool fits(Kind kind, const Literal& v) {
  switch (kind) {
    // isWhole counts flag literals, so 0, 1, True and False all pass.
    case Kind::flag: return v.isWhole() && (v.whole == 0 || v.whole == 1);
    case Kind::whole: return v.kind == Literal::Kind::whole;
    case Kind::number:
      // Whole numbers or finite reals only; a non-finite real is refused.
      return v.kind == Literal::Kind::whole || (v.kind == Literal::Kind::real && std::isfinite(v.real));
  }
  return false;
}

bool isWholeList(const Literal& v, std::size_t count) {
  // For cm4 this means exactly four whole items, as in "[0, 0, 2, 2]".
  if (v.kind != Literal::Kind::list || v.items.size() != count) return false;
  for (const auto& item : v.items)
    if (item.kind != Literal::Kind::whole) return false;
  return true;
}

bool isPairList(const Literal& v) {
  // An empty list passes, since the loop has no item to check.
  if (v.kind != Literal::Kind::list) return false;
  for (const auto& item : v.items)
    if (!isWholeList(item, 2)) return false;
  return true;
}

// the set-flag runs of block 2: (catalogue member, set) in file order
template <class F>
void forEachFlag(Catalogs& cat, F f) {
  // Reading and writing share this walk, so its order is the file order: standard parts, mosaic
  // parts, standard colours, then mosaic colours. The sizes of the four sets decide how many lines
  // block 2 has.
  for (std::size_t k : cat.partSet(SetId::standard)) f(cat.parts[k].sets.flag(SetId::standard));
  for (std::size_t k : cat.partSet(SetId::mosaic)) f(cat.parts[k].sets.flag(SetId::mosaic));
  for (std::size_t k : cat.colorSet(SetId::standard)) f(cat.colors[k].sets.flag(SetId::standard));
  for (std::size_t k : cat.colorSet(SetId::mosaic)) f(cat.colors[k].sets.flag(SetId::mosaic));
}

// a remembered path, or its fallback while unset; a path holding a line break is not written
std::string pathLine(const char* prefix, const PathSetting& remembered, const std::string& fallback) {
  const std::string& path = remembered.set() ? remembered.path : fallback;
  bool breaks = path.find_first_of("\r\n") != std::string::npos;
  // A line break in the path would split it over two lines and shift every later line, so only the
  // prefix is written.
  return std::string(prefix) + (breaks ? std::string() : path);
}

class LineReader {
 public:
  explicit LineReader(const std::string& text) : text_(text) {}
  // the next line without its line break; false at the end of the text
  bool next(std::string& line) {
    // A text ending in "\n" yields no empty last line, since pos_ then equals the size.
    if (pos_ >= text_.size()) return false;
    std::size_t nl = text_.find('\n', pos_);
    std::size_t end = nl == std::string::npos ? text_.size() : nl;
    line = text_.substr(pos_, end - pos_);
    // Dropping a trailing carriage return makes CRLF files read the same as LF files.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos_ = nl == std::string::npos ? text_.size() : nl + 1;
    return true;
  }

 private:
  // Only a reference is held, so the text must outlive the reader.
  const std::string& text_;
  std::size_t pos_ = 0;
};

}  // namespace

std::string literalText(const Literal& v) {
  switch (v.kind) {
    case Literal::Kind::whole: return std::to_string(v.whole);
    case Literal::Kind::real: return doubleText(v.real);
    case Literal::Kind::flag: return v.whole ? "True" : "False";
    case Literal::Kind::text:
      // Single quotes are used unless the text holds one; then double quotes are used.
      return (v.text.find('\'') == std::string::npos ? "'" + v.text + "'" : "\"" + v.text + "\"");
    case Literal::Kind::list: {
      std::string out = "[";
      for (std::size_t k = 0; k < v.items.size(); ++k) {
        if (k) out += ", ";
        out += literalText(v.items[k]);
      }
      return out + "]";
    }
  }
  return {};
}

std::string prefsText(const Store& store, const Catalogs& catalogs) {
  std::string out;
  auto line = [&](const std::string& text) {
    out += text;
    out += '\n';
  };
  for (const auto& fixed : block1()) line(fixed.write(store));
  // The cast only satisfies forEachFlag's non-const parameter; this lambda only reads each flag.
  forEachFlag(const_cast<Catalogs&>(catalogs), [&](bool& flag) { line(flag ? "1" : "0"); });
  // Each kept literal is written in its own kind, so True stays "True" and 1 stays "1".
  for (const auto& flag : store.mchArr) line(literalText(flag));
  line(pathLine("s", store.filePathS, store.filePath));
  line(pathLine("m", store.filePathM, store.mosaicFile));
  line(pathLine("fr", store.filePathFR, store.studioFile));
  line(pathLine("im", store.filePathIMG, store.textureFile));
  line("is" + std::to_string(store.isp));
  line("fs" + std::to_string(store.fsp));
  line("gs" + std::to_string(store.gsp));
  line("ds" + std::to_string(store.dsp));
  line("cm1" + literalText(store.m1));
  line("cm2" + literalText(store.m2));
  line("cm3" + literalText(store.m3));
  line("cm4" + literalText(store.m4));
  line("cm5" + literalText(store.m5));
  return out;
}

namespace {

// the lines over the store and the flags, as readPrefsText says
bool readPrefsLines(const std::string& text, Store& store, Catalogs& catalogs) {
  LineReader reader(text);
  std::string line;

  // blocks 1 to 3: a missing or bad line stops the reading
  for (const auto& fixed : block1()) {
    // Lines already read have been applied to the store, so a stop leaves it partly updated.
    if (!reader.next(line)) return false;
    auto v = parseLiteral(line);
    if (!v || !fits(fixed.kind, *v)) return false;
    fixed.read(store, *v);
  }
  bool ok = true;
  forEachFlag(catalogs, [&](bool& flag) {
    if (!ok) return;
    std::optional<Literal> v;
    // Short-circuiting parses only after a line was read, and checks fits only after the parse
    // succeeded.
    if (!reader.next(line) || !(v = parseLiteral(line)) || !fits(Kind::flag, *v)) {
      ok = false;
      return;
    }
    flag = v->whole == 1;
  });
  if (!ok) return false;
  for (auto& flag : store.mchArr) {
    if (!reader.next(line)) return false;
    auto v = parseLiteral(line);
    // Any whole or flag literal is kept with its kind, matching how block 3 is written.
    if (!v || !v->isWhole()) return false;
    flag = *v;
  }

  // block 4: each prefixed line on its own; a bad value is skipped
  auto starts = [&](const char* prefix) { return line.rfind(prefix, 0) == 0; };
  auto wholeAfter = [&](std::size_t n, std::int64_t& target) {
    auto v = parseLiteral(std::string_view(line).substr(n));
    if (v && v->kind == Literal::Kind::whole) target = v->whole;
  };
  auto literalAfter = [&](std::size_t n, Literal& target, auto check) {
    auto v = parseLiteral(std::string_view(line).substr(n));
    if (v && check(*v)) target = *v;
  };
  // At most 17 lines are read for the 13 written prefixes. A line matching no prefix is skipped
  // but still counts, and the end of the text ends the block without failing.
  for (int k = 0; k < 17; ++k) {
    if (!reader.next(line)) break;
    // Paths take the rest of the line as it stands, blanks included.
    if (starts("s")) store.filePathS.path = line.substr(1);
    else if (starts("m")) store.filePathM.path = line.substr(1);
    else if (starts("fr")) store.filePathFR.path = line.substr(2);
    else if (starts("im")) store.filePathIMG.path = line.substr(2);
    else if (starts("is")) wholeAfter(2, store.isp);
    else if (starts("fs")) wholeAfter(2, store.fsp);
    else if (starts("gs")) wholeAfter(2, store.gsp);
    else if (starts("ds")) wholeAfter(2, store.dsp);
    else if (starts("cm1")) literalAfter(3, store.m1, [](const Literal& v) { return v.kind == Literal::Kind::whole; });
    else if (starts("cm2")) literalAfter(3, store.m2, [](const Literal& v) { return v.kind == Literal::Kind::whole; });
    else if (starts("cm3")) literalAfter(3, store.m3, [](const Literal& v) { return fits(Kind::flag, v); });
    else if (starts("cm4")) literalAfter(3, store.m4, [](const Literal& v) { return isWholeList(v, 4); });
    else if (starts("cm5")) literalAfter(3, store.m5, [](const Literal& v) { return isPairList(v); });
  }
  // Block 4 never makes the reading fail.
  return true;
}

}  // namespace

bool readPrefsText(const std::string& text, Store& store, Catalogs& catalogs) {
  const bool whole = readPrefsLines(text, store, catalogs);
  // values a field of the settings pages refuses are not taken, however far the reading went,
  // nor a choice a selection page refuses
  resetRefusedGenerationValues(store);
  resetEmptyChoices(catalogs);
  resetRefusedAdvancedValues(store, catalogs);
  // Reports only whether blocks 1 to 3 were read whole; the resets above run either way.
  return whole;
}

bool readPrefs(const std::filesystem::path& assetDir, Store& store, Catalogs& catalogs) {
  std::string text;
  // Any read failure, a missing file included, returns false before the store is touched.
  if (!readWholeFile(assetDir / prefsFileName, text).ok()) return false;
  return readPrefsText(text, store, catalogs);
}

void prefsWrite(const std::filesystem::path& assetDir, const Store& store, const Catalogs& catalogs) {
  FileStatus st = writeFileSafely(assetDir / prefsFileName, prefsText(store, catalogs));
  // The message from writeFileSafely becomes the exception text.
  if (!st.ok()) throw std::runtime_error(st.error);
}

}  // namespace kelvaro::frontend
