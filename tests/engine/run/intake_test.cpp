/*
 * Tests how readJSON turns a preferences document into a run's Settings, its colour table (cd) and
 * its part tables (md, pdp). Each Intake test writes the fixture catalogue into a fresh temporary
 * folder, starts from basePreferences pointing there, changes a few keys and reads them through
 * read(), which keeps the run and catches the FatalError that ends a bad intake. Refusals of the
 * preferences themselves must end with status 2, a message quoting the offending key and nothing
 * printed. A broken catalogue or an unreadable preferences file ends with status 1. The last tests
 * run the fallback used when no preferences are given, the copied program, and the engine in
 * process.
 */
#include "engine/run/intake.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string_view>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/base/format.h"
#include "engine/base/setting_limits.h"
#include "support/core_fixtures.h"
#include "support/programs.h"

namespace kelvaro {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// Used to build the expected radians. The rotation checks compare doubles with EXPECT_EQ, which is
// exact, so the expected values must come out bit for bit as the engine computes them.
constexpr double kPi = 3.141592653589793;

// The result of one intake. t keeps the run alive after read returns, so its settings, tables and
// captured output can still be checked. failed, status and message are set only when readJSON
// threw a FatalError.
struct IntakeOutcome {
  std::unique_ptr<testing::TestRun> t;
  bool failed = false;
  int status = 0;
  std::string message;
  // Both accessors dereference t, which read sets before it calls readJSON.
  Settings& s() { return t->run.settings; }
  RunState& run() { return t->run; }
};

class Intake : public ::testing::Test {
 protected:
  // The catalogue files must exist in the folder before any test reads, because prefs() names that
  // folder as the asset path.
  void SetUp() override { testing::writeFixtureCatalogue(dir.path()); }

  json prefs() const { return testing::basePreferences(dir.withSlash(), dir.withSlash() + "m.obj"); }

  // Every call builds a new TestRun, so no settings or table entries carry over from one case to
  // the next. The run's catalogue tables are preloaded, then the text is handed to readJSON as its
  // only argument. Only a FatalError is caught, so any other exception still fails the test.
  IntakeOutcome read(const std::string& text) {
    IntakeOutcome o;
    o.t = std::make_unique<testing::TestRun>();
    testing::preloadFixtureCatalogue(o.t->run);
    try {
      readJSON(o.t->run, {text});
    } catch (const FatalError& e) {
      o.failed = true;
      o.status = e.status;
      o.message = e.what();
    }
    return o;
  }
  IntakeOutcome read(const json& doc) { return read(doc.dump()); }

