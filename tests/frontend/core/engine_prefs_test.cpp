#include "frontend/core/engine_prefs.h"

#include <fstream>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "frontend/core/json_text.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;

using testing::writeFile;

// two parts and three colours
Catalogs miniCatalogs() {
  testing::TempDir dir;
  writeFile(dir.path() / "parts.json",
            R"({"3001": {"hide": false, "sets": ["all", "standard"], "presets": [0, 2]},
                "3024": {"hide": true},
                "3023": {"hide": false, "sets": ["all", "standard", "mosaic"], "presets": [0, 1, 2]}})");
  writeFile(dir.path() / "colors.json",
            R"({"15": {"sets": ["all", "standard", "mosaic"]}, "47": {"sets": ["all"]},
                "0": {"sets": ["all", "mosaic"]}})");
  writeFile(dir.path() / "listPriority.tsv", "3023\n3001\n");
  writeFile(dir.path() / "colorPriority.tsv", "15\n0\n47\n");
  return loadCatalogs(dir.path());
}

std::vector<std::string> keys(const OrderedJson& doc) {
  std::vector<std::string> out;
  for (const auto& [k, v] : doc.items()) out.push_back(k);
  return out;
}

const std::vector<std::string> memberOrder = {"base_size",
                                              "snot",
                                              "hollow",
                                              "support",
                                              "grid",
                                              "xrot",
                                              "yrot",
                                              "zrot",
                                              "wall",
                                              "floor",
                                              "filepath",
                                              "time",
                                              "format",
                                              "image",
                                              "material",
                                              "upside_down",
                                              "validate",
                                              "kvl",
                                              "kvmc",
                                              "kvaic",
                                              "mosaic",
                                              "parts",
                                              "colors",
                                              "mosaic_obj_path",
                                              "v_pricecap",
                                              "v_limit",
                                              "v_pvcap",
                                              "v_ppv_threshold",
                                              "color",
                                              "ap",
                                              "vid",
                                              "tile",
                                              "cheapest",
                                              "connectivity",
                                              "c_iterations",
                                              "c_chunks",
                                              "c_void",
                                              "c_v_passes",
                                              "height",
                                              "shell",
                                              "obj_scale",
                                              "obj_scale_factor",
                                              "instructions",
                                              "i_parts",
                                              "neutral",
                                              "presmooth",
                                              "presmooth_radius",
                                              "brick"};

TEST(EngineArgument, AFirstRunWithoutMaterialsHas48MembersInOrder) {
  Store s;
  s.filePath = "/models/cube.obj";
  s.rxM = Num::real(45);
  Catalogs c = miniCatalogs();
  OrderedJson ep = epTemplate();
  fillEp(ep, s, c, "/assets/", false, RunPictures{"/models/pear.jpg", std::nullopt, false});
  EXPECT_EQ(keys(ep), memberOrder);
  EXPECT_EQ(jsonText(ep),
            "{\"base_size\": 30, \"snot\": false, \"hollow\": false, \"support\": false, \"grid\": 8, \"xrot\": 45.0, "
            "\"yrot\": 90, \"zrot\": 0, \"wall\": 3, \"floor\": 3, \"filepath\": \"/models/cube.obj\", \"time\": "
            "\"0:00:00\", \"format\": \"obj\", \"image\": \"/models/pear.jpg\", \"material\": false, \"upside_down\": "
            "false, \"validate\": true, \"kvl\": false, \"kvmc\": false, \"kvaic\": false, \"mosaic\": false, "
            "\"parts\": [\"3001\", \"3023\"], \"colors\": [15], \"mosaic_obj_path\": \"empty\", \"v_pricecap\": 0.55, "
            "\"v_limit\": false, \"v_pvcap\": 0.05, \"v_ppv_threshold\": 7, \"color\": false, \"ap\": \"/assets/\", "
            "\"vid\": \"2.3\", \"tile\": false, \"cheapest\": false, \"connectivity\": false, \"c_iterations\": 2, "
            "\"c_chunks\": 1, \"c_void\": false, \"c_v_passes\": 3, \"height\": false, \"shell\": false, "
            "\"obj_scale\": false, \"obj_scale_factor\": 1, \"instructions\": false, \"i_parts\": 50, \"neutral\": 1, "
            "\"presmooth\": false, \"presmooth_radius\": 5, \"brick\": false}");
}

