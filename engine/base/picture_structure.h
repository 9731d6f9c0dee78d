#pragma once
// What a picture file's own structure says, from its bytes alone: its format, and whether it holds
// the whole picture. Decoders take some pictures that were cut short (a download that broke off)
// as whole and fill what is missing with one colour, so the structure of PNG, JPEG, GIF and BMP
// files is walked to its end, and a file that ends before it is refused. The engine and the
// desktop program both judge pictures by it; it needs nothing but the standard library.
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kelvaro {

enum class PictureFormat { png, jpeg, gif, bmp, other };

namespace picture_structure {

using Bytes = std::string_view;

inline std::uint32_t byteAt(Bytes b, std::size_t at) { return static_cast<unsigned char>(b[at]); }
inline std::uint32_t bigEndian16(Bytes b, std::size_t at) { return byteAt(b, at) << 8 | byteAt(b, at + 1); }
inline std::uint32_t bigEndian32(Bytes b, std::size_t at) { return bigEndian16(b, at) << 16 | bigEndian16(b, at + 2); }
inline std::uint32_t littleEndian16(Bytes b, std::size_t at) { return byteAt(b, at) | byteAt(b, at + 1) << 8; }
inline std::uint32_t littleEndian32(Bytes b, std::size_t at) {
  return littleEndian16(b, at) | littleEndian16(b, at + 2) << 16;
}

inline constexpr Bytes pngSignature("\x89PNG\r\n\x1a\n", 8);

// chunks of length, type, data and checksum, up to the end chunk "IEND"
inline bool wholePng(Bytes b) {
  std::size_t pos = pngSignature.size();
  while (pos + 8 <= b.size()) {
    const std::uint64_t chunk = 12 + std::uint64_t{bigEndian32(b, pos)};
    if (chunk > b.size() - pos) return false;
    if (b.substr(pos + 4, 4) == "IEND") return true;
    pos += static_cast<std::size_t>(chunk);
  }
  return false;
}

// Segments, each after a marker (0xFF and a code) with its length, up to the end-of-picture
// marker; a scan's entropy-coded data runs to the next marker, where a 0xFF followed by 0 is a
// data byte and one followed by a restart code belongs to the scan. Bytes between segments that
// are no marker are passed over, as decoders do.
inline bool wholeJpeg(Bytes b) {
  const std::size_t n = b.size();
  std::size_t pos = 2;
  auto isRestart = [](std::uint32_t code) { return code >= 0xD0 && code <= 0xD7; };
  for (;;) {
    while (pos < n && byteAt(b, pos) != 0xFF) ++pos;
    while (pos < n && byteAt(b, pos) == 0xFF) ++pos;
    if (pos >= n) return false;
    const std::uint32_t code = byteAt(b, pos++);
    if (code == 0xD9) return true;
    if (code == 0x01 || code == 0xD8 || isRestart(code)) continue;  // markers without a segment
    if (pos + 2 > n) return false;
    const std::size_t length = bigEndian16(b, pos);
    if (length < 2 || length > n - pos) return false;
    pos += length;
    if (code != 0xDA) continue;
    for (;;) {
      const void* mark = std::memchr(b.data() + pos, 0xFF, n - pos);
      if (!mark) return false;
      pos = static_cast<std::size_t>(static_cast<const char*>(mark) - b.data());
      if (pos + 1 >= n) return false;
      const std::uint32_t next = byteAt(b, pos + 1);
      if (next != 0x00 && !isRestart(next)) break;
      pos += 2;
    }
  }
}

// the header and its colour table, then extensions and pictures, each ending with an empty
// sub-block, up to the trailer 0x3B
inline bool wholeGif(Bytes b) {
  const std::size_t n = b.size();
  if (n < 13) return false;
  auto colourTable = [&](std::uint32_t packed) { return (packed & 0x80) ? std::size_t{3} << ((packed & 7) + 1) : 0; };
  std::size_t pos = 13 + colourTable(byteAt(b, 10));
  auto subBlocks = [&] {
    for (;;) {
      if (pos >= n) return false;
      const std::size_t size = byteAt(b, pos++);
      if (size == 0) return true;
      pos += size;
    }
  };
  for (;;) {
    if (pos >= n) return false;
    const std::uint32_t block = byteAt(b, pos++);
    if (block == 0x3B) return true;
    if (block == 0x21) {
      if (++pos > n || !subBlocks()) return false;  // the extension's label, then its data
    } else if (block == 0x2C) {
      if (pos + 9 > n) return false;
      const std::uint32_t packed = byteAt(b, pos + 8);
      pos += 9 + colourTable(packed) + 1;  // the picture's place, size and colour table, its code size
      if (!subBlocks()) return false;
    } else {
      return false;  // no block begins so: the file is damaged
    }
  }
}

// run-length codes: a count and a value, or 0 and an escape (end of line, end of bitmap, a move,
// or a run of literal pixels padded to an even length)
inline bool wholeBmpRuns(Bytes b, std::size_t pos, bool fourBit) {
  const std::size_t n = b.size();
  for (;;) {
    if (pos + 2 > n) return false;
    const std::uint32_t count = byteAt(b, pos), value = byteAt(b, pos + 1);
    pos += 2;
    if (count > 0 || value == 0) continue;
    if (value == 1) return true;
    if (value == 2) {
      pos += 2;
      continue;
    }
    const std::size_t literal = fourBit ? (value + 1) / 2 : value;
    pos += (literal + 1) & ~std::size_t{1};
  }
}

inline bool wholeBmp(Bytes b) {
  const std::size_t n = b.size();
  if (n < 26) return false;
  const std::uint64_t pixelsAt = littleEndian32(b, 10), header = littleEndian32(b, 14);
  std::uint64_t width = 0, height = 0, bits = 0, compression = 0;
  if (header == 12) {
    width = littleEndian16(b, 18);
    height = littleEndian16(b, 20);
    bits = littleEndian16(b, 24);
  } else if (header >= 40) {
    if (n < 14 + 40) return false;
    // the height is negative for rows stored from the top
    width = littleEndian32(b, 18);
    const auto signedHeight = static_cast<std::int32_t>(littleEndian32(b, 22));
    height = static_cast<std::uint64_t>(signedHeight < 0 ? -std::int64_t{signedHeight} : std::int64_t{signedHeight});
    bits = littleEndian16(b, 28);
    compression = littleEndian32(b, 30);
  } else {
    return true;  // a header the decoder judges
  }
  if (pixelsAt > n) return false;
  if (compression == 1 || compression == 2)
    return wholeBmpRuns(b, static_cast<std::size_t>(pixelsAt), compression == 2);
  if (compression != 0 && compression != 3 && compression != 6) return true;
  // rows of whole 32-bit words
  const std::uint64_t row = (width * bits + 31) / 32 * 4;
  return row == 0 || height <= (n - pixelsAt) / row;
}

}  // namespace picture_structure

// The format the file's first bytes name.
inline PictureFormat pictureFormat(std::string_view bytes) {
  if (bytes.starts_with(picture_structure::pngSignature)) return PictureFormat::png;
  if (bytes.starts_with("\xFF\xD8\xFF")) return PictureFormat::jpeg;
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) return PictureFormat::gif;
  if (bytes.starts_with("BM")) return PictureFormat::bmp;
  return PictureFormat::other;
}

// False when the structure of a PNG, JPEG, GIF or BMP file ends before the file does:
// - PNG: every chunk, with its checksum, up to the end chunk;
// - JPEG: every segment and scan up to the end-of-picture marker;
// - GIF: every block up to the trailer;
// - BMP: the pixel rows the header declares or, run-length encoded, the codes up to the end of
//   the bitmap.
// True for the other formats, which their decoder judges.
inline bool holdsWholePicture(std::string_view bytes) {
  switch (pictureFormat(bytes)) {
    case PictureFormat::png: return picture_structure::wholePng(bytes);
    case PictureFormat::jpeg: return picture_structure::wholeJpeg(bytes);
    case PictureFormat::gif: return picture_structure::wholeGif(bytes);
    case PictureFormat::bmp: return picture_structure::wholeBmp(bytes);
    case PictureFormat::other: break;
  }
  return true;
}

}  // namespace kelvaro
