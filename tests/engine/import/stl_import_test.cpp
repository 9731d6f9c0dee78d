#include "engine/import/stl_import.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/import/obj_import.h"
#include "engine/import/transforms.h"
#include "support/import_testing.h"

namespace kelvaro {
namespace {

using testing::binaryStl;
using testing::fatalMessage;
using testing::TempDir;
using testing::TestRun;
using testing::Triangle;
using testing::writeFile;

const std::vector<Triangle> twoTriangles = {
    {{0, 0, 0, 10, 0, 0, 0, 20, 0}},
    {{0, 0, 5, 10, 0, 5, 1.5f, -2.25f, 30}},
};

void expectCorners(const std::vector<vertex>& vs, const std::vector<Triangle>& tris) {
  ASSERT_EQ(vs.size(), tris.size() * 3);
  for (std::size_t i = 0; i < vs.size(); ++i) {
    const auto& t = tris[i / 3].corners;
    std::size_t k = (i % 3) * 3;
    EXPECT_EQ(vs[i].x, t[k]) << i;
    EXPECT_EQ(vs[i].y, t[k + 1]) << i;
    EXPECT_EQ(vs[i].z, t[k + 2]) << i;
  }
}

TEST(ReadStlVertices, ReadsTextLayoutsOfCommonExporters) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"plain",
       "solid m\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 20 0\nendloop\n"
       "endfacet\nfacet normal 0 0 1\nouter loop\nvertex 0 0 5\nvertex 10 0 5\nvertex 1.5 -2.25 30\n"
       "endloop\nendfacet\nendsolid m\n"},
      {"indented with blanks, CR LF, exponents",
       "solid m\r\n  facet normal 0 0 1\r\n    outer loop\r\n      vertex 0.000000e+00 0 0\r\n"
       "      vertex 1.000000e+01 0 0\r\n      vertex 0 2e1 0\r\n    endloop\r\n  endfacet\r\n"
       "  facet normal 0 0 1\r\n    outer loop\r\n      vertex 0 0 5\r\n      vertex 10 0 5\r\n"
       "      vertex +1.5 -2.25 30.\r\n    endloop\r\n  endfacet\r\nendsolid m\r\n"},
      {"tabs and runs of blanks, no final line end",
       "solid\n\tfacet normal 0 0 1\n\t\touter loop\n\t\t\tvertex\t0\t0\t0\n\t\t\tvertex  10   0  0\n"
       "\t\t\tvertex 0 20 0\n\t\tendloop\n\tendfacet\n\tfacet normal 0 0 1\n\t\tvertex 0 0 5\n"
       "\t\tvertex 10 0 5\n\t\tvertex 1.5 -2.25 30\n\tendfacet\nendsolid"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    SCOPED_TRACE(c.name);
    expectCorners(readStlVertices(writeFile(dir, "m.stl", c.text)), twoTriangles);
  }
}

// A text file is read whole, whatever its lines' lengths: a long name or comment line at the top,
// in the middle or at the end leaves every vertex.
TEST(ReadStlVertices, ReadsLongLinesWhole) {
  const std::string longLine = std::string(70000, 'c') + "\n";
  const std::string facet =
      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 20 0\nendloop\n"
      "endfacet\n";
  TempDir dir;
  for (const std::string& text :
       {"solid " + longLine + facet + facet + "endsolid\n", "solid m\n" + facet + longLine + facet + "endsolid\n",
        "\xEF\xBB\xBFsolid m\r\n" + facet + facet + "endsolid " + longLine}) {
    std::string path = writeFile(dir, "long.stl", text);
    std::vector<vertex> vs;
    EXPECT_EQ(fatalMessage([&] { vs = readStlVertices(path); }), "");
    EXPECT_EQ(vs.size(), 6u);
  }
}

TEST(ReadStlVertices, ReadsBinaryFilesWhateverTheirHeaderSays) {
  TempDir dir;
  for (const char* header : {"binary", "solid exported by a CAD program", "solid", ""}) {
    SCOPED_TRACE(header);
    expectCorners(readStlVertices(writeFile(dir, "m.stl", binaryStl(twoTriangles, header))), twoTriangles);
  }
  // bytes after the last counted record are ignored
  expectCorners(readStlVertices(writeFile(dir, "tail.stl", binaryStl(twoTriangles) + "extra")), twoTriangles);
  expectCorners(readStlVertices(writeFile(dir, "tail2.stl", binaryStl(twoTriangles, "solid x") + "extra")),
                twoTriangles);
  // a text file without facets is a model without triangles
  EXPECT_TRUE(readStlVertices(writeFile(dir, "text.stl", "solid x\nendsolid x\n")).empty());
  EXPECT_TRUE(readStlVertices(writeFile(dir, "none.stl", binaryStl({}))).empty());
}

