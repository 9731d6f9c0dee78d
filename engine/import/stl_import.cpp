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

// The text form, read by its structure:
//   solid [name]
//     facet [normal nx ny nz]
//       outer loop
//         vertex x y z   (three times)
//       endloop
//     endfacet
//     ... more facets ...
//   endsolid [name]
// Lines may be indented with blanks or tabs; blank lines are skipped; a file may hold several
// solids one after another. Anything else, a facet of other than three corners, and a file that
// ends before its "endsolid" are refused with the file and line.
class StlTextReader {
 public:
  StlTextReader(const std::string& path, std::string_view bytes, std::vector<vertex>& out)
      : path_(path), lines_(bytes), out_(out) {}

  void read() {
    enum class At { start, solid, facet, loop, endloop, end } at = At::start;
    int corners = 0;
    std::string_view line;
    while (lines_.next(line)) {
      splitFields(line, fields_);
      if (fields_.empty()) continue;
      const std::string_view key = fields_[0];
      switch (at) {
        case At::start:
        case At::end:
          if (key != "solid")
            refuse(at == At::start ? "a text STL file begins with the word \"solid\""
                                   : "after \"endsolid\" only another \"solid\" may follow");
          at = At::solid;
          break;
        case At::solid:
          if (key == "endsolid") {
            at = At::end;
          } else {
            if (key != "facet") refuse("\"facet\" or \"endsolid\" expected");
            facetLine();
            at = At::facet;
          }
          break;
        case At::facet:
          if (key != "outer" || fields_.size() != 2 || fields_[1] != "loop") refuse("\"outer loop\" expected");
          corners = 0;
          at = At::loop;
          break;
        case At::loop:
          if (key == "vertex") {
            if (++corners > 3) refuse("a facet has three corners; this is a fourth");
            vertexLine();
          } else {
            if (key != "endloop" || fields_.size() != 1) refuse("\"vertex\" or \"endloop\" expected");
            if (corners != 3) refuse("a facet has three corners, not " + formatNumber(corners));
            at = At::endloop;
          }
          break;
        case At::endloop:
          if (key != "endfacet" || fields_.size() != 1) refuse("\"endfacet\" expected");
          at = At::solid;
          break;
      }
    }
    if (at != At::end)
      fatal(path_ + ": the file ends after line " + formatNumber(lines_.lineNumber()) +
            " without its \"endsolid\" line: it is cut short");
  }

 private:
  [[noreturn]] void refuse(const std::string& why) const {
    fatal(path_ + " line " + formatNumber(lines_.lineNumber()) + ": " + why);
  }

  // "facet" alone, or with its normal: "facet normal nx ny nz" (the normal is not used)
  void facetLine() const {
    if (fields_.size() == 1) return;
    if (fields_[1] != "normal" || fields_.size() != 5) refuse("a facet line is \"facet normal\" and three numbers");
    for (std::size_t k = 2; k < 5; ++k)
      if (!modelNumber(fields_[k])) refuse("the normal's number " + quotedField(fields_[k]) + " is not a number");
  }

  void vertexLine() {
    if (fields_.size() < 4) refuse("a vertex needs three coordinates");
    if (fields_.size() > 4) refuse("a vertex line holds three coordinates and nothing after them");
    const long line = lines_.lineNumber();
    out_.push_back(vertex{modelCoordinate(fields_[1], path_, line), modelCoordinate(fields_[2], path_, line),
                          modelCoordinate(fields_[3], path_, line)});
  }

  const std::string& path_;
  TextLines lines_;
  std::vector<vertex>& out_;
  std::vector<std::string_view> fields_;
};

// whether a file holds at least the records its binary header counts
bool binaryFits(const std::string& bytes) {
  return bytes.size() >= kHeaderBytes &&
         bytes.size() >= kHeaderBytes + kRecordBytes * std::uint64_t{readU32(bytes, 80)};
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
  // text never holds a zero byte: a file that begins with "solid" and holds one is a binary file
  // whose header begins so, when its size fits its count or the zero byte lies in its header
  // (truncated, or with bytes after the records); past the header it is a damaged text file
  const std::size_t zero = bytes.find('\0');
  const bool binary = stlIsBinary(bytes) || (zero != std::string::npos && (zero < kHeaderBytes || binaryFits(bytes)));
  if (binary) {
    // "solid" in UTF-16, with or without its byte-order mark, is text no reader here takes
    using std::string_view_literals::operator""sv;
    for (std::string_view utf16 : {"\xFF\xFE"sv, "\xFE\xFF"sv, "s\0o\0l\0i\0d\0"sv, "\0s\0o\0l\0i\0d"sv})
      if (bytes.starts_with(utf16))
        fatal(path + ": the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text");
    readBinary(path, bytes, out);
  } else {
    if (zero != std::string::npos) {
      long line = 0;
      const std::string why = notTextReason(bytes, line);
      fatal(path + " line " + formatNumber(line) + ": " + why);
    }
    StlTextReader(path, bytes, out).read();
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
    list.push_back(faceC(vs[i], vs[i + 1], vs[i + 2], none, none, none, 0));
  mesh.materialNames.assign(1, "");  // STL faces have no material
  mesh.faces.clear();
  mesh.faces.push_back(std::move(list));
  mesh.maxDim.assign(1, maxima);
  mesh.objs = 1;
}

}  // namespace kelvaro
