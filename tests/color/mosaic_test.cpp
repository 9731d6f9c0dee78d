/*
 * Tests mosaicSetup, which reads a picture, writes a flat grid model named KelvaroTempObj.obj into
 * the asset folder and rewrites the run settings to build that model, and writeMosaicObj, which
 * writes the grid's vertex, texture and face lines. The fixture writes a uniform 300 x 200 PNG and
 * switches on every setting the set-up is expected to clear, so each test can see them turned off.
 * The tests check the grid's size and its first and last lines, the replacement of an old model
 * file, and the FatalError raised for an unreadable picture or a model file that cannot be
 * created.
 */
#include "engine/mosaic.h"

#include <gtest/gtest.h>

#include "engine/fatal.h"
#include "engine/lines.h"
#include "engine/stages.h"
#include "fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::Rgba8;

// Reads the whole file and splits it with the engine's own splitLines, so line endings are handled
// as the engine handles them.
std::vector<std::string> linesOf(const std::filesystem::path& path) {
  return splitLines(testing::readBytes(path));
}

// Keeps the lines that start with the prefix; rfind with position 0 matches only at the start, so
// "vt " lines never pass as "v " lines.
std::vector<std::string> withPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

struct Mosaic : ::testing::Test {
  testing::TempDir dir;
  testing::PictureRun t;
  RunState& run = t.run;
  void SetUp() override {
    auto picture = dir.path() / "wall.png";
    // Width 300 and height 200 give the aspect ratio 200 / 300 that the first test expects.
    testing::writePng8(picture, 300, 200, std::vector<Rgba8>(300 * 200, Rgba8{10, 20, 30, 255}));
    Settings& s = run.settings;
    s.mosaic = true;
    s.textureFile = picture.string();
    s.assetPath = dir.withSlash();
    s.desiredMaxDimension = 40;
    s.filePath = "/somewhere/model.obj";
    // everything the set-up switches off starts on
    s.doSupportGrid = s.doSNOT = s.doVoid = s.brickMode = s.doKVVS = s.doMTL = true;
    s.tileSurface = s.useCheapest = s.connectivity = s.cullVoid = s.maxHeightMode = true;
    s.objScale = s.instructions = s.doColorPreSmooth = true;
    // The rotations are set to 1 so the test can see mosaicSetup reset all three to 0.
    s.rx = s.ry = s.rz = 1;
    s.fileFormat = "stl";
    s.validateColors = s.shellOnly = true;
  }
};

TEST_F(Mosaic, PictureOfThreeHundredByTwoHundredBecomesAGridOf160Points) {
  mosaicSetup(run);
  const Settings& s = run.settings;
  // 200 / 300 as a double, the step between neighbouring vertices along y.
  EXPECT_EQ(run.mAspectRatio, 0.6666666666666666);
  EXPECT_EQ(run.tempMosaicObjPath, dir.withSlash() + "KelvaroTempObj.obj");
  EXPECT_EQ(s.filePath, run.tempMosaicObjPath);
  EXPECT_EQ(s.fileFormat, "obj");
  for (bool off : {s.doSupportGrid, s.doSNOT, s.doVoid, s.brickMode, s.doKVVS, s.doMTL, s.tileSurface, s.useCheapest,
                   s.connectivity, s.cullVoid, s.maxHeightMode, s.objScale, s.instructions, s.doColorPreSmooth})
    EXPECT_FALSE(off);
  EXPECT_TRUE(s.doColor);
  EXPECT_EQ((std::array<double, 3>{s.rx, s.ry, s.rz}), (std::array<double, 3>{0, 0, 0}));
  EXPECT_TRUE(s.validateColors);  // kept from the preferences
  EXPECT_TRUE(s.shellOnly);
  EXPECT_EQ(t.out.text, "");

  auto lines = linesOf(run.tempMosaicObjPath);
  auto v = withPrefix(lines, "v "), vt = withPrefix(lines, "vt "), f = withPrefix(lines, "f ");
  // A grid of 160 x 160 points gives 25600 vertices and as many texture coordinates, and 159 x 159
  // = 25281 quads.
  EXPECT_EQ(v.size(), 25600u);
  EXPECT_EQ(vt.size(), 25600u);
  EXPECT_EQ(f.size(), 25281u);
  // The file holds nothing but these three kinds of line.
  EXPECT_EQ(lines.size(), 25600u + 25600u + 25281u);
  // Vertices run column by column: the first 160 share x = 0 and step y by the aspect ratio, and
  // v[160] starts column x = 1.
  EXPECT_EQ(v[0], "v 0 0.000000 0");
  EXPECT_EQ(v[1], "v 0 0.666667 0");
  EXPECT_EQ(v[159], "v 0 106.000000 0");  // 159 x 0.666... = 105.99999999999999
  EXPECT_EQ(v[160], "v 1 0.000000 0");
  EXPECT_EQ(v.back(), "v 159 106.000000 0");
  EXPECT_EQ(vt.front(), "vt 0.000000 0.000000");
  // Texture coordinates step by 1 / 159 = 0.006289 across the 160 points.
  EXPECT_EQ(vt[1], "vt 0.000000 0.006289");
  EXPECT_EQ(vt.back(), "vt 1.000000 1.000000");
  // Face indices are 1-based: the quad at vertex i joins i, i + 1, i + 161 and i + 160, here 1, 2,
  // 162 and 161.
  EXPECT_EQ(f.front(), "f 1/1/0 2/2/0 162/162/0 161/161/0");
  EXPECT_EQ(f.back(), "f 25439/25439/0 25440/25440/0 25600/25600/0 25599/25599/0");
  // The last line ends with a newline.
  EXPECT_EQ(testing::readBytes(run.tempMosaicObjPath).back(), '\n');
}

