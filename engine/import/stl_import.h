#pragma once
// STL models, text and binary: the file reading shared by the engine and the estimator, and
// `stlParse`, which turns the triangles into one object's face list in the common mesh frame.
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// Whether an STL file's bytes are the binary form: exactly 84 + 50 x count bytes (whatever the
// header says), or, failing that, anything that does not begin with "solid". (A file that
// begins with "solid" and holds a zero byte in its first 84 bytes, or holds at least the records
// its count needs, is read as binary all the same.)
bool stlIsBinary(const std::string& bytes);

// The corners of every triangle of an STL file, in file order (three per triangle). A text file
// is read by its structure: "solid", then facets ("facet" with its normal, "outer loop", three
// "vertex" lines, "endloop", "endfacet"), then "endsolid"; its lines end at LF, CR LF or a lone
// CR. Ends the run (FatalError naming the file, and the line or triangle) when the file cannot
// be read, is empty, is binary and shorter than its triangle count needs, is text and holds a
// zero byte, a line out of this order, a facet of other than three corners or a vertex line of
// other than three numbers, or ends before "endsolid", or has a coordinate that is not finite.
std::vector<vertex> readStlVertices(const std::string& path);

// The STL model `modelFile` into `faces` (one object), `maxDim`, `objs` and `utilityScale`.
void stlParse(const Settings& s, MeshAndPictures& mesh, const RunOutput& output);

}  // namespace kelvaro