TEST(EngineArgument, ThePictureMapStandsWhereTheFirstRunThatWroteItPutIt) {
  Catalogs c = miniCatalogs();
  Store s;
  s.doMTL = true;
  s.doColor = true;
  OrderedJson map = {{"kvllp_empty_", "/"}, {"wood.jpg", "/assets/kvtpwoodjpg.png"}};

  // the first engine run has materials: right after "v_ppv_threshold"
  OrderedJson first = epTemplate();
  fillEp(first, s, c, "/assets/", false, RunPictures{"", map, false});
  auto k = keys(first);
  auto at = std::find(k.begin(), k.end(), "image_map");
  ASSERT_NE(at, k.end());
  EXPECT_EQ(*(at - 1), "v_ppv_threshold");
  EXPECT_EQ(*(at + 1), "color");
  EXPECT_EQ(first["material"], true);

  // a first run without materials, then one with: after "brick"
  OrderedJson later = epTemplate();
  Store plain;
  fillEp(later, plain, c, "/assets/", false, RunPictures{});
  EXPECT_FALSE(later.contains("image_map"));
  fillEp(later, s, c, "/assets/", false, RunPictures{"", map, false});
  EXPECT_EQ(keys(later).back(), "image_map");
  EXPECT_EQ(keys(later).size(), 49u);
}

TEST(EngineArgument, AMosaicRunThenASculptureRun) {
  Catalogs c = miniCatalogs();
  Store s;
  s.doLandscape = false;
  s.mwidth = Num::real(64);
  s.doMTL = true;  // a mosaic is coloured from its picture alone
  OrderedJson ep = epTemplate();
  fillEp(ep, s, c, "/assets/", true, RunPictures{"/pics/sunset.png", std::nullopt, false});
  EXPECT_EQ(ep["base_size"], 64.0);
  EXPECT_EQ(ep["kvl"], false);
  EXPECT_EQ(ep["mosaic"], true);
  EXPECT_EQ(ep["material"], false);
  EXPECT_EQ(jsonText(ep["v_pricecap"]), "0.85");
  EXPECT_EQ(ep["v_limit"], true);
  EXPECT_EQ(jsonText(ep["v_pvcap"]), "0.12");
  EXPECT_EQ(ep["v_ppv_threshold"], 7);
  EXPECT_EQ(ep["mosaic_obj_path"], "/assets/mosaic.obj");
  EXPECT_EQ(jsonText(ep["parts"]), "[\"3023\"]");
  EXPECT_EQ(jsonText(ep["colors"]), "[15, 0]");
  EXPECT_EQ(keys(ep), memberOrder);

  s.doMTL = false;
  fillEp(ep, s, c, "/assets/", false, RunPictures{});
  EXPECT_EQ(ep["mosaic"], false);
  EXPECT_EQ(jsonText(ep["v_pricecap"]), "0.55");
  EXPECT_EQ(ep["v_limit"], false);
  EXPECT_EQ(ep["mosaic_obj_path"], "/assets/mosaic.obj");  // kept from the mosaic run
  EXPECT_EQ(jsonText(ep["colors"]), "[15]");
}

TEST(EngineArgument, PartListsOfThePresets) {
  Catalogs c = miniCatalogs();
  Store s;
  OrderedJson ep = epTemplate();
  auto parts = [&] {
    fillEp(ep, s, c, "/a/", false, RunPictures{});
    return jsonText(ep["parts"]);
  };
  s.generationPreset = 1;
  EXPECT_EQ(parts(), "[\"3023\"]");
  s.generationPreset = 0;
  EXPECT_EQ(parts(), "[\"3001\", \"3023\"]");
  c.parts[1].sets.flag(SetId::standard) = false;
  EXPECT_EQ(parts(), "[\"3001\", \"3023\"]");  // no custom selection: every part
  s.doneAspec = true;
  EXPECT_EQ(parts(), "[\"3001\"]");
  s.do1x1Only = true;
  EXPECT_EQ(parts(), "[]");
  EXPECT_THAT(presetParts(c, 2), ::testing::ElementsAre("3001", "3023"));
  s.do1x1Only = false;
  s.doneAspec = false;
  s.generationPreset = 1;
  EXPECT_EQ(activePartCount(s, c), 1u);
  s.doneAspec = true;
  EXPECT_EQ(activePartCount(s, c), 1u);
}

