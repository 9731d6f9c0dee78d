#pragma once
// STL models, text and binary: the file reading shared by the engine and the estimator, and
// `stlParse`, which turns the triangles into one object's face list in the common mesh frame.
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// Whether an STL file's bytes are the binary form: exactly 84 + 50 x count bytes (whatever the
// header says), or, failing that, anything that does not begin with "solid". (A file that
// begins with "solid", holds no vertex line and has a zero byte is read as binary all the same.)
bool stlIsBinary(const std::string& bytes);

// The corners of every triangle of an STL file, in file order (three per triangle; a text file
// may leave one or two over). Ends the run (FatalError naming the file, and the line or
// triangle) when the file cannot be read, is empty, is binary and shorter than its triangle
// count needs, has a text vertex line with fewer than three numbers, or has a coordinate that
// is not finite.
std::vector<vertex> readStlVertices(const std::string& path);

// The STL model `modelFile` into `faces` (one object), `maxDim`, `objs` and `utilityScale`.
void stlParse(const Settings& s, MeshAndPictures& mesh, const RunOutput& output);

}  // namespace kelvaro
