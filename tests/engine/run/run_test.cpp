/*
 * Tests for the run driver: the banner it prints first, how sizeDomain turns a model's extents
 * into a domain of studs, how importModel reads materials and pictures, and how whole runs end on
 * bad model files. Generation writes the fixture catalogue, a model and base preferences into a
 * temporary folder, lets a test edit the preferences, then runs the engine in this process with
 * them as its one argument. Domain sets extents straight on a TestRun and keeps the message of any
 * fatal error sizeDomain raises. Printed times come from the fixtures' fixed clock, so banners and
 * error stamps are compared whole.
 */
#include "engine/run/run.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/import/transforms.h"
#include "support/core_fixtures.h"
#include "support/import_testing.h"

namespace kelvaro {
namespace {

using testing::fatalMessage;
using ::testing::HasSubstr;
using ::testing::Not;
using testing::TempDir;
using testing::TestRun;
using testing::writeFile;

constexpr double kPi = 3.141592653589793;
// An axis-aligned box 20 wide (x), 10 tall (y) and 30 deep (z): eight vertices and six quads, the
// model Generation writes unless given another.
const std::string box =
    "v 0 0 0\nv 20 0 0\nv 20 10 0\nv 0 10 0\nv 0 0 30\nv 20 0 30\nv 20 10 30\nv 0 10 30\n"
    "f 1 2 3 4\nf 5 6 7 8\nf 1 2 6 5\nf 2 3 7 6\nf 3 4 8 7\nf 4 1 5 8\n";

// A whole generation in this process on a small asset folder.
struct Generation {
  TempDir dir;
  std::string model;
  nlohmann::json prefs;
  // The model is written beside the catalogue, and the preferences point at that folder and model;
  // tests change prefs between construction and run().
  explicit Generation(const std::string& modelName = "box.obj", const std::string& modelText = box) {
    testing::writeFixtureCatalogue(dir.path());
    model = writeFile(dir, modelName, modelText);
    prefs = testing::basePreferences(dir.withSlash(), model);
  }
  testing::EngineResult run() { return testing::runEngineInProcess({prefs.dump()}); }
};

TEST(RunDriver, TheBannerShowsTheRotationsInDegrees) {
  struct Case {
    double xrot, yrot, zrot;
    const char* lines;
  } cases[] = {
      {0, 30, 0, "X axis: -0 degrees\nY axis: 29.999999999999996 degrees\nZ axis: -0 degrees\n"},
      {0, 90, 0, "X axis: -0 degrees\nY axis: 90 degrees\nZ axis: -0 degrees\n"},
      {45, 0, -90, "X axis: -45 degrees\nY axis: 0 degrees\nZ axis: 90 degrees\n"},
  };
  for (const auto& c : cases) {
    Generation g;
    g.prefs["xrot"] = c.xrot;
    g.prefs["yrot"] = c.yrot;
    g.prefs["zrot"] = c.zrot;
    auto r = g.run();
    // X and Z are printed with their sign flipped and Y kept, so an xrot of 0 prints as -0; Y goes
    // to radians and back, which turns 30 into 29.999999999999996.
    EXPECT_THAT(r.out, HasSubstr(std::string("\nModel rotations:\n") + c.lines + "\nImage texture = false\n"))
        << c.yrot;
  }
}

TEST(RunDriver, PrintsTheBannerInOrder) {
  struct Case {
    const char* name;
    bool hollow, support, snot, upsideDown;
    // The text expected between the model line and the rotations; the support-grid and upside-down
    // lines appear in these cases only for the hollow SNOT runs, and the interval line only with
    // the grid on.
    const char* middle;
  } cases[] = {
      {"plain", false, false, false, false, "SNOT = false\nHollow interior = false\n\n"},
      {"hollow with support grid and SNOT", true, true, true, true,
       "SNOT = true\nHollow interior = true\nWall thickness = 2\nFloor/ceiling thickness = 3\n\n"
       "Support grid = true\nSupport grid interval = 8 studs\nUpside-down SNOT generation = true\n\n"},
      {"hollow without support grid", true, false, true, false,
       "SNOT = true\nHollow interior = true\nWall thickness = 2\nFloor/ceiling thickness = 3\n\n"
       "Support grid = false\nUpside-down SNOT generation = false\n\n"},
  };
  for (const auto& c : cases) {
    TestRun fx;
    Settings& s = fx.run.settings;
    s.versionID = "2.3";
    s.filePath = "/models/cat.obj";
    s.doVoid = c.hollow;
    s.voidX = 2;
    s.voidY = 3;
    s.doSupportGrid = c.support;
    s.supportGrid = 8;
    s.doSNOT = c.snot;
    s.doUpsideDown = c.upsideDown;
    // The banner prints rx as stored, so a negative zero shows as -0, matching what an xrot of 0
    // gives through the driver.
    s.rx = -0.0;
    s.doColor = true;
    s.desiredMaxDimension = 30;
    printBanner(fx.run.settings, fx.run, fx.run);
    EXPECT_EQ(fx.out.text, std::string("Kelvaro 2.3\nStarted generation Sat, 04 Apr 2026 14:05:09 UTC\n"
                                       "3D model: /models/cat.obj\n\n") +
                               c.middle +
                               "Model rotations:\nX axis: -0 degrees\nY axis: 0 degrees\nZ axis: 0 degrees\n"
                               "\nImage texture = true\nTarget maximum dimension = 30\n\n")
        << c.name;
  }
}

// sizeDomain on given extents (x, y, z), the target size and the model file
struct Domain {
  TestRun fx;
  std::string error;
  Domain(std::array<double, 3> extents, double target, const std::string& file, void (*adjust)(RunState&) = nullptr) {
    fx.run.settings.filePath = file;
    fx.run.settings.desiredMaxDimension = target;
    // a second, smaller object: the largest value per axis counts
    fx.run.maxDim = {extents, extents};
    // The second object is half the first on every axis, so the domain only matches when
    // sizeDomain takes each axis's largest value; when the first extent is not positive the copy
    // stays as given, which keeps the empty and sentinel cases intact.
    if (extents[0] > 0) fx.run.maxDim[1] = {extents[0] / 2, extents[1] / 2, extents[2] / 2};
    if (adjust) adjust(fx.run);
    // An empty error means sizeDomain returned without ending the run.
    error = fatalMessage([&] { sizeDomain(fx.run.settings, fx.run, fx.run, fx.run); });
  }
  std::array<int, 3> size() const { return {fx.run.domx, fx.run.domy, fx.run.domz}; }
};

TEST(SizeDomain, FitsTheLongerOfWidthAndDepthToTheTargetLessOne) {
  Domain d({100.4, 10, 50}, 30, "m.obj");
  ASSERT_EQ(d.error, "");
  // 100.4 across is fitted to 30 - 1 = 29 studs, so univScale = 29 / 100.4 ≈ 0.289; a border of
  // round(2 / 0.289) = 7 units, about 2 studs, on each side gives 29 + 4 = 33, 10 x 0.289 + 4 ≈ 7
  // and 50 x 0.289 + 4 ≈ 18.
  EXPECT_EQ(d.size(), (std::array<int, 3>{33, 7, 18}));
  EXPECT_EQ(d.fx.run.settings.desiredMaxDimension, 30) << "the setting stays as sent";
  EXPECT_EQ(d.fx.run.univScale, 29 / 100.4);
  // half the fraction of the extent plus round(2 / univScale)
  EXPECT_EQ(d.fx.run.studOffsetI, 0.5 * (100.4 - 100) + 7);
  EXPECT_EQ(d.fx.run.studOffsetJ, 7);
  EXPECT_EQ(d.fx.run.studOffsetK, 7);
  // the memory the run needs is printed by the run once it is sized (memory_need_test)
  EXPECT_EQ(d.fx.out.text, "");
}

TEST(SizeDomain, HeightCountsOnlyInHeightMode) {
  Domain wide({10, 100, 10}, 30, "");
  // Without height mode only x and z set the scale: 29 / 10 = 2.9 studs per unit makes x 29 + 4 =
  // 33 and y 290 + 4 = 294.
  EXPECT_EQ(wide.size(), (std::array<int, 3>{33, 294, 33}));
  Domain tall({10, 100, 10}, 30, "", [](RunState& r) { r.settings.maxHeightMode = true; });
  // In height mode y alone is fitted: 29 / 100 = 0.29 makes y 33 and x 2.9 + 4, rounded to 7.
  EXPECT_EQ(tall.size(), (std::array<int, 3>{7, 33, 7}));
  Domain landscape({100, 20, 50}, 101, "", [](RunState& r) { r.settings.landscape = true; });
  // Target 101 fits the 100 across at one stud per unit, so x and z gain the usual 4 (104, 54); y
  // gets 24 plus 79 more in landscape mode.
  EXPECT_EQ(landscape.size(), (std::array<int, 3>{104, 24 + 79, 54}));
  // the model's own units: studs per unit over the importer's scale factor
  Domain own({100, 20, 50}, 30, "", [](RunState& r) {
    r.settings.objScale = true;
    r.settings.objScaleFactor = 0.5;
    r.utilityScale = 2;
  });
  // 0.5 / 2 = 0.25 studs per unit, the target ignored: 25 + 4 = 29, 5 + 4 = 9 and 12.5 + 4 rounded
  // to 17.
  EXPECT_EQ(own.fx.run.univScale, 0.25);
  EXPECT_EQ(own.size(), (std::array<int, 3>{29, 9, 17}));
}

TEST(SizeDomain, ModelsThatCannotBeScaledEndTheRun) {
  struct Case {
    const char* name;
    std::array<double, 3> extents;
    void (*adjust)(RunState&);
    const char* message;
  } cases[] = {
      {"no extent across", {0, 50, 0}, nullptr, "The model m.obj has no extent to scale to the target size."},
      {"flat and empty", {0, 0, 0}, nullptr, "The model m.obj has no extent to scale to the target size."},
      {"no vertices", {-1e12, -1e12, -1e12}, nullptr, "The model m.obj has no vertices."},
      {"no vertices in the model's units",
       {-1e12, -1e12, -1e12},
       [](RunState& r) { r.settings.objScale = true; },
       "The model m.obj has no vertices."},
      {"not finite", {NAN, 1, 1}, nullptr, "The model m.obj has coordinates that are not finite numbers."},
      {"zero scale factor",
       {10, 10, 10},
       [](RunState& r) {
         r.settings.objScale = true;
         r.settings.objScaleFactor = 0;
       },
       "The model m.obj cannot be scaled to a positive size."},
      {"too large",
       {10, 10, 10},
       [](RunState& r) {
         r.settings.objScale = true;
         // A factor of 1e6 on an extent of 10 gives 1e7 studs, plus the 4 of border: 1.0000004e+07
         // on each axis, which the run refuses to build.
         r.settings.objScaleFactor = 1e6;
       },
       "The domain of 1.0000004e+07 x 1.0000004e+07 x 1.0000004e+07 studs is too large to build."},
  };
  for (const auto& c : cases) {
    Domain d(c.extents, 30, "m.obj", c.adjust);
    EXPECT_EQ(d.error, c.message) << c.name;
  }
  // the height alone is enough in height mode
  Domain tall({0, 50, 0}, 30, "m.obj", [](RunState& r) { r.settings.maxHeightMode = true; });
  // A model flat across but 50 tall has a height to fit in height mode, so sizing succeeds.
  EXPECT_EQ(tall.error, "");
}

TEST(RunDriver, AnStlModelIsNeverColouredEvenWhenColourIsAskedFor) {
  Generation g("box.stl",
               "solid box\nfacet\nouter loop\nvertex 0 0 0\nvertex 20 0 0\nvertex 0 10 30\nendloop\nendfacet\n"
               "facet\nouter loop\nvertex 20 10 30\nvertex 0 10 0\nvertex 20 0 30\nendloop\nendfacet\nendsolid\n");
  g.prefs["format"] = "stl";
  g.prefs["color"] = true;
  // The picture path is set to a file that does not exist, so any attempt to read it would surface
  // in stderr.
  g.prefs["image"] = (g.dir.path() / "missing.png").string();  // never opened
  auto r = g.run();
  // The banner still reports the image as sent, but no "Boosting" line follows, so STL runs skip
  // colouring from the picture.
  EXPECT_THAT(r.out, HasSubstr("\nImage texture = true\nTarget maximum dimension = 30\n\n"
                               "Parsing .stl file\n\nApprox. "));
  EXPECT_THAT(r.out, Not(HasSubstr("Boosting")));
  EXPECT_THAT(r.err, Not(HasSubstr("missing.png")));
}

TEST(RunDriver, AnObjRunPrintsTheImportLinesBeforeTheDomain) {
  Generation g;
  auto r = g.run();
  // Import steps are printed in this order after the banner and before the memory estimate and
  // datasets.
  EXPECT_THAT(r.out, HasSubstr("Target maximum dimension = 30\n\nParsing .obj file\n\nObjects: 1\n"
                               "Collating objects\nAnalyzing vertices\nVertices: 8\nReading texture information\n"
                               "Reading structure for object 1 of 1\nApprox. 1GB RAM recommended\n\n"
                               "Instantiated datasets\n"));
}

TEST(ImportModel, AMissingMaterialFileLeavesTheModelUncoloured) {
  TempDir dir;
  TestRun fx;
  Settings& s = fx.run.settings;
  s.fileFormat = "obj";
  // The face uses material "fur" but no cat.mtl is written, so the search beside the model finds
  // nothing.
  s.filePath = writeFile(dir, "cat.obj", "usemtl fur\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  s.doMTL = true;
  s.doColor = true;
  importModel(fx.run.settings, fx.run.out, fx.run, fx.run);
  EXPECT_THAT(fx.out.text, HasSubstr("Reading structure for object 1 of 1\nSearching for material information at " +
                                     dir.withSlash() + "cat.mtl\n"));
  EXPECT_THAT(fx.out.text, HasSubstr("\nNo .mtl file found. Proceeding without texture.\n"));
  EXPECT_THAT(fx.out.text, Not(HasSubstr("Using ")));
  EXPECT_FALSE(fx.run.colorsFromMTL);
  EXPECT_FALSE(fx.run.colorsFromModel);
  EXPECT_TRUE(s.doMTL && s.doColor) << "the settings stay as sent";
  // The material name stays attached to the face even though no colour was found for it.
  EXPECT_EQ(fx.run.materialName(fx.run.faces[0][0]), "fur");
}

TEST(ImportModel, ALandscapeIsColouredByItsPictureWithColourOff) {
  TempDir dir;
  TestRun fx;
  Settings& s = fx.run.settings;
  s.fileFormat = "obj";
  s.landscape = true;
  // The landscape's colours come from this picture although doColor is never turned on.
  s.textureFile = testing::assetDir() + "default/kelvaro-default.png";
  s.filePath = writeFile(dir, "terrain.obj", "v 0 0 0\nv 300 0 0\nv 0 0 300\nf 1 2 3\n");
  importModel(fx.run.settings, fx.run.out, fx.run, fx.run);
  EXPECT_TRUE(fx.run.colorsFromModel);
  EXPECT_FALSE(fx.run.colorsFromMTL);
  EXPECT_FALSE(s.doColor) << "the setting stays as sent";
  // A positive width shows the picture was decoded into pixArr0.
  EXPECT_GT(fx.run.pixArr0.width, 0);
  EXPECT_THAT(fx.out.text, HasSubstr("\nBoosting\n"));
}

TEST(ImportModel, CountsMaterialsAndPicturesInTheUsingLine) {
  const std::string picture = testing::assetDir() + "default/kelvaro-default.png";
  struct Case {
    const char* name;
    const char* mtl;
    // The expected output after the MTL path line: the Using line counts materials and pictures
    // with plurals, and the collection lines follow only when there is at least one picture.
    const char* lines;  // after the MTL path
  } cases[] = {
      {"one material, one picture", "newmtl fur\nKd 0.5 0.5 0.5\nmap_Kd pic.png\n",
       "\nUsing 1 material and 1 image\n\nCollecting image textures\nLocated 1 image\n\n"},
      {"two materials, no picture", "newmtl fur\nKd 1 0 0\nnewmtl eyes\nKd 0 0 0\n",
       "\nUsing 2 materials and 0 images\n\n"},
      {"two materials with a picture each", "newmtl a\nmap_Kd pic.png\nnewmtl b\nmap_Kd other.png\n",
       "\nUsing 2 materials and 2 images\n\nCollecting image textures\nLocated 2 images\n\n"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    // Both pictures the materials can name are present, so every map_Kd resolves.
    std::filesystem::copy_file(picture, dir.path() / "pic.png");
    std::filesystem::copy_file(picture, dir.path() / "other.png");
    TestRun fx;
    Settings& s = fx.run.settings;
    s.fileFormat = "obj";
    s.filePath = writeFile(dir, "cat.obj", "usemtl fur\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    writeFile(dir, "cat.mtl", c.mtl);
    s.doMTL = true;
    s.doColor = true;
    importModel(fx.run.settings, fx.run.out, fx.run, fx.run);
    const std::string mtlPath = dir.withSlash() + "cat.mtl";
    EXPECT_THAT(fx.out.text,
                HasSubstr("Searching for material information at " + mtlPath + "\n" + mtlPath + "\n" + c.lines))
        << c.name;
    EXPECT_TRUE(fx.run.colorsFromMTL) << c.name;
    EXPECT_TRUE(fx.run.colorsFromModel) << c.name;
    // faces read before any "usemtl" find a material without picture or colour
    ASSERT_TRUE(fx.run.mtlIndex.count("117unspecified")) << c.name;
    EXPECT_FALSE(fx.run.mtlIndex["117unspecified"].tex);
    EXPECT_FALSE(fx.run.mtlIndex["117unspecified"].kd);
  }
}

// Each bad file ends the run with status 1 and one time-stamped line on stderr; the truncated STL
// case cuts a one-triangle binary file, which needs 80 + 4 + 50 = 134 bytes, to 120.
TEST(RunDriver, BadModelFilesEndTheRunWithATimeStampedMessage) {
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* format;
    std::string message;  // after the path, or the whole message when it starts with "!"
  } cases[] = {
      {"empty OBJ", "e.obj", "", "obj", "!The model {} has no vertices."},
      {"empty STL", "e.stl", "", "stl", ": the model file is empty"},
      {"face naming a missing vertex", "f.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "obj",
       " line 4: the face names vertex 4, but the file has 3 vertices"},
      {"truncated binary STL", "t.stl", testing::binaryStl({{{0, 0, 0, 1, 0, 0, 0, 1, 0}}}).substr(0, 120), "stl",
       ": the file is neither a text STL file (beginning with \"solid\") nor a whole binary STL file: its header "
       "counts 1 triangles, which need 134 bytes, and the file has 120"},
      {"not-a-number coordinate", "n.obj", "v 0 0 0\nv NaN 1 0\n", "obj",
       " line 2: the vertex has a coordinate that is not a finite number"},
      {"flat across", "z.stl",
       "solid\nfacet\nouter loop\nvertex 0 0 0\nvertex 0 5 0\nvertex 0 9 0\nendloop\nendfacet\nendsolid\n", "stl",
       "!The model {} has no extent to scale to the target size."},
  };
  for (const auto& c : cases) {
    Generation g(c.file, c.text);
    g.prefs["format"] = c.format;
    auto r = g.run();
    // A message starting with "!" is used whole, with "{}" replaced by the model path; any other
    // is appended to the path.
    std::string message = c.message[0] == '!' ? c.message.substr(1) : g.model + c.message;
    auto at = message.find("{}");
    if (at != std::string::npos) message.replace(at, 2, g.model);
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, "2026/04/04 14:05:09 " + message + "\n") << c.name;
    // No run that failed on its model reaches the FINISHED line.
    EXPECT_THAT(r.out, Not(HasSubstr("FINISHED"))) << c.name;
  }
  // A model path naming no file fails on opening, and the system's error text follows the path.
  Generation missing;
  missing.prefs["filepath"] = (missing.dir.path() / "none.obj").string();
  auto r = missing.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "2026/04/04 14:05:09 open " + (missing.dir.path() / "none.obj").string() + ": No such file or directory\n");
}

}  // namespace
}  // namespace kelvaro