  // One temporary folder per test. It is constructed before SetUp runs, which writes the catalogue
  // into it.
  testing::TempDir dir;
};

// Sets every key the intake reads to a value other than the base one. This shows that some keys
// feed several settings and that some settings are derived rather than read.
TEST_F(Intake, ReadsEveryKeyIntoItsSetting) {
  json p = prefs();
  p["grid"] = 6;
  p["support"] = true;
  p["hollow"] = true;
  p["wall"] = 3;
  p["floor"] = 4;
  p["snot"] = true;
  p["parts"] = {"41682"};  // a bracket holds sideways plates: SNOT stays on
  p["upside_down"] = true;
  p["image"] = "pic.png";
  // A fractional target size is kept as sent, not truncated like the whole-number settings.
  p["base_size"] = 41.5;
  p["color"] = true;
  p["vid"] = "9.9";
  p["tile"] = true;
  p["connectivity"] = true;
  p["c_iterations"] = 5;
  p["c_chunks"] = 2;
  p["c_void"] = true;
  p["c_v_passes"] = 4;
  p["height"] = true;
  p["instructions"] = true;
  p["i_parts"] = 25;
  p["neutral"] = 15;
  p["colors"] = {15};
  p["presmooth"] = true;
  p["presmooth_radius"] = 3;
  p["validate"] = true;
  p["v_pricecap"] = 0.75;
  p["cheapest"] = true;
  p["v_limit"] = true;
  p["v_pvcap"] = 0.125;
  p["v_ppv_threshold"] = 9;
  p["obj_scale"] = true;
  p["obj_scale_factor"] = 2.5;
  auto o = read(p);
  ASSERT_FALSE(o.failed) << o.message;
  const Settings& s = o.s();
  EXPECT_FALSE(s.mosaic);
  EXPECT_FALSE(s.landscape);
  EXPECT_EQ(s.supportGrid, 6);
  EXPECT_TRUE(s.doSupportGrid);
  EXPECT_TRUE(s.doSNOT);
  EXPECT_TRUE(s.doVoid);
  // The single "wall" value 3 fills both horizontal shell thicknesses, voidX and voidZ. "floor" 4
  // sets only voidY.
  EXPECT_EQ(s.voidX, 3);
  EXPECT_EQ(s.voidZ, 3);
  EXPECT_EQ(s.voidY, 4);
  EXPECT_TRUE(s.doUpsideDown);
  EXPECT_EQ(s.assetPath, dir.withSlash());
  EXPECT_EQ(s.fileFormat, "obj");
  EXPECT_EQ(s.textureFile, "pic.png");
  EXPECT_EQ(s.desiredMaxDimension, 41.5);
  EXPECT_EQ(s.filePath, dir.withSlash() + "m.obj");
  EXPECT_FALSE(s.doMTL);
  EXPECT_TRUE(s.doColor);
  EXPECT_FALSE(s.brickMode);
  EXPECT_FALSE(s.shellOnly);
  EXPECT_EQ(s.versionID, "9.9");
  EXPECT_TRUE(s.tileSurface);
  EXPECT_TRUE(s.connectivity);
  EXPECT_EQ(s.connectivityIterations, 5);
  EXPECT_EQ(s.connectivityChunks, 2);
  EXPECT_TRUE(s.cullVoid);
  EXPECT_EQ(s.cullPasses, 4);
  EXPECT_TRUE(s.maxHeightMode);
  EXPECT_TRUE(s.instructions);
  EXPECT_EQ(s.partsPerStep, 25);
  EXPECT_EQ(s.neutralColor, 15);
  EXPECT_TRUE(s.doColorPreSmooth);
  EXPECT_EQ(s.colorSmoothRadius, 3);
  EXPECT_TRUE(s.validateColors);
  EXPECT_EQ(s.priceCap, 0.75);
  EXPECT_TRUE(s.useCheapest);
  EXPECT_TRUE(s.limitPricePerVolume);
  EXPECT_EQ(s.pricePerVolume, 0.125);
  EXPECT_EQ(s.ignorePPVThreshold, 9);
  EXPECT_TRUE(s.objScale);
  EXPECT_EQ(s.objScaleFactor, 2.5);
  EXPECT_FALSE(s.doKVVS);
  // Not sent as a key: it follows from "tile" being true, as the mode-rule case for the tile
  // surface shows on its own.
  EXPECT_TRUE(s.bypassSNOTFirstPassRestrictions);
  EXPECT_TRUE(s.imageMap.empty());  // read only with MTL colour from an OBJ
  EXPECT_EQ(o.t->out.text, "");     // nothing printed outside KVVS mode
}

// Truncation toward zero, not flooring: -0.5 gives 0 and -2.7 gives -2, where floor would give -1
// and -3. Each case reads one key and checks the setting it lands in.
TEST_F(Intake, WholeNumberSettingsTruncateTowardZero) {
  struct Case {
    const char* key;
    double sent;
    std::function<int(const Settings&)> got;
    int want;
  } cases[] = {
      {"neutral", -0.5, [](const Settings& s) { return s.neutralColor; }, 0},
      {"neutral", 1.7, [](const Settings& s) { return s.neutralColor; }, 1},
      {"wall", 2.9, [](const Settings& s) { return s.voidX; }, 2},
      {"wall", 2.9, [](const Settings& s) { return s.voidZ; }, 2},
      {"grid", 8.99, [](const Settings& s) { return s.supportGrid; }, 8},
      {"floor", 1.999, [](const Settings& s) { return s.voidY; }, 1},
      {"i_parts", -2.7, [](const Settings& s) { return s.partsPerStep; }, -2},
      {"c_iterations", 3.5, [](const Settings& s) { return s.connectivityIterations; }, 3},
      {"v_ppv_threshold", 7.9, [](const Settings& s) { return s.ignorePPVThreshold; }, 7},
  };
  for (const auto& c : cases) {
    json p = prefs();
    p[c.key] = c.sent;
    // The neutral colour must be one of the colours sent or the run is refused, so the codes 0 and
    // 1 tried for "neutral" are listed here.
    p["colors"] = {0, 1, 71};  // the neutral colours read
    auto o = read(p);
    ASSERT_FALSE(o.failed) << c.key << ": " << o.message;
    EXPECT_EQ(c.got(o.s()), c.want) << c.key << " " << formatNumber(c.sent);
  }
}

// Degrees become radians, with the sign flipped on x and z and kept on y. For example, zrot -30
// becomes +30 degrees, which is pi/6.
TEST_F(Intake, RotationsBecomeRadiansWithXAndZReversed) {
  json p = prefs();
  p["xrot"] = 90;
  p["yrot"] = 90;
  p["zrot"] = -30;
  auto o = read(p);
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(o.s().rx, -kPi / 2);
  EXPECT_EQ(o.s().ry, kPi / 2);
  EXPECT_EQ(o.s().rz, (30 * kPi) / 180);
  // a rotation of 0 on x is stored as -0: the banner shows "-0 degrees"
  auto zero = read(prefs());
  // A negated 0 compares equal to 0, so only signbit tells rx (negated) apart from ry (not
  // negated).
  EXPECT_TRUE(std::signbit(zero.s().rx));
  EXPECT_FALSE(std::signbit(zero.s().ry));
}

// One row per mode rule or interplay of rules: the changes to the base preferences and a check of
// the settings the run ends up with.
TEST_F(Intake, ModeRulesApplyInTheirOrder) {
  // Each case's changes are laid over the base preferences key by key. check then asserts on the
  // settings the run ends with, after every mode rule has run.
  struct Case {
    const char* name;
    json changes;
    std::function<void(const Settings&)> check;
  } cases[] = {
      {"kvvs switches landscape, SNOT and cull off and brick mode on",
       {{"format", "kvvs"}, {"kvl", true}, {"snot", true}, {"c_void", true}, {"connectivity", true}},
       [](const Settings& s) {
         EXPECT_TRUE(s.doKVVS);
         EXPECT_FALSE(s.landscape);
         EXPECT_FALSE(s.doSNOT);
         EXPECT_TRUE(s.brickMode);
         EXPECT_FALSE(s.cullVoid);
         EXPECT_TRUE(s.connectivity);  // landscape rules never ran
         EXPECT_EQ(s.lsDirectory, "");
       }},
      {"kvvs with mosaic: the mosaic's rules come last, a picture wall without brick mode",
       {{"format", "kvvs"}, {"mosaic", true}, {"snot", true}, {"parts", json::array({"3023"})}},
       [](const Settings& s) {
         // The mosaic's rules, applied after the KVVS ones, undo them: KVVS and brick mode are
         // off, the format is back to obj, and picture colour is on.
         EXPECT_FALSE(s.brickMode);
         EXPECT_FALSE(s.doKVVS);
         EXPECT_EQ(s.fileFormat, "obj");
         EXPECT_FALSE(s.doSNOT);
         EXPECT_TRUE(s.doColor);
       }},
      {"snot switches brick mode off",
       {{"snot", true}, {"brick", true}, {"parts", json::array({"41682"})}},
       [](const Settings& s) {
         EXPECT_FALSE(s.brickMode);
         EXPECT_TRUE(s.doSNOT);
         // 41682 is listed, and it holds sideways plates, so SNOT stays on and no fallback is
         // recorded.
         EXPECT_FALSE(s.snotWithoutHolders);
       }},
      {"snot without a part that holds sideways plates builds studs up",
       {{"snot", true}, {"parts", json::array({"3001", "3023"})}},
       [](const Settings& s) {
         // No listed part holds sideways plates, so SNOT is switched off and snotWithoutHolders
         // records why.
         EXPECT_FALSE(s.doSNOT);
         EXPECT_TRUE(s.snotWithoutHolders);
       }},
      {"a landscape without such a part keeps SNOT for its stud grids",
       {{"kvl", true}, {"snot", true}, {"parts", json::array({"3023"})}},
       [](const Settings& s) {
         EXPECT_TRUE(s.doSNOT);
         EXPECT_TRUE(s.snotWithoutHolders);
       }},
      {"mosaic switches brick mode off",
       {{"mosaic", true}, {"brick", true}, {"parts", json::array({"3023"})}},
       [](const Settings& s) { EXPECT_FALSE(s.brickMode); }},
      {"brick alone stays on",
       {{"brick", true}, {"parts", json::array({"3001"})}},
       [](const Settings& s) { EXPECT_TRUE(s.brickMode); }},
      {"landscape overrides its options",
       {{"kvl", true},
        {"snot", true},
        {"tile", true},
        {"connectivity", true},
        {"c_void", true},
        {"hollow", true},
        {"support", true},
        {"validate", false},
        {"cheapest", false}},
       [](const Settings& s) {
         // A landscape forces colour validation and cheapest colours on, even though both were
         // sent false. It switches connectivity, the cull, hollowing, tile surface and the support
         // grid off.
         EXPECT_TRUE(s.landscape);
         EXPECT_FALSE(s.connectivity);
         EXPECT_FALSE(s.cullVoid);
         EXPECT_TRUE(s.validateColors);
         EXPECT_FALSE(s.doVoid);
         EXPECT_FALSE(s.tileSurface);
         EXPECT_FALSE(s.bypassSNOTFirstPassRestrictions);
         EXPECT_TRUE(s.useCheapest);
         EXPECT_FALSE(s.doSupportGrid);
         EXPECT_TRUE(s.doSNOT);  // left as sent
       }},
      {"tile surface lifts the first SNOT pass restrictions",
       {{"tile", true}},
       [](const Settings& s) {
         EXPECT_TRUE(s.tileSurface);
         EXPECT_TRUE(s.bypassSNOTFirstPassRestrictions);
       }},
      {"shell without any colour is switched off and changes nothing else",
       {{"shell", true}, {"connectivity", true}, {"hollow", true}, {"c_void", true}, {"support", true}},
       [](const Settings& s) {
         // Shell mode without picture or MTL colour is turned off, and the options it would have
         // disabled keep their sent values.
         EXPECT_FALSE(s.shellOnly);
         EXPECT_TRUE(s.connectivity);
         EXPECT_TRUE(s.doVoid);
         EXPECT_TRUE(s.cullVoid);
         EXPECT_TRUE(s.doSupportGrid);
       }},
      {"shell with picture colour switches connectivity, hollowing, cull and support off",
       {{"shell", true},
        {"color", true},
        {"connectivity", true},
        {"hollow", true},
        {"c_void", true},
        {"support", true}},
       [](const Settings& s) {
         EXPECT_TRUE(s.shellOnly);
         EXPECT_FALSE(s.connectivity);
         EXPECT_FALSE(s.doVoid);
         EXPECT_FALSE(s.cullVoid);
         EXPECT_FALSE(s.doSupportGrid);
       }},
      {"shell with MTL colour stays on",
       {{"shell", true}, {"material", true}, {"image_map", {{"a.png", "b.png"}}}},
       [](const Settings& s) {
         EXPECT_TRUE(s.shellOnly);
         // MTL colour from an OBJ model is the one case in which the picture map is read.
         ASSERT_EQ(s.imageMap.size(), 1u);
         EXPECT_EQ(s.imageMap.at("a.png"), "b.png");
       }},
      {"MTL colour of an STL model neither reads nor needs the picture map",
       {{"material", true}, {"format", "stl"}, {"image_map", 5}},
       [](const Settings& s) { EXPECT_TRUE(s.imageMap.empty()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = prefs();
    // Keys the case does not name keep their base values.
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) p[it.key()] = *it;
    auto o = read(p);
    ASSERT_FALSE(o.failed) << o.message;
    c.check(o.s());
  }
}

// A KVVS run prints one "KVVS Mode" line. A landscape run outside KVVS prints nothing and puts its
// folder "KVL" under the asset path.
TEST_F(Intake, KvvsModeIsAnnouncedOnceAndLandscapeDirectoryJoinsTheAssetFolder) {
  json p = prefs();
  p["format"] = "kvvs";
  p["kvl"] = true;
  auto o = read(p);
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(o.t->out.text, "KVVS Mode\n");

  json l = prefs();
  l["kvl"] = true;
  auto land = read(l);
  ASSERT_FALSE(land.failed) << land.message;
  EXPECT_EQ(land.s().lsDirectory, (dir.path() / "KVL").string());
  EXPECT_EQ(land.t->out.text, "");
}

// The working file sits in the asset folder and is named "KelvaroWorking", then the hours, minutes
// and seconds separated by dots, then ".ldr".
TEST_F(Intake, NamesTheWorkingFileAfterTheLocalTime) {
  auto o = read(prefs());
  ASSERT_FALSE(o.failed) << o.message;
  // the test clock stands at 14:05:09
  EXPECT_EQ(o.s().tempFileName, dir.withSlash() + "KelvaroWorking14.05.09.ldr");
}

// 71.8 is truncated to 71. The unknown code 999 is added to the colour table with no RGB and
// marked active. Code 0, not listed, stays inactive.
TEST_F(Intake, ActivatesListedColoursAndAddsUnknownCodes) {
  json p = prefs();
  p["colors"] = {15, 71.8, 999};
  auto o = read(p);
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_TRUE(o.run().cd.at(15).active);
  EXPECT_TRUE(o.run().cd.at(71).active);
  EXPECT_FALSE(o.run().cd.at(0).active);
  ASSERT_TRUE(o.run().cd.count(999));
  EXPECT_TRUE(o.run().cd.at(999).active);
  EXPECT_TRUE(o.run().cd.at(999).RGB.empty());
}

// Which parts end up active depends on the brick mode left after the mode rules, not on the
// "brick" key as sent.
TEST_F(Intake, ActivatesPartsByTheBrickModeTheRunEndsWith) {
  struct Case {
    const char* name;
    json changes;
    std::vector<std::string> active, inactive;
  } cases[] = {
      {"every listed part without brick mode",
       {{"brick", false}},
       {"3001", "3040", "3710", "3023"},
       {"3005", "3024", "3070b"}},
      {"brick mode keeps bricks and its listed parts, and always 3005",
       {{"brick", true}},
       {"3001", "3040", "3005"},
       {"3710", "3023", "3024"}},
      {"brick and SNOT: SNOT switches brick mode off, so every listed part",
       {{"brick", true}, {"snot", true}},
       {"3001", "3040", "3710", "3023"},
       {"3005", "3024"}},
      {"brick and mosaic: every listed part",
       {{"brick", true}, {"mosaic", true}},
       {"3001", "3040", "3710", "3023"},
       {"3005"}},
      {"brick and SNOT in a KVVS run, which keeps brick mode: the brick rule, with the plates for the "
       "file's plate cells",
       {{"brick", true}, {"snot", true}, {"format", "kvvs"}},
       {"3001", "3040", "3005", "3710", "3023"},
       {"3024"}},
      {"KVVS sent without brick: the full list",
       {{"format", "kvvs"}, {"brick", false}},
       {"3001", "3040", "3710", "3023"},
       {"3005"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = prefs();
    // The same four parts are listed in every case. 3005, 3024 and 3070b are never listed, so a
    // rule alone can make them active.
    p["parts"] = {"3001", "3040", "3710", "3023"};
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) p[it.key()] = *it;
    auto o = read(p);
    ASSERT_FALSE(o.failed) << o.message;
    for (const auto& n : c.active) EXPECT_TRUE(o.run().pdp.at(n).active) << n;
    for (const auto& n : c.inactive) EXPECT_FALSE(o.run().pdp.at(n).active) << n;
  }
}

// Every fixture part gets a record in md and an inactive entry in pdp from the catalogue alone.
TEST_F(Intake, EveryCataloguePartGetsARecordEvenWithNoPartListed) {
  auto o = read(prefs());
  ASSERT_FALSE(o.failed) << o.message;
  for (const auto& p : testing::kFixtureParts) {
    EXPECT_TRUE(o.run().md.contains(p.number)) << p.number;
    EXPECT_FALSE(o.run().pdp.at(p.number).active) << p.number;
  }
}

// Keys the intake does not read are not checked, whatever their value, including null and arrays.
TEST_F(Intake, IgnoresKeysItDoesNotRead) {
  json p = prefs();
  p["time"] = "yesterday";
  p["mosaic_obj_path"] = nullptr;
  p["kvmc"] = {1, 2};
  auto o = read(p);
  EXPECT_FALSE(o.failed) << o.message;
}

// Every key the run reads: missing, null, or of another JSON type stops the run with status 2 and
// a message naming the key, before anything is printed.
TEST_F(Intake, MissingNullOrMistypedKeysStopTheRun) {
  // For each key the run reads, three failures are tried in turn: the key removed, set to null, or
  // set to a value of another JSON type.
  for (const auto& key : testing::everyReadKey()) {
    json base = prefs();
    const json sent = base[key];
    // The wrong value depends on the type of the base value. A boolean gets the number 1, a number
    // gets the text "1", a text gets true, and anything else (arrays) gets 7. So no coercion
    // between types is accepted.
    json wrong = sent.is_boolean()  ? json(1)
                 : sent.is_number() ? json("1")
                 : sent.is_string() ? json(true)
                                    : json(7);  // arrays
    struct Variant {
      const char* what;
      std::function<void(json&)> change;
    } variants[] = {
        {"missing", [&](json& p) { p.erase(key); }},
        {"null", [&](json& p) { p[key] = nullptr; }},
        {"wrong type", [&](json& p) { p[key] = wrong; }},
    };
    for (const auto& v : variants) {
      json p = base;
      v.change(p);
      auto o = read(p);
      ASSERT_TRUE(o.failed) << key << " " << v.what;
      EXPECT_EQ(o.status, 2) << key << " " << v.what;
      // The key must appear in double quotes in the message.
      EXPECT_THAT(o.message, HasSubstr("\"" + key + "\"")) << v.what;
      EXPECT_EQ(o.t->out.text, "") << key << " " << v.what;
    }
  }
}

// Values of the right JSON type but unusable. Each must fail with status 2, print nothing, and
// produce a message containing the given text.
TEST_F(Intake, BadValuesStopTheRunWithTheKeyNamed) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    const char* mentions;
  } cases[] = {
      {"a colour that is not a number",
       [](json& p) {
         p["colors"] = {15, "red"};
       },
       "\"colors\""},
      {"a part that is not a text",
       [](json& p) {
         p["parts"] = {"3001", 3005};
       },
       "\"parts\""},
      {"a part missing from the catalogue",
       [](json& p) {
         p["parts"] = {"3001", "99999"};
       },
       "\"99999\""},
      {"a missing picture map with MTL colour",
       [](json& p) {
         p["material"] = true;
         p.erase("image_map");
       },
       "\"image_map\""},
      {"a picture map that is not an object",
       [](json& p) {
         p["material"] = true;
         p["image_map"] = {"a"};
       },
       "\"image_map\""},
      {"a picture map entry that is not a text",
       [](json& p) {
         p["material"] = true;
         p["image_map"] = {{"a.png", 3}};
       },
       "\"a.png\""},
      {"a negative target size", [](json& p) { p["base_size"] = -5; }, "\"base_size\""},
      {"a target size of 0", [](json& p) { p["base_size"] = 0; }, "\"base_size\""},
      {"an absurd target size", [](json& p) { p["base_size"] = 1e9; }, "\"base_size\""},
      {"an absurd target size in a mosaic",
       [](json& p) {
         p["mosaic"] = true;
         p["obj_scale"] = true;
         p["base_size"] = 1e9;
       },
       "\"base_size\""},
      {"a scale factor of 0 in model-units scaling",
       [](json& p) {
         p["obj_scale"] = true;
         p["obj_scale_factor"] = 0;
       },
       "\"obj_scale_factor\""},
      {"a support grid step of 0",
       [](json& p) {
         p["hollow"] = true;
         p["support"] = true;
         // 0.5 is truncated to 0 before the range check, so the refusal reports a step of 0.
         p["grid"] = 0.5;
       },
       "\"grid\""},
      {"a negative smoothing radius",
       [](json& p) {
         p["presmooth"] = true;
         p["presmooth_radius"] = -1;
       },
       "\"presmooth_radius\""},
      {"a whole number beyond the setting's range", [](json& p) { p["c_iterations"] = 1e12; }, "\"c_iterations\""},
      {"chunks of 0.5, read as 0, which would keep no piece",
       [](json& p) {
         p["connectivity"] = true;
         p["c_chunks"] = 0.5;
       },
       "\"c_chunks\" must be at least 1, not 0"},
      // every run's share in one piece counts the pieces it is meant to have, repair or not
      {"chunks of 0 without the repair",
       [](json& p) {
         p["connectivity"] = false;
         p["c_chunks"] = 0;
       },
       "\"c_chunks\" must be at least 1, not 0"},
      {"chunks of -1 without the repair",
       [](json& p) {
         p["connectivity"] = false;
         p["c_chunks"] = -1;
       },
       "\"c_chunks\" must be at least 1, not -1"},
      {"a million chunks without the repair",
       [](json& p) {
         p["connectivity"] = false;
         p["c_chunks"] = 1e6;
       },
       "\"c_chunks\" must be at most 500, not 1000000"},
      {"chunks of 0 in a landscape, which never repairs",
       [](json& p) {
         p["kvl"] = true;
         p["c_chunks"] = 0;
       },
       "\"c_chunks\" must be at least 1, not 0"},
      {"a neutral colour outside the colour catalogue", [](json& p) { p["neutral"] = 99999; },
       "\"neutral\" must be the code of a colour of the colour catalogue"},
      {"a negative neutral colour", [](json& p) { p["neutral"] = -3; }, "\"neutral\""},
      {"a neutral colour only the list of colours names",
       [](json& p) {
         // 999 is added to the colour table by the colours list but is not in the colour
         // catalogue, so it still cannot be the neutral colour.
         p["colors"] = {999};
         p["neutral"] = 999;
       },
       "\"neutral\""},
      {"a colour code beyond range", [](json& p) { p["colors"] = {1e12}; }, "\"colors\""},
      {"an unknown model format", [](json& p) { p["format"] = "ply"; }, "\"format\""},
  };
  for (const auto& c : cases) {
    json p = prefs();
    c.change(p);
    auto o = read(p);
    ASSERT_TRUE(o.failed) << c.name;
    EXPECT_EQ(o.status, 2) << c.name;
    EXPECT_THAT(o.message, HasSubstr(c.mentions)) << c.name;
    EXPECT_EQ(o.t->out.text, "") << c.name;
  }
}

// The switches under which the run reads each limited setting.
const std::map<const SettingLimit*, json> kReadWith = {
    {&kBaseSizeLimit, json::object()},
    {&kMosaicWidthLimit, {{"mosaic", true}, {"parts", {"3023"}}}},
    {&kWallLimit, {{"hollow", true}}},
    {&kFloorLimit, {{"hollow", true}}},
    {&kGridLimit, {{"hollow", true}, {"support", true}}},
    {&kObjScaleFactorLimit, {{"obj_scale", true}}},
    {&kPriceCapLimit, {{"validate", true}}},
    {&kPricePerVolumeLimit, {{"validate", true}, {"v_limit", true}}},
    {&kPricePerVolumeThresholdLimit, {{"validate", true}, {"v_limit", true}}},
    {&kCullPassesLimit, {{"c_void", true}}},
    {&kConnectivityIterationsLimit, {{"connectivity", true}}},
    {&kConnectivityChunksLimit, json::object()},
    {&kPartsPerStepLimit, {{"instructions", true}}},
};
// The limits every run reads, whatever its switches: the pieces a model is meant to have, which
// every result's share in one piece counts against.
const std::set<const SettingLimit*> kAlwaysRead = {&kConnectivityChunksLimit};

// Every limit of the table, with the switches that make the run read it: its bounds are taken,
// the values just beyond them refused with status 2, the key and the bound broken, before
// anything is printed; with the switches off the same values pass unread (unless every run reads
// the setting).
TEST_F(Intake, EveryLimitTakesItsBoundsAndRefusesTheValuesJustBeyond) {
  // Every limit of kSettingLimits is tried except the colour limits, whose valid values come from
  // the colour catalogue and are tested separately.
  for (const SettingLimit* limit : kSettingLimits) {
    if (limit->kind == LimitKind::colour) continue;  // the catalogue decides: below
    const std::string key(limit->key);
    SCOPED_TRACE(key);
    auto with = kReadWith.find(limit);
    // A limit added to kSettingLimits fails here until its switches are listed in kReadWith.
    ASSERT_NE(with, kReadWith.end()) << "no switches for the limit";
    const bool whole = limit->kind == LimitKind::whole;
    // One step past a bound. For a whole-number setting this is one unit (a maximum of 500 gives
    // 501). For a real-valued one it is the next representable double beyond the bound, moving
    // toward -kUnbounded below the minimum and +kUnbounded above the maximum.
    auto beyond = [&](double bound, double toward) {
      return whole ? bound + toward : std::nextafter(bound, toward * kUnbounded);
    };
    std::vector<double> taken, refused;
    // With an open minimum the bound itself is refused, and the first value inside it is taken:
    // min+1 for whole numbers, the next double above min otherwise.
    if (limit->minOpen) {
      taken.push_back(whole ? limit->min + 1 : std::nextafter(limit->min, kUnbounded));
      refused.push_back(limit->min);
    } else {
      taken.push_back(limit->min);
      refused.push_back(beyond(limit->min, -1));
    }
    // With no finite maximum, a very large value (1e300) must still be taken, and nothing above is
    // refused.
    if (std::isfinite(limit->max)) {
      taken.push_back(limit->max);
      refused.push_back(beyond(limit->max, 1));
    } else {
      taken.push_back(1e300);
    }
    // on lays the limit's switches over the base preferences. off leaves the base preferences as
    // they are, so the setting is read only if every run reads it.
    auto sent = [&](double v, bool on) {
      json p = prefs();
      if (on)
        for (auto it = with->second.begin(); it != with->second.end(); ++it) p[it.key()] = *it;
      if (!on && key == "base_size") p["obj_scale"] = true;  // sized by model units: base_size unread
      p[key] = v;
      return read(p);
    };
    for (double v : taken) {
      auto o = sent(v, true);
      EXPECT_FALSE(o.failed) << formatNumber(v) << ": " << o.message;
    }
    for (double v : refused) {
      auto o = sent(v, true);
      ASSERT_TRUE(o.failed) << formatNumber(v);
      EXPECT_EQ(o.status, 2);
      EXPECT_THAT(o.message, HasSubstr("the key \"" + key + "\" must be "));
      EXPECT_EQ(o.t->out.text, "");
      auto unread = sent(v, false);
      // With the switches off, the value beyond the bound is refused only for the limits in
      // kAlwaysRead.
      EXPECT_EQ(unread.failed, kAlwaysRead.count(limit) == 1) << formatNumber(v) << " unread: " << unread.message;
    }
  }
}

TEST_F(Intake, TheNeutralColourIsAColourOfTheCatalogueThatIsSentAndNoChoiceIsEmpty) {
  // Each of these codes is taken as the neutral colour when it is also sent in "colors".
  for (int code : {0, 1, 15, 71, 36}) {
    json p = prefs();
    p["neutral"] = code;
    p["colors"] = {15, code};
    auto o = read(p);
    EXPECT_FALSE(o.failed) << code << ": " << o.message;
  }
  // These codes fail even when sent in "colors": only the colour catalogue counts. The message
  // quotes the catalogue's path, colors.json in the asset folder.
  for (int code : {-1, 2, 99999}) {
    json p = prefs();
    p["neutral"] = code;
    p["colors"] = {15, code};  // a code sent in the colour list is no catalogue colour either
    auto o = read(p);
    ASSERT_TRUE(o.failed) << code;
    EXPECT_EQ(o.status, 2);
    EXPECT_THAT(o.message, HasSubstr("the key \"neutral\" must be the code of a colour of the colour catalogue " +
                                     dir.withSlash() + "colors.json, not " + std::to_string(code)));
  }
  // a catalogue colour that is not sent would put a colour in the model that nobody chose; a
  // mosaic's colours are chosen apart from it and its neutral colour is not checked against them
  const std::string notSent =
      "Generation preferences: the key \"neutral\" must be one of the colours of the key \"colors\", not 36";
  const std::string noColour = "Generation preferences: the key \"colors\" holds no colour; choose at least one colour";
  struct Case {
    const char* name;
    json colors;
    bool mosaic;
    std::string refusal;  // empty: taken
  } cases[] = {
      {"a colour of the catalogue not sent", {15, 71}, false, notSent},
      {"no colour sent: the empty choice is the cause", json::array(), false, noColour},
      {"the same in a mosaic", {15, 71}, true, ""},
      {"no colour in a mosaic", json::array(), true, noColour},
  };
  // With code 36, a catalogue colour: an empty colour list is refused before the not-sent check,
  // so noColour wins. A mosaic skips the not-sent check but not the emptiness check.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = prefs();
    p["neutral"] = 36;
    p["colors"] = c.colors;
    p["mosaic"] = c.mosaic;
    // A mosaic needs a non-empty part list, as the check further down shows, so 3023 keeps that
    // refusal out of these cases.
    if (c.mosaic) p["parts"] = {"3023"};
    auto o = read(p);
    EXPECT_EQ(o.failed, !c.refusal.empty()) << o.message;
    if (c.refusal.empty()) continue;
    EXPECT_EQ(o.status, 2);
    // The whole message is compared, including its "Generation preferences:" prefix, not just a
    // substring.
    EXPECT_EQ(o.message, c.refusal);
    EXPECT_EQ(o.t->out.text, "");
  }
  // a mosaic of no part would be all 1 x 1 plates; a sculpture's empty list is "1x1 plates only"
  for (bool mosaic : {true, false}) {
    json p = prefs();
    p["mosaic"] = mosaic;
    p["parts"] = json::array();
    auto o = read(p);
    // An empty part list is refused for a mosaic only.
    EXPECT_EQ(o.failed, mosaic) << o.message;
    if (mosaic) {
      EXPECT_EQ(o.status, 2);
      EXPECT_EQ(o.message, "Generation preferences: the key \"parts\" holds no part; a mosaic needs at least one part");
    }
  }
}

// Brick mode with no part of technical category "brick" sent would stack 1 x 1 bricks only.
TEST_F(Intake, BrickModeWithoutABrickAmongThePartsIsRefused) {
  // Brick mode is refused only when it survives the mode rules. SNOT and mosaic switch it off
  // first. A KVVS run ends in brick mode without the key being sent, and the check does not refuse
  // it.
  struct Case {
    const char* name;
    std::vector<std::string> parts;
    json changes;
    bool refused;
  } cases[] = {
      {"plates and a slope", {"3710", "3023", "3040"}, {{"brick", true}}, true},
      {"no part at all", {}, {{"brick", true}}, true},
      {"a brick among them", {"3710", "3001"}, {{"brick", true}}, false},
      {"SNOT switches brick mode off", {"3710"}, {{"brick", true}, {"snot", true}}, false},
      {"a mosaic switches brick mode off", {"3710"}, {{"brick", true}, {"mosaic", true}}, false},
      {"KVVS builds in brick mode of its own", {"3710"}, {{"format", "kvvs"}}, false},
      {"no brick mode", {"3710"}, {{"brick", false}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json p = prefs();
    p["parts"] = c.parts;
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) p[it.key()] = *it;
    auto o = read(p);
    EXPECT_EQ(o.failed, c.refused) << o.message;
    if (!c.refused) continue;
    EXPECT_EQ(o.status, 2);
    EXPECT_THAT(o.message, HasSubstr("brick mode (the key \"brick\") builds with bricks, but the key \"parts\" "
                                     "holds no part of the technical category \"brick\""));
  }
}

// Range checks apply only to settings the run uses. Every value below is out of range, but its
// switch is off: v_limit is on, yet validation is off, so the price-per-volume values are unread.
TEST_F(Intake, UnusedValuesAreNotRefused) {
  // a support grid step, wall or floor the run never uses, and a size the run does not scale by
  json p = prefs();
  p["grid"] = 0;
  p["wall"] = -3;
  p["floor"] = -1;
  p["presmooth_radius"] = -4;
  p["obj_scale_factor"] = 0;
  p["c_void"] = false;
  p["c_v_passes"] = 1e6;
  p["connectivity"] = false;
  p["c_iterations"] = 1e6;
  p["instructions"] = false;
  p["i_parts"] = 0;
  p["validate"] = false;
  p["v_pricecap"] = 0;
  p["v_limit"] = true;
  p["v_pvcap"] = -1;
  p["v_ppv_threshold"] = -1;
  auto o = read(p);
  EXPECT_FALSE(o.failed) << o.message;

  json k = prefs();
  k["format"] = "kvvs";
  // A target size of 0 is not refused in a KVVS run.
  k["base_size"] = 0;
  auto kv = read(k);
  EXPECT_FALSE(kv.failed) << kv.message;
}

// Each text fails to become a JSON object: broken syntax, a trailing comma, a bare value or array,
// and a number beyond a double's range. Each fails with status 2 at the first key the intake
// reads, "mosaic".
TEST_F(Intake, TextThatIsNotAJsonObjectStopsAtTheFirstKey) {
  for (const char* text : {"{", "not json", "[1, 2]", "42", "null", "{\"mosaic\": false,}", "{\"base_size\": 1e400}"}) {
    auto o = read(std::string(text));
    ASSERT_TRUE(o.failed) << text;
    EXPECT_EQ(o.status, 2) << text;
    EXPECT_THAT(o.message, HasSubstr("\"mosaic\"")) << text;
    EXPECT_EQ(o.t->out.text, "") << text;
  }
}

// A broken catalogue ends with status 1, not the preferences status 2.
TEST_F(Intake, BrickModeNeedsTheBrick3005InTheCatalogue) {
  // a catalogue without 3005, in the files and in the tables
  auto parts = nlohmann::json::parse(std::ifstream(dir.path() / "parts.json"));
  parts.erase("3005");
  testing::writeText(dir.path() / "parts.json", parts.dump());
  // The priority list names the fixture parts without 3005, so the files agree with the tables
  // changed below.
  testing::writeText(dir.path() / "priority.tsv", "3001\n3040\n3710\n3023\n3024\n3070b\n");
  testing::TestRun t;
  testing::preloadFixtureCatalogue(t.run);
  t.run.pdp.erase("3005");
  json p = prefs();
  p["brick"] = true;
  try {
    readJSON(t.run, {p.dump()});
    ADD_FAILURE() << "brick mode went on without 3005";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_THAT(e.what(), HasSubstr("\"3005\""));
  }
  EXPECT_EQ(t.out.text, "");
  // without brick mode the catalogue is fine
  testing::TestRun u;
  testing::preloadFixtureCatalogue(u.run);
  u.run.pdp.erase("3005");
  // The same catalogue without 3005 reads without error when brick mode is off.
  EXPECT_NO_THROW(readJSON(u.run, {prefs().dump()}));
}

// The shipped settings file names no folder of the machine that built it: a program folder that
// holds it reads its catalogues, model and picture from there and writes its model there.
TEST(IntakeFallback, WithoutPreferencesReadsTheSettingsBesideTheProgram) {
  testing::TempDir program;
  for (const char* f : {"parts.json", "colors.json", "priority.tsv", "colorPriority.tsv", "tst.json"})
    std::filesystem::copy_file(std::filesystem::path(testing::assetDir()) / f, program.path() / f);
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{""}}) {
    testing::TestRun t;
    readJSON(t.run, args, program.path());
    const std::string path = (program.path() / "tst.json").string();
    EXPECT_EQ(fallbackPreferencesPath(program.path()), path);
    // The fallback first prints the path of the preferences file it used, on a line of its own.
    EXPECT_EQ(t.out.text.substr(0, path.size() + 1), path + "\n");
    const Settings& s = t.run.settings;
    EXPECT_EQ(s.assetPath, program.withSlash());
    EXPECT_EQ(s.filePath, program.withSlash() + "default/kelvaro-default.obj");
    EXPECT_EQ(s.imageMap.at("kelvaro-default.png"), program.withSlash() + "default/kelvaro-default.png");
    EXPECT_EQ(s.fileFormat, "obj");
    EXPECT_EQ(s.tempFileName, program.withSlash() + "KelvaroWorking14.05.09.ldr");
  }
  // The program folder is the folder of the running executable, as /proc/self/exe resolves it.
  EXPECT_EQ(programFolder(), std::filesystem::canonical("/proc/self/exe").parent_path());
}

