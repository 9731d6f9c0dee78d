/*
 * Tests the STL reader at two levels. readStlVertices turns a text or binary STL file into a flat
 * list of corners, three per triangle. stlParse reads the file named in a TestRun's settings and
 * fills in its faces, scale factor and extents. stlIsBinary is tested separately for how it tells
 * the two forms apart. Fatal errors are caught through fatalMessage, so failure tests compare the
 * whole message, which names the file. The last test mutates small OBJ, text STL and binary STL
 * files at random and requires each run either to succeed or to fail with the file's path in its
 * message.
 */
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

// Each triangle is nine floats: three corners of x, y and z. The second triangle has fractional
// and negative coordinates, which text parsing must reproduce exactly.
const std::vector<Triangle> twoTriangles = {
    {{0, 0, 0, 10, 0, 0, 0, 20, 0}},
    {{0, 0, 5, 10, 0, 5, 1.5f, -2.25f, 30}},
};

// Corner i belongs to triangle i / 3 and reads its x, y, z from offset (i % 3) * 3. For example,
// corner 5 is the third corner of triangle 1, so it reads corners[6..8] = 1.5, -2.25, 30. Exact
// float equality means text numbers must parse to the same floats as these literals.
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
  // Every layout must give the same six corners, whether it uses runs of blanks and tabs, CR LF or
  // lone CR line ends, signed and exponent numbers, or no final line end, and whether its facets
  // have no normal, not-a-number normals or sit in several solids.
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
       "\t\t\tvertex 0 20 0\n\t\tendloop\n\tendfacet\n\n\tfacet  normal 0 0 1\n\t\touter\tloop\n\t\t\tvertex 0 0 5\n"
       "\t\t\tvertex 10 0 5\n\t\t\tvertex 1.5 -2.25 30\n\t\tendloop\n\tendfacet\nendsolid"},
      {"CR line ends, a name after endsolid, normals of not-a-number and two solids",
       "solid m\r facet normal nan nan -nan\r  outer loop\r   vertex 0 0 0\r   vertex 10 0 0\r   vertex 0 20 0\r"
       "  endloop\r endfacet\rendsolid m\rsolid n\r facet\r  outer loop\r   vertex 0 0 5\r   vertex 10 0 5\r"
       "   vertex 1.5 -2.25 30\r  endloop\r endfacet\rendsolid n of the same file\r\r"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    SCOPED_TRACE(c.name);
    expectCorners(readStlVertices(writeFile(dir, "m.stl", c.text)), twoTriangles);
  }
}

// A text file is read whole, whatever its lines' lengths: a long name at the top or the end, or a
// long blank line in the middle, leaves every vertex.
TEST(ReadStlVertices, ReadsLongLinesWhole) {
  // 70000 characters, placed in the solid's name, as a blank line between facets, and after
  // endsolid in a file that starts with a UTF-8 byte order mark and uses CR LF ends.
  const std::string longLine = std::string(70000, 'c') + "\n";
  const std::string facet =
      "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 20 0\nendloop\n"
      "endfacet\n";
  TempDir dir;
  for (const std::string& text : {"solid " + longLine + facet + facet + "endsolid\n",
                                  "solid m\n" + facet + std::string(70000, ' ') + "\t\n" + facet + "endsolid\n",
                                  "\xEF\xBB\xBFsolid m\r\n" + facet + facet + "endsolid " + longLine}) {
    std::string path = writeFile(dir, "long.stl", text);
    std::vector<vertex> vs;
    // fatalMessage gives the text of a fatal error raised inside the lambda, or an empty string
    // when there is none, so this checks both that no error occurred and that all six corners
    // arrived.
    EXPECT_EQ(fatalMessage([&] { vs = readStlVertices(path); }), "");
    EXPECT_EQ(vs.size(), 6u);
  }
}

