// Writes the seed inputs of the model fuzz targets into three folders, obj/, stl/ and kvvs/:
// small models of the forms the readers know (objects and groups, materials, texture
// coordinates, negative indices, exporters' layouts, long lines, numbers that do not read whole;
// text and binary STL; every KVVS cell type).
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/kvvs-write/kvvs_writer.h"

namespace {

void write(const std::filesystem::path& file, const std::string& bytes) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
}

std::string binaryStl(const float (*corners)[9], std::uint32_t n) {
  std::string out(80, '\0');
  out.append(reinterpret_cast<const char*>(&n), 4);  // little-endian machines only, as the fuzzing runs
  for (std::uint32_t i = 0; i < n; ++i) {
    out.append(12, '\0');
    out.append(reinterpret_cast<const char*>(corners[i]), 36);
    out.append(2, '\0');
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path dir = argv[1];
  const std::string cube = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 0 0 2\nv 2 0 2\nv 2 2 2\nv 0 2 2\n";
  write(dir / "obj" / "cube.obj", cube + "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n");
  write(dir / "obj" / "groups.obj",
        "mtllib m.mtl\no a\n" + cube +
            "vt 0 0\nvt 1 0\nvt 1 1\ng one\nusemtl red\nf 1/1 2/2 3/3\n"
            "# object b\ng two\nusemtl blue\nf 5/1/1 6/2/2 7/3/3 8/1/1\nf 1//1 5//1 8//1\n");
  write(dir / "obj" / "negative.obj", "o a\n" + cube + "vt 0.5 0.5\nf -8/-1 -7/-1 -6/-1\no b\nv 9 9 9\nf -1 -2 -3\n");
  // what exporters write: a byte-order mark, CR LF, colours after a vertex, "f 1//3", trailing
  // blanks, a long comment and a face of many corners
  std::string ring, fan = "f";
  for (int k = 0; k < 400; ++k) {
    ring += "v " + std::to_string(k % 20) + ".5 " + std::to_string(k / 20) + " 0 0.5 0.5 0.5\r\n";
    fan += " " + std::to_string(k + 1) + "//1";
  }
  write(dir / "obj" / "exported.obj", "\xEF\xBB\xBF# " + std::string(20000, 'c') + "\r\n" + ring + "vn 0 0 1\r\n" +
                                          fan + " \r\nf -1//1 -2//1 -3//1\r\n");
  // numbers that do not read whole, or lie too far out
  write(dir / "obj" / "unreadable.obj", cube + "v 1,5 0 0\nv 1e160 0 0\nf a b c\nf 1/x 2 3\n");
  write(dir / "stl" / "text.stl",
        "solid t\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n\tvertex 10 0 0\r\n   vertex 0 10 5\n"
        "  endloop\n endfacet\nendsolid t\n");
  write(dir / "stl" / "long.stl", "solid " + std::string(20000, 'n') +
                                      "\r\nfacet normal 0 0 1\r\nouter loop\r\n"
                                      "vertex 0 0 0\r\nvertex 1,5 0 0\r\nvertex 0 1e160 0\r\nendloop\r\nendfacet\r\n");
  const float tris[2][9] = {{0, 0, 0, 10, 0, 0, 0, 10, 0}, {0, 0, 5, 10, 0, 5, 0, 10, 5}};
  write(dir / "stl" / "binary.stl", binaryStl(tris, 2));
  kelvaro::KvvsModel m{6, 4, 6, {}};
  for (const char* t : {"t", "p", "l", "x"}) m.voxels.push_back({t, 1 + static_cast<int>(m.voxels.size()), 0, 2, 4});
  write(dir / "kvvs" / "cells.kvvs", kelvaro::kvvs::encodeKVVS(m));
  return 0;
}
