/*
 * Tests reading material (.mtl) files and the pictures they name. mtlParse fills run.mtlIndex with
 * one mtlMaterial per newmtl name and counts distinct picture keys in run.imageCount.
 * collectMTLImagesMap then opens each textured material's picture from the model's folder and
 * decodes it into run.imgIndex once per name. It clears tex on materials whose picture cannot be
 * used. loadSingleTexture decodes settings.textureFile into the run or ends the run. MtlCase and
 * CollectCase give each test a temporary folder and a test run.
 */
#include "engine/import/materials.h"

#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/import/texture_color.h"
#include "support/picture_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

using testing::Rgba8;

// Each test gets its own temporary folder and run. write puts a file into that folder and returns
// its full path.
struct MtlCase : ::testing::Test {
  testing::TempDir dir;
  testing::TestRun t;
  RunState& run = t.run;
  std::string write(const std::string& name, const std::string& text) {
    auto path = dir.path() / name;
    testing::writeBytes(path, text);
    return path.string();
  }
};

TEST_F(MtlCase, ReadsMaterialsColoursAndPictureNames) {
  // The lines mix LF and CR LF, tabs, doubled and trailing blanks, and a literal backslash-n at
  // line ends. They also hold a Kd line before any newmtl and a comment holding Kd. Each material
  // checked below exercises one of these.
  auto path = write("m.mtl",
                    "# Kd 9 9 9 before any material is ignored\n"
                    "Kd 5 5 5\n"
                    "newmtl  both \r\n"
                    "Kd 0.5 0.25 1\r\n"
                    "map_Kd textures\\\\wood.png\r\n"
                    "newmtl sub\n"
                    "\tmap_Kd  tex//skin.png  \n"
                    "newmtl plain\n"
                    "Ka 1 1 1\n"
                    "Kd +0.1 .5 2.\n"
                    "newmtl comment\n"
                    "# old Kd 0.2 0.3 0.4\n"
                    "newmtl escaped\\n\n"
                    "Kd 1 0 0.75\\n\n"
                    "map_Kd wood.png\n"
                    "newmtl tabs\n"
                    "\tKd\t0.25\t0.5 1e-1\n"
                    "newmtl short\n"
                    "Kd 0.5\n");
  ASSERT_TRUE(mtlParse(run.settings, run.out, run, path));
  // mtlParse prints the path it opens, once, and nothing else for a good file.
  EXPECT_EQ(t.out.text, path + "\n");
  // Seven newmtl lines give seven materials, and the stray "Kd 5 5 5" before the first one belongs
  // to none of them.
  ASSERT_EQ(run.mtlIndex.size(), 7u);

  const auto& both = run.mtlIndex.at("both");
  EXPECT_TRUE(both.tex);
  EXPECT_TRUE(both.kd);
  // The key has two backslashes in the file, and only what follows the last separator is kept as
  // the picture name.
  EXPECT_EQ(both.img, "wood.png");
  // mapped is false because the image map holds no entry for this key.
  EXPECT_FALSE(both.mapped);
  EXPECT_EQ((std::array<double, 3>{both.r, both.g, both.b}), (std::array<double, 3>{0.5, 0.25, 1}));

  // the key is the rest of the line without its blanks and tabs; the file name is what follows the
  // last separator
  const auto& sub = run.mtlIndex.at("sub");
  EXPECT_TRUE(sub.tex);
  EXPECT_FALSE(sub.kd);
  EXPECT_EQ(sub.img, "skin.png");

  const auto& plain = run.mtlIndex.at("plain");
  EXPECT_FALSE(plain.tex);
  // A material without map_Kd keeps the default picture name "121unspecified".
  EXPECT_EQ(plain.img, "121unspecified");
  // "+0.1", ".5" and "2." are all read as numbers, and 2 is kept though it is above 1.
  EXPECT_EQ((std::array<double, 3>{plain.r, plain.g, plain.b}), (std::array<double, 3>{0.1, 0.5, 2}));

  // a comment that holds "Kd " is a comment
  const auto& comment = run.mtlIndex.at("comment");
  EXPECT_FALSE(comment.kd);
  EXPECT_EQ((std::array<double, 3>{comment.r, comment.g, comment.b}), (std::array<double, 3>{0, 0, 0}));

  const auto& escaped = run.mtlIndex.at("escaped");
  // The literal backslash-n after "0.75" does not spoil the third number, and the name "escaped"
  // loses it as well.
  EXPECT_EQ(escaped.b, 0.75);
  EXPECT_EQ(escaped.img, "wood.png");

  // fields apart by tabs; one number is a grey
  const auto& tabs = run.mtlIndex.at("tabs");
  EXPECT_TRUE(tabs.kd);
  EXPECT_EQ((std::array<double, 3>{tabs.r, tabs.g, tabs.b}), (std::array<double, 3>{0.25, 0.5, 0.1}));
  const auto& shortKd = run.mtlIndex.at("short");
  EXPECT_EQ((std::array<double, 3>{shortKd.r, shortKd.g, shortKd.b}), (std::array<double, 3>{0.5, 0.5, 0.5}));

  // three distinct keys: "textures\\wood.png", "tex//skin.png", "wood.png"
  EXPECT_EQ(run.imageCount, 3);
}

