// kvvs-write: writes a KVVS voxel file.
//
//   kvvs-write OUT.kvvs DOMX DOMY DOMZ [VOXELS.txt]
//   kvvs-write OUT.kvvs --cube N          (an N x N x N-stud cube of plates, tiles on top)
//
// VOXELS.txt (or standard input) holds one voxel per line: type x y z colour, with type "t"
// (tile), "p" (plate) or "l" (plate in the neutral colour); x, z in studs, y in plates.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/kvvs-write/kvvs_writer.h"

int main(int argc, char** argv) {
  using kelvaro::KvvsModel;
  using kelvaro::pointKVVS;
  if (argc < 4) {
    std::cerr << "usage: kvvs-write OUT DOMX DOMY DOMZ [VOXELS.txt] | kvvs-write OUT --cube N\n";
    return 2;
  }
  KvvsModel model;
  if (std::string(argv[2]) == "--cube") {
    int n = std::stoi(argv[3]);
    model.x = model.z = n + 2;
    model.y = n + 2;
    int plates = static_cast<int>(n * 2.5 + 0.5);
    for (int x = 1; x <= n; ++x)
      for (int y = 0; y < plates; ++y)
        for (int z = 1; z <= n; ++z) model.voxels.push_back({y == plates - 1 ? "t" : "p", x, y, z, 4});
  } else {
    if (argc < 5) {
      std::cerr << "usage: kvvs-write OUT DOMX DOMY DOMZ [VOXELS.txt]\n";
      return 2;
    }
    model.x = std::stoll(argv[2]);
    model.y = std::stoll(argv[3]);
    model.z = std::stoll(argv[4]);
    std::ifstream file;
    std::istream* in = &std::cin;
    if (argc > 5) {
      file.open(argv[5]);
      if (!file) {
        std::cerr << "kvvs-write: cannot open " << argv[5] << "\n";
        return 1;
      }
      in = &file;
    }
    std::string line;
    while (std::getline(*in, line)) {
      std::istringstream ls(line);
      pointKVVS v;
      if (ls >> v.t >> v.mx >> v.my >> v.mz >> v.c) model.voxels.push_back(v);
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out << kelvaro::kvvs::encodeKVVS(model);
  if (!out) {
    std::cerr << "kvvs-write: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
