#pragma once
// MTL materials and their texture pictures, and the single texture picture of a run (the stages
// mtlParse, collectMTLImagesMap, loadSingleTexture).
#include <filesystem>
#include <optional>
#include <string>

#include "engine/base/model.h"

namespace kelvaro {

// The model file's folder: its path up to and including its last "/", else its last "\\", else empty;
// the material file and the pictures it names are looked for there.
std::string modelFolder(const std::string& path);

// The picture key of a "map_Kd " line reduced to its file name: "//" and "\" count as "/",
// and the part after the last "/" is kept.
std::string pictureBaseName(const std::string& key);

// The file to open for a material's picture: a prepared copy named by the image map as it
// stands; a name from the MTL file inside the model's folder. A name that would leave the
// model's folder (empty, ".", "..", absolute, or with ".." parts) gives nothing.
std::optional<std::filesystem::path> materialPicturePath(const Settings& s, const RunOutput& output,
                                                         const mtlMaterial& m);

// Reads the MTL file into mtlIndex and sets imageCount; false when the file cannot be opened.
// Lines are read as their first word says: "newmtl" starts a material, "Kd" gives its colour
// (red, green and blue, or one grey; each must read whole: the run ends naming the file and line
// otherwise), "map_Kd" its picture key (the rest of the line, without blanks and tabs at its
// ends). Other lines, comments among them, are left.
bool mtlParse(const Settings& s, Console& out, MeshAndPictures& mesh, const std::string& path);
void collectMTLImagesMap(const Settings& s, Console& out, MeshAndPictures& mesh, const RunOutput& output);
// Decodes the single texture picture `textureFile` into pixArr0 (fatal when it cannot be read).
void loadSingleTexture(const Settings& s, MeshAndPictures& mesh);

}  // namespace kelvaro
