/*
 * Exercises the wizard's routing functions, which work only on a Store. The open*, picking*, take*
 * and choose* calls write the numbers isp, fsp, gsp and dsp and the switches that later pages
 * read. The *Return functions read those numbers back as a choice, or as nothing. Each test sets a
 * fresh Store, either directly or through one call, and then reads it back, so one case checks
 * both what a step stores and how it is read. The remembered-file tests make real files in a
 * temporary folder, because the store only takes a path that still names a file.
 */
#include "frontend/core/wizard_routes.h"

#include <gtest/gtest.h>

#include "support/files.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

// The two rounds use different values for each of the four numbers, so each Return maps at least
// two numbers to distinct choices. The last round uses values no page sets, including fsp=1, which
// lies between the 0 and 2 that are used, and a negative gsp. All of them must give an empty
// optional, not a default choice.
TEST(WizardRoutes, ReturnFollowsTheStoredRouteAndAnUnknownNumberHasNone) {
  Store s;
  s.isp = 0, s.fsp = 2, s.gsp = 1, s.dsp = 0;
  EXPECT_EQ(startReturn(s), Tool::terrain);
  EXPECT_EQ(fileTypeReturn(s), ModelFormat::stl);
  EXPECT_EQ(colouringReturn(s), Colouring::picture);
  EXPECT_EQ(styleReturn(s), Style::snot);
  s.isp = 2, s.fsp = 0, s.gsp = 2, s.dsp = 1;
  EXPECT_EQ(startReturn(s), Tool::mosaic);
  EXPECT_EQ(fileTypeReturn(s), ModelFormat::obj);
  EXPECT_EQ(colouringReturn(s), Colouring::materials);
  EXPECT_EQ(styleReturn(s), Style::studsUp);
  // numbers a preferences file may hold that no page sets
  s.isp = 3, s.fsp = 1, s.gsp = -1, s.dsp = 2;
  EXPECT_FALSE(startReturn(s));
  EXPECT_FALSE(fileTypeReturn(s));
  EXPECT_FALSE(colouringReturn(s));
  EXPECT_FALSE(styleReturn(s));
}

TEST(WizardRoutes, APickedModelIsTakenByItsEndingAndLeadsToItsPage) {
  // The ending is matched without regard to case and must be the last one, so "c.obj.bak" is
  // refused. For the name, a path with any forward slash is cut after the last one, which keeps
  // later backslashes ("c\\v.KVVS"). A path with only backslashes is cut after the last backslash
  // ("e.Stl").
  const struct {
    ModelFormat format;
    const char* path;
    const char* refusal;  // nullptr: taken
    WizardPage next;
    const char* name;
  } cases[] = {
      {ModelFormat::obj, "/m/a.obj", nullptr, WizardPage::colouring, "a.obj"},
      {ModelFormat::obj, "/m/B.OBJ", nullptr, WizardPage::colouring, "B.OBJ"},
      {ModelFormat::obj, "/m/c.obj.bak", "Please select a valid 3D model file", {}, nullptr},
      {ModelFormat::stl, "C:\\Users\\ann\\e.Stl", nullptr, WizardPage::style, "e.Stl"},
      {ModelFormat::stl, "/m/f.obj", "Please select a valid 3D model file", {}, nullptr},
      {ModelFormat::kvvs, "/a\\b/c\\v.KVVS", nullptr, WizardPage::settings, "c\\v.KVVS"},
      {ModelFormat::kvvs, "v.kvvs", nullptr, WizardPage::settings, "v.kvvs"},
      {ModelFormat::kvvs, "/m/v.obj", "Please select a valid KVVS file", {}, nullptr},
  };
  for (const auto& c : cases) {
    Store s;
    // Both switches start on so that takeModel's effect shows: a KVVS model must turn them off,
    // and the other formats must leave them on.
    s.doLandscape = s.doSNOT = true;
    pickingModel(s, c.format);
    // The refusal is checked before takeModel, as in the wizard, so a refused path never reaches
    // the Store and leaves nothing there to check.
    const char* refusal = modelRefusal(c.format, c.path);
    if (c.refusal) {
      EXPECT_STREQ(refusal, c.refusal) << c.path;
      continue;
    }
    EXPECT_EQ(refusal, nullptr) << c.path;
    EXPECT_EQ(takeModel(s, c.format, c.path), c.next) << c.path;
    EXPECT_EQ(s.filePath, c.path);
    EXPECT_EQ(s.filePathS.path, c.path);
    EXPECT_EQ(s.fileName3D, c.name);
    // a voxel model is built studs up and is no landscape
    bool kvvs = c.format == ModelFormat::kvvs;
    EXPECT_EQ(s.doLandscape, !kvvs) << c.path;
    EXPECT_EQ(s.doSNOT, !kvvs) << c.path;
  }
}