TEST(ReadStlVertices, ReadsBinaryFilesWhateverTheirHeaderSays) {
  TempDir dir;
  // The headers include ones that begin with "solid" and an empty one; the file must still be read
  // as binary.
  for (const char* header : {"binary", "solid exported by a CAD program", "solid", ""}) {
    SCOPED_TRACE(header);
    expectCorners(readStlVertices(writeFile(dir, "m.stl", binaryStl(twoTriangles, header))), twoTriangles);
  }
  // bytes after the last counted record are ignored
  expectCorners(readStlVertices(writeFile(dir, "tail.stl", binaryStl(twoTriangles) + "extra")), twoTriangles);
  // Here the header begins with "solid" and the size no longer fits the count, and the test below
  // expects stlIsBinary to call such bytes text, yet readStlVertices must still return the two
  // triangles.
  expectCorners(readStlVertices(writeFile(dir, "tail2.stl", binaryStl(twoTriangles, "solid x") + "extra")),
                twoTriangles);
  // a text file without facets is a model without triangles
  EXPECT_TRUE(readStlVertices(writeFile(dir, "text.stl", "solid x\nendsolid x\n")).empty());
  // A binary file with a count of zero, just 84 bytes, is also a model without triangles.
  EXPECT_TRUE(readStlVertices(writeFile(dir, "none.stl", binaryStl({}))).empty());
}

TEST(StlIsBinary, DecidesBySizeFirstThenByTheWordSolid) {
  // A binary file of n triangles takes 84 + 50 * n bytes, 184 for two. A size that fits makes the
  // file binary whatever the header says. Otherwise the file is text only if it begins with
  // "solid", so "solid" alone is text while "soli" and the empty string are binary.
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
  // The second facet reaches z = 40, so the extents along x, y and z are 10, 20 and 40.
  fx.run.settings.filePath =
      writeFile(dir, "m.stl",
                "solid m\nfacet\nouter loop\nvertex 0 0 0\nvertex 10 0 0\nvertex 0 20 0\nendloop\nendfacet\n"
                "facet\nouter loop\nvertex 0 0 40\nvertex 1 1 1\nvertex 0 0 0\nendloop\nendfacet\nendsolid\n");
  // All three arguments come from the one TestRun, which then holds the results checked below.
  stlParse(fx.run.settings, fx.run, fx.run);
  EXPECT_EQ(fx.run.objs, 1);
  ASSERT_EQ(fx.run.faces.size(), 1u);
  ASSERT_EQ(fx.run.faces[0].size(), 2u);
  const face& f = fx.run.faces[0][0];
  // STL carries no material or texture, so each face has an empty material name and zero texture
  // coordinates.
  EXPECT_EQ(fx.run.materialName(f), "");
  EXPECT_EQ(f.ta.u, 0);
  EXPECT_EQ(f.tc.v, 0);
  // smallest extent 10 gives the factor 20; x and z are exchanged by the user rotation
  EXPECT_NEAR(fx.run.utilityScale, 20, 1e-4);
  // The extents after scaling by 20 and exchanging x with z: 40 * 20 = 800, 20 * 20 = 400 and 10 *
  // 20 = 200.
  ASSERT_EQ(fx.run.maxDim.size(), 1u);
  EXPECT_NEAR(fx.run.maxDim[0][0], 800, 1e-3);
  EXPECT_NEAR(fx.run.maxDim[0][1], 400, 1e-3);
  EXPECT_NEAR(fx.run.maxDim[0][2], 200, 1e-3);
  // Corner b of the first face is (10, 0, 0); its x of 10 becomes z and, scaled by 20, gives 200.
  EXPECT_NEAR(f.b.z, 200, 1e-3);
}

TEST(StlParse, TakesTheScaleFactorAfterTheUserRotation) {
  // a plate 4 x 100 x 160: turned 45 degrees about y its thin side is no longer the smallest
  TempDir dir;
  // The corners span 4 along x, 100 along y and 160 along z.
  std::string path = writeFile(dir, "plate.stl",
                               binaryStl({{{0, 0, 0, 4, 100, 0, 0, 0, 160}}, {{4, 100, 160, 4, 0, 0, 0, 100, 160}}}));
  TestRun straight, turned;
  straight.run.settings.filePath = turned.run.settings.filePath = path;
  // An eighth of a turn about y, set before parsing, so the factor must come from the rotated
  // extents.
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
  // With no corners, the extents stay at -1e12 on every axis.
  EXPECT_EQ(fx.run.maxDim, (std::vector<std::array<double, 3>>{{-1e12, -1e12, -1e12}}));
}