// The program itself, copied into a folder of its own with its data files and run without
// preferences, builds the bundled model there and writes nothing into the build's asset folder.
TEST(IntakeFallback, ACopiedProgramBuildsBesideItself) {
  namespace fs = std::filesystem;
  // copy_symlinks copies a symbolic link as a link rather than its target. The program runs with
  // the folder out as its working folder, so anything it writes there is kept away from copy.
  const fs::path assets = testing::assetDir();
  testing::TempDir copy, out;
  for (const char* f :
       {"KelvaroCore", "parts.json", "colors.json", "priority.tsv", "colorPriority.tsv", "kvcvd.kec", "tst.json"})
    fs::copy_file(assets / f, copy.path() / f, fs::copy_options::copy_symlinks);
  fs::copy(assets / "default", copy.path() / "default");
  const std::set<std::string> before = testing::fileNames(assets);
  testing::ProgramRun run = testing::runProgram({(copy.path() / "KelvaroCore").string()}, out.path());
  ASSERT_EQ(run.status, 0) << run.stderrText();
  const std::string text = run.stdoutText();
  EXPECT_EQ(text.substr(0, text.find('\n')), (copy.path() / "tst.json").string());
  EXPECT_THAT(text, HasSubstr("3D model: " + copy.withSlash() + "default/kelvaro-default.obj\n"));
  EXPECT_THAT(text, HasSubstr("\nLocated 1 image\n"));
  EXPECT_THAT(text, HasSubstr("\nFINISHED\n" + copy.withSlash() + "KelvaroWorking"));
  // The asset folder holds the same file names after the run as before it.
  EXPECT_EQ(testing::fileNames(assets), before);
}