TEST(WizardRoutes, TheFormatIsChosenWhenItsDialogOpensAndTheStlRouteIsRemembered) {
  Store s;
  openFileType(s);
  EXPECT_EQ(s.isp, 1);
  // The format is stored when the dialog opens, before its answer, so fileFormat is "stl" even if
  // the user cancels.
  pickingModel(s, ModelFormat::stl);  // cancelled or not
  EXPECT_EQ(s.fileFormat, "stl");
  EXPECT_EQ(fileTypeReturn(s), ModelFormat::stl);
  // pickingModel(obj) changes fileFormat but leaves the Return at stl.
  pickingModel(s, ModelFormat::obj);  // the .obj route is the colouring page's
  EXPECT_EQ(s.fileFormat, "obj");
  EXPECT_EQ(fileTypeReturn(s), ModelFormat::stl);
  // The Return is moved to obj only when the colouring page opens.
  openColouring(s);
  EXPECT_EQ(fileTypeReturn(s), ModelFormat::obj);
  pickingModel(s, ModelFormat::kvvs);
  EXPECT_EQ(s.fileFormat, "kvvs");
}

// takeRememberedModel accepts a remembered path only while it names an existing file with the
// format's ending, in any case ("kept.STL" for stl). A wrong ending, a deleted file, a folder or
// an empty path is refused, and filePath stays as a default Store holds it.
TEST(WizardRoutes, TheRememberedModelIsTakenWhileItIsAFileWithTheEnding) {
  testing::TempDir dir;
  const std::string obj = (dir.path() / "kept.obj").string(), stl = (dir.path() / "kept.STL").string();
  testing::writeFile(obj, "v 0 0 0\n");
  testing::writeFile(stl, "solid\n");
  const struct {
    std::string remembered;
    ModelFormat format;
    bool taken;
  } cases[] = {
      {obj, ModelFormat::obj, true},
      {stl, ModelFormat::stl, true},
      {obj, ModelFormat::stl, false},
      {(dir.path() / "gone.obj").string(), ModelFormat::obj, false},
      {dir.path().string(), ModelFormat::obj, false},  // a folder
      {"", ModelFormat::obj, false},
  };
  for (const auto& c : cases) {
    Store s;
    s.filePathS.path = c.remembered;
    EXPECT_EQ(takeRememberedModel(s, c.format), c.taken) << c.remembered;
    if (!c.taken) {
      EXPECT_EQ(s.filePath, Store().filePath);
      continue;
    }
    EXPECT_EQ(s.filePath, c.remembered);
    EXPECT_EQ(s.fileFormat, c.format == ModelFormat::obj ? "obj" : "stl");
    // A taken model also sets the file-type Return to its own format, as an explicit pick would.
    EXPECT_EQ(fileTypeReturn(s),
              c.format == ModelFormat::stl ? std::optional(ModelFormat::stl) : std::optional(ModelFormat::obj));
  }
}

