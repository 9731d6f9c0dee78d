/*
 * Reads an OBJ model and turns it into triangle lists, one per object, for the mesh. ObjReader
 * goes through the file once. It stores vertices, texture coordinates, and faces with their corner
 * indices and material numbers, and counts objects from "o" lines, groups and runs of faces split
 * by boundaries. Vertex indices are checked against the final vertex count at the end. objParse
 * then measures the scale factor on the vertices as read, rotates, scales and transforms them, and
 * splits each face into a triangle fan in its object's list. Every input error ends the run,
 * naming the file and line.
 */
#include "engine/import/obj_import.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <unordered_map>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"
#include "engine/import/materials.h"
#include "engine/import/transforms.h"

namespace kelvaro {

// Splits on runs of spaces and tabs, so no field is empty. The views point into line and are valid
// only while it lives.
void splitFields(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  std::size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= n) break;
    std::size_t start = i;
    while (i < n && line[i] != ' ' && line[i] != '\t') ++i;
    out.push_back(line.substr(start, i - start));
  }
}

// Strips spaces and tabs at both ends and returns a view into s.
std::string_view trimFields(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string quotedField(std::string_view field) {
  // A 50-character field prints its first 40 characters followed by "...".
  constexpr std::size_t kShown = 40;
  std::string text = "\"";
  text.append(field.substr(0, kShown));
  if (field.size() > kShown) text += "...";
  return text + "\"";
}

double modelCoordinate(std::string_view field, const std::string& path, long line) {
  const std::optional<double> v = modelNumber(field);
  // Only a number within kMaxModelCoordinate of 0 is returned; every other case picks a message by
  // what went wrong and ends the run.
  if (v && std::fabs(*v) <= kMaxModelCoordinate) return *v;
  const std::string where = path + " line " + formatNumber(line) + ": ";
  if (!v) fatal(where + "the coordinate " + quotedField(field) + " is not a number");
  if (!std::isfinite(*v)) fatal(where + "the vertex has a coordinate that is not a finite number");
  fatal(where + "the coordinate " + formatNumber(*v) + " is too far from 0: a model's coordinates must lie within " +
        formatNumber(kMaxModelCoordinate) + " of it");
}

std::string mtlNameFor(const std::string& filePath) {
  // Takes the name after the model's folder and changes its extension: "models/ship.obj" gives
  // "ship.mtl", and a name without an extension gets ".mtl" added.
  const std::string name = filePath.substr(modelFolder(filePath).size());
  return std::filesystem::path(name).replace_extension(".mtl").string();
}

int ObjModel::objectCount() const {
  // The largest of the three counts wins, and at least one object is kept, so a file without faces
  // or groups still has one object.
  int n = std::max({objectLines, countedGroups, faceRuns});
  return n < 1 ? 1 : n;
}

namespace {

// the material name of a "usemtl" line: the rest of the line, literal "\n" removed, trimmed
std::string materialName(std::string_view line) {
  std::string_view rest = trimFields(line);
  // Drops six characters. The key only has to start with "usemtl", so a line "usemtlwood" names
  // "wood".
  rest.remove_prefix(std::min<std::size_t>(6, rest.size()));
  std::string name;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Drops each literal backslash followed by the letter n instead of reading it as a line break.
    if (rest[i] == '\\' && i + 1 < rest.size() && rest[i + 1] == 'n') {
      ++i;
      continue;
    }
    name += rest[i];
  }
  name = std::string(trimFields(name));
  return name.empty() ? std::string(kUnspecifiedMaterial) : name;
}

std::string at(const std::string& path, long line) { return path + " line " + formatNumber(line) + ": "; }

// an index as written, counted from 1; a negative one counts back from the entries so far
std::int64_t resolveIndex(long long written, std::size_t countSoFar) {
  // -1 with 10 entries so far gives 10, the latest entry. A positive index is kept as written and
  // checked later.
  if (written < 0) return static_cast<std::int64_t>(countSoFar) + written + 1;
  return written;
}

class ObjReader {
 public:
  ObjReader(const std::string& path, ObjModel& model) : path_(path), m_(model) {}

  void read() {
    LineReader in;
    if (!in.open(path_)) fatal(in.error());
    std::string line;
    while (in.next(line)) {
      line_ = in.lineNumber();
      splitFields(line, fields_);
      if (fields_.empty()) continue;
      std::string_view key = fields_[0];
      // Dispatches on the first field. "g" and "group" both count groups, but only "g" splits
      // objects. Any other line containing "object", except "vn" and "mtllib" lines, also splits
      // like an "o" line, without being counted.
      if (key == "v") vertexLine();
      else if (key == "vt") textureLine();
      else if (key == "f") faceLine();
      else if (key == "g" || key == "group") groupLine(key == "g");
      else if (key == "o") objectLine();
      else if (key.starts_with("usemtl")) useMaterial(line);
      else if (key != "vn" && key != "mtllib" && line.find("object") != std::string::npos)
        boundary();  // e.g. a comment that names the next object
    }
    checkVertexIndices();
  }

 private:
  void vertexLine() {
    // Fields after the third coordinate are ignored.
    if (fields_.size() < 4) fatal(at(path_, line_) + "a vertex needs three coordinates");
    vertex v{modelCoordinate(fields_[1], path_, line_), modelCoordinate(fields_[2], path_, line_),
             modelCoordinate(fields_[3], path_, line_)};
    m_.vertices.push_back(v);
    // vertexLines keeps each vertex's file line in the same order as vertices.
    m_.vertexLines.push_back(line_);
  }

  // u and, when given, v (w is not used)
  void textureLine() {
    // A single "vt" line marks the model as textured, even if no face uses it.
    m_.hasTexture = true;
    textureCoordinate t;
    // A missing u or v keeps textureCoordinate's default.
    if (fields_.size() > 1) t.u = textureNumber(fields_[1]);
    if (fields_.size() > 2) t.v = textureNumber(fields_[2]);
    m_.texCoords.push_back(t);
  }

  double textureNumber(std::string_view field) const {
    const std::optional<double> v = modelNumber(field);
    if (!v) fatal(at(path_, line_) + "the texture coordinate " + quotedField(field) + " is not a number");
    if (!std::isfinite(*v)) fatal(at(path_, line_) + "the texture coordinate is not a finite number");
    return *v;
  }

  // an index of a corner ("1", "-2"); an empty one (as in "1//3") is none
  std::optional<long long> cornerIndex(std::string_view corner, std::string_view index, const char* what) const {
    // Returns nothing for an empty index and leaves the decision to the caller: a vertex index
    // must be present, while the texture and normal indices may be blank.
    if (index.empty()) return std::nullopt;
    const std::optional<std::int64_t> n = wholeNumber(index);
    if (!n)
      fatal(at(path_, line_) + "the face's corner " + quotedField(corner) + " gives " + what + " " +
            quotedField(index) + ", which is not a whole number");
    return *n;
  }

  void faceLine() {
    if (fields_.size() < 4) fatal(at(path_, line_) + "a face needs at least three corners");
    // A new face run starts at the first face and at the first face after each boundary.
    // Consecutive faces share one run, so f.object rises in file order without gaps, which
    // objParse's per-object loop depends on.
    if (m_.faceRuns == 0 || breakPending_) {
      ++m_.faceRuns;
      breakPending_ = false;
    }
    faceSinceGroup_ = true;
    ObjFace f;
    f.firstCorner = static_cast<std::uint32_t>(m_.corners.size());
    // Corners are stored one after another from firstCorner; a face of n corners later gives n - 2
    // triangles.
    f.cornerCount = static_cast<std::uint32_t>(fields_.size() - 1);
    f.material = material_;
    f.object = m_.faceRuns - 1;
    f.line = line_;
    for (std::size_t k = 1; k < fields_.size(); ++k) {
      // vertex, texture coordinate and normal, separated by "/"
      std::string_view corner = fields_[k];
      const auto slash = corner.find('/');
      const std::optional<long long> vertexIndex = cornerIndex(corner, corner.substr(0, slash), "the vertex");
      if (!vertexIndex) fatal(at(path_, line_) + "the face's corner " + quotedField(corner) + " names no vertex");
      const long long written = *vertexIndex;
      // negativeIndices is set from each face's first corner only and chooses objParse's progress
      // messages.
      if (k == 1 && written < 0) m_.negativeIndices = true;
      // A negative index reaching past the vertices read so far cannot be resolved later, so it
      // fails here: -3 after only two vertices ends the run.
      if (written < -static_cast<long long>(m_.vertices.size()))
        fatal(at(path_, line_) + "the face names vertex " + formatNumber(written) + ", but only " +
              formatNumber(static_cast<long long>(m_.vertices.size())) + " vertices come before it");
      ObjCorner c;
      // A written 0 is kept as 0 and refused later by checkVertexIndices.
      c.v = resolveIndex(written, m_.vertices.size());
      c.t = kNoTextureIndex;
      if (slash != std::string_view::npos) {
        std::string_view rest = corner.substr(slash + 1);
        const auto second = rest.find('/');
        if (auto tex = cornerIndex(corner, rest.substr(0, second), "the texture coordinate"))
          c.t = resolveIndex(*tex, m_.texCoords.size());
        if (second != std::string_view::npos) {
          std::string_view normal = rest.substr(second + 1);
          // The normal index is read only to check that it is a whole number; it is not stored.
          cornerIndex(corner, normal.substr(0, normal.find('/')), "the normal");
        }
      }
      m_.corners.push_back(c);
    }
    m_.faces.push_back(f);
  }

  void groupLine(bool splits) {
    // Consecutive group lines with no face between them count as one: "g a", "g b", then faces
    // count one group.
    if (!anyGroup_ || faceSinceGroup_) {
      ++m_.countedGroups;
      anyGroup_ = true;
      faceSinceGroup_ = false;
    }
    // Only "g" lines end the face run; "group" lines only count.
    if (splits) boundary();
  }

  void objectLine() {
    ++m_.objectLines;
    boundary();
  }

  void boundary() { breakPending_ = true; }

  void useMaterial(const std::string& line) {
    std::string name = materialName(line);
    // A name seen before keeps its index. A new one takes the list's current size as its index and
    // is appended, so indices follow first use.
    auto [it, fresh] = materialIndex_.try_emplace(name, static_cast<std::int32_t>(m_.materials.size()));
    if (fresh) m_.materials.push_back(std::move(name));
    material_ = it->second;
  }

  // positive indices may name vertices later in the file, so they are checked at the end
  void checkVertexIndices() const {
    const auto count = static_cast<std::int64_t>(m_.vertices.size());
    for (const ObjFace& f : m_.faces)
      for (std::uint32_t k = 0; k < f.cornerCount; ++k) {
        // A stored index that is zero or beyond the final count names no vertex; the message
        // points at the face's own line.
        std::int64_t v = m_.corners[f.firstCorner + k].v;
        if (v < 1 || v > count)
          fatal(at(path_, f.line) + "the face names vertex " + formatNumber(static_cast<long long>(v)) +
                ", but the file has " + formatNumber(static_cast<long long>(count)) + " vertices");
      }
  }

  // The reader holds references, so the path and the model must outlive it; readObjModel keeps
  // both alive for the whole read.
  const std::string& path_;
  ObjModel& m_;
  std::vector<std::string_view> fields_;
  long line_ = 0;
  // Faces before any usemtl line take material 0.
  std::int32_t material_ = 0;
  // the index of each material name in the model's list (the list's first name is index 0)
  std::unordered_map<std::string, std::int32_t> materialIndex_{{kUnspecifiedMaterial, 0}};
  bool breakPending_ = false;
  bool anyGroup_ = false;
  bool faceSinceGroup_ = false;
};

// the texture coordinate of corner k of a face (k from 0), or zero when the file has none
textureCoordinate cornerTexture(const ObjModel& m, const ObjFace& f, std::uint32_t k, const std::string& path) {
  // Without "vt" lines every corner gets zero coordinates and no index is checked.
  if (m.texCoords.empty()) return {};
  std::int64_t t = m.corners[f.firstCorner + k].t;
  // the first three corners take coordinate 1 together when the first gives none
  if (k < 3 && m.corners[f.firstCorner].t == kNoTextureIndex) t = 1;
  if (t == kNoTextureIndex) t = 1;
  // An index outside the list ends the run naming the face's line, including a negative one that
  // resolved below 1.
  if (t < 1 || t > static_cast<std::int64_t>(m.texCoords.size()))
    fatal(at(path, f.line) + "the face names texture coordinate " + formatNumber(static_cast<long long>(t)) +
          ", but the file has " + formatNumber(static_cast<long long>(m.texCoords.size())) + " texture coordinates");
  return m.texCoords[static_cast<std::size_t>(t - 1)];
}

}  // namespace