TEST(StlIsBinary, DecidesBySizeFirstThenByTheWordSolid) {
  struct Case {
    std::string bytes;
    bool binary;
  } cases[] = {
      {binaryStl(twoTriangles, "solid x"), true},
      {binaryStl({}, "solid x"), true},
      {binaryStl(twoTriangles, "solid x") + "!", false},  // size no longer fits the count
      {binaryStl(twoTriangles, "bin") + "!", true},
      {"solid x\nendsolid x\n", false},
      {"solid", false},
      {"soli", true},
      {"", true},
  };
  for (const auto& c : cases) EXPECT_EQ(stlIsBinary(c.bytes), c.binary) << c.bytes.substr(0, 10);
}

TEST(StlParse, MakesOneFaceOfEveryThreeCornersInTheCommonFrame) {
  TempDir dir;
  TestRun fx;
  fx.run.settings.filePath = writeFile(
      dir, "m.stl", "solid m\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 20 0\nvertex 0 0 40\nvertex 1 1 1\nendsolid\n");
  stlParse(fx.run.settings, fx.run, fx.run);
  EXPECT_EQ(fx.run.objs, 1);
  ASSERT_EQ(fx.run.faces.size(), 1u);
  ASSERT_EQ(fx.run.faces[0].size(), 1u);  // two corners left over
  const face& f = fx.run.faces[0][0];
  EXPECT_EQ(f.m, "");
  EXPECT_EQ(f.ta.u, 0);
  EXPECT_EQ(f.tc.v, 0);
  // smallest extent 10 gives the factor 20; x and z are exchanged by the user rotation
  EXPECT_NEAR(fx.run.utilityScale, 20, 1e-4);
  ASSERT_EQ(fx.run.maxDim.size(), 1u);
  EXPECT_NEAR(fx.run.maxDim[0][0], 800, 1e-3);
  EXPECT_NEAR(fx.run.maxDim[0][1], 400, 1e-3);
  EXPECT_NEAR(fx.run.maxDim[0][2], 200, 1e-3);
  EXPECT_NEAR(f.b.z, 200, 1e-3);
}

TEST(StlParse, TakesTheScaleFactorAfterTheUserRotation) {
  // a plate 4 x 100 x 160: turned 45 degrees about y its thin side is no longer the smallest
  TempDir dir;
  std::string path = writeFile(dir, "plate.stl",
                               binaryStl({{{0, 0, 0, 4, 100, 0, 0, 0, 160}}, {{4, 100, 160, 4, 0, 0, 0, 100, 160}}}));
  TestRun straight, turned;
  straight.run.settings.filePath = turned.run.settings.filePath = path;
  turned.run.settings.ry = 3.141592653589793 / 4;
  stlParse(straight.run.settings, straight.run, straight.run);
  stlParse(turned.run.settings, turned.run, turned.run);
  EXPECT_NEAR(straight.run.utilityScale, 50, 1e-3);  // 200 / 4
  EXPECT_NEAR(turned.run.utilityScale, 2, 1e-3);     // 200 / 100: the height is now smallest
}

TEST(StlParse, AFileWithoutTrianglesGivesAnEmptyFaceList) {
  TempDir dir;
  TestRun fx;
  fx.run.settings.filePath = writeFile(dir, "none.stl", binaryStl({}));
  stlParse(fx.run.settings, fx.run, fx.run);
  ASSERT_EQ(fx.run.faces.size(), 1u);
  EXPECT_TRUE(fx.run.faces[0].empty());
  EXPECT_EQ(fx.run.maxDim, (std::vector<std::array<double, 3>>{{-1e12, -1e12, -1e12}}));
}

