/*
 * Reads a chunk's NBT tree just far enough to collect, for each compound in the root's "sections"
 * list that holds "block_states", its palette names and its packed "data" array. A Cursor walks
 * the bytes once, front to back. The skip functions step over payloads the reader does not need,
 * and the read functions consume the few entries it does, so each entry's payload is consumed
 * before the next tag byte is read. Depth is passed down by hand and checked on nested payloads.
 * Every returned view points into the chunk bytes, which must outlive the returned sections.
 */
#include "frontend/tools/core/minecraft_nbt.h"

#include <string>

#include "frontend/tools/core/minecraft_region.h"

namespace kelvaro::frontend {

namespace {

// Tag ids as they appear before each named entry and as the element type of a list; skipPayload
// refuses any id above tagLongArray.
enum TagType : std::uint8_t {
  tagEnd = 0,
  tagByte = 1,
  tagShort = 2,
  tagInt = 3,
  tagLong = 4,
  tagFloat = 5,
  tagDouble = 6,
  tagByteArray = 7,
  tagString = 8,
  tagList = 9,
  tagCompound = 10,
  tagIntArray = 11,
  tagLongArray = 12,
};

// payload size of the fixed-size types, 0 for the others
constexpr std::size_t fixedSize(std::uint8_t type) {
  switch (type) {
    case tagByte: return 1;
    case tagShort: return 2;
    case tagInt:
    case tagFloat: return 4;
    case tagLong:
    case tagDouble: return 8;
    default: return 0;
  }
}

// A checked reader over the chunk bytes; every read that would pass the end fails.
class Cursor {
 public:
  explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Every error names the cursor's position at the moment the fault is found; the throw leaves
  // pos_ unchanged.
  [[noreturn]] void fail(const std::string& what) const {
    throw MinecraftError("holds damaged data: " + what + " at byte " + std::to_string(pos_) + ".");
  }
  // Cannot underflow: each advance of pos_ is checked against the remaining bytes first, so pos_
  // stays at most bytes_.size().
  std::size_t remaining() const { return bytes_.size() - pos_; }
  std::uint8_t u8() {
    need(1, "a tag");
    return bytes_[pos_++];
  }
  std::uint16_t u16() {
    need(2, "a length");
    // Big-endian, like every number in this format: bytes 0x01 0x02 give 258.
    const std::uint16_t v = static_cast<std::uint16_t>((bytes_[pos_] << 8) | bytes_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  // a signed 32-bit count, refused when negative
  std::size_t count() {
    need(4, "a count");
    // The count is read as unsigned and its sign bit is tested, so 0xFFFFFFFF (-1 as a signed
    // count) fails instead of becoming a huge size; the largest count accepted is 2147483647.
    const std::uint32_t v = (std::uint32_t{bytes_[pos_]} << 24) | (std::uint32_t{bytes_[pos_ + 1]} << 16) |
                            (std::uint32_t{bytes_[pos_ + 2]} << 8) | bytes_[pos_ + 3];
    if (v & 0x80000000u) fail("a negative count");
    pos_ += 4;
    return v;
  }
  std::string_view text() {
    // A 16-bit byte length, then that many bytes; the view points into the chunk bytes, and
    // nothing checks their encoding.
    const std::size_t n = u16();
    need(n, "a text");
    std::string_view t(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return t;
  }
  std::span<const std::uint8_t> take(std::size_t n, const char* what) {
    need(n, what);
    auto s = bytes_.subspan(pos_, n);
    pos_ += n;
    return s;
  }
  // n elements of `size` bytes each
  void skipElements(std::size_t n, std::size_t size, const char* what) {
    // The bound is tested by division, not by forming n * size, so a count near 2^31 with 8-byte
    // elements cannot overflow before the comparison; n = 0 always passes.
    if (size != 0 && n > remaining() / size) fail(std::string(what) + " that runs past the end");
    pos_ += n * size;
  }

 private:
  void need(std::size_t n, const char* what) const {
    if (n > remaining()) fail(std::string(what) + " that runs past the end");
  }

  std::span<const std::uint8_t> bytes_;
  std::size_t pos_ = 0;
};

void skipPayload(Cursor& in, std::uint8_t type, int depth);

// Walks the entries of a compound up to its end tag; `entry(type, key)` reads or skips each
// entry's payload.
template <class Entry>
void forEachEntry(Cursor& in, Entry&& entry) {
  // Entries carry no count: the loop runs until an end tag, and a missing end tag makes the u8
  // read fail at the end of the data.
  while (true) {
    const std::uint8_t type = in.u8();
    if (type == tagEnd) return;
    const std::string_view key = in.text();
    entry(type, key);
  }
}

// Depth counts nesting levels, with the root compound's entries at 1; failing above maxNbtDepth
// bounds the recursion of skipPayload through lists and compounds.
void checkDepth(const Cursor& in, int depth) {
  if (depth > maxNbtDepth) in.fail("nesting deeper than " + std::to_string(maxNbtDepth) + " levels");
}

void skipList(Cursor& in, int depth) {
  const std::uint8_t element = in.u8();
  const std::size_t n = in.count();
  // An empty list may declare end tags as its element type; a non-empty one cannot, since end tags
  // carry no payload.
  if (element == tagEnd) {
    if (n != 0) in.fail("a list of end tags");
    return;
  }
  if (element > tagLongArray) in.fail("a list of unknown tag type " + std::to_string(element));
  // Fixed-size elements are stepped over in one checked jump instead of n separate calls.
  if (const std::size_t size = fixedSize(element)) {
    in.skipElements(n, size, "a list");
    return;
  }
  // every element of the other types takes at least one byte, so the loop ends with the data
  for (std::size_t i = 0; i < n; ++i) skipPayload(in, element, depth + 1);
}

void skipCompound(Cursor& in, int depth) {
  forEachEntry(in, [&](std::uint8_t type, std::string_view) { skipPayload(in, type, depth + 1); });
}

// Each call consumes exactly one payload of the given type; nested lists and compounds recurse one
// level deeper.
void skipPayload(Cursor& in, std::uint8_t type, int depth) {
  checkDepth(in, depth);
  if (const std::size_t size = fixedSize(type)) {
    in.skipElements(1, size, "a number");
    return;
  }
  switch (type) {
    case tagByteArray: in.skipElements(in.count(), 1, "a byte array"); return;
    case tagString: in.text(); return;
    case tagList: skipList(in, depth); return;
    case tagCompound: skipCompound(in, depth); return;
    case tagIntArray: in.skipElements(in.count(), 4, "an int array"); return;
    case tagLongArray: in.skipElements(in.count(), 8, "a long array"); return;
    default: in.fail("unknown tag type " + std::to_string(type));
  }
}

// The header of a list of compounds: its length; false when the list has another element type.
bool compoundListHeader(Cursor& in, std::size_t& n) {
  // The count is read even when the element type is wrong, so a false result leaves the cursor
  // after the header; both callers fail at once in that case.
  const std::uint8_t element = in.u8();
  n = in.count();
  if (element == tagCompound) return true;
  // An empty list written with the end tag as its element type counts as an empty list of
  // compounds.
  if (element == tagEnd && n == 0) return true;
  return false;
}

// One palette entry: its "Name"; other entries (the block's properties) are skipped.
std::string_view readPaletteEntry(Cursor& in, int depth) {
  checkDepth(in, depth);
  // Only the first string named "Name" is kept; a later duplicate, or a "Name" of another type, is
  // skipped like any property.
  bool found = false;
  std::string_view name;
  forEachEntry(in, [&](std::uint8_t type, std::string_view key) {
    if (type == tagString && key == "Name" && !found) {
      name = in.text();
      found = true;
    } else {
      skipPayload(in, type, depth + 1);
    }
  });
  if (!found) in.fail("a palette entry without a name");
  return name;
}

void readBlockStates(Cursor& in, SectionStates& section, int depth) {
  checkDepth(in, depth);
  bool paletteSeen = false;
  forEachEntry(in, [&](std::uint8_t type, std::string_view key) {
    // Only the first "palette" list is read; a second one falls through to skipPayload.
    if (type == tagList && key == "palette" && !paletteSeen) {
      paletteSeen = true;
      std::size_t n = 0;
      if (!compoundListHeader(in, n)) in.fail("a palette that is not a list of compounds");
      // The count is bounded before reserve, so a forged count cannot request a huge allocation.
      if (n > maxPaletteNames) in.fail("a palette of " + std::to_string(n) + " names, more than a section has blocks");
      section.palette.reserve(n);
      // Palette compounds sit at depth + 2: the list is one level below the block-states entries,
      // and its elements one more.
      for (std::size_t i = 0; i < n; ++i) section.palette.push_back(readPaletteEntry(in, depth + 2));
    } else if (type == tagLongArray && key == "data" && !section.hasData) {
      const std::size_t n = in.count();
      // The product n * 8 is formed only after n is known to fit in the remaining bytes, so it
      // cannot overflow; the array is kept as a view and is not unpacked here.
      if (n > in.remaining() / 8) in.fail("an index array that runs past the end");
      section.data = in.take(n * 8, "an index array");
      section.hasData = true;
    } else {
      skipPayload(in, type, depth + 1);
    }
  });
}

// One compound of the "sections" list; false when it has no block states.
bool readSection(Cursor& in, SectionStates& section) {
  bool hasStates = false;
  forEachEntry(in, [&](std::uint8_t type, std::string_view key) {
    if (type == tagCompound && key == "block_states" && !hasStates) {
      hasStates = true;
      // Depth 3 here: root entries are at 1, the compounds of the sections list at 2, and their
      // entries at 3.
      readBlockStates(in, section, 3);
    } else {
      skipPayload(in, type, 3);
    }
  });
  return hasStates;
}

}  // namespace

std::vector<SectionStates> readChunkSections(std::span<const std::uint8_t> chunk) {
  Cursor in(chunk);
  // The root is a single named compound; its name is read and ignored.
  if (in.u8() != tagCompound) in.fail("a root that is not a compound");
  in.text();
  std::vector<SectionStates> sections;
  while (true) {
    const std::uint8_t type = in.u8();
    if (type == tagEnd) break;
    const std::string_view key = in.text();
    // Every root entry other than a list named "sections" is skipped whole, including a "sections"
    // entry of another type.
    if (type != tagList || key != "sections") {
      skipPayload(in, type, 1);
      continue;
    }
    std::size_t n = 0;
    if (!compoundListHeader(in, n)) in.fail("a sections list that is not a list of compounds");
    for (std::size_t i = 0; i < n; ++i) {
      SectionStates section;
      // listIndex keeps the position in the list, so it still counts sections that are dropped
      // below for lacking block states.
      section.listIndex = static_cast<int>(i);
      if (readSection(in, section)) sections.push_back(std::move(section));
    }
    // Returns as soon as the first "sections" list has been read; the root entries after it are
    // never parsed.
    return sections;
  }
  // Reached only when the root's end tag comes before any "sections" list.
  throw MinecraftError("holds no \"sections\" list (chunks saved by game versions before 1.18 are not read).");
}

}  // namespace kelvaro::frontend