// The asset folder is a folder however it is written, the model path must name a file, and a
// preferences file is read only when it is a regular file.
TEST_F(Intake, PathsAreJoinedAndCheckedAsPaths) {
  // An asset path without a trailing separator is still joined as a folder, so the working file
  // lands directly inside it.
  json bare = prefs();
  bare["ap"] = dir.path().string();  // without its separator
  auto o = read(bare);
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(std::filesystem::path(o.s().tempFileName).parent_path(), dir.path());

  json empty = prefs();
  empty["filepath"] = "";
  auto e = read(empty);
  EXPECT_TRUE(e.failed);
  EXPECT_EQ(e.status, kPreferencesErrorStatus);
  EXPECT_EQ(e.message, "Generation preferences: the key \"filepath\" is empty; it must name the model file");
  json mosaic = prefs();
  mosaic["filepath"] = "";
  mosaic["mosaic"] = true;
  mosaic["image"] = "p.png";
  mosaic["parts"] = {"3023"};
  // An empty model path is refused only when a model must be read.
  EXPECT_FALSE(read(mosaic).failed) << "a mosaic reads its picture, not a model";

  // A leading "@" names a preferences file. Device files are refused with status 1 before any
  // reading, because they are not regular files.
  for (const char* special : {"/dev/zero", "/dev/null"}) {
    testing::TestRun t;
    try {
      readJSON(t.run, {std::string("@") + special});
      ADD_FAILURE() << special;
    } catch (const FatalError& err) {
      EXPECT_EQ(err.status, 1);
      EXPECT_EQ(std::string(err.what()),
                std::string("Could not read generation preferences: open ") + special + ": is not a regular file");
    }
  }
}