TEST_F(MtlCase, CountsDistinctPictureKeysAndLaterMaterialsReplaceEarlierOnes) {
  struct Case {
    const char* text;
    int images;
    std::size_t materials;
  } cases[] = {
      {"newmtl a\nmap_Kd p.png\nnewmtl b\nmap_Kd p.png\n", 1, 2},
      {"newmtl a\nKd 1 1 1\nnewmtl b\nKd 0 0 0\n", 0, 2},
      {"newmtl a\nmap_Kd p.png\nmap_Kd q.png\n", 2, 1},
      // a "map_Kd" line without a key names no picture
      {"newmtl a\nmap_Kd \n", 0, 1},
      {"", 0, 0},
      {"newmtl\nKd 1 0 0\n", 0, 1},
  };
  // Each case gets a fresh run, so the counts start at zero. A key named twice counts once. Two
  // map_Kd lines in one material count two keys. A bare newmtl still makes one material.
  for (const auto& c : cases) {
    testing::TestRun fresh;
    ASSERT_TRUE(mtlParse(fresh.run.settings, fresh.run.out, fresh.run, write("c.mtl", c.text)));
    EXPECT_EQ(fresh.run.imageCount, c.images) << c.text;
    EXPECT_EQ(fresh.run.mtlIndex.size(), c.materials) << c.text;
  }
  // A repeated newmtl name replaces the earlier entry, so a ends green, not red.
  ASSERT_TRUE(mtlParse(run.settings, run.out, run, write("d.mtl", "newmtl a\nKd 1 0 0\nnewmtl a\nKd 0 1 0\n")));
  ASSERT_EQ(run.mtlIndex.size(), 1u);
  EXPECT_EQ(run.mtlIndex.at("a").g, 1);
  EXPECT_EQ(run.mtlIndex.at("a").r, 0);
}

// Every line is read whole, however long, and every colour number whole: the file gives all its
// materials or ends the run with its name, line and the text that could not be read.
TEST_F(MtlCase, ReadsEveryLineWholeOrRefusesTheFile) {
  // A comment of 70000 characters checks that a long line is read whole and never splits into
  // stray lines that shift the line count.
  const std::string comment = "# " + std::string(70000, 'c') + "\n";
  const std::string a = "newmtl a\nKd 1 0 0\n", b = "newmtl b\nmap_Kd b.png\n", c = "newmtl c\nKd 0 0 1\n";
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // after the path; empty: the three materials
  } cases[] = {
      {"a long comment at the top", comment + a + b + c, ""},
      {"a long comment in the middle", a + comment + b + c, ""},
      {"a long comment at the end", a + b + c + comment, ""},
      {"a byte-order mark and CR LF", "\xEF\xBB\xBFnewmtl a\r\nKd 1 0 0\r\n" + b + c, ""},
      {"CR line ends", "newmtl a\rKd 1 0 0\rnewmtl b\rmap_Kd b.png\rnewmtl c\rKd 0 0 1\r", ""},
      {"a comma decimal after CR line ends", "newmtl a\rKd 1 0 0\rnewmtl b\rmap_Kd b.png\rnewmtl c\rKd 0,5 0 1",
       " line 6: the Kd colour \"0,5\" is not a number"},
      {"a comma decimal", a + b + "newmtl c\nKd 0,5 0 1\n", " line 6: the Kd colour \"0,5\" is not a number"},
      {"letters as a colour", a + b + "newmtl c\nKd red 0 1\n", " line 6: the Kd colour \"red\" is not a number"},
      {"two numbers", a + b + "newmtl c\nKd 0 1\n", " line 6: a Kd line needs three numbers (red, green, blue)"},
      {"UTF-16", std::string("\xFF\xFEn\0e\0w\0", 8),
       " line 1: the file is UTF-16 text; it must be saved as UTF-8 (or ASCII) text"},
  };
  for (const auto& k : cases) {
    testing::TestRun fresh;
    const std::string path = write("m.mtl", k.text);
    std::string error;
    try {
      // A refusal throws FatalError, and its text is kept for comparison, so one case cannot stop
      // the others.
      EXPECT_TRUE(mtlParse(fresh.run.settings, fresh.run.out, fresh.run, path));
    } catch (const FatalError& e) {
      error = e.what();
    }
    if (k.message.empty()) {
      EXPECT_EQ(error, "") << k.name;
      EXPECT_EQ(fresh.run.mtlIndex.size(), 3u) << k.name;
      EXPECT_EQ(fresh.run.mtlIndex["c"].b, 1) << k.name;
      EXPECT_EQ(fresh.run.imageCount, 1) << k.name;
    } else {
      EXPECT_EQ(error, path + k.message) << k.name;
    }
  }
}

