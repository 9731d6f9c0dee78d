#pragma once
// KVVS voxel input: a text file listing the upright grid's cells with a type and a colour.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

struct pointKVVS {
  std::string t;  // "t" tile placeholder, "p" plate placeholder, "l" plate with open colour
  std::int64_t mx = 0, my = 0, mz = 0;
  std::int64_t c = 0;
};

struct KvvsModel {
  std::int64_t x = 0, y = 0, z = 0;  // domain extents (studs)
  std::vector<pointKVVS> voxels;     // in file order
};

// Reads a KVVS file. Input errors (a file that cannot be opened, a bad header, a short voxel
// line, a voxel outside the declared domain or listed twice) are fatal with a message naming
// the file and line.
KvvsModel readKVVS(const std::string& path);

// Reads the run's KVVS file (the settings' model path), prints its voxel count and sets the
// domain's extents from it.
KvvsModel parseKVVS(const Settings& settings, Console& out, DomainAndGrids& domain);

}  // namespace kelvaro
