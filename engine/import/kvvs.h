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

// Reads a KVVS file; `voxelLines`, when given, gets the file's line of each voxel. Input errors
// (a file that cannot be opened, a bad header, a short voxel line, a voxel outside the declared
// domain or listed twice) are fatal with a message naming the file and line.
KvvsModel readKVVS(const std::string& path, std::vector<long>* voxelLines = nullptr);

// Reads the run's KVVS file (the settings' model path), prints its voxel count and sets the
// domain's extents from it. A voxel's colour must be a colour of the colour catalogue (the run
// ends naming the file and line otherwise), except for the type "l", whose colour is left open;
// a colour the run was not sent becomes the nearest colour it was sent, as a model's picture
// colours do, so that no other colour is written.
KvvsModel parseKVVS(const Settings& settings, const RunCatalogue& catalogue, Console& out, DomainAndGrids& domain);

}  // namespace kelvaro