ObjModel readObjModel(const std::string& path) {
  ObjModel model;
  ObjReader(path, model).read();
  return model;
}

void objParse(const Settings& s, Console& out, MeshAndPictures& mesh, const RunOutput& output) {
  const std::string& path = modelFile(s, output);
  ObjModel m = readObjModel(path);
  mesh.mtlFileName = mtlNameFor(path);

  // the scale factor is measured on the vertices as read, before the rotation
  std::vector<vertex> asRead = m.vertices;
  mesh.utilityScale = getScaleFactor(asRead, s.landscape);
  // Releases the copy's memory before the triangles are built.
  asRead = {};

  // objs is at least faceRuns, so every face's object number has a list. Objects without faces get
  // empty lists.
  mesh.objs = m.objectCount();
  out.write("Objects: " + formatNumber(mesh.objs) + "\n");
  // Changes only which progress messages are printed, not how faces are read.
  const bool relative = m.negativeIndices;
  if (relative) {
    out.line("Reading vertices");
  } else {
    out.line("Collating objects");
    out.line("Analyzing vertices");
  }
  out.write("Vertices: " + formatNumber(static_cast<long long>(m.vertices.size())) + "\n");

  std::vector<vertex>& vs = m.vertices;
  // The order is rotate, then scale by the factor measured before rotation, then transform; maxima
  // come from the transformed vertices.
  rotateProcess(vs, s.rx, s.ry, s.rz);
  scale(vs, mesh.utilityScale);
  Maxima maxima = vertexTransform(vs, s.landscape).maxima;
  // Coordinates that passed the reader's bound may still become infinite in the transforms; this
  // stops the run before any triangle is built.
  for (const vertex& v : vs)
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      fatal(path + ": the model's coordinates are too large to be transformed");

  out.line(relative ? "Reading texture information and structure " : "Reading texture information");
  // a landscape is always coloured by its terrain picture
  const bool useTexture = s.landscape || (s.doColor && m.hasTexture);

  // mesh.faces gets one list per object; maxDim gets objs + 1 entries, each a copy of the same
  // maxima.
  mesh.faces.assign(static_cast<std::size_t>(mesh.objs), {});
  mesh.maxDim.assign(static_cast<std::size_t>(mesh.objs) + 1, maxima);
  std::size_t next = 0;
  for (int o = 0; o < mesh.objs; ++o) {
    if (!relative)
      out.write("Reading structure for object " + formatNumber(o + 1) + " of " + formatNumber(mesh.objs) + "\n");
    std::vector<face>& list = mesh.faces[static_cast<std::size_t>(o)];
    // room for the object's triangles at once: a growing list would touch about twice the memory
    std::size_t triangles = 0;
    // Counts only the run of faces with object o that starts at next, which relies on faces being
    // ordered by object: a quad and a triangle reserve 2 + 1 = 3 triangles.
    for (std::size_t k = next; k < m.faces.size() && m.faces[k].object == o; ++k)
      triangles += m.faces[k].cornerCount - 2;
    list.reserve(triangles);
    // next carries over between objects, so each face is visited once in all.
    for (; next < m.faces.size() && m.faces[next].object == o; ++next) {
      const ObjFace& f = m.faces[next];
      auto corner = [&](std::uint32_t k) -> const vertex& {
        // Resolved indices start at 1, hence the - 1.
        return vs[static_cast<std::size_t>(m.corners[f.firstCorner + k].v - 1)];
      };
      // Texture coordinates are looked up, and checked, only when the picture will be used;
      // otherwise every corner gets zero coordinates.
      auto tex = [&](std::uint32_t k) { return useTexture ? cornerTexture(m, f, k, path) : textureCoordinate{}; };
      // a fan around the first corner: (1, 2, 3), then (k - 1, k, 1)
      list.push_back(faceC(corner(0), corner(1), corner(2), tex(0), tex(1), tex(2), f.material));
      // A pentagon with corners 0 to 4 gives (0, 1, 2), (2, 3, 0) and (3, 4, 0).
      for (std::uint32_t k = 3; k < f.cornerCount; ++k)
        list.push_back(faceC(corner(k - 1), corner(k), corner(0), tex(k - 1), tex(k), tex(0), f.material));
    }
  }
  // The material numbers stored in the faces index into this list.
  mesh.materialNames = std::move(m.materials);
}

}  // namespace kelvaro