// A side-stud brick and the bracket (category "snot", only in "All elements"), a brick and a plate.
Catalogs sideStudCatalogs() {
  testing::TempDir dir;
  writeFile(dir.path() / "parts.json",
            R"({"41682": {"hide": false, "category": "snot", "sets": ["all", "standard"], "presets": [0]},
                "3001": {"hide": false, "category": "bricks", "sets": ["all", "standard"], "presets": [0, 2]},
                "3023": {"hide": false, "category": "plates", "sets": ["all", "standard"], "presets": [0, 1, 2]},
                "87087": {"hide": false, "category": "snot", "sets": ["all", "standard"], "presets": [0, 2]}})");
  writeFile(dir.path() / "colors.json", R"({"15": {"sets": ["all", "standard"]}})");
  writeFile(dir.path() / "listPriority.tsv", "3023\n3001\n41682\n87087\n");
  writeFile(dir.path() / "colorPriority.tsv", "15\n");
  return loadCatalogs(dir.path());
}

// With SNOT on, a preset's list takes the side-stud parts it lacks, in catalogue order; "All
// elements" holds them already, a custom selection goes as chosen, "1x1 plates only" sends none,
// and studs up every list is the preset's alone. The estimate counts what is sent.
TEST(EngineArgument, WithSnotAPresetSendsThePartsThatHoldSidewaysPlates) {
  const struct {
    const char* what;
    std::function<void(Store&, Catalogs&)> set;
    const char* parts;
  } cases[] = {
      {"studs up, plates", [](Store& s, Catalogs&) { s.generationPreset = 1; }, "[\"3023\"]"},
      {"studs up, bricks and plates", [](Store& s, Catalogs&) { s.generationPreset = 2; },
       "[\"3001\", \"3023\", \"87087\"]"},
      {"SNOT, plates", [](Store& s, Catalogs&) { s.doSNOT = true, s.generationPreset = 1; },
       "[\"3023\", \"41682\", \"87087\"]"},
      {"SNOT, a preset holding one side-stud part already",
       [](Store& s, Catalogs&) { s.doSNOT = true, s.generationPreset = 2; },
       "[\"3001\", \"3023\", \"87087\", \"41682\"]"},
      {"a landscape (SNOT on): every part, whatever the preset",
       [](Store& s, Catalogs&) { s.doSNOT = s.doLandscape = true, s.generationPreset = 1; },
       "[\"41682\", \"3001\", \"3023\", \"87087\"]"},
      {"SNOT, all elements", [](Store& s, Catalogs&) { s.doSNOT = true, s.generationPreset = 0; },
       "[\"41682\", \"3001\", \"3023\", \"87087\"]"},
      {"SNOT, a custom selection without side-stud parts",
       [](Store& s, Catalogs& c) {
         s.doSNOT = s.doneAspec = true;
         s.generationPreset = 0;
         c.findPart("41682")->sets.flag(SetId::standard) = false;
         c.findPart("87087")->sets.flag(SetId::standard) = false;
       },
       "[\"3001\", \"3023\"]"},
      {"SNOT, 1x1 plates only", [](Store& s, Catalogs&) { s.doSNOT = s.do1x1Only = true, s.generationPreset = 1; },
       "[]"},
  };
  for (const auto& c : cases) {
    Catalogs catalogs = sideStudCatalogs();
    Store s;
    c.set(s, catalogs);
    OrderedJson ep = epTemplate();
    fillEp(ep, s, catalogs, "/a/", false, RunPictures{});
    EXPECT_EQ(jsonText(ep["parts"]), c.parts) << c.what;
    EXPECT_EQ(activePartCount(s, catalogs), ep["parts"].size()) << c.what;
  }
}