TEST_F(MtlCase, ImageMapNamesThePreparedCopy) {
  // The image map sends the exact key "textures/wood.png" to a prepared copy. "other/wood.png" has
  // the same base name but is not mapped, so it keeps the base name and mapped stays false.
  run.settings.imageMap["textures/wood.png"] = "/assets/wood copy.png";
  ASSERT_TRUE(mtlParse(run.settings, run.out, run,
                       write("m.mtl", "newmtl a\nmap_Kd textures/wood.png\nnewmtl b\nmap_Kd other/wood.png\n")));
  EXPECT_EQ(run.mtlIndex.at("a").img, "/assets/wood copy.png");
  EXPECT_TRUE(run.mtlIndex.at("a").mapped);
  EXPECT_EQ(run.mtlIndex.at("b").img, "wood.png");
  EXPECT_FALSE(run.mtlIndex.at("b").mapped);
  // These are two distinct keys, though both end in wood.png.
  EXPECT_EQ(run.imageCount, 2);
}

TEST_F(MtlCase, AMissingFileOrAFolderIsNoMtlFile) {
  // Both a missing file and a folder make mtlParse return false and reset imageCount from 5 to 0.
  // The path is still printed.
  for (auto path : {(dir.path() / "none.mtl").string(), dir.path().string() + "/"}) {
    testing::TestRun fresh;
    fresh.run.imageCount = 5;
    EXPECT_FALSE(mtlParse(fresh.run.settings, fresh.run.out, fresh.run, path));
    EXPECT_EQ(fresh.run.imageCount, 0);
    EXPECT_EQ(fresh.out.text, path + "\n");
  }
}

TEST(PictureBaseName, KeepsWhatFollowsTheLastSeparator) {
  struct Case {
    const char* key;
    const char* want;
  } cases[] = {{"wood.png", "wood.png"},
               {"a/b/wood.png", "wood.png"},
               {"a\\b\\wood.png", "wood.png"},
               {"C:\\x//y.gif", "y.gif"},
               {"../../etc/passwd", "passwd"},
               {"/abs/p.png", "p.png"},
               {"dir/", ""},
               {"a/..", ".."}};
  for (const auto& c : cases) EXPECT_EQ(pictureBaseName(c.key), c.want) << c.key;
}

struct CollectCase : MtlCase {
  std::filesystem::path modelDir;
  // Places the model at model/cube.obj inside the temporary folder, so pictures are looked up in
  // model.
  void SetUp() override {
    modelDir = dir.path() / "model";
    std::filesystem::create_directory(modelDir);
    run.settings.filePath = (modelDir / "cube.obj").string();
  }
  // Writes a textured material straight into mtlIndex and skips mtlParse. kd says whether it has a
  // diffuse colour to fall back on.
  void material(const std::string& name, const std::string& img, bool kd = false, bool mapped = false) {
    mtlMaterial m;
    m.tex = true;
    m.kd = kd;
    m.img = img;
    m.mapped = mapped;
    run.mtlIndex[name] = m;
  }
};

TEST_F(CollectCase, DecodesBoostsAndSharesPictures) {
  // 2 x 1: contrast raises 100 to 33 and 150 to 203
  testing::writePng8(modelDir / "wood.png", 2, 1, {Rgba8{100, 150, 255, 255}, Rgba8{0, 128, 166, 255}});
  material("a", "wood.png");
  material("b", "wood.png");
  // Both materials name wood.png, so it is decoded once and shared, and imgIndex holds one
  // picture.
  collectMTLImagesMap(run.settings, run.out, run, run);
  EXPECT_EQ(t.out.text, "");
  ASSERT_EQ(run.imgIndex.size(), 1u);
  const mtlImage& img = run.imgIndex.at("wood.png");
  EXPECT_EQ(img.tx, 2);
  EXPECT_EQ(img.ty, 1);
  EXPECT_EQ(img.pixArr.at(0, 0), (std::array<std::uint8_t, 3>{33, 203, 255}));
  // In the second pixel, 0 and 128 are unchanged and 166 is raised to 255. The fourth channel of
  // each pixel is dropped.
  EXPECT_EQ(img.pixArr.at(1, 0), (std::array<std::uint8_t, 3>{0, 128, 255}));
  EXPECT_TRUE(run.mtlIndex.at("a").tex);
  EXPECT_TRUE(run.mtlIndex.at("b").tex);
}

