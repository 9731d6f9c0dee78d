/*
 * Tests reading OBJ models two ways. objParse fills a RunState with triangulated faces per object,
 * scaled and moved coordinates, material indices and progress lines. readObjModel returns an
 * ObjModel of raw vertices, texture coordinates, corners and untriangulated faces. ObjRun runs
 * objParse on one file and keeps both its printed output and any fatal message. cornerNumbers uses
 * squareHead's texture u to tell which vertex each triangle corner came from. Refused files must
 * give the path, then the line and the reason.
 */
#include "engine/import/obj_import.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/format.h"
#include "engine/import/transforms.h"
#include "support/import_testing.h"

namespace kelvaro {
namespace {

using testing::fatalMessage;
using testing::TempDir;
using testing::TestRun;
using testing::writeFile;

// Four vertices of a unit square and one texture coordinate per vertex whose u is the vertex
// number, so every face corner tells which vertex it came from.
constexpr const char* squareHead =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\n"
    "vt 1 0\nvt 2 0\nvt 3 0\nvt 4 0\nvt 5 0\n";

// the vertex numbers of every triangle of every object, read back through the texture u
std::vector<std::vector<std::array<int, 3>>> cornerNumbers(const RunState& run) {
  // Builds one list per object and one triple per triangle. The casts turn squareHead's u values 1
  // to 5 back into vertex numbers, which holds only when colouring reads texture coordinates.
  std::vector<std::vector<std::array<int, 3>>> out;
  for (const auto& list : run.faces) {
    out.emplace_back();
    for (const face& f : list)
      out.back().push_back({static_cast<int>(f.ta.u), static_cast<int>(f.tb.u), static_cast<int>(f.tc.u)});
  }
  return out;
}

struct ObjRun {
  TestRun fx;
  std::string error;
  // doColor decides whether texture coordinates are read. objParse's fatal message lands in error
  // and stays empty when the file was read.
  explicit ObjRun(const std::string& path, bool color = true) {
    fx.run.settings.filePath = path;
    fx.run.settings.doColor = color;
    error = fatalMessage([&] { objParse(fx.run.settings, fx.run.out, fx.run, fx.run); });
  }
  RunState& run() { return fx.run; }
  std::string out() const { return fx.out.text; }
};

TEST(ObjParse, TriangulatesPolygonsAsFansAroundTheFirstCorner) {
  TempDir dir;
  ObjRun r(writeFile(dir, "fan.obj",
                     std::string(squareHead) + "f 1/1 2/2 3/3\n"
                                               "f 1/1 2/2 3/3 4/4\n"
                                               "f 1/1 2/2 3/3 4/4 5/5\n"));
  ASSERT_EQ(r.error, "");
  using T = std::array<int, 3>;
  // A face of n corners gives n - 2 triangles, each holding corner 1 and two neighbours. The fan
  // triangle 1 3 4 is stored as 3 4 1, and 1 4 5 as 4 5 1.
  EXPECT_EQ(cornerNumbers(r.run()),
            (std::vector<std::vector<T>>{{{1, 2, 3}, {1, 2, 3}, {3, 4, 1}, {1, 2, 3}, {3, 4, 1}, {4, 5, 1}}}));
}

TEST(ObjParse, NegativeIndicesCountBackFromTheLastVertexReadSoFar) {
  TempDir dir;
  // Object B's face uses vertices 4 to 7. In the relative file, -4 to -1 count back from the
  // seventh vertex read so far, so they name the same vertices.
  ObjRun absolute(writeFile(dir, "abs.obj",
                            "o A\nv 0 0 0\nv 4 0 0\nv 0 4 0\nf 1 2 3\n"
                            "o B\nv 0 0 9\nv 3 0 9\nv 0 3 9\nv 3 3 9\nf 4 5 6 7\n"),
                  false);
  ObjRun relative(writeFile(dir, "rel.obj",
                            "o A\nv 0 0 0\nv 4 0 0\nv 0 4 0\nf -3 -2 -1\n"
                            "o B\nv 0 0 9\nv 3 0 9\nv 0 3 9\nv 3 3 9\nf -4 -3 -2 -1\n"),
                  false);
  ASSERT_EQ(absolute.error, "");
  ASSERT_EQ(relative.error, "");
  ASSERT_EQ(relative.run().faces.size(), 2u);
  for (std::size_t o = 0; o < 2; ++o) {
    ASSERT_EQ(relative.run().faces[o].size(), absolute.run().faces[o].size());
    for (std::size_t i = 0; i < relative.run().faces[o].size(); ++i) {
      const face& a = absolute.run().faces[o][i];
      const face& b = relative.run().faces[o][i];
      // Each triangle is compared on one coordinate per corner: x of the first, y of the second
      // and z of the third.
      EXPECT_EQ(a.a.x, b.a.x);
      EXPECT_EQ(a.b.y, b.b.y);
      EXPECT_EQ(a.c.z, b.c.z);
    }
  }
  // the relative reading reports its own progress
  EXPECT_EQ(relative.out(), "Objects: 2\nReading vertices\nVertices: 7\nReading texture information and structure \n");
  // Files with negative indices take another reading path. It reads texture and structure in one
  // pass, where absolute files get one pass per object.
  EXPECT_EQ(absolute.out(),
            "Objects: 2\nCollating objects\nAnalyzing vertices\nVertices: 7\nReading texture information\n"
            "Reading structure for object 1 of 2\nReading structure for object 2 of 2\n");
}

TEST(ReadObjModel, VertexLinesGiveTheirFirstThreeNumbers) {
  TempDir dir;
  ObjModel m =
      readObjModel(writeFile(dir, "colours.obj", "v 1 2 3 0.5 0.25 1\nv 4 5 6 1\nv\t7\t8\t9\nv 1e1 -2.5E0 .5\n"));
  ASSERT_EQ(m.vertices.size(), 4u);
  EXPECT_EQ(m.vertices[0].x, 1);
  EXPECT_EQ(m.vertices[0].y, 2);
  EXPECT_EQ(m.vertices[0].z, 3);
  EXPECT_EQ(m.vertices[1].z, 6);
  EXPECT_EQ(m.vertices[2].x, 7);
  EXPECT_EQ(m.vertices[3].x, 10);
  EXPECT_EQ(m.vertices[3].y, -2.5);
  EXPECT_EQ(m.vertices[3].z, 0.5);
}

TEST(ReadObjModel, ExporterLayoutsReadAlike) {
  // the same model written with CR LF (or CR alone, as older programs end lines), tabs,
  // indentation, comments, normals and smoothing lines
  const std::string plain =
      "mtllib m.mtl\no Box\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "usemtl red\nf 1/1 2/2 3/3 4/4\n";
  const std::string exported =
      "# exported model\r\nmtllib m.mtl\r\n\r\no\tBox\r\n  v  0 0 0\r\nv\t1\t0\t0\r\nv 1 1 0 \r\nv 0 1 0\r\n"
      "vn 0 0 1\r\nvt 0 0\r\nvt 1 0\r\nvt\t1 1\r\nvt 0 1\r\ns off\r\nusemtl   red  \r\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\r\n";
  std::string crOnly = exported;
  // Deleting every LF leaves CR alone as the line end.
  std::erase(crOnly, '\n');
  TempDir dir;
  // The plain form is the reference. Both variants must give the same vertices, four texture
  // coordinates and one four-corner face in material red, with one object. Their normals, comments
  // and the smoothing line change nothing.
  ObjModel a = readObjModel(writeFile(dir, "a.obj", plain));
  for (const std::string& text : {exported, crOnly}) {
    SCOPED_TRACE(text == crOnly ? "CR" : "CR LF");
    ObjModel b = readObjModel(writeFile(dir, "b.obj", text));
    ASSERT_EQ(a.vertices.size(), b.vertices.size());
    for (std::size_t i = 0; i < a.vertices.size(); ++i) {
      EXPECT_EQ(a.vertices[i].x, b.vertices[i].x);
      EXPECT_EQ(a.vertices[i].y, b.vertices[i].y);
      EXPECT_EQ(a.vertices[i].z, b.vertices[i].z);
    }
    ASSERT_EQ(b.texCoords.size(), 4u);
    EXPECT_EQ(b.texCoords[2].u, 1);
    EXPECT_EQ(b.texCoords[2].v, 1);
    ASSERT_EQ(b.faces.size(), 1u);
    EXPECT_EQ(b.faces[0].cornerCount, 4u);
    EXPECT_EQ(b.materials[static_cast<std::size_t>(b.faces[0].material)], "red");
    EXPECT_EQ(b.objectCount(), 1);
    for (std::uint32_t k = 0; k < 4; ++k) {
      // Corners keep the file's 1-based numbers, so v and t run from 1 to 4.
      EXPECT_EQ(b.corners[k].v, k + 1);
      EXPECT_EQ(b.corners[k].t, k + 1);
    }
  }
}

TEST(ObjParse, SplitsObjectsAtGroupAndObjectLinesWithoutLosingFaces) {
  const std::string v = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  const std::string f = "f 1 2 3\n";
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> facesPerObject;
  } cases[] = {
      {"no group lines", v + f + f + "s 1\n" + f, {3}},
      {"object, groups, object, group", "o A\ng a\n" + v + f + "g b\n" + f + "o B\ng c\n" + f, {1, 1, 1}},
      {"two group lines without a face between", "g a\ng b\n" + v + f + f, {2}},
      {"a comment naming an object", v + f + "# object Two\n" + f + f, {1, 2}},
      {"objects mixed with groups", "o A\n" + v + f + "g part\n" + f + "o B\n" + f + f, {1, 1, 2}},
      {"group lines only", "g a\n" + v + f + "g b\n" + f + "g c\n" + f, {1, 1, 1}},
      {"trailing object line", v + f + "o Empty\n", {1}},
      {"more object lines than runs", "o A\no B\no C\n" + v + f, {1, 0, 0}},
      {"a material named like an object", v + f + "usemtl object_paint\n" + f, {2}},
  };
  // A "# object" comment starts a new object. g lines start a new run only when faces follow them.
  // A trailing o line adds nothing. Extra o lines before the first face leave empty objects. A
  // usemtl never splits.
  for (const auto& c : cases) {
    TempDir dir;
    ObjRun r(writeFile(dir, "m.obj", c.text), false);
    ASSERT_EQ(r.error, "") << c.name;
    std::vector<std::size_t> got;
    for (const auto& list : r.run().faces) got.push_back(list.size());
    EXPECT_EQ(got, c.facesPerObject) << c.name;
    EXPECT_EQ(r.run().objs, static_cast<int>(c.facesPerObject.size())) << c.name;
    // maxDim has one entry for each object and one more.
    EXPECT_EQ(r.run().maxDim.size(), c.facesPerObject.size() + 1) << c.name;
  }
}

TEST(ObjParse, MaterialsApplyFromTheNextFaceIntoLaterObjects) {
  TempDir dir;
  ObjRun r(writeFile(dir, "mats.obj",
                     "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl\tstone  \nf 1 2 3\n"
                     "o B\nf 1 2 3\nusemtl wood\\n\nf 1 2 3 1\nusemtl\nf 1 2 3\n"),
           false);
  ASSERT_EQ(r.error, "");
  // Faces before any usemtl get "117unspecified". Tabs and blanks around stone are trimmed, and
  // the material carries across the o B line.
  ASSERT_EQ(r.run().faces.size(), 2u);
  std::vector<std::string> got;
  for (const auto& list : r.run().faces)
    for (const face& f : list) got.push_back(r.run().materialName(f));
  // The four-corner face gives two wood triangles. "wood\n" loses its literal backslash-n, and a
  // bare usemtl returns to the default name.
  EXPECT_EQ(got, (std::vector<std::string>{"117unspecified", "stone", "stone", "wood", "wood", "117unspecified"}));
  // each name is kept once; the faces hold its index
  EXPECT_EQ(r.run().materialNames, (std::vector<std::string>{"117unspecified", "stone", "wood"}));
}

TEST(ObjParse, TextureCoordinatesFollowTheCornersWhenColouring) {
  TempDir dir;
  // an empty texture index (two slashes in a row) and a corner without one take coordinate 1
  std::string path =
      writeFile(dir, "tex.obj", std::string(squareHead) + "f 1//1 2//1 3//1\nf 2/2 3/3 4\nf 4/4 1/1 2/2 3\n");
  ObjRun colour(path, true);
  ASSERT_EQ(colour.error, "");
  using T = std::array<int, 3>;
  // The second face's corner 4 has no texture index and reads as coordinate 1. The third face's
  // corner 3 does the same, so its fan triangle over corners 3, 4 and 1 reads {2, 1, 4}.
  EXPECT_EQ(cornerNumbers(colour.run()), (std::vector<std::vector<T>>{{{1, 1, 1}, {2, 3, 1}, {4, 1, 2}, {2, 1, 4}}}));
  // without colour every texture coordinate is zero
  ObjRun plain(path, false);
  ASSERT_EQ(plain.error, "");
  for (const face& f : plain.run().faces[0]) {
    EXPECT_EQ(f.ta.u, 0);
    EXPECT_EQ(f.tb.v, 0);
    EXPECT_EQ(f.tc.u, 0);
  }
}

TEST(ObjParse, TransformsTheMeshIntoThePositiveOctantWithTheScaleFactor) {
  TempDir dir;
  // smallest extent 4 (on x as read): factor 50; x and z are exchanged
  ObjRun r(writeFile(dir, "box.obj", "v -2 10 5\nv 2 20 25\nv 0 15 10\nf 1 2 3\n"), false);
  ASSERT_EQ(r.error, "");
  EXPECT_NEAR(r.run().utilityScale, 50, 1e-4);
  ASSERT_EQ(r.run().maxDim.size(), 2u);
  EXPECT_NEAR(r.run().maxDim[0][0], 1000, 1e-3);  // z extent 20
  EXPECT_NEAR(r.run().maxDim[0][1], 500, 1e-3);   // y extent 10
  EXPECT_NEAR(r.run().maxDim[0][2], 200, 1e-3);   // x extent 4
  EXPECT_EQ(r.run().maxDim[1], r.run().maxDim[0]);
  // The material file name is the model's name with .mtl in place of .obj.
  EXPECT_EQ(r.run().mtlFileName, "box.mtl");
  const face& f = r.run().faces[0][0];
  // g is the triangle's centre. The old z values 5, 25 and 10, less their minimum 5 and times 50,
  // are 0, 1000 and 250 on the new x.
  EXPECT_NEAR(f.g.x, (0 + 1000 + 250) / 3.0, 1e-3);
}

TEST(ObjParse, LandscapeModeSkipsThePerturbation) {
  TempDir dir;
  TestRun fx;
  fx.run.settings.filePath = writeFile(dir, "terrain.obj", "v 0 0 0\nv 300 0 0\nv 0 0 300\nf 1 2 3\n");
  fx.run.settings.landscape = true;
  objParse(fx.run.settings, fx.run.out, fx.run, fx.run);
  // a flat model is enlarged 30 times, exactly: no perturbation in landscape mode
  EXPECT_EQ(fx.run.utilityScale, 30);
  // 300 times 30 is 9000 on both horizontal axes while y stays 0. EXPECT_EQ is exact here because
  // nothing is perturbed.
  EXPECT_EQ(fx.run.maxDim[0], (Maxima{9000, 0, 9000}));
  EXPECT_EQ(fx.run.faces[0][0].ta.u, 0);  // no texture coordinates in the file
}

TEST(ObjParse, BadFilesEndTheRunWithAMessageNamingFileAndLine) {
  TempDir dir;
  const std::string v3 = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after the path
  } cases[] = {
      {"face naming a missing vertex", v3 + "f 1 2 4\n",
       " line 4: the face names vertex 4, but the file has 3 vertices"},
      {"vertex index 0", v3 + "f 0 1 2\n", " line 4: the face names vertex 0, but the file has 3 vertices"},
      {"letters as vertex indices", v3 + "f a b c\n",
       " line 4: the face's corner \"a\" gives the vertex \"a\", which is not a whole number"},
      {"negative index before its vertex", "v 0 0 0\nf -1 -2 -3\n" + v3,
       " line 2: the face names vertex -2, but only 1 vertices come before it"},
      {"face with two corners", v3 + "f 1 2\n", " line 4: a face needs at least three corners"},
      {"vertex with two numbers", "v 1 2\n", " line 1: a vertex needs three coordinates"},
      {"not-a-number coordinate", v3 + "v nan 0 0\n",
       " line 4: the vertex has a coordinate that is not a finite number"},
      {"infinite coordinate", "\n\nv 1e999 0 0\n", " line 3: the vertex has a coordinate that is not a finite number"},
      {"texture coordinate out of range", v3 + "vt 0 0\nf 1/1 2/2 3/1\n",
       " line 5: the face names texture coordinate 2, but the file has 1 texture coordinates"},
      {"bad texture coordinate", v3 + "vt inf 0\n", " line 4: the texture coordinate is not a finite number"},
      {"huge coordinates", "v -1.7e308 0 0\nv 1.7e308 1 1\nv 0 2 2\nf 1 2 3\n",
       " line 1: the coordinate -1.7e+308 is too far from 0: a model's coordinates must lie within 1e+12 of it"},
  };
  // Each refusal is exactly the path, then " line N: " and the reason. Vertex 0 is out of range
  // like vertex 4. -2 with only one vertex read so far is refused, though three vertices follow
  // later. A coordinate of 1.7e308 is beyond the 1e+12 limit.
  for (const auto& c : cases) {
    std::string path = writeFile(dir, "bad.obj", c.text);
    ObjRun r(path, true);
    EXPECT_EQ(r.error, path + c.message) << c.name;
  }
  std::string missing = (dir.path() / "missing.obj").string();
  // Open failures use the form "open <path>: reason" and carry no line number.
  EXPECT_EQ(ObjRun(missing).error, "open " + missing + ": No such file or directory");
  EXPECT_EQ(ObjRun(dir.path().string()).error, "open " + dir.path().string() + ": is a directory");
}

