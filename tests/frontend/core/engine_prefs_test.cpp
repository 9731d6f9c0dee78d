#include "frontend/core/engine_prefs.h"

#include <sys/stat.h>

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

TEST(EngineArgument, AFirstRunWithoutMaterialsSendsTheTemplatesMembersInOrder) {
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

// A landscape sends what the terrain sculptor shows; whatever the sculpture's pages left in the
// store (in this session or the last) sends as a fresh program has it, so the terrain comes out
// the same.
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

  // a sculpture turned, hollow, 1x1 plates only, outer wall only, in chosen colours and with
  // every other option of its pages changed, built first with a custom part selection
  Catalogs c = miniCatalogs();
  c.findPart("3001")->sets.flag(SetId::standard) = false;
  c.colors[0].sets.flag(SetId::standard) = false;
  Store s;
  s.rxM = Num::real(30), s.ryM = Num::real(45), s.rzM = Num::real(-15);
  s.doUpsideDown = true;
  s.pgenerationPreset = 2, s.do1x1Only = true, s.doneAspec = true, s.generationPreset = 0;
  s.shellOnly = s.doVoid = s.doSupportGrid = true;
  s.voidX = s.voidZ = 5, s.voidY = 4, s.supportGrid = 6;
  s.tileSurface = s.cheapest = s.connectivity = s.cullVoid = s.instructions = true;
  s.connectivityIterations = 7, s.connectivityChunks = 3, s.cullPasses = 5, s.partsPerStep = 9;
  s.maxHeightMode = s.objScale = s.doColorPreSmooth = s.brickMode = true;
  s.objScaleFactor = Num::real(2.5), s.colorSmoothRadius = 9;
  s.colorValidate = s.limitPricePerVolume = false;
  s.priceCap = Num::real(0.3), s.pricePerVolume = Num::real(0.2), s.ignorePricePerVolumeThreshold = 3;
  s.neutralColor = 47;
  s.textureFile = "/pictures/wood.bmp";
  OrderedJson ep = epTemplate();
  fillEp(ep, s, c, "/assets/", false, RunPictures{"/assets/KelvaroTempPngT.png", std::nullopt, false});
  landscapeStore(s);
  fillEp(ep, s, c, "/assets/", false, terrainPictures);
  // the engine reads the members by name: their order, set by the first run, does not matter
  EXPECT_EQ(nlohmann::json::parse(ep.dump()), nlohmann::json::parse(freshEp.dump()));
  EXPECT_EQ(jsonText(ep["parts"]), "[\"3001\", \"3023\"]");
  EXPECT_EQ(jsonText(ep["colors"]), "[15]");
  EXPECT_EQ(activePartCount(s, c), 2u);  // the estimate counts them too
  EXPECT_EQ(ep["kvl"], true);
  EXPECT_EQ(ep["image"], "");

  // a sculpture keeps its own
  s.doLandscape = false;
  fillEp(ep, s, c, "/assets/", false, RunPictures{});
  EXPECT_EQ(jsonText(ep["yrot"]), "45.0");
  EXPECT_EQ(ep["shell"], true);
  EXPECT_EQ(ep["obj_scale"], true);
  EXPECT_EQ(ep["neutral"], 47);
  EXPECT_EQ(jsonText(ep["parts"]), "[]");
  EXPECT_EQ(jsonText(ep["colors"]), "[]");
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

using Use = PreparedPicture::Use;

// Prepares a picture by what its file holds, in place of the decoder: "own ..." is sent as it is,
// "cut" cannot be used, anything else is copied with its bytes as the copy. It records the files
// it was asked for.
struct ScriptedPreparer {
  std::vector<fs::path> calls;
  PreparedPicture operator()(const fs::path& file) {
    calls.push_back(file);
    PreparedPicture p;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
      p.missing = true;
      return p;
    }
    std::string bytes = testing::readFile(file);
    if (bytes == "cut") {
      p.reason = "the file is damaged or truncated";
      return p;
    }
    p.use = bytes.starts_with("own") ? Use::asItIs : Use::copy;
    if (p.use == Use::copy) p.png = bytes;
    return p;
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
  ScriptedPreparer prepare;
  std::vector<fs::path> temporaries;
  auto map = collectPictures((model / "m.obj").string(), assets, std::ref(prepare), temporaries);
  ASSERT_TRUE(map);
  // a picture name met again maps to the copy already made
  const std::string leaf = (assets / "kvtpleafpng.png").string(), wood = (assets / "kvtpwoodjpg.png").string();
  EXPECT_EQ(jsonText(*map), "{\"kvllp_empty_\": \"/\", \"leaf.png\": \"" + leaf + "\", \"textures/wood.jpg\": \"" +
                                wood + "\", \"other/leaf.png\": \"" + leaf + "\"}");
  // the last match of the walk gives the copy
  EXPECT_EQ(testing::readFile(wood), "last");
  EXPECT_EQ(temporaries, (std::vector<fs::path>{leaf, wood}));
}

// A same-named picture deeper in the model's folder (a backup copy) never replaces the one beside
// the model; a picture the engine reads itself is sent as the user's own file and is not one of
// the run's files to remove.
TEST(PictureCollection, ThePictureBesideTheModelWinsOverOneDeeperInItsFolder) {
  testing::TempDir dir;
  const fs::path model = dir.path() / "spider", assets = dir.path() / "assets";
  fs::create_directories(assets);
  writeFile(model / "spider.obj", "v 0 0 0\n");
  writeFile(model / "spider.mtl", "newmtl body\nmap_Kd skin.jpg\nnewmtl eyes\nmap_Kd textures/eyes.bmp\n");
  writeFile(model / "skin.jpg", "own skin");
  writeFile(model / "eyes.bmp", "eyes");
  writeFile(model / "backup" / "skin.jpg", "own older skin");
  writeFile(model / "backup" / "eyes.bmp", "older eyes");
  ScriptedPreparer prepare;
  std::vector<fs::path> temporaries;
  auto map = collectPictures((model / "spider.obj").string(), assets, std::ref(prepare), temporaries);
  ASSERT_TRUE(map);
  EXPECT_EQ((*map)["skin.jpg"], (model / "skin.jpg").string());
  const fs::path eyes = (*map)["textures/eyes.bmp"].get<std::string>();
  EXPECT_EQ(testing::readFile(eyes), "eyes");
  EXPECT_EQ(prepare.calls, (std::vector<fs::path>{model / "skin.jpg", model / "eyes.bmp"}));
  EXPECT_EQ(temporaries, std::vector<fs::path>{eyes});
}

// The walk for pictures not beside the model goes four folders down and looks at 10,000 entries
// at most, however many pictures it looks for; what lies beyond is not found.
TEST(PictureCollection, TheWalkForPicturesElsewhereIsBounded) {
  testing::TempDir dir;
  const fs::path model = dir.path() / "m", assets = dir.path() / "assets";
  fs::create_directories(assets);
  writeFile(model / "m.obj", "v 0 0 0\n");
  writeFile(model / "m.mtl", "map_Kd four.png\nmap_Kd five.png\nmap_Kd late.png\n");
  writeFile(model / "1" / "2" / "3" / "4" / "four.png", "own four");
  writeFile(model / "1" / "2" / "3" / "4" / "5" / "five.png", "own five");
  writeFile(model / "z" / "late.png", "own late");
  auto collect = [&] {
    ScriptedPreparer prepare;
    std::vector<fs::path> temporaries;
    std::vector<std::string> notFound;
    auto map = collectPictures((model / "m.obj").string(), assets, std::ref(prepare), temporaries, &notFound);
    EXPECT_TRUE(map);
    return notFound;
  };
  EXPECT_EQ(collect(), std::vector<std::string>{"five.png"});
  // a large folder met first takes up what the walk may look at
  for (int k = 0; k < 10000; ++k) writeFile(model / "big" / std::to_string(k), "");
  EXPECT_EQ(collect(), (std::vector<std::string>{"five.png", "late.png"}));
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
  ScriptedPreparer prepare;
  std::vector<fs::path> temporaries;
  auto map = collectPictures((model / "m.obj").string(), assets, std::ref(prepare), temporaries);
  ASSERT_TRUE(map);
  std::string refusal;
  std::optional<std::string> image =
      singlePicture((model / "b.bmp").string(), assets, "KelvaroTempPngT", std::ref(prepare), temporaries, refusal);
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
// whatever the folders' names hold, and its lines end as any text file's may (a lone carriage
// return too); a picture reference is read as the engine reads it (the rest of a "map_Kd" line
// without the blanks and tabs at its ends), and a picture found nowhere is named for the result
// page.
TEST(PictureCollection, FindsTheMaterialFileByTheModelsOwnExtension) {
  struct Case {
    const char* folder;
    const char* model;
    const char* lineEnd;
  } cases[] = {{"my.objects", "spider.obj", "\n"},
               {"car.obj", "car.obj", "\r\n"},
               {"plain", "scan.objects.obj", "\n"},
               {"upper", "SPIDER.OBJ", "\n"},
               {"old exporter", "spider.obj", "\r"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    testing::TempDir dir;
    const fs::path folder = dir.path() / c.folder, assets = dir.path() / "assets";
    fs::create_directories(assets);
    writeFile(folder / c.model, "v 0 0 0\n");
    std::string mtl;
    for (const char* line : {"\xEF\xBB\xBFnewmtl a", "map_Kd skin.png  ", "newmtl b", "map_Kd\teyes.png", "newmtl c",
                             "map_Kd gone.png", "# map_Kd old.png"})
      mtl += std::string(line) + c.lineEnd;
    writeFile(fs::path(folder / c.model).replace_extension(".mtl"), mtl);
    writeFile(folder / "skin.png", "skin");
    writeFile(folder / "eyes.png", "eyes");
    ScriptedPreparer prepare;
    std::vector<fs::path> temporaries;
    std::vector<std::string> notFound;
    auto map = collectPictures((folder / c.model).string(), assets, std::ref(prepare), temporaries, &notFound);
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

// The collection fails, saying why, when the material file cannot be read (a named pipe is
// refused without waiting for a writer) or a picture it names is found but cannot be used.
TEST(PictureCollection, FailsWhenTheMaterialFileOrAPictureFoundCannotBeRead) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& folder)> prepare;
    const char* failure;
  };
  for (const Case& c : {
           Case{"no material file", [](const fs::path&) {}, "m.mtl\": No such file or directory"},
           Case{"a named pipe", [](const fs::path& f) { ASSERT_EQ(::mkfifo((f / "m.mtl").c_str(), 0600), 0); },
                "m.mtl\": it is not a regular file (a pipe, a device or a socket)"},
           Case{"a picture cut short",
                [](const fs::path& f) {
                  writeFile(f / "m.mtl", "map_Kd IMG_0001.JPG\n");
                  writeFile(f / "textures" / "IMG_0001.JPG", "cut");
                },
                "textures/IMG_0001.JPG\" cannot be used: the file is damaged or truncated"},
       }) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    writeFile(dir.path() / "m.obj", "v 0 0 0\n");
    c.prepare(dir.path());
    ScriptedPreparer prepare;
    std::vector<fs::path> temporaries;
    std::string failure;
    EXPECT_FALSE(collectPictures((dir.path() / "m.obj").string(), dir.path(), std::ref(prepare), temporaries, nullptr,
                                 &failure));
    EXPECT_THAT(failure, ::testing::HasSubstr(c.failure));
  }
}

// The picture of a mosaic or of picture colouring goes as the user's file, as a copy, or is
// refused with a sentence naming it.
TEST(SinglePicture, SendsThePictureOrItsCopyOrSaysWhyItCannot) {
  testing::TempDir dir;
  writeFile(dir.path() / "IMG_0001.JPG", "own photo");
  writeFile(dir.path() / "pear.bmp", "pear");
  writeFile(dir.path() / "IMG_0002.JPG", "cut");
  ScriptedPreparer prepare;
  std::vector<fs::path> temps;
  std::string refusal;
  const std::string own = (dir.path() / "IMG_0001.JPG").string();
  EXPECT_EQ(singlePicture(own, dir.path(), "t", std::ref(prepare), temps, refusal), own);
  EXPECT_TRUE(temps.empty());
  EXPECT_EQ(singlePicture((dir.path() / "pear.bmp").string(), dir.path(), "t", std::ref(prepare), temps, refusal),
            (dir.path() / "t.png").string());
  EXPECT_EQ(temps, std::vector<fs::path>{dir.path() / "t.png"});
  EXPECT_EQ(testing::readFile(dir.path() / "t.png"), "pear");
  EXPECT_EQ(refusal, "");

  struct Case {
    fs::path picture, assets;
    std::string refusal;
  };
  const fs::path missingFolder = dir.path() / "missing";
  for (const Case& c : {Case{dir.path() / "IMG_0002.JPG", dir.path(),
                             "The picture \"" + (dir.path() / "IMG_0002.JPG").string() +
                                 "\" cannot be used: the file is damaged or truncated."},
                        Case{dir.path() / "gone.jpg", dir.path(),
                             "The picture \"" + (dir.path() / "gone.jpg").string() +
                                 "\" is not there any more: it was moved or deleted after it was picked."},
                        Case{dir.path() / "pear.bmp", missingFolder,
                             "The PNG copy of the picture \"" + (dir.path() / "pear.bmp").string() +
                                 "\" cannot be written to the asset folder."}}) {
    SCOPED_TRACE(c.picture.string());
    refusal.clear();
    EXPECT_FALSE(singlePicture(c.picture.string(), c.assets, "u", std::ref(prepare), temps, refusal));
    EXPECT_EQ(refusal, c.refusal);
  }
  EXPECT_EQ(temps.size(), 1u);
}

std::string pictureFixture(const char* name) {
  return testing::readFile(testing::sourceDir() / "tests/engine/base/fixtures/pictures" / name);
}

// A decoder in place of the window program's: every picture decodes, to "PNG of N bytes" when a
// copy is asked for. It records what it was given.
struct RecordingDecoder {
  std::vector<std::pair<std::size_t, bool>> calls;  // the bytes' size, and whether a copy was asked for
  std::optional<std::string> operator()(std::string_view bytes, bool encode, std::string&) {
    calls.emplace_back(bytes.size(), encode);
    return encode ? "PNG of " + std::to_string(bytes.size()) + " bytes" : std::string();
  }
};

// PNG and JPEG pictures, which the engine reads itself, go to it as they are whatever their names
// say, once the decoder has read them whole; every other picture goes as a copy in PNG form.
TEST(PreparePicture, PngAndJpegGoAsTheyAreWhateverTheirNameAndOtherPicturesAsCopies) {
  testing::TempDir dir;
  struct Case {
    const char* name;
    const char* fixture;  // its bytes, or nullptr for a picture of a format only the decoder knows
    Use use;
  };
  for (const Case& c : {Case{"IMG_0001.JPG", "photo.jpg", Use::asItIs}, Case{"photo.jpeg", "photo.jpg", Use::asItIs},
                        Case{"progressive.Jpg", "photo-progressive.jpg", Use::asItIs},
                        Case{"photo.PNG", "photo.png", Use::asItIs}, Case{"photo.gif", "photo.jpg", Use::asItIs},
                        Case{"flower.gif", "photo.gif", Use::copy}, Case{"pear.bmp", "photo.bmp", Use::copy},
                        Case{"pear.jpg", "photo-rle8.bmp", Use::copy}, Case{"scan.tif", nullptr, Use::copy}}) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.fixture ? pictureFixture(c.fixture) : std::string("II*\0 a picture", 14);
    writeFile(dir.path() / c.name, bytes);
    RecordingDecoder decoder;
    PreparedPicture p = preparePicture(dir.path() / c.name, std::ref(decoder));
    EXPECT_EQ(p.use, c.use);
    EXPECT_EQ(p.png, c.use == Use::copy ? "PNG of " + std::to_string(bytes.size()) + " bytes" : "");
    EXPECT_EQ(decoder.calls, (std::vector<std::pair<std::size_t, bool>>{{bytes.size(), c.use == Use::copy}}));
  }
}

