#include "engine/import/stl_import.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"
#include "engine/import/obj_import.h"
#include "engine/import/transforms.h"

namespace kelvaro {
namespace {

constexpr std::size_t kHeaderBytes = 84;
constexpr std::size_t kRecordBytes = 50;

std::uint32_t readU32(const std::string& bytes, std::size_t at) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

double readF32(const std::string& bytes, std::size_t at) {
  return static_cast<double>(std::bit_cast<float>(readU32(bytes, at)));
}

void readBinary(const std::string& path, const std::string& bytes, std::vector<vertex>& out) {
  if (bytes.size() < kHeaderBytes)
    fatal(path + ": the file is too short for a binary STL file (" +
          formatNumber(static_cast<long long>(bytes.size())) + " bytes)");
  const std::uint64_t count = readU32(bytes, 80);
  const std::uint64_t need = kHeaderBytes + kRecordBytes * count;
  if (bytes.size() < need)
    // a text file that is no model is read this way too, so the reason names both forms
    fatal(path + ": the file is neither a text STL file (beginning with \"solid\") nor a whole binary STL file: " +
          "its header counts " + formatNumber(static_cast<long long>(count)) + " triangles, which need " +
          formatNumber(static_cast<long long>(need)) + " bytes, and the file has " +
          formatNumber(static_cast<long long>(bytes.size())));
  out.reserve(static_cast<std::size_t>(count) * 3);
  for (std::uint64_t i = 0; i < count; ++i) {
    std::size_t at = kHeaderBytes + kRecordBytes * static_cast<std::size_t>(i) + 12;
    for (int k = 0; k < 3; ++k, at += 12) {
      vertex v{readF32(bytes, at), readF32(bytes, at + 4), readF32(bytes, at + 8)};
      for (double c : {v.x, v.y, v.z}) {
        if (std::fabs(c) <= kMaxModelCoordinate) continue;
        const std::string triangle = path + ": triangle " + formatNumber(static_cast<long long>(i + 1));
        if (!std::isfinite(c)) fatal(triangle + " has a coordinate that is not a finite number");
        fatal(triangle + " has the coordinate " + formatNumber(c) +
              ", too far from 0: a model's coordinates must lie within " + formatNumber(kMaxModelCoordinate) +
              " of it");
      }
      out.push_back(v);
    }
  }
}

void readText(const std::string& path, const std::string& bytes, std::vector<vertex>& out) {
  std::vector<std::string_view> fields;
  std::size_t pos = 0;
  long line = 0;
  while (pos < bytes.size()) {
    std::size_t nl = bytes.find('\n', pos);
    std::size_t end = nl == std::string::npos ? bytes.size() : nl;
    std::string_view text(bytes.data() + pos, end - pos);
    pos = nl == std::string::npos ? bytes.size() : nl + 1;
    ++line;
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    splitFields(text, fields);
    if (fields.empty() || fields[0] != "vertex") continue;
    if (fields.size() < 4) fatal(path + " line " + formatNumber(line) + ": a vertex needs three coordinates");
    out.push_back(vertex{modelCoordinate(fields[1], path, line), modelCoordinate(fields[2], path, line),
                         modelCoordinate(fields[3], path, line)});
  }
}

}  // namespace

bool stlIsBinary(const std::string& bytes) {
  if (bytes.size() >= kHeaderBytes &&
      bytes.size() == kHeaderBytes + kRecordBytes * static_cast<std::uint64_t>(readU32(bytes, 80)))
    return true;
  return bytes.compare(0, 5, "solid") != 0 && bytes.compare(0, 8, "\xEF\xBB\xBFsolid") != 0;
}

std::vector<vertex> readStlVertices(const std::string& path) {
  std::string bytes, error;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) fatal("open " + path + ": is a directory");
  if (!readWholeFile(path, bytes, &error)) fatal(error);
  if (bytes.empty()) fatal(path + ": the model file is empty");
  std::vector<vertex> out;
  if (stlIsBinary(bytes)) {
    // "solid" in UTF-16, with or without its byte-order mark, is text no reader here takes
    using std::string_view_literals::operator""sv;
    for (std::string_view utf16 : {"\xFF\xFE"sv, "\xFE\xFF"sv, "s\0o\0l\0i\0d\0"sv, "\0s\0o\0l\0i\0d"sv})
      if (bytes.starts_with(utf16))
        fatal(path + ": the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text");
    readBinary(path, bytes, out);
  } else {
    readText(path, bytes, out);
    // text never holds a zero byte: this is a binary file whose header begins with "solid"
    // but whose size does not fit its count (truncated, or with bytes after the records)
    if (out.empty() && bytes.find('\0') != std::string::npos) readBinary(path, bytes, out);
  }
  return out;
}

void stlParse(const Settings& s, MeshAndPictures& mesh, const RunOutput& output) {
  const std::string& path = modelFile(s, output);
  std::vector<vertex> vs = readStlVertices(path);
  rotateProcess(vs, s.rx, s.ry, s.rz);
  // the factor is measured on the rotated list itself, which it leaves shifted and perturbed
  mesh.utilityScale = getScaleFactor(vs, s.landscape);
  scale(vs, mesh.utilityScale);
  Maxima maxima = vertexTransform(vs, s.landscape).maxima;
  for (const vertex& v : vs)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      fatal(path + ": the model's coordinates are too large to be transformed");

  std::vector<face> list;
  list.reserve(vs.size() / 3);
  const textureCoordinate none{};
  for (std::size_t i = 0; i + 2 < vs.size(); i += 3)
    list.push_back(faceC(vs[i], vs[i + 1], vs[i + 2], none, none, none, ""));
  mesh.faces.clear();
  mesh.faces.push_back(std::move(list));
  mesh.maxDim.assign(1, maxima);
  mesh.objs = 1;
}

}  // namespace kelvaro