// Every line is read whole, however long, and every number whole: a file either gives the whole
// model or ends the run with its name, line and what could not be read.
TEST(ReadObjModel, ReadsEveryLineWholeOrRefusesTheFile) {
  const std::string comment = "# " + std::string(70000, 'c') + "\n";
  const std::string v = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n", f = "f 1 2 3\nf 1 3 4\n";
  std::string fan = "f";  // a face of 3000 corners, on a line of some 20,000 bytes
  std::string ring;
  for (int k = 0; k < 3000; ++k) {
    // Vertices 5 to 3004 lie on a unit circle after the square's four, and the fan names them in
    // order.
    const double a = 6.283185307179586 * k / 3000;
    ring += "v " + formatNumber(std::cos(a)) + " " + formatNumber(std::sin(a)) + " 0\n";
    fan += " " + std::to_string(k + 5);
  }
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after the path; empty: the whole model (8 vertices or more, faces as listed)
    // Counts the ObjModel's untriangulated faces: the square's two, plus the fan where given.
    std::size_t faces = 2;
  } cases[] = {
      {"a long comment at the top", comment + v + f, ""},
      {"a long comment in the middle", v + "f 1 2 3\n" + comment + "f 1 3 4\n", ""},
      {"a long comment at the end", v + f + comment, ""},
      {"a long group name", "g " + std::string(70000, 'g') + "\n" + v + f, ""},
      {"a face of 3000 corners", v + ring + f + fan + "\n", "", 3},
      {"real exporters' forms",
       "\xEF\xBB\xBFv 0 0 0 1 0 0\r\nv 1 0 0 0.5\r\nv 1 1 0  \r\nv 0 1 0\t\r\nvt 0 0\r\nvt 1 1\r\n"
       "vn 0 0 1\r\nf 1/1/1 2/2/1 3/1/1\r\nf 1//1 -2//1 -1//1 \r\n",
       ""},
      {"a huge coordinate", "v 1e160 0 0\n" + v + f,
       " line 1: the coordinate 1e+160 is too far from 0: a model's coordinates must lie within 1e+12 of it"},
      {"a comma decimal", v + "v 1,5 0 0\n" + f, " line 5: the coordinate \"1,5\" is not a number"},
      {"a texture coordinate with a comma", v + "vt 0,5 0\n" + f,
       " line 5: the texture coordinate \"0,5\" is not a number"},
      {"letters as indices", v + "f a b c\n",
       " line 5: the face's corner \"a\" gives the vertex \"a\", which is not a whole number"},
      {"letters as a texture index", v + "vt 0 0\nf 1/x 2/1 3/1\n",
       " line 6: the face's corner \"1/x\" gives the texture coordinate \"x\", which is not a whole number"},
      {"a number beyond 64 bits as an index", v + "f 1 2 99999999999999999999\n",
       " line 5: the face's corner \"99999999999999999999\" gives the vertex \"99999999999999999999\", which is not "
       "a whole number"},
      {"UTF-16 with its mark",
       std::string("\xFF\xFEv\0 \0"
                   "0\0",
                   8),
       " line 1: the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
      {"UTF-16 without a mark",
       std::string("v\0 \0"
                   "0\0 \0",
                   8),
       " line 1: the file holds a zero byte, so it is no text file (UTF-16 text must be saved as UTF-8)"},
  };
  // An index beyond 64 bits is refused as not a whole number. UTF-16 without its mark is caught by
  // its zero bytes.
  TempDir dir;
  for (const auto& c : cases) {
    const std::string path = writeFile(dir, "m.obj", c.text);
    ObjModel m;
    // readObjModel's fatal message is caught, so a refusal ends only its own case. A clean read
    // must give at least four vertices and exactly the listed faces.
    const std::string error = fatalMessage([&] { m = readObjModel(path); });
    if (c.message.empty()) {
      EXPECT_EQ(error, "") << c.name;
      EXPECT_GE(m.vertices.size(), 4u) << c.name;
      EXPECT_EQ(m.faces.size(), c.faces) << c.name;
    } else {
      EXPECT_EQ(error, path + c.message) << c.name;
    }
  }
}

