/*
 * Turns a KVVS model into text: one header line each for x, y and z, one line per voxel, then a
 * closing "e" line, every number passed through its field's encode.
 */
#pragma once
// Writes KVVS voxel files with the engine's field transforms.
#include <string>

#include "engine/import/kvvs.h"
#include "engine/import/kvvs_format.h"

namespace kelvaro::kvvs {

inline std::string encodeKVVS(const KvvsModel& model) {
  std::string out;
  out += "x " + std::to_string(kHeaderX.encode(model.x)) + "\n";
  out += "y " + std::to_string(kHeaderY.encode(model.y)) + "\n";
  out += "z " + std::to_string(kHeaderZ.encode(model.z)) + "\n";
  for (const pointKVVS& v : model.voxels) {
    // Each voxel line holds type, x, colour, z, y in that order, not the order of the model's
    // fields.
    out += v.t + " " + std::to_string(kVoxelX.encode(v.mx)) + " " + std::to_string(kVoxelColor.encode(v.c)) + " " +
           std::to_string(kVoxelZ.encode(v.mz)) + " " + std::to_string(kVoxelY.encode(v.my)) + "\n";
  }
  out += "e\n";
  return out;
}

}  // namespace kelvaro::kvvs