// A picture that cannot be read whole cannot be used, and says why; the decoder never sees a file
// cut short.
TEST(PreparePicture, APictureThatIsNotWholeOrNoRegularFileCannotBeUsed) {
  testing::TempDir dir;
  auto cut = [](const char* fixture, double share) {
    std::string bytes = pictureFixture(fixture);
    return bytes.substr(0, static_cast<std::size_t>(static_cast<double>(bytes.size()) * share));
  };
  writeFile(dir.path() / "IMG_0001.JPG", cut("photo.jpg", 0.5));
  writeFile(dir.path() / "photo.png", cut("photo.png", 0.9));
  writeFile(dir.path() / "flower.gif", cut("photo.gif", 0.3));
  writeFile(dir.path() / "pear.bmp", cut("photo.bmp", 0.99));
  ASSERT_EQ(::mkfifo((dir.path() / "pipe.png").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir.path() / "zero.jpg");
  fs::create_directory(dir.path() / "folder.png");
  struct Case {
    const char* name;
    const char* reason;
    bool missing;
  };
  for (const Case& c :
       {Case{"IMG_0001.JPG", "the file is damaged or truncated", false},
        Case{"photo.png", "the file is damaged or truncated", false},
        Case{"flower.gif", "the file is damaged or truncated", false},
        Case{"pear.bmp", "the file is damaged or truncated", false},
        Case{"pipe.png", "it is not a regular file (a pipe, a device or a socket)", false},
        Case{"zero.jpg", "it is not a regular file (a pipe, a device or a socket)", false},
        Case{"folder.png", "Is a directory", false}, Case{"gone.jpg", "No such file or directory", true}}) {
    SCOPED_TRACE(c.name);
    RecordingDecoder decoder;
    PreparedPicture p = preparePicture(dir.path() / c.name, std::ref(decoder));
    EXPECT_EQ(p.use, Use::unusable);
    EXPECT_EQ(p.reason, c.reason);
    EXPECT_EQ(p.missing, c.missing);
    EXPECT_TRUE(decoder.calls.empty());
  }
  // what the decoder cannot read whole
  writeFile(dir.path() / "scan.tif", std::string("II*\0 cut", 8));
  PreparedPicture p = preparePicture(dir.path() / "scan.tif",
                                     [](std::string_view, bool, std::string& reason) -> std::optional<std::string> {
                                       reason = "the file is damaged or truncated";
                                       return std::nullopt;
                                     });
  EXPECT_EQ(p.use, Use::unusable);
  EXPECT_EQ(p.reason, "the file is damaged or truncated");
}

}  // namespace
}  // namespace kelvaro::frontend