// The engine switches parts on by "brick" as sent, so a tick left on from a studs-up run would
// leave a SNOT run (a landscape too) or a mosaic with bricks only.
TEST(EngineArgument, BrickModeIsSentForStudsUpSculpturesOnly) {
  Catalogs c = miniCatalogs();
  Store s;
  s.brickMode = true;
  OrderedJson ep = epTemplate();
  fillEp(ep, s, c, "/a/", false, RunPictures{});
  EXPECT_EQ(ep["brick"], true);
  fillEp(ep, s, c, "/a/", true, RunPictures{});
  EXPECT_EQ(ep["brick"], false);
  s.doSNOT = true;
  fillEp(ep, s, c, "/a/", false, RunPictures{});
  EXPECT_EQ(ep["brick"], false);
}

// A landscape sends what the terrain sculptor shows and the choices every run shares; whatever a
// sculpture's pages left in the store (in this session or the last) sends as a fresh program has
// it, so the terrain comes out the same.
TEST(EngineArgument, ALandscapeDoesNotDependOnTheSettingsOfASculpture) {
  auto landscapeStore = [](Store& s) {
    s.doLandscape = s.doSNOT = s.doMTL = s.doColor = true;
    s.filePath = "/assets/KelvaroTerrain.obj";
    s.fileFormat = "obj";
    s.desiredMaxDimension = 24;
  };
  const RunPictures terrainPictures{"", OrderedJson{{"kvllp_empty_", "/"}}, false};
  Catalogs freshCatalogs = miniCatalogs();
  Store fresh;
  landscapeStore(fresh);
  OrderedJson freshEp = epTemplate();
  fillEp(freshEp, fresh, freshCatalogs, "/assets/", false, terrainPictures);

  // a sculpture turned, hollow, 1x1 plates only, outer wall only and every other option of its
  // pages changed, built first with a custom part selection
  Catalogs c = miniCatalogs();
  c.findPart("3001")->sets.flag(SetId::standard) = false;
  Store s;
  s.rxM = Num::real(30), s.ryM = Num::real(45), s.rzM = Num::real(-15);
  s.doUpsideDown = true;
  s.pgenerationPreset = 2, s.do1x1Only = true, s.doneAspec = true, s.generationPreset = 0;
  s.shellOnly = s.doVoid = s.doSupportGrid = true;
  s.voidX = s.voidZ = 5, s.voidY = 4, s.supportGrid = 6;
  s.tileSurface = s.cheapest = s.connectivity = s.cullVoid = true;
  s.connectivityIterations = 7, s.connectivityChunks = 3, s.cullPasses = 5;
  s.maxHeightMode = s.objScale = s.doColorPreSmooth = s.brickMode = true;
  s.objScaleFactor = Num::real(2.5), s.colorSmoothRadius = 9;
  s.colorValidate = false;
  s.textureFile = "/pictures/wood.bmp";
  OrderedJson ep = epTemplate();
  fillEp(ep, s, c, "/assets/", false, RunPictures{"/assets/KelvaroTempPngT.png", std::nullopt, false});
  landscapeStore(s);
  fillEp(ep, s, c, "/assets/", false, terrainPictures);
  // the engine reads the members by name: their order, set by the first run, does not matter
  EXPECT_EQ(nlohmann::json::parse(ep.dump()), nlohmann::json::parse(freshEp.dump()));
  EXPECT_EQ(jsonText(ep["parts"]), "[\"3001\", \"3023\"]");
  EXPECT_EQ(activePartCount(s, c), 2u);  // the estimate counts them too
  EXPECT_EQ(ep["kvl"], true);
  EXPECT_EQ(ep["image"], "");

  // the choices every run shares go with it
  s.neutralColor = 15;
  s.priceCap = Num::real(0.3);
  s.instructions = true;
  fillEp(ep, s, c, "/assets/", false, terrainPictures);
  EXPECT_EQ(ep["neutral"], 15);
  EXPECT_EQ(jsonText(ep["v_pricecap"]), "0.3");
  EXPECT_EQ(ep["instructions"], true);

  // a sculpture keeps its own
  s.doLandscape = false;
  fillEp(ep, s, c, "/assets/", false, RunPictures{});
  EXPECT_EQ(jsonText(ep["yrot"]), "45.0");
  EXPECT_EQ(ep["shell"], true);
  EXPECT_EQ(ep["obj_scale"], true);
  EXPECT_EQ(ep["height"], true);
  EXPECT_EQ(jsonText(ep["parts"]), "[]");
}

