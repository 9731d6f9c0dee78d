/*
 * Checks the default model in the asset folder. readObjModel must find two objects and one texture
 * coordinate per vertex. Each object must be closed, with every edge shared by exactly two of its
 * faces, and must use only one material, cap or stem. The .mtl file beside the model must give cap
 * a red diffuse colour and name the PNG beside it. That PNG's first eight bytes must be the PNG
 * signature.
 */
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "engine/base/lines.h"
#include "engine/import/obj_import.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

std::filesystem::path defaultModel() {
  return std::filesystem::path(testing::assetDir()) / "default" / "kelvaro-default.obj";
}

TEST(DefaultModel, IsTwoClosedTexturedObjects) {
  ObjModel m = readObjModel(defaultModel().string());
  ASSERT_EQ(m.objectCount(), 2);
  EXPECT_TRUE(m.hasTexture);
  EXPECT_EQ(m.texCoords.size(), m.vertices.size());
  // the inside test counts crossings per object: every edge of an object borders two faces
  for (int o = 0; o < 2; ++o) {
    // Each edge is keyed by its two vertex numbers with the smaller first, so a corner pair 3 to 7
    // and its reverse 7 to 3 both add to the key {3, 7}.
    std::map<std::pair<std::int64_t, std::int64_t>, int> edges;
    std::set<std::string> materials;
    for (const ObjFace& f : m.faces) {
      if (f.object != o) continue;
      materials.insert(m.materials[static_cast<std::size_t>(f.material)]);
      for (std::uint32_t k = 0; k < f.cornerCount; ++k) {
        std::int64_t a = m.corners[f.firstCorner + k].v;
        std::int64_t b = m.corners[f.firstCorner + (k + 1) % f.cornerCount].v;
        ++edges[{std::min(a, b), std::max(a, b)}];
      }
    }
    ASSERT_FALSE(edges.empty()) << o;
    for (const auto& [edge, n] : edges)
      EXPECT_EQ(n, 2) << "object " << o << " edge " << edge.first << "-" << edge.second;
    EXPECT_EQ(materials, (std::set<std::string>{o == 0 ? "cap" : "stem"}));
  }
}

TEST(DefaultModel, ItsMaterialsNameThePictureBesideIt) {
  std::string mtl, png;
  ASSERT_TRUE(readWholeFile(defaultModel().replace_extension(".mtl"), mtl));
  EXPECT_NE(mtl.find("newmtl cap\nKd 0.80 0.13 0.10\nmap_Kd kelvaro-default.png\n"), std::string::npos);
  EXPECT_NE(mtl.find("newmtl stem\nKd "), std::string::npos);
  ASSERT_TRUE(readWholeFile(defaultModel().replace_extension(".png"), png));
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
}

}  // namespace
}  // namespace kelvaro