TEST_F(CollectCase, PicturesThatCannotBeUsedFallBackToTheDiffuseColour) {
  testing::writeBytes(modelDir / "notes.png", "plain text");
  testing::writePng8(dir.path() / "outside.png", 1, 1, {Rgba8{1, 1, 1, 255}});
  testing::writePng8(modelDir / "inside.png", 1, 1, {Rgba8{1, 1, 1, 255}});
  material("missing", "gone.png", true);
  material("notPicture", "notes.png", true);
  material("climbs", "..", true);
  material("dot", ".", true);
  material("mappedAway", (dir.path() / "outside.png").string(), false, true);
  material("fine", "inside.png", true);
  collectMTLImagesMap(run.settings, run.out, run, run);
  // One line is printed per unusable picture. The material keeps its diffuse colour (kd) and loses
  // tex.
  EXPECT_EQ(t.out.text,
            "Failed to open ..\n"
            "Failed to open .\n"
            "Failed to open gone.png\n"
            "Failed to read notes.png: the file is not a GIF, JPEG or PNG picture\n");
  for (const char* name : {"missing", "notPicture", "climbs", "dot"}) {
    EXPECT_FALSE(run.mtlIndex.at(name).tex) << name;
    EXPECT_TRUE(run.mtlIndex.at(name).kd) << name;
  }
  // a prepared copy named by the image map is opened where it is
  EXPECT_TRUE(run.mtlIndex.at("mappedAway").tex);
  EXPECT_TRUE(run.mtlIndex.at("fine").tex);
  // Two pictures are decoded: the mapped copy outside the model's folder and inside.png.
  EXPECT_EQ(run.imgIndex.size(), 2u);
}

TEST_F(CollectCase, NamesFromTheMtlFileAreLookedUpInTheModelsFolderOnly) {
  // "../secret.png" becomes "secret.png": the copy beside the model folder is not read
  testing::writePng8(dir.path() / "secret.png", 1, 1, {Rgba8{9, 9, 9, 255}});
  ASSERT_TRUE(mtlParse(run.settings, run.out, run, write("model/m.mtl", "newmtl a\nmap_Kd ../secret.png\nKd 1 0 0\n")));
  // Clears the path printed by mtlParse, so only collectMTLImagesMap's output is compared.
  t.out.text.clear();
  collectMTLImagesMap(run.settings, run.out, run, run);
  EXPECT_EQ(t.out.text, "Failed to open secret.png\n");
  EXPECT_TRUE(run.imgIndex.empty());

  // materialPicturePath joins the model's folder with the base name, whatever folders the key
  // climbed through.
  auto path = materialPicturePath(run.settings, run, run.mtlIndex.at("a"));
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, modelDir / "secret.png");
  // a model path without a folder looks in the working folder
  run.settings.filePath = "cube.obj";
  EXPECT_EQ(*materialPicturePath(run.settings, run, run.mtlIndex.at("a")), std::filesystem::path("secret.png"));
}

TEST_F(MtlCase, SingleTextureIsDecodedOrEndsTheRun) {
  auto good = dir.path() / "pic.png";
  testing::writePng8(good, 3, 2, std::vector<Rgba8>(6, Rgba8{10, 20, 30, 255}));
  run.settings.textureFile = good.string();
  // The picture's width, height and pixels land in texturex0, texturey0 and pixArr0.
  loadSingleTexture(run.settings, run);
  EXPECT_EQ(run.texturex0, 3);
  EXPECT_EQ(run.texturey0, 2);
  EXPECT_EQ(run.pixArr0.at(2, 1), (std::array<std::uint8_t, 3>{10, 20, 30}));

  // The first 40 bytes of the good PNG make a picture cut short.
  testing::writeBytes(dir.path() / "cut.png", testing::readBytes(good).substr(0, 40));
  testing::writeBytes(dir.path() / "empty.gif", "");
  struct Case {
    std::string file;
    std::string message;
  } cases[] = {
      {(dir.path() / "none.png").string(), "the file cannot be opened: No such file or directory"},
      {(dir.path() / "empty.gif").string(), "the file is empty"},
      {(dir.path() / "cut.png").string(), "the file is damaged or truncated"},
  };
  // Each bad texture must end the run with status 1. The message must begin with the texture path
  // and the reason, and more may follow.
  for (const auto& c : cases) {
    testing::TestRun fresh;
    fresh.run.settings.textureFile = c.file;
    try {
      loadSingleTexture(fresh.run.settings, fresh.run);
      ADD_FAILURE() << c.file;
    } catch (const FatalError& e) {
      EXPECT_EQ(e.status, 1);
      std::string want = "Failed to read the image texture " + c.file + ": " + c.message;
      EXPECT_EQ(std::string(e.what()).substr(0, want.size()), want);
    }
  }
}

}  // namespace
}  // namespace kelvaro