TEST(EngineArgument, AFailedPictureCollectionTurnsColourOffForTheRun) {
  Catalogs c = miniCatalogs();
  Store s;
  s.doMTL = true;
  s.doColor = true;
  OrderedJson ep = epTemplate();
  fillEp(ep, s, c, "/a/", false, RunPictures{"", std::nullopt, true});
  EXPECT_EQ(ep["material"], false);
  EXPECT_EQ(ep["color"], false);
  EXPECT_FALSE(ep.contains("image_map"));
}

// a converter that gives a picture's bytes as they are and records what it was asked
struct CopyConverter {
  std::vector<fs::path> calls;
  std::optional<std::string> operator()(const fs::path& from) {
    calls.push_back(from);
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) return std::nullopt;
    return testing::readFile(from);
  }
};

TEST(PictureCollection, DirectPicturesAndTheFolderWalk) {
  testing::TempDir dir;
  fs::path model = dir.path() / "model";
  fs::path assets = dir.path() / "assets";
  fs::create_directories(assets);
  writeFile(model / "m.obj", "v 0 0 0\n");
  writeFile(model / "m.mtl",
            "newmtl a\n\tmap_Kd leaf.png\nnewmtl b\nmap_Kd textures/wood.jpg\n  map_Kd indented.png\n"
            "map_Kd nowhere.png\nmap_Kd other/leaf.png\n");
  writeFile(model / "leaf.png", "leaf");
  writeFile(model / "a" / "wood.jpg", "first");
  writeFile(model / "b" / "wood.jpg", "last");
  CopyConverter conv;
  std::vector<fs::path> temporaries;
  auto map = collectPictures((model / "m.obj").string(), assets, std::ref(conv), temporaries);
  ASSERT_TRUE(map);
  // a picture name met again maps to the copy already made
  const std::string leaf = (assets / "kvtpleafpng.png").string(), wood = (assets / "kvtpwoodjpg.png").string();
  EXPECT_EQ(jsonText(*map), "{\"kvllp_empty_\": \"/\", \"leaf.png\": \"" + leaf + "\", \"textures/wood.jpg\": \"" +
                                wood + "\", \"other/leaf.png\": \"" + leaf + "\"}");
  // the last match of the walk gives the copy
  EXPECT_EQ(testing::readFile(wood), "last");
  EXPECT_EQ(temporaries, (std::vector<fs::path>{leaf, wood}));
}

TEST(PictureCollection, CopiesAreCreatedUnderNamesNoOtherRunHolds) {
  testing::TempDir dir;
  fs::path model = dir.path() / "model";
  fs::path assets = dir.path() / "assets";
  writeFile(model / "m.obj", "v 0 0 0\n");
  writeFile(model / "m.mtl", "map_Kd wood.jpg\n");
  writeFile(model / "wood.jpg", "mine");
  writeFile(model / "b.bmp", "picture");
  // another run's copies hold the plain names
  writeFile(assets / "kvtpwoodjpg.png", "theirs");
  writeFile(assets / "KelvaroTempPngT.png", "theirs too");
  CopyConverter conv;
  std::vector<fs::path> temporaries;
  auto map = collectPictures((model / "m.obj").string(), assets, std::ref(conv), temporaries);
  ASSERT_TRUE(map);
  std::optional<std::string> image =
      singlePicture((model / "b.bmp").string(), assets, "KelvaroTempPngT", std::ref(conv), temporaries);
  ASSERT_TRUE(image);
  ASSERT_EQ(temporaries.size(), 2u);
  const std::string copy = (*map)["wood.jpg"].get<std::string>();
  EXPECT_EQ(copy, temporaries[0].string());
  EXPECT_EQ(*image, temporaries[1].string());
  EXPECT_THAT(fs::path(copy).filename().string(), ::testing::MatchesRegex("kvtpwoodjpg-[a-z0-9]{8}\\.png"));
  EXPECT_THAT(fs::path(*image).filename().string(), ::testing::MatchesRegex("KelvaroTempPngT-[a-z0-9]{8}\\.png"));
  EXPECT_EQ(testing::readFile(copy), "mine");
  EXPECT_EQ(testing::readFile(assets / "kvtpwoodjpg.png"), "theirs");
  EXPECT_EQ(testing::readFile(assets / "KelvaroTempPngT.png"), "theirs too");
}