// A landscape skips the style page: it goes to settings and turns doSNOT on. For none and
// materials it also sets dsp to 0. A picture with a landscape keeps the dsp of a fresh Store,
// which the other rows show to be 1.
TEST(WizardRoutes, EachColouringSetsItsSwitchesAndLandscapesGoStraightToTheSnotSettings) {
  const struct {
    Colouring colouring;
    bool landscape;
    bool mtl, color;
    WizardPage next;
    std::int64_t dsp;  // the style's Return after it
  } cases[] = {
      {Colouring::none, false, false, false, WizardPage::style, 1},
      {Colouring::materials, false, true, true, WizardPage::style, 1},
      {Colouring::picture, false, false, true, WizardPage::style, 1},
      {Colouring::none, true, false, false, WizardPage::settings, 0},
      {Colouring::materials, true, true, true, WizardPage::settings, 0},
      {Colouring::picture, true, false, true, WizardPage::settings, 1},  // SNOT, the style's Return kept
  };
  for (const auto& c : cases) {
    Store s;
    s.doLandscape = c.landscape;
    // Both switches start at the opposite of the expected doColor, so each row proves that the
    // call writes the colour switch itself.
    s.doMTL = s.doColor = !c.color;
    WizardPage next{};
    if (c.colouring == Colouring::picture) {
      pickingPicture(s);
      next = takePicture(s, "/p/pear.tga");
      EXPECT_EQ(s.textureFile, "/p/pear.tga");
      EXPECT_EQ(s.filePathIMG.path, "/p/pear.tga");
    } else {
      next = chooseColouring(s, c.colouring);
    }
    EXPECT_EQ(next, c.next);
    EXPECT_EQ(colouringReturn(s), c.colouring);
    EXPECT_EQ(s.doMTL, c.mtl);
    EXPECT_EQ(s.doColor, c.color);
    EXPECT_EQ(s.doSNOT, c.landscape);
    EXPECT_EQ(s.dsp, c.dsp);
  }
}

// takeRememberedPicture checks only that the file exists. When the file is gone it returns nothing
// and leaves doColor off. When it is taken it leads to the style page, sets textureFile and
// doColor, and clears doMTL.
TEST(WizardRoutes, TheRememberedPictureIsTakenWhileItIsAFile) {
  testing::TempDir dir;
  const std::string pear = (dir.path() / "pear").string();
  testing::writeFile(pear, "any bytes");
  Store s;
  s.filePathIMG.path = (dir.path() / "gone.png").string();
  EXPECT_FALSE(takeRememberedPicture(s));
  EXPECT_FALSE(s.doColor);
  s.filePathIMG.path = pear;  // any ending will do
  s.doMTL = true;
  EXPECT_EQ(takeRememberedPicture(s), WizardPage::style);
  EXPECT_EQ(s.textureFile, pear);
  EXPECT_TRUE(s.doColor);
  EXPECT_FALSE(s.doMTL);
  EXPECT_EQ(colouringReturn(s), Colouring::picture);
}

TEST(WizardRoutes, TheStyleAndTheWaysBack) {
  Store s;
  chooseStyle(s, Style::snot);
  EXPECT_TRUE(s.doSNOT);
  EXPECT_EQ(styleReturn(s), Style::snot);
  chooseStyle(s, Style::studsUp);
  EXPECT_FALSE(s.doSNOT);
  EXPECT_EQ(styleReturn(s), Style::studsUp);
  s.fileFormat = "obj";
  // styleBack follows fileFormat: obj returns to the colouring page and stl to the file-type page.
  EXPECT_EQ(styleBack(s), WizardPage::colouring);
  s.fileFormat = "stl";
  EXPECT_EQ(styleBack(s), WizardPage::fileType);
  // The materials option's wording depends on doLandscape.
  EXPECT_STREQ(materialsChoiceText(s), "Automatically use colors and textures specified in .mtl file");
  s.doLandscape = true;
  EXPECT_STREQ(materialsChoiceText(s), "Use landscape materials for generation");
}

// A picture is taken by takePicture, never chosen as a colouring without one; the test programs
// link the library with its assertions on, so the contract holds in every test.
TEST(WizardRoutesDeathTest, ThePictureColouringIsNoChoiceWithoutItsPicture) {
  Store s;
  // The matched text is the asserted condition, so this test depends on the library being built
  // with its assertions on.
  EXPECT_DEATH(chooseColouring(s, Colouring::picture), "colouring != Colouring::picture");
}

}  // namespace
}  // namespace kelvaro::frontend
