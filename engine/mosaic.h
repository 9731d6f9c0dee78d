#pragma once
// Mosaic set-up: a picture becomes a flat grid model with texture coordinates, the temporary
// OBJ file "KelvaroTempObj.obj" in the asset folder, which the run then imports and colours
// like any textured model. The stage entry point is mosaicSetup (engine/stages.h).
#include <cstdio>
#include <string>

namespace kelvaro {

inline constexpr const char* tempMosaicObjName = "KelvaroTempObj.obj";

// Writes the grid model of n x n points for a picture of the given height-to-width ratio to
// `file`: the vertex lines, the texture lines and the quad face lines. False on a write error.
bool writeMosaicObj(std::FILE* file, long long n, double aspectRatio);

}  // namespace kelvaro