// The material file is the model's own name with its extension changed, in its own folder,
// whatever the folders' names hold; a picture reference is read as the engine reads it (the rest
// of a "map_Kd" line without the blanks and tabs at its ends), and a picture found nowhere is
// named for the result page.
TEST(PictureCollection, FindsTheMaterialFileByTheModelsOwnExtension) {
  struct Case {
    const char* folder;
    const char* model;
  } cases[] = {
      {"my.objects", "spider.obj"}, {"car.obj", "car.obj"}, {"plain", "scan.objects.obj"}, {"upper", "SPIDER.OBJ"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    testing::TempDir dir;
    const fs::path folder = dir.path() / c.folder, assets = dir.path() / "assets";
    fs::create_directories(assets);
    writeFile(folder / c.model, "v 0 0 0\n");
    writeFile(fs::path(folder / c.model).replace_extension(".mtl"),
              "\xEF\xBB\xBFnewmtl a\r\nmap_Kd skin.png  \r\nnewmtl b\nmap_Kd\teyes.png\nnewmtl c\nmap_Kd gone.png\n"
              "# map_Kd old.png\n");
    writeFile(folder / "skin.png", "skin");
    writeFile(folder / "eyes.png", "eyes");
    CopyConverter conv;
    std::vector<fs::path> temporaries;
    std::vector<std::string> notFound;
    auto map = collectPictures((folder / c.model).string(), assets, std::ref(conv), temporaries, &notFound);
    ASSERT_TRUE(map);
    EXPECT_EQ(jsonText(*map), "{\"kvllp_empty_\": \"/\", \"skin.png\": \"" + (assets / "kvtpskinpng.png").string() +
                                  "\", \"eyes.png\": \"" + (assets / "kvtpeyespng.png").string() + "\"}");
    EXPECT_EQ(notFound, std::vector<std::string>{"gone.png"});
  }
  for (const char* line : {"map_Kd a.png", "  map_Kd a.png\t", "\tmap_Kd\ta.png\r"})
    EXPECT_EQ(pictureReference(line), "a.png") << line;
  for (const char* line : {"# map_Kd a.png", "map_Kda.png", "Kd 1 1 1", "map_Ks a.png"})
    EXPECT_EQ(pictureReference(line), std::nullopt) << line;
  EXPECT_EQ(pictureReference("map_Kd textures/a b.png "), "textures/a b.png");
}

TEST(PictureCollection, AMissingMtlFileFails) {
  testing::TempDir dir;
  CopyConverter conv;
  std::vector<fs::path> temporaries;
  EXPECT_FALSE(collectPictures((dir.path() / "none.obj").string(), dir.path(), std::ref(conv), temporaries));
}

TEST(PictureCollection, OnlyPngAndJpegPicturesAreSentAsTheyAre) {
  CopyConverter conv;
  std::vector<fs::path> temps;
  EXPECT_EQ(singlePicture("/p/a.png", "/t", "x", std::ref(conv), temps), "/p/a.png");
  EXPECT_EQ(singlePicture("/p/a.jpeg", "/t", "x", std::ref(conv), temps), "/p/a.jpeg");
  EXPECT_TRUE(conv.calls.empty());
  testing::TempDir dir;
  writeFile(dir.path() / "a.PNG", "x");
  writeFile(dir.path() / "b.bmp", "y");
  EXPECT_EQ(singlePicture((dir.path() / "a.PNG").string(), dir.path(), "t1", std::ref(conv), temps),
            (dir.path() / "t1.png").string());
  EXPECT_EQ(singlePicture((dir.path() / "b.bmp").string(), dir.path(), "t2", std::ref(conv), temps),
            (dir.path() / "t2.png").string());
  EXPECT_EQ(temps.size(), 2u);
  EXPECT_FALSE(singlePicture((dir.path() / "gone.tga").string(), dir.path(), "t3", std::ref(conv), temps));
  EXPECT_FALSE(singlePicture((dir.path() / "b.bmp").string(), dir.path() / "missing", "t4", std::ref(conv), temps));
  EXPECT_EQ(temps.size(), 2u);
}

}  // namespace
}  // namespace kelvaro::frontend
