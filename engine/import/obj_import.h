#pragma once
// Wavefront OBJ models: the file reading shared by the engine and the estimator, and `objParse`,
// which turns the file into one face list per object in the common mesh frame. Also the field
// and number rules that every model reader uses.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// Splits a line at runs of blanks and tabs (no empty fields).
void splitFields(std::string_view line, std::vector<std::string_view>& out);
// The text without the blanks and tabs at its ends.
std::string_view trimFields(std::string_view s);

// A field's text as a message quotes it: in double quotes, a long one cut to its first 40 bytes.
std::string quotedField(std::string_view field);

// A model coordinate: `field` read whole (modelNumber), finite and no farther from 0 than
// kMaxModelCoordinate; otherwise the run ends with "PATH line N: " and the reason.
double modelCoordinate(std::string_view field, const std::string& path, long line);

// The MTL file name the engine looks for beside an OBJ model: the model's file name (its path
// after its folder, `modelFolder`) with its extension changed to ".mtl".
std::string mtlNameFor(const std::string& filePath);

inline constexpr const char* kUnspecifiedMaterial = "117unspecified";

// One corner of a face line: indices counted from 1 into the file's lists; negative indices of
// the file are already resolved against the entries read before the line. `t` is
// `kNoTextureIndex` when the corner gives none.
struct ObjCorner {
  std::int64_t v = 0;
  std::int64_t t = 0;
};
inline constexpr std::int64_t kNoTextureIndex = std::numeric_limits<std::int64_t>::min();

struct ObjFace {
  std::uint32_t firstCorner = 0, cornerCount = 0;
  std::int32_t material = 0;  // index into ObjModel::materials
  std::int32_t object = 0;    // object number from 0
  long line = 0;              // line of the file
};

// An OBJ file as read. Objects: faces are grouped into runs of face lines separated by "g" and
// "o" lines and by other lines that mention "object" (such as a comment naming one); each run
// is one object.
struct ObjModel {
  std::vector<vertex> vertices;  // the first three numbers of every "v" line, in file order
  std::vector<long> vertexLines;
  std::vector<textureCoordinate> texCoords;  // every "vt" line: u, v
  std::vector<ObjCorner> corners;
  std::vector<ObjFace> faces;
  std::vector<std::string> materials{kUnspecifiedMaterial};
  int objectLines = 0;           // "o" lines
  int countedGroups = 0;         // group lines, counted once per run of faces
  int faceRuns = 0;              // runs of face lines
  bool negativeIndices = false;  // some face's first corner counts back from the end
  bool hasTexture = false;       // the file has a "vt" line
  // objects of the model: the larger of the object lines and the counted groups, but never
  // fewer than the runs of faces (so no face is lost), and at least 1
  int objectCount() const;
};

// Reads an OBJ file. Ends the run (FatalError naming the file and, where there is one, the
// line) when the file cannot be opened or read whole, a vertex has fewer than three numbers or a
// coordinate that does not read whole, is not finite or lies too far out, a texture coordinate
// or an index does not read whole, a face has fewer than three corners or names a vertex that
// does not exist.
ObjModel readObjModel(const std::string& path);

// The OBJ model `modelFile` into `faces` (one list per object), `maxDim`, `objs`,
// `utilityScale` and `mtlFileName`, with the progress lines of the import; the faces carry
// texture coordinates when the model is coloured and has them, and always in a landscape.
void objParse(const Settings& s, Console& out, MeshAndPictures& mesh, const RunOutput& output);

}  // namespace kelvaro