TEST(ReadStlVertices, BadFilesEndTheRunWithAMessageNamingTheFile) {
  TempDir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::string full = binaryStl(twoTriangles);
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;  // after the path
  } cases[] = {
      {"empty", "", ": the model file is empty"},
      {"shorter than a header", "binary", ": the file is too short for a binary STL file (6 bytes)"},
      {"truncated", full.substr(0, full.size() - 1),
       ": the file is neither a text STL file (beginning with \"solid\") nor a whole binary STL file: its header "
       "counts 2 triangles, which need 184 bytes, and the file has 183"},
      {"truncated with a header that begins with solid", binaryStl(twoTriangles, "solid part").substr(0, 150),
       ": the file is neither a text STL file (beginning with \"solid\") nor a whole binary STL file: its header "
       "counts 2 triangles, which need 184 bytes, and the file has 150"},
      {"count beyond the file", binaryStl(twoTriangles, "binary", 1000000),
       ": the file is neither a text STL file (beginning with \"solid\") nor a whole binary STL file: its header "
       "counts 1000000 triangles, which need 50000084 bytes, and the file has 184"},
      {"not-a-number corner", binaryStl({{{0, 0, 0, 1, 0, 0, 0, nan, 0}}}),
       ": triangle 1 has a coordinate that is not a finite number"},
      {"infinite corner", binaryStl({twoTriangles[0], {{0, 0, 0, 1, 0, 0, 0, 0, -inf}}}),
       ": triangle 2 has a coordinate that is not a finite number"},
      {"text vertex with two numbers", "solid m\nfacet\nvertex 1 2\n", " line 3: a vertex needs three coordinates"},
      {"text not-a-number", "solid m\r\n  vertex 1 nan 3\r\n",
       " line 2: the vertex has a coordinate that is not a finite number"},
      {"a far corner", binaryStl({twoTriangles[0], {{0, 0, 0, 1, 0, 0, 0, 3e30f, 0}}}),
       ": triangle 2 has the coordinate 2.999999894026671e+30, too far from 0: a model's coordinates must lie within "
       "1e+12 of it"},
      // text read whole, every number whole
      {"a huge text coordinate", "solid m\n  vertex 1e160 0 0\n",
       " line 2: the coordinate 1e+160 is too far from 0: a model's coordinates must lie within 1e+12 of it"},
      {"a comma decimal", "solid m\n" + std::string(70000, ' ') + "\nvertex 1,5 0 0\n",
       " line 3: the coordinate \"1,5\" is not a number"},
      {"letters", "solid m\nvertex 1 0 x\n", " line 2: the coordinate \"x\" is not a number"},
      {"UTF-16 with its mark", std::string("\xFF\xFEs\0o\0l\0i\0d\0", 12),
       ": the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
      {"UTF-16 without a mark", std::string("s\0o\0l\0i\0d\0 \0m\0", 14),
       ": the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
  };
  for (const auto& c : cases) {
    std::string path = writeFile(dir, "bad.stl", c.bytes);
    EXPECT_EQ(fatalMessage([&] { readStlVertices(path); }), path + c.message) << c.name;
  }
  std::string missing = (dir.path() / "missing.stl").string();
  EXPECT_EQ(fatalMessage([&] { readStlVertices(missing); }), "open " + missing + ": No such file or directory");
  EXPECT_EQ(fatalMessage([&] { readStlVertices(dir.path().string()); }),
            "open " + dir.path().string() + ": is a directory");
}

TEST(ReadStlVertices, SurvivesEveryTruncationOfABinaryFile) {
  TempDir dir;
  std::string full = binaryStl(twoTriangles, "solid tricky header");
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::string path = writeFile(dir, "cut.stl", full.substr(0, n));
    std::vector<vertex> vs;
    std::string error = fatalMessage([&] { vs = readStlVertices(path); });
    // a cut inside the header's text is a text file without facets; every other cut is refused
    bool headerText = full.substr(0, n).find('\0') == std::string::npos && n >= 5;
    if (headerText) {
      EXPECT_TRUE(error.empty() && vs.empty()) << n << ": " << error;
    } else {
      EXPECT_EQ(error.rfind(path, 0), 0u) << n << ": " << error;
    }
  }
}

TEST(StlParse, TheBunnyGivesTheSameFacesFromTextAndBinary) {
  ASSERT_TRUE(std::filesystem::exists(testing::bunnyAscii())) << "test data missing";
  TestRun text, binary;
  text.run.settings.filePath = testing::bunnyAscii().string();
  binary.run.settings.filePath = testing::bunnyBinary().string();
  stlParse(text.run.settings, text.run, text.run);
  stlParse(binary.run.settings, binary.run, binary.run);
  ASSERT_EQ(text.run.faces.size(), 1u);
  ASSERT_EQ(binary.run.faces.size(), 1u);
  EXPECT_GT(text.run.faces[0].size(), 1000u);
  EXPECT_EQ(text.run.faces[0].size(), binary.run.faces[0].size());
  // the text holds the same single-precision numbers, so the meshes agree closely
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(text.run.maxDim[0][k], binary.run.maxDim[0][k], 1e-3 * binary.run.maxDim[0][k]);
}

}  // namespace
}  // namespace kelvaro

namespace kelvaro {
namespace {

// Damaged files of both kinds are either read or refused with a message, never a crash.
TEST(ModelReaders, SurviveDamagedBytes) {
  const std::string obj =
      "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nvt 0 0\nvt 1 1\nusemtl red\nf 1/1 2/2 3/1 4/2\ng b\nf -4 -3 -2\n";
  const std::string text = "solid s\n facet\n  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n endfacet\nendsolid\n";
  const std::string binary = testing::binaryStl(twoTriangles, "solid header");
  const std::uint64_t seed = 20261215;
  std::mt19937_64 rng(seed);
  TempDir dir;
  const char alphabet[] = "0123456789 -+./\n\r\tvfgo#e\0";
  for (int round = 0; round < 300; ++round) {
    for (const std::string* original : {&obj, &text, &binary}) {
      std::string bytes = *original;
      int edits = 1 + static_cast<int>(rng() % 4);
      for (int e = 0; e < edits; ++e) {
        std::size_t at = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
          case 1: bytes.erase(at, 1 + rng() % 8); break;
          default: bytes.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        }
        if (bytes.empty()) bytes.assign(1, 'v');
      }
      bool isObj = original == &obj;
      std::string path = writeFile(dir, isObj ? "m.obj" : "m.stl", bytes);
      TestRun fx;
      fx.run.settings.filePath = path;
      fx.run.settings.doColor = true;
      std::string error = fatalMessage([&] {
        isObj ? objParse(fx.run.settings, fx.run.out, fx.run, fx.run) : stlParse(fx.run.settings, fx.run, fx.run);
      });
      if (!error.empty()) {
        EXPECT_NE(error.find(path), std::string::npos) << "seed " << seed << " round " << round << ": " << error;
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