TEST(ReadStlVertices, BadFilesEndTheRunWithAMessageNamingTheFile) {
  TempDir dir;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The full file is 184 bytes: the 84-byte header and count, then 50 bytes per triangle. The size
  // messages below are built on these numbers.
  std::string full = binaryStl(twoTriangles);
  // Messages state their numbers exactly. A count of 1000000 needs 84 + 50 * 1000000 = 50000084
  // bytes, and triangles are counted from 1. A float coordinate is printed in double precision, so
  // 3e30f shows as 2.999999894026671e+30. Text coordinates are read as whole numbers, so 1e160 is
  // refused as too far from 0 instead of overflowing, and text errors name the line rather than
  // the triangle.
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
      {"text vertex with two numbers", "solid m\nfacet\nouter loop\nvertex 1 2\n",
       " line 4: a vertex needs three coordinates"},
      {"text not-a-number", "solid m\r\n facet\r\n  outer loop\r\n  vertex 1 nan 3\r\n",
       " line 4: the vertex has a coordinate that is not a finite number"},
      {"a far corner", binaryStl({twoTriangles[0], {{0, 0, 0, 1, 0, 0, 0, 3e30f, 0}}}),
       ": triangle 2 has the coordinate 2.999999894026671e+30, too far from 0: a model's coordinates must lie within "
       "1e+12 of it"},
      // text read whole, every number whole
      {"a huge text coordinate", "solid m\nfacet\nouter loop\n  vertex 1e160 0 0\n",
       " line 4: the coordinate 1e+160 is too far from 0: a model's coordinates must lie within 1e+12 of it"},
      {"a comma decimal", "solid m\nfacet\n" + std::string(70000, ' ') + "\nouter loop\nvertex 1,5 0 0\n",
       " line 5: the coordinate \"1,5\" is not a number"},
      {"letters", "solid m\nfacet\nouter loop\nvertex 1 0 x\n", " line 4: the coordinate \"x\" is not a number"},
      {"UTF-16 with its mark", std::string("\xFF\xFEs\0o\0l\0i\0d\0", 12),
       ": the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
      {"UTF-16 without a mark", std::string("s\0o\0l\0i\0d\0 \0m\0", 14),
       ": the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
  };
  for (const auto& c : cases) {
    std::string path = writeFile(dir, "bad.stl", c.bytes);
    // Each message is the path joined directly to the case's text, which begins with ": " or "
    // line N".
    EXPECT_EQ(fatalMessage([&] { readStlVertices(path); }), path + c.message) << c.name;
  }
  std::string missing = (dir.path() / "missing.stl").string();
  // Open failures put "open " before the path and end with the reason: a missing file or a
  // directory.
  EXPECT_EQ(fatalMessage([&] { readStlVertices(missing); }), "open " + missing + ": No such file or directory");
  EXPECT_EQ(fatalMessage([&] { readStlVertices(dir.path().string()); }),
            "open " + dir.path().string() + ": is a directory");
}

// The two triangles as a text file of `end`-terminated lines.
std::vector<std::string> twoTriangleLines() {
  return {"solid m",
          "  facet normal 0 0 1",
          "    outer loop",
          "      vertex 0 0 0",
          "      vertex 10 0 0",
          "      vertex 0 20 0",
          "    endloop",
          "  endfacet",
          "  facet normal 0 0 1",
          "    outer loop",
          "      vertex 0 0 5",
          "      vertex 10 0 5",
          "      vertex 1.5 -2.25 30",
          "    endloop",
          "  endfacet",
          "endsolid m"};
}

// A text file cut short at any line end is refused, with every kind of line end; only the whole
// file reads, and reads the same model whichever line end it has.
TEST(ReadStlVertices, RefusesATextFileCutAtAnyLine) {
  const std::vector<std::string> lines = twoTriangleLines();
  TempDir dir;
  // Each of the three line ends is tried in turn, growing the file one line per step.
  for (const char* end : {"\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end[0] == '\r' ? (end[1] ? "CR LF" : "CR") : "LF");
    std::string text;
    // At step k the file holds the first k lines, each with its end. k = 0 is the empty file and k
    // = lines.size() is the whole file; every count between must be refused as cut short after
    // line k.
    for (std::size_t k = 0; k <= lines.size(); ++k) {
      const std::string path = writeFile(dir, "cut.stl", text);
      std::vector<vertex> vs;
      const std::string error = fatalMessage([&] { vs = readStlVertices(path); });
      if (k == lines.size()) {
        EXPECT_EQ(error, "");
        expectCorners(vs, twoTriangles);
      } else if (k == 0) {
        EXPECT_EQ(error, path + ": the model file is empty");
      } else {
        EXPECT_EQ(error, path + ": the file ends after line " + std::to_string(k) +
                             " without its \"endsolid\" line: it is cut short");
      }
      // The line is added after the check, so step k tests exactly k lines.
      if (k < lines.size()) text += lines[k] + end;
    }
    // a cut inside a line is refused too, unless it leaves the whole last word
    for (std::size_t n = 1; n + 1 < text.size(); ++n) {
      const std::string path = writeFile(dir, "cut.stl", text.substr(0, n));
      const std::string error = fatalMessage([&] { readStlVertices(path); });
      // A cut counts as whole once it keeps all 8 letters of the last "endsolid", so "endsolid",
      // "endsolid " and "endsolid m" all read; anything shorter must fail with a message that
      // starts with the path.
      const bool whole = n >= text.rfind("endsolid") + 8;
      EXPECT_EQ(error.empty(), whole) << n << ": " << error;
      if (!whole) {
        EXPECT_EQ(error.rfind(path, 0), 0u) << n << ": " << error;
      }
    }
  }
}

// A text file is read by its structure: a line out of its place, a facet of other than three
// corners and a zero byte are refused with the line.
TEST(ReadStlVertices, RefusesATextFileThatBreaksItsStructure) {
  const std::vector<std::string> lines = twoTriangleLines();
  // the file with line `at` (from 0) replaced by `by` (several lines, or none)
  auto changed = [&](std::size_t at, const std::string& by) {
    std::string text;
    for (std::size_t k = 0; k < lines.size(); ++k) text += k == at ? by : lines[k] + "\n";
    return text;
  };
  struct Case {
    const char* name;
    // The zero-byte cases pass an explicit length, or std::string(1, '\0'), so the zero survives
    // being built from a literal.
    std::string text;
    std::string message;  // after the path
  } cases[] = {
      {"a facet of two corners", changed(11, ""), " line 13: a facet has three corners, not 2"},
      {"a facet of four corners", changed(5, "vertex 0 20 0\nvertex 3 3 3\n"),
       " line 7: a facet has three corners; this is a fourth"},
      {"a facet without its outer loop", changed(2, ""), " line 3: \"outer loop\" expected"},
      {"a facet without its endloop", changed(6, ""), " line 7: \"vertex\" or \"endloop\" expected"},
      {"a facet without its endfacet", changed(7, ""), " line 8: \"endfacet\" expected"},
      {"a vertex outside a facet", changed(1, "vertex 1 1 1\n"), " line 2: \"facet\" or \"endsolid\" expected"},
      {"a first word other than solid", changed(0, "solidmodel m\n"),
       " line 1: a text STL file begins with the word \"solid\""},
      {"text after endsolid", changed(15, "endsolid m\nsome words\n"),
       " line 17: after \"endsolid\" only another \"solid\" may follow"},
      {"a normal of two numbers", changed(1, "facet normal 0 1\n"),
       " line 2: a facet line is \"facet normal\" and three numbers"},
      {"a normal that is no number", changed(8, "facet normal 0 x 1\n"),
       " line 9: the normal's number \"x\" is not a number"},
      {"a vertex of four numbers", changed(3, "vertex 0 0 0 1\n"),
       " line 4: a vertex line holds three coordinates and nothing after them"},
      {"endloop with words after it", changed(6, "endloop now\n"), " line 7: \"vertex\" or \"endloop\" expected"},
      {"a zero byte in a line", changed(12, std::string("vertex 1.5 -2.25 30\0\n", 21)),
       " line 13: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
      {"a zero byte in a file of CR line ends",
       "solid m\rfacet\router loop\rvertex 0 0 0\r" + std::string(60, ' ') + std::string(1, '\0') + "\r",
       " line 5: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
  };
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = writeFile(dir, "bad.stl", c.text);
    EXPECT_EQ(fatalMessage([&] { readStlVertices(path); }), path + c.message) << c.name;
  }
}

TEST(ReadStlVertices, SurvivesEveryTruncationOfABinaryFile) {
  TempDir dir;
  // A header that begins with "solid" makes cuts inside it look like text files, so both ways of
  // reading are exercised.
  std::string full = binaryStl(twoTriangles, "solid tricky header");
  for (std::size_t n = 0; n < full.size(); ++n) {
    std::string path = writeFile(dir, "cut.stl", full.substr(0, n));
    std::vector<vertex> vs;
    std::string error = fatalMessage([&] { vs = readStlVertices(path); });
    // a cut inside the header's text is a text file without its "endsolid": every cut is refused
    EXPECT_EQ(error.rfind(path, 0), 0u) << n << ": " << error;
    // A refused file gives no corners.
    EXPECT_TRUE(vs.empty()) << n;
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
  // Over 1000 faces, so the comparison covers a real mesh.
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
  // A quad face with texture indices, a material, a group and a face of negative, end-relative
  // indices, so mutations reach several OBJ paths.
  const std::string obj =
      "o A\nv 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 1\nvt 0 0\nvt 1 1\nusemtl red\nf 1/1 2/2 3/1 4/2\ng b\nf -4 -3 -2\n";
  const std::string text =
      "solid s\n facet\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n   vertex 0 1 0\n  endloop\n endfacet\n"
      "endsolid\n";
  const std::string binary = testing::binaryStl(twoTriangles, "solid header");
  // A fixed seed makes every run mutate the same way; it is printed on failure so the round can be
  // replayed.
  const std::uint64_t seed = 20261215;
  std::mt19937_64 rng(seed);
  TempDir dir;
  // Bytes that the parsers react to, plus a zero written inside the literal; sizeof alphabet - 1
  // drops only the terminating zero, so the written zero can still be picked.
  const char alphabet[] = "0123456789 -+./\n\r\tvfgo#e\0";
  for (int round = 0; round < 300; ++round) {
    for (const std::string* original : {&obj, &text, &binary}) {
      std::string bytes = *original;
      // One to four edits per file, each one replacing a byte, erasing up to 8 bytes (erase stops
      // at the end) or inserting a byte.
      int edits = 1 + static_cast<int>(rng() % 4);
      for (int e = 0; e < edits; ++e) {
        std::size_t at = rng() % bytes.size();
        switch (rng() % 3) {
          case 0: bytes[at] = alphabet[rng() % (sizeof alphabet - 1)]; break;
          case 1: bytes.erase(at, 1 + rng() % 8); break;
          default: bytes.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]); break;
        }
        // An emptied file gets one byte back, so the next rng() % bytes.size() never divides by
        // zero.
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
      // Success is allowed; any failure must include the mutated file's path in its message.
      if (!error.empty()) {
        EXPECT_NE(error.find(path), std::string::npos) << "seed " << seed << " round " << round << ": " << error;
      }
    }
  }
}

}  // namespace
}  // namespace kelvaro