TEST(ReadObjModel, AnEmptyFileHasNoVerticesAndOneObject) {
  TempDir dir;
  ObjModel m = readObjModel(writeFile(dir, "empty.obj", ""));
  EXPECT_TRUE(m.vertices.empty());
  EXPECT_TRUE(m.faces.empty());
  // An empty file still counts one object.
  EXPECT_EQ(m.objectCount(), 1);
}

TEST(ReadObjModel, SurvivesEveryTruncationOfAFile) {
  const std::string text =
      "# model\r\no A\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvt 0 0\r\nvt 1 1\r\nusemtl red\r\n"
      "f 1/1/1 2/2/1 3/1/1\r\ng b\r\nf -3/-2 -2/-1 -1/-1\r\n";
  TempDir dir;
  // Cuts the text after every byte, from none of it to all of it. A cut may be read or refused,
  // but it must never crash.
  for (std::size_t n = 0; n <= text.size(); ++n) {
    std::string path = writeFile(dir, "cut.obj", text.substr(0, n));
    TestRun fx;
    fx.run.settings.filePath = path;
    fx.run.settings.doColor = true;
    std::string error = fatalMessage([&] { objParse(fx.run.settings, fx.run.out, fx.run, fx.run); });
    if (!error.empty()) {
      // rfind(path, 0) returns 0 only when the message begins with the path.
      EXPECT_EQ(error.rfind(path, 0), 0u) << n << ": " << error;
    }
  }
}

}  // namespace
}  // namespace kelvaro