// "mosaic" with a number instead of a boolean. Through the engine, the refusal prints nothing on
// standard output and exactly one line on standard error, starting with the test clock's stamp.
TEST(IntakeInEngine, BadPreferencesEndTheRunWithStatusTwoAndNoOutput) {
  auto r = testing::runEngineInProcess({"{\"mosaic\": 3}"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // one time-stamped line on standard error naming the key
  EXPECT_THAT(r.err, ::testing::MatchesRegex("2026/04/04 14:05:09 .*\"mosaic\".*\n"));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
}

// The model file holds an STL with no facets. Brick mode with only plates is refused at intake,
// before any model is built, so no .ldr file appears in the folder.
TEST(IntakeInEngine, BrickModeWithPlatesOnlyEndsWithOneLineAndNoFile) {
  testing::TempDir dir;
  testing::writeFixtureCatalogue(dir.path());
  testing::writeText(dir.path() / "m.stl", "solid m\nendsolid m\n");
  json p = testing::basePreferences(dir.withSlash(), dir.withSlash() + "m.stl");
  p["format"] = "stl";
  p["brick"] = true;
  p["parts"] = {"3023", "3710"};
  auto r = testing::runEngineInProcess({p.dump()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_THAT(r.err, ::testing::MatchesRegex("2026/04/04 14:05:09 .*brick mode.*\"parts\" holds no part.*\n"));
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(entry.path().extension(), ".ldr") << entry.path();
}

}  // namespace
}  // namespace kelvaro
