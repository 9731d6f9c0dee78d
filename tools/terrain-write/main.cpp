// terrain-write FOLDER flat|slope|hill|hills|cliff|rough|wall|terraces|holes|needles|pits DX DZ FACTOR CODE
// Writes KelvaroTerrain.obj and KelvaroTerrain.mtl into FOLDER: a DX by DZ height map (5 to 30
// points) of the shape, the width-to-height factor FACTOR (0.2 to 5) and the landscape material
// CODE, exactly as the terrain sculptor writes them.
#include <cstdlib>
#include <iostream>
#include <string>

#include "terrain_shapes.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::cerr << "usage: terrain-write FOLDER flat|slope|hill|hills|cliff|rough|wall|terraces|holes|needles|pits DX DZ "
                 "FACTOR CODE\n";
    return 2;
  }
  const auto shape = kelvaro::terrainshapes::shapeNamed(argv[2]);
  char* end = nullptr;
  const long dx = std::strtol(argv[3], &end, 10);
  const bool dxOk = *end == '\0';
  const long dz = std::strtol(argv[4], &end, 10);
  const bool dzOk = *end == '\0';
  const double har = std::strtod(argv[5], &end);
  const bool harOk = *end == '\0';
  if (!shape || !dxOk || !dzOk || !harOk || dx < 5 || dx > 30 || dz < 5 || dz > 30 || !(har >= 0.2 && har <= 5)) {
    std::cerr
        << "terrain-write: the shape is flat, slope, hill, hills, cliff, rough, wall, terraces, holes, needles or "
           "pits; DX and DZ 5 to 30; FACTOR 0.2 to 5\n";
    return 2;
  }
  const std::string error =
      kelvaro::terrainshapes::writeShape(argv[1], *shape, static_cast<int>(dx), static_cast<int>(dz), har, argv[6]);
  if (!error.empty()) {
    std::cerr << "terrain-write: " << error << "\n";
    return 1;
  }
  return 0;
}
