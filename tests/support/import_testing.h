#pragma once
// Helpers of the import tests: a run state with captured output, fixture files in a fresh
// folder, and a binary STL writer.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/base/model.h"
#include "support/testing.h"

namespace kelvaro::testing {

inline std::string writeFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
  std::string path = (dir.path() / name).string();
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  return path;
}

struct Triangle {
  std::array<float, 9> corners;
};

// A binary STL file: 80-byte header (padded with zeros), count, 50-byte records.
inline std::string binaryStl(const std::vector<Triangle>& tris, const std::string& header = "binary",
                             std::uint32_t count = UINT32_MAX) {
  std::string out(80, '\0');
  std::memcpy(out.data(), header.data(), std::min<std::size_t>(header.size(), 80));
  std::uint32_t n = count == UINT32_MAX ? static_cast<std::uint32_t>(tris.size()) : count;
  for (int k = 0; k < 4; ++k) out += static_cast<char>((n >> (8 * k)) & 0xff);
  auto putFloat = [&](float v) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    for (int k = 0; k < 4; ++k) out += static_cast<char>((u >> (8 * k)) & 0xff);
  };
  for (const auto& t : tris) {
    for (int k = 0; k < 3; ++k) putFloat(0);  // normal
    for (float v : t.corners) putFloat(v);
    out += '\0';
    out += '\0';
  }
  return out;
}

// the message of the fatal error that `f` ends with, or "" when it does not fail
template <class F>
std::string fatalMessage(F&& f) {
  try {
    f();
  } catch (const FatalError& e) {
    return e.what();
  }
  return "";
}

}  // namespace kelvaro::testing
