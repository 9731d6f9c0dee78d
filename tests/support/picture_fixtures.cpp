/*
 * Builds picture fixtures for the tests. 8-bit PNG and JPEG files come from stb_image_write fed
 * flattened RGBA bytes. 16-bit and palette PNGs are assembled by hand: the signature, IHDR, any
 * extra chunks, one IDAT of stored deflate blocks and IEND, each chunk closed by its CRC-32. GIFs
 * carry a four-colour global table and an LZW stream made only of literal codes. writeBytes and
 * readBytes move the resulting strings to and from disk.
 */
#include "support/picture_fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace kelvaro::testing {

namespace {

// Concatenates channels pixel by pixel, so w * h pixels give 4 * w * h bytes in row order, which
// matches the w * 4 stride passed to stb.
std::vector<std::uint8_t> flatten(const std::vector<Rgba8>& px) {
  std::vector<std::uint8_t> bytes;
  for (const auto& p : px) bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// Bitwise CRC-32 with the initial and final inversion PNG requires; 0u - (crc & 1) is all ones
// only when the low bit is set, so the polynomial is xored in just then.
std::uint32_t crc32(const std::string& data) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : data) {
    crc ^= ch;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// Adler-32 for the zlib trailer: a starts at 1, both sums stay below 65521, and b fills the high
// half.
std::uint32_t adler32(const std::string& data) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char ch : data) {
    a = (a + ch) % 65521;
    b = (b + a) % 65521;
  }
  return (b << 16) | a;
}

void be32(std::string& out, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>((v >> s) & 0xFF));
}
void le16(std::string& out, unsigned v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// The length counts the data only, but the CRC covers type plus data, which is why body is built
// before the CRC is taken.
void chunk(std::string& png, const char* type, const std::string& data) {
  be32(png, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  png += body;
  be32(png, crc32(body));
}

// zlib stream of stored (uncompressed) deflate blocks
std::string zlibStored(const std::string& raw) {
  // Stored blocks hold at most 65535 bytes each, with LEN and its ones' complement little-endian;
  // 70000 raw bytes give a block of 65535 and then a final one of 4465. The do-while still writes
  // one final empty block for empty input.
  std::string z = "\x78\x01";
  std::size_t pos = 0;
  do {
    std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    bool last = pos + n == raw.size();
    z.push_back(last ? '\x01' : '\x00');
    le16(z, static_cast<unsigned>(n));
    le16(z, static_cast<unsigned>(~n & 0xFFFF));
    z += raw.substr(pos, n);
    pos += n;
  } while (pos < raw.size());
  be32(z, adler32(raw));
  return z;
}

// Compression, filter and interlace are all zero; extra chunks such as PLTE and tRNS go between
// IHDR and IDAT.
std::string pngBytes(int w, int h, int depth, int colourType, const std::string& rows,
                     const std::vector<std::pair<const char*, std::string>>& extra) {
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, static_cast<std::uint32_t>(w));
  be32(ihdr, static_cast<std::uint32_t>(h));
  ihdr.push_back(static_cast<char>(depth));
  ihdr.push_back(static_cast<char>(colourType));
  ihdr += std::string("\0\0\0", 3);
  chunk(png, "IHDR", ihdr);
  for (const auto& [type, data] : extra) chunk(png, type, data);
  chunk(png, "IDAT", zlibStored(rows));
  chunk(png, "IEND", "");
  return png;
}

}  // namespace

void writePng8(const std::filesystem::path& path, int w, int h, const std::vector<Rgba8>& px) {
  auto bytes = flatten(px);
  if (!stbi_write_png(path.string().c_str(), w, h, 4, bytes.data(), w * 4))
    throw std::runtime_error("cannot write " + path.string());
}

void writeJpg(const std::filesystem::path& path, int w, int h, const std::vector<Rgba8>& px, int quality) {
  auto bytes = flatten(px);
  if (!stbi_write_jpg(path.string().c_str(), w, h, 4, bytes.data(), quality))
    throw std::runtime_error("cannot write " + path.string());
}