TEST_F(Mosaic, TheFractionOfTheSizeIsDroppedAndAnOldFileIsReplaced) {
  // A 3,000,000-byte leftover under the model's name must be replaced, not appended to.
  testing::writeBytes(dir.path() / "KelvaroTempObj.obj", std::string(3000000, 'x'));
  // 40.9 gives the same 160-point grid as 40, so the fraction has no effect.
  run.settings.desiredMaxDimension = 40.9;
  mosaicSetup(run);
  auto lines = linesOf(run.tempMosaicObjPath);
  EXPECT_EQ(withPrefix(lines, "v ").size(), 25600u);
  EXPECT_EQ(lines.size(), 25600u + 25600u + 25281u);
}

// Four points a side with step 0.5 give 16 vertices, 16 texture coordinates and 3 x 3 = 9 quads;
// writeMosaicObj returns true on success.
TEST(MosaicObj, FourPointsASideGiveNineQuads) {
  testing::TempDir dir;
  auto path = dir.path() / "grid.obj";
  std::FILE* f = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(writeMosaicObj(f, 4, 0.5));
  std::fclose(f);
  auto lines = linesOf(path);
  ASSERT_EQ(lines.size(), 16u + 16u + 9u);
  EXPECT_EQ(lines[0], "v 0 0.000000 0");
  // The fourth vertex has y = 3 x 0.5 = 1.5.
  EXPECT_EQ(lines[3], "v 0 1.500000 0");
  EXPECT_EQ(lines[4], "v 1 0.000000 0");
  EXPECT_EQ(lines[15], "v 3 1.500000 0");
  EXPECT_EQ(lines[16], "vt 0.000000 0.000000");
  // Texture coordinates step by 1 / 3 here.
  EXPECT_EQ(lines[17], "vt 0.000000 0.333333");
  EXPECT_EQ(lines[18], "vt 0.000000 0.666667");
  EXPECT_EQ(lines[31], "vt 1.000000 1.000000");
  const std::vector<std::string> faces(lines.begin() + 32, lines.end());
  // Faces come in runs of three along one column of quads before moving to the next: 1-2-6-5,
  // 5-6-10-9, 9-10-14-13, then 2-3-7-6.
  EXPECT_EQ(faces, (std::vector<std::string>{
                       "f 1/1/0 2/2/0 6/6/0 5/5/0", "f 5/5/0 6/6/0 10/10/0 9/9/0", "f 9/9/0 10/10/0 14/14/0 13/13/0",
                       "f 2/2/0 3/3/0 7/7/0 6/6/0", "f 6/6/0 7/7/0 11/11/0 10/10/0",
                       "f 10/10/0 11/11/0 15/15/0 14/14/0", "f 3/3/0 4/4/0 8/8/0 7/7/0",
                       "f 7/7/0 8/8/0 12/12/0 11/11/0", "f 11/11/0 12/12/0 16/16/0 15/15/0"}));
}

TEST_F(Mosaic, APictureThatCannotBeReadEndsTheRunBeforeAnyFileIsWritten) {
  testing::writeBytes(dir.path() / "bad.png", "not a picture");
  struct Case {
    std::string file, message;
  } cases[] = {
      {(dir.path() / "missing.png").string(), "the file cannot be opened"},
      {(dir.path() / "bad.png").string(), "the file is not a GIF, JPEG or PNG picture"},
  };
  // Only the start of the message is compared, so text after the reason does not fail the test.
  for (const auto& c : cases) {
    run.settings.textureFile = c.file;
    try {
      mosaicSetup(run);
      ADD_FAILURE() << c.file;
    } catch (const FatalError& e) {
      std::string want = "Failed to read the mosaic picture " + c.file + ": " + c.message;
      EXPECT_EQ(std::string(e.what()).substr(0, want.size()), want);
    }
    // The picture is read before the model file is created, so neither failure leaves a model
    // behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "KelvaroTempObj.obj"));
  }
}

TEST_F(Mosaic, ATemporaryModelThatCannotBeCreatedEndsTheRun) {
  // A folder that does not exist means the model file cannot be created.
  run.settings.assetPath = (dir.path() / "no such folder").string() + "/";
  EXPECT_THROW(mosaicSetup(run), FatalError);
  // With the folder restored, a huge desired size alone is also expected to end the run.
  run.settings.desiredMaxDimension = 1e9;
  run.settings.assetPath = dir.withSlash();
  EXPECT_THROW(mosaicSetup(run), FatalError);
}

}  // namespace
}  // namespace kelvaro
