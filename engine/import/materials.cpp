/*
 * Reads MTL material files and loads the pictures they name for an OBJ model. mtlParse fills the
 * mesh's mtlIndex with one mtlMaterial per "newmtl" block, with its Kd colour and picture name.
 * collectMTLImagesMap then decodes each distinct picture once into imgIndex, keyed by that name,
 * and turns off the texture of any material whose picture cannot be found or read.
 * loadSingleTexture decodes the run's one texture file and ends the run when it cannot.
 * modelFolder and materialPicturePath decide where picture files are looked for.
 */
#include "engine/import/materials.h"

#include <charconv>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/base/fatal.h"
#include "engine/base/lines.h"
#include "engine/base/numbers.h"
#include "engine/import/obj_import.h"
#include "engine/import/picture.h"
#include "engine/import/texture_color.h"

namespace kelvaro {

namespace {

// Trims spaces only, not tabs; a string of nothing but spaces gives an empty string.
std::string trimBlanks(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return "";
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

void removeAll(std::string& s, std::string_view what) {
  // Removes matches in one left-to-right sweep, resuming each search where the last match was
  // erased.
  for (auto pos = s.find(what); pos != std::string::npos; pos = s.find(what, pos)) s.erase(pos, what.size());
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A "Kd" line: red, green and blue, or one number for all three (the form's grey); the last
// three numbers of a longer line ("Kd xyz 0.5 0.5 0.5"). Each must read whole and be finite.
void readDiffuseColour(const std::string& path, long line, const std::vector<std::string_view>& fields,
                       mtlMaterial& m) {
  const std::string where = path + " line " + std::to_string(line) + ": ";
  // Two fields is the grey form and four or more the colour form, so "Kd 0.5 0.5" (three fields)
  // ends the run. With "Kd 0.2" all three channels read 0.2; with "Kd xyz 0.5 0.4 0.3" the fields
  // at positions 2, 3 and 4 are taken.
  if (fields.size() != 2 && fields.size() < 4) fatal(where + "a Kd line needs three numbers (red, green, blue)");
  double rgb[3];
  for (std::size_t k = 0; k < 3; ++k) {
    std::string field(fields.size() == 2 ? fields[1] : fields[fields.size() - 3 + k]);
    // A literal backslash followed by n, written in the field, is dropped before the number is
    // read.
    removeAll(field, "\\n");
    const std::optional<double> v = decimalNumber(field);
    if (!v) fatal(where + "the Kd colour " + quotedField(field) + " is not a number");
    rgb[k] = *v;
  }
  m.r = rgb[0];
  m.g = rgb[1];
  m.b = rgb[2];
  m.kd = true;
}

bool staysInsideFolder(const std::filesystem::path& name) {
  // A name that is empty, has a root, or contains "." or ".." anywhere gives no path.
  if (name.empty() || name.is_absolute() || name.has_root_path()) return false;
  for (const auto& part : name)
    if (part == ".." || part == ".") return false;
  return true;
}

}  // namespace

std::string modelFolder(const std::string& path) {
  auto slash = path.rfind('/');
  // A forward slash wins even when a backslash comes after it: a\b/c\d.obj gives a\b/.
  if (slash != std::string::npos) return path.substr(0, slash + 1);
  auto back = path.rfind('\\');
  if (back != std::string::npos) return path.substr(0, back + 1);
  return "";
}

std::string pictureBaseName(const std::string& key) {
  // "//" and backslashes count as "/": the name is what follows the last slash or backslash
  auto sep = key.find_last_of("/\\");
  return sep == std::string::npos ? key : key.substr(sep + 1);
}

std::optional<std::filesystem::path> materialPicturePath(const Settings& s, const RunOutput& output,
                                                         const mtlMaterial& m) {
  // A picture named by the image map is opened at the mapped path as it stands, without the folder
  // check.
  if (m.mapped) return std::filesystem::path(m.img);
  std::filesystem::path name(m.img);
  if (!staysInsideFolder(name)) return std::nullopt;
  return std::filesystem::path(modelFolder(modelFile(s, output))) / name;
}

bool mtlParse(const Settings& s, Console& out, MeshAndPictures& mesh, const std::string& path) {
  out.line(path);
  mesh.imageCount = 0;
  std::error_code ec;
  LineReader reader;
  // A directory at the path counts as a file that cannot be opened. The error-code overload keeps
  // is_directory from throwing.
  if (std::filesystem::is_directory(path, ec) || !reader.open(path)) return false;

  std::set<std::string> keys;
  std::vector<std::string_view> fields;
  std::string name;
  mtlMaterial current;
  bool open = false;
  // Saves the material being read under its name; a later block with the same name replaces the
  // earlier one.
  auto store = [&] {
    if (open) mesh.mtlIndex[name] = current;
  };
  std::string line;
  while (reader.next(line)) {
    if (startsWith(line, "newmtl")) {
      store();
      // Skips seven characters ("newmtl" and one separator), then the spaces around the rest.
      name = trimBlanks(std::string_view(line).substr(std::min<std::size_t>(7, line.size())));
      removeAll(name, "\\n");
      // Each material starts from default fields, with the placeholder picture name and no texture
      // until a map_Kd line sets one.
      current = mtlMaterial{};
      current.img = "121unspecified";
      open = true;
      continue;
    }
    // Lines before the first "newmtl" belong to no material and are skipped.
    if (!open) continue;
    splitFields(line, fields);
    if (!fields.empty() && fields[0] == "Kd") {
      readDiffuseColour(path, reader.lineNumber(), fields, current);
    } else if (!fields.empty() && fields[0] == "map_Kd") {
      // the picture key: the rest of the line, without blanks and tabs at its ends
      const std::string_view trimmed = trimFields(line);
      std::string key(trimFields(trimmed.substr(std::string_view("map_Kd").size())));
      if (key.empty()) continue;  // names no picture
      // imageCount counts distinct keys across the whole file, so two materials naming the same
      // picture count it once.
      if (keys.insert(key).second) ++mesh.imageCount;
      auto mappedTo = s.imageMap.find(key);
      // The full key, path and all, is looked up in the image map; only an unmapped key is cut to
      // its base name.
      current.mapped = mappedTo != s.imageMap.end();
      current.img = current.mapped ? mappedTo->second : pictureBaseName(key);
      current.tex = true;
    }
  }
  store();
  return true;
}

void collectMTLImagesMap(const Settings& s, Console& out, MeshAndPictures& mesh, const RunOutput& output) {
  for (auto& [materialName, m] : mesh.mtlIndex) {
    // The key is the picture name after mapping, not the material name, so materials naming one
    // file reuse the first one's decoded entry.
    if (!m.tex || mesh.imgIndex.count(m.img)) continue;  // materials with one picture share it
    auto file = materialPicturePath(s, output, m);
    Picture picture;
    std::string error;
    if (!file) {
      out.line("Failed to open " + m.img);
      m.tex = false;
      continue;
    }
    if (!decodePictureFile(*file, picture, error)) {
      // The decoder's error text chooses the message; in both cases the run goes on.
      if (startsWith(error, "cannot be opened")) out.line("Failed to open " + m.img);
      else out.line("Failed to read " + m.img + ": the file " + error);
      m.tex = false;  // the material's diffuse colour, if any, is used instead
      continue;
    }
    increaseContrast(picture);
    mtlImage image;
    image.tx = picture.width;
    image.ty = picture.height;
    // The size is copied into tx and ty before the picture itself is moved into the entry.
    image.pixArr = std::move(picture);
    mesh.imgIndex.emplace(m.img, std::move(image));
  }
}

void loadSingleTexture(const Settings& s, MeshAndPictures& mesh) {
  const std::string& file = s.textureFile;
  Picture picture;
  std::string error;
  // Unlike a material's picture, which falls back to the material's colour, this picture ends the
  // run when it cannot be read.
  if (!decodePictureFile(file, picture, error))
    fatal("Failed to read the image texture " + file + ": the file " + error);
  mesh.texturex0 = picture.width;
  mesh.texturey0 = picture.height;
  mesh.pixArr0 = std::move(picture);
}

}  // namespace kelvaro