std::string png16Bytes(int w, int h, const std::vector<Rgba16>& px) {
  std::string rows;
  for (int y = 0; y < h; ++y) {
    // Each row opens with its filter byte; samples are big-endian, 8 bytes to a pixel.
    rows.push_back('\0');  // filter: none
    for (int x = 0; x < w; ++x)
      for (std::uint16_t ch : px[static_cast<std::size_t>(y * w + x)]) {
        rows.push_back(static_cast<char>(ch >> 8));
        rows.push_back(static_cast<char>(ch & 0xFF));
      }
  }
  return pngBytes(w, h, 16, 6, rows, {});
}

std::string pngPaletteBytes(int w, int h, const std::vector<std::array<std::uint8_t, 3>>& palette,
                            const std::vector<std::uint8_t>& alphas, const std::vector<std::uint8_t>& indices) {
  std::string plte, trns(alphas.begin(), alphas.end()), rows;
  for (const auto& c : palette) plte.append(c.begin(), c.end());
  for (int y = 0; y < h; ++y) {
    rows.push_back('\0');
    for (int x = 0; x < w; ++x) rows.push_back(static_cast<char>(indices[static_cast<std::size_t>(y * w + x)]));
  }
  std::vector<std::pair<const char*, std::string>> extra{{"PLTE", plte}};
  // tRNS is written only when alphas are given; palette entries past its length stay opaque.
  if (!trns.empty()) extra.emplace_back("tRNS", trns);
  return pngBytes(w, h, 8, 3, rows, extra);
}

std::string gifBytes(int w, int h, const std::array<std::array<std::uint8_t, 3>, 4>& palette,
                     const std::vector<std::uint8_t>& indices, int transparentIndex) {
  std::string gif = "GIF89a";
  le16(gif, static_cast<unsigned>(w));
  le16(gif, static_cast<unsigned>(h));
  gif += "\x81";  // global colour table of 4 entries
  gif += std::string("\0\0", 2);
  for (const auto& c : palette) gif.append(c.begin(), c.end());
  if (transparentIndex >= 0) {
    // Graphic control extension whose flags byte marks the index two bytes later as transparent.
    gif += "\x21\xF9\x04\x01";
    gif += std::string("\0\0", 2);
    gif.push_back(static_cast<char>(transparentIndex));
    gif.push_back('\0');
  }
  gif += "\x2C";
  le16(gif, 0);
  le16(gif, 0);
  le16(gif, static_cast<unsigned>(w));
  le16(gif, static_cast<unsigned>(h));
  gif.push_back('\0');
  gif.push_back('\x02');  // LZW minimum code size
  // literal codes only, 3 bits each: a clear code before every pair of pixels keeps the
  // decoder's table (and so the code width) from growing
  std::vector<int> codes;
  for (std::size_t i = 0; i < indices.size(); ++i) {
    // With minimum code size 2, clear is 4 and end of information is 5; every index must be below
    // 4 to be a literal.
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(indices[i]);
  }
  codes.push_back(5);
  std::string data;
  std::uint32_t acc = 0;
  int bits = 0;
  for (int code : codes) {
    // Codes pack lowest bits first: 4, 1, 2 give a first byte of 4 + 8 + 128 = 140 with one bit
    // left over; bits stays below 8, so acc cannot overflow.
    acc |= static_cast<std::uint32_t>(code) << bits;
    bits += 3;
    while (bits >= 8) {
      data.push_back(static_cast<char>(acc & 0xFF));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits > 0) data.push_back(static_cast<char>(acc & 0xFF));
  // Sub-blocks of at most 255 bytes, each led by its length; a zero-length block and the 0x3B
  // trailer follow.
  for (std::size_t pos = 0; pos < data.size(); pos += 255) {
    std::string block = data.substr(pos, 255);
    gif.push_back(static_cast<char>(block.size()));
    gif += block;
  }
  gif.push_back('\0');
  gif += "\x3B";
  return gif;
}

void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  // The stream state is checked after writing, so a failed open or write both throw.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  // The open is not checked: an unreadable path gives an empty string rather than an exception.
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace kelvaro::testing
