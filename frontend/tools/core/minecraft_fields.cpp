/*
 * Moves the converter page's settings between their text fields and the store's `m1` to `m5`
 * literals. `minecraftFieldTexts` formats the stored values for display, `readMinecraftFields`
 * parses the texts back into the store and keeps every field that reads, and `minecraftRequest`
 * turns the stored values into a conversion request, throwing MinecraftError on a value of the
 * wrong kind. In all three, `m3` equal to 1 selects rectangle mode.
 */
#include "frontend/tools/core/minecraft_fields.h"

#include <optional>

#include "frontend/core/literal.h"

namespace kelvaro::frontend {

namespace {

bool isWholeNumber(const Literal& v) { return v.kind == Literal::Kind::whole; }

bool isPair(const Literal& v) {
  return v.kind == Literal::Kind::list && v.items.size() == 2 && isWholeNumber(v.items[0]) && isWholeNumber(v.items[1]);
}

bool isPairList(const Literal& v) {
  if (v.kind != Literal::Kind::list) return false;
  for (const Literal& p : v.items)
    if (!isPair(p)) return false;
  return true;
}

bool isCorners(const Literal& v) {
  if (v.kind != Literal::Kind::list || v.items.size() != 4) return false;
  for (const Literal& c : v.items)
    if (!isWholeNumber(c)) return false;
  return true;
}

// A text whose literal is of any other kind than whole is refused.
std::optional<Literal> wholeNumber(const std::string& text) {
  auto v = parseLiteral(text);
  if (!v || !isWholeNumber(*v)) return std::nullopt;
  return v;
}

// the first four comma-separated pieces, when each is a whole number
std::optional<Literal> readCorners(const std::string& text) {
  Literal corners;
  corners.kind = Literal::Kind::list;
  std::size_t start = 0;
  for (int k = 0; k < 4; ++k) {
    const std::size_t comma = text.find(',', start);
    // Each of the first three pieces needs a comma after it. The fourth runs to the next comma or
    // the end, so "0, 0, 2, 2, 9" reads as 0, 0, 2, 2 and "0, 0, 2" is refused.
    if (comma == std::string::npos && k < 3) return std::nullopt;
    auto v = wholeNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!v) return std::nullopt;
    corners.items.push_back(*v);
    start = comma == std::string::npos ? text.size() : comma + 1;
  }
  return corners;
}

std::optional<Literal> readChunkList(const std::string& text) {
  // The brackets make "[0, 0], [1, 0]" a list of two pairs. An empty text gives an empty list,
  // which isPairList accepts.
  auto v = parseLiteral("[" + text + "]");
  if (!v || !isPairList(*v)) return std::nullopt;
  return v;
}

bool blank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

std::string join(const Literal& list, bool bracketPairs) {
  std::string out;
  for (std::size_t k = 0; k < list.items.size(); ++k) {
    if (k) out += ", ";
    const Literal& item = list.items[k];
    // Items that are neither a pair nor whole are skipped, though their ", " separator is still
    // written.
    if (bracketPairs && isPair(item)) {
      out += '[';
      out += std::to_string(item.items[0].whole);
      out += ", ";
      out += std::to_string(item.items[1].whole);
      out += ']';
    } else if (isWholeNumber(item)) {
      out += std::to_string(item.whole);
    }
  }
  return out;
}

long long storedWhole(const Literal& v, const char* what) {
  if (!v.isWhole()) throw MinecraftError(std::string("The stored ") + what + " is not a whole number.");
  return v.whole;
}

}  // namespace

MinecraftFields minecraftFieldTexts(const Store& store) {
  MinecraftFields f;
  f.yStart = isWholeNumber(store.m1) ? std::to_string(store.m1.whole) : "";
  f.yStop = isWholeNumber(store.m2) ? std::to_string(store.m2.whole) : "";
  if (store.m3.isWhole() && store.m3.whole == 1) {
    if (isCorners(store.m4)) f.corners = join(store.m4, false);
  } else if (isPairList(store.m5)) {
    f.chunkList = join(store.m5, true);
  }
  return f;
}

MinecraftFieldsRead readMinecraftFields(Store& store, const MinecraftFields& fields) {
  MinecraftFieldsRead read;
  const auto fail = [&](MinecraftField field, const char* message) {
    // Only the first failure in order (Y Start, Y Stop, then the mode's field) is reported.
    if (!read.error.empty()) return;
    read.error = message;
    read.field = field;
  };
  if (auto v = wholeNumber(fields.yStart)) store.m1 = *v;
  else fail(MinecraftField::yStart, "Y Start must be a whole number.");
  if (auto v = wholeNumber(fields.yStop)) store.m2 = *v;
  else fail(MinecraftField::yStop, "Y Stop must be a whole number.");

  const bool rectangle = store.m3.isWhole() && store.m3.whole == 1;
  const auto corners = readCorners(fields.corners);
  const auto chunks = readChunkList(fields.chunkList);
  if (corners) store.m4 = *corners;
  // In rectangle mode an empty chunk list, which reads as an empty list, leaves the stored list as
  // it was.
  if (chunks && (!rectangle || !blank(fields.chunkList))) store.m5 = *chunks;
  // Only the field of the mode in force can fail; the other is stored only when it reads.
  if (rectangle && !corners)
    fail(MinecraftField::corners, "The rectangle corners must be four whole numbers, such as 0, 0, 2, 2.");
  if (!rectangle && !chunks)
    fail(MinecraftField::chunkList,
         "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0].");
  return read;
}

MinecraftRequest minecraftRequest(const Store& store, const std::filesystem::path& home) {
  MinecraftRequest r;
  r.regionFile = home / store.mcfile;
  r.blockFolder = home / "MC Assets" / "Blocks";
  r.outputFolder = home;
  r.yStart = storedWhole(store.m1, "Y Start");
  r.yStop = storedWhole(store.m2, "Y Stop");
  // Throws when `m3` is not whole; any whole value other than 1 means chunk-list mode.
  r.rectangle = storedWhole(store.m3, "rectangle mode") == 1;
  if (r.rectangle) {
    if (!isCorners(store.m4)) throw MinecraftError("The stored rectangle corners are not four whole numbers.");
    for (std::size_t k = 0; k < 4; ++k) r.corners[k] = store.m4.items[k].whole;
  } else {
    if (!isPairList(store.m5)) throw MinecraftError("The stored chunk list is not a list of pairs of whole numbers.");
    // Clears the default pair {0, 0} so only stored pairs are requested; an empty stored list
    // stays empty.
    r.chunks.clear();
    for (const Literal& p : store.m5.items) r.chunks.push_back({p.items[0].whole, p.items[1].whole});
  }
  return r;
}

}  // namespace kelvaro::frontend
