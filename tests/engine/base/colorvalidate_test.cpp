/*
 * Tests colour validation against the availability table kvcvd.kec in the asset path.
 * colorValidateLoad decodes each line into cValData under the key "part-colour" and marks a pair
 * valid from its seller counts, its average price, the price cap and an optional price per volume.
 * calculateCheapestColors then picks, for each part, the cheapest valid colour among the active
 * colours and lists in excludedParts the parts it cannot use. colorValidate answers by part name
 * or by PartId, and negative colour codes act as placeholders whose answer depends on the run's
 * colouring mode. The last tests check that kvcvd::encodeRow and decodeKecLine round-trip the
 * shipped table and that the shipped table covers the catalogue.
 */
#include "engine/base/colorvalidate.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/base/catalog.h"
#include "engine/base/helpers.h"
#include "engine/base/kvcvd_format.h"
#include "support/core_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

// Encodes one row in the column order part, colour, min, max, avg, qavg, uq, tq, fails the test on
// an encoding error, and returns the line with its newline ready to join into a table.
std::string kec(const std::string& part, int colour, const char* min, const char* max, const char* avg,
                const char* qavg, const char* uq, const char* tq) {
  auto e = kvcvd::encodeRow({part, std::to_string(colour), min, max, avg, qavg, uq, tq});
  EXPECT_EQ(e.error, "");
  return e.line + "\n";
}

// A run with a small catalogue: a 1x2 plate, a 2x4 brick, a template part of three cells, and the
// two placeholders, all in the priority list.
class Validation : public ::testing::Test {
 protected:
  // The cap 0.525 and the neutral colour 71 are the values the cases below rely on.
  Validation() : run(console, clock, random) {
    run.settings.assetPath = dir.withSlash();
    run.settings.validateColors = true;
    run.settings.priceCap = 0.525;
    run.settings.neutralColor = 71;
    addPart("3023", "plate", 2, 1, 1, 0);
    addPart("3001", "brick", 4, 3, 2, 0);
    addPart("3040", "slope", 0, 6, 0.5, 3);
    addPart("3024", "plate", 1, 1, 1, 0);
    addPart("3070b", "tile", 0, 1, 0, 1);
    run.mi = {"3001", "3040", "3023", "3024", "3070b"};
  }
  // Registers a part in both stores: the category in pdp and a definition in md with its sizes and
  // one rotation holding a given number of default points, which stand in for a template part's
  // cells.
  void addPart(const std::string& number, const std::string& type, double x, double y, double z, int cells) {
    run.pdp[number].TechnicalCategory = type;
    PartDef& rec = run.md.define(number);
    rec.type = partTypeFromText(type);
    rec.x = x;
    rec.y = y;
    rec.z = z;
    rec.pa = Rotations{PointList(static_cast<std::size_t>(cells))};
  }
  void table(const std::string& text) { std::ofstream(dir.path() / "kvcvd.kec", std::ios::binary) << text; }
  // The cheapest colours are computed only when the table loaded, as a run would do.
  void load() {
    colorValidateLoad(run.settings, run.out, run);
    if (run.colorsValidated) calculateCheapestColors(run.settings, run);
  }

  testing::TempDir dir;
  CaptureConsole console;
  FixedClock clock{TimePoint{}, testing::fixedLocalTime()};
  MtRandom random{100};
  RunState run;
};

// The cases trace the rules: uq must exceed 40 and tq exceed 125, and avg must lie above 0 and at
// most the cap.
TEST_F(Validation, CountsPriceCapAndPricePerVolumeDecideValidity) {
  struct Case {
    const char* name;
    const char* part;
    const char* avg;
    const char* uq;
    const char* tq;
    bool ppv;
    double cap;
    bool want;
  } cases[] = {
      {"counts and price within limits", "3023", "0.30", "41", "126", false, 0.525, true},
      {"tq 125", "3023", "0.30", "41", "125", false, 0.525, false},
      {"uq 40", "3023", "0.30", "40", "126", false, 0.525, false},
      {"avg equal to the cap", "3023", "0.525", "41", "126", false, 0.525, true},
      {"avg above the cap", "3023", "0.5251", "41", "126", false, 0.525, false},
      {"avg 0", "3023", "0", "41", "126", false, 0.525, false},
      // price per volume 0.05, ignored up to volume 7, cap 2
      {"1x2 plate: volume 2 is exempt", "3023", "0.30", "41", "126", true, 2, true},
      {"2x4 brick: 0.96 / 24 = 0.04", "3001", "0.96", "41", "126", true, 2, true},
      {"2x4 brick: 1.5 / 24 = 0.0625", "3001", "1.5", "41", "126", true, 2, false},
      {"template part: volume 3 (its cells) is exempt", "3040", "1.5", "41", "126", true, 2, true},
      {"the rule off: 2x4 brick at 1.5", "3001", "1.5", "41", "126", false, 2, true},
  };
  for (const auto& c : cases) {
    // Clearing keeps an earlier case's entry from answering for this one.
    run.cValData.clear();
    run.settings.limitPricePerVolume = c.ppv;
    run.settings.pricePerVolume = 0.05;
    run.settings.ignorePPVThreshold = 7;
    run.settings.priceCap = c.cap;
    // One line per case, all in colour 4, so only the fields under test change.
    table(kec(c.part, 4, "0.1", "3", c.avg, "0.2", c.uq, c.tq));
    colorValidateLoad(run.settings, run.out, run);
    ASSERT_EQ(run.cValData.count(std::string(c.part) + "-4"), 1u) << c.name;
    EXPECT_EQ(run.cValData.at(std::string(c.part) + "-4").valid, c.want) << c.name;
    // The name overload must agree with the stored flag.
    EXPECT_EQ(colorValidate(run, c.part, 4), c.want) << c.name;
  }
}

TEST_F(Validation, StoresTheDecodedValuesAndTheLastLineOfAPair) {
  // Two lines for 3001 in colour 4: the second one replaces the first.
  table(kec("3001", 4, "0.05", "0.9", "0.2", "0.15", "300", "5000") +
        kec("3001", 4, "0.06", "1.2", "0.25", "0.18", "310", "5100"));
  load();
  ASSERT_EQ(run.cValData.size(), 1u);
  const priceData& d = run.cValData.at("3001-4");
  EXPECT_EQ(d.min, 0.06);
  EXPECT_EQ(d.max, 1.2);
  EXPECT_EQ(d.avg, 0.25);
  EXPECT_EQ(d.qavg, 0.18);
  EXPECT_EQ(d.uq, 310);
  EXPECT_EQ(d.tq, 5100);
  EXPECT_TRUE(d.valid);
}

TEST_F(Validation, LinesWithoutAPriceOrSellersLeaveNoEntry) {
  // A line with max 0 or uq 0 stores nothing, so both parts count as invalid in every colour and
  // every part of the catalogue ends up excluded.
  table(kec("3001", 4, "0", "0", "0.2", "0.1", "300", "5000") +    // max 0
        kec("3023", 4, "0.1", "0.5", "0.2", "0.1", "0", "5000"));  // uq 0
  load();
  EXPECT_TRUE(run.cValData.empty());
  EXPECT_FALSE(colorValidate(run, "3001", 4));
  EXPECT_FALSE(colorValidate(run, "3023", 4));
  EXPECT_EQ(run.excludedParts, (std::vector<std::string>{"3001", "3040", "3023", "3024", "3070b"}));
}

TEST_F(Validation, ColoursOutsideTheBuiltInListLoadOnlyInLandscapeMode) {
  // Colour 9 is not on the list of colours allowed outside landscape mode.
  table(kec("3001", 9, "0.1", "0.5", "0.2", "0.1", "300", "5000"));
  for (bool landscape : {false, true}) {
    run.cValData.clear();
    run.settings.landscape = landscape;
    colorValidateLoad(run.settings, run.out, run);
    EXPECT_EQ(colorValidate(run, "3001", 9), landscape) << landscape;
    // A filtered colour is dropped quietly and does not count as a broken line.
    EXPECT_EQ(console.text.find("Skipped"), std::string::npos) << "a colour filtered out is not a broken line";
  }
}

TEST_F(Validation, PlaceholderColoursFollowTheNeutralColourOrTheExclusions) {
  table(kec("3001", 71, "0.1", "0.5", "0.2", "0.1", "300", "5000") +  // 3001 valid in the neutral colour
        kec("3023", 4, "0.1", "0.5", "0.2", "0.1", "300", "5000") +   // 3023 valid, not in 71
        kec("3040", 71, "0.1", "0.5", "0.2", "0.1", "3", "5000"));    // 3040: no valid colour
  // Only colour 4 is active.
  run.cd[4].active = true;
  load();
  // 3040's only line has uq 3, and the placeholders have no lines, so these three are excluded.
  ASSERT_EQ(run.excludedParts, (std::vector<std::string>{"3040", "3024", "3070b"}));
  struct Case {
    bool doColor, doMTL, useCheapest;
  } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {false, false, true}};
  for (const auto& c : cases) {
    run.colorsFromModel = c.doColor;
    run.colorsFromMTL = c.doMTL;
    run.settings.useCheapest = c.useCheapest;
    // the cheapest colours never change which parts are placed
    bool colouring = c.doColor || c.doMTL;
    // Every negative code is treated alike.
    for (int placeholder : {-1, -12, -13, -1452}) {
      SCOPED_TRACE(std::to_string(placeholder) + (colouring ? " colouring on" : " colouring off"));
      // With colouring off a placeholder follows the neutral colour: 3001 is valid in 71 and 3023
      // is not; with colouring on a part with any usable colour is valid.
      EXPECT_EQ(colorValidate(run, "3001", placeholder), colouring ? true : colorValidate(run, "3001", 71));
      EXPECT_TRUE(colorValidate(run, "3001", placeholder));
      EXPECT_EQ(colorValidate(run, "3023", placeholder), colouring);
      // A part with no valid colour is refused in every mode.
      EXPECT_FALSE(colorValidate(run, "3040", placeholder));
    }
  }
}

TEST_F(Validation, CheapestColourIsTheLowestValidAverageAmongTheColoursSent) {
  table(kec("3001", 4, "0.1", "0.5", "0.20", "0.1", "300", "5000") +
        kec("3001", 1, "0.1", "0.5", "0.15", "0.1", "300", "5000") +
        kec("3001", 14, "0.1", "0.5", "0.15", "0.1", "300", "5000") +  // as cheap as 1: the lower code stays
        kec("3001", 0, "0.1", "0.5", "0.05", "0.1", "30", "5000") +    // cheaper, but not valid
        kec("3001", 36, "0.1", "0.5", "0.01", "0.1", "300", "5000") +  // cheaper and valid, but not sent
        kec("3024", 15, "0.001", "0.5", "0.002", "0.1", "300", "5000") +
        kec("3024", 36, "0.001", "0.5", "0.001", "0.1", "300", "5000") +
        kec("3070b", 0, "0.1", "0.5", "0.003", "0.1", "300", "5000"));
  // Codes 4, 1, 14, 0 and 15 are sent; 36 is not.
  for (int sent : {4, 1, 14, 0, 15}) run.cd[sent].active = true;
  run.cd[36].active = false;  // in the catalogue, not sent
  load();
  // 1 and 14 tie at 0.15, and the lower code wins.
  EXPECT_EQ(run.cheapest.at("3001").color, 1);
  EXPECT_EQ(run.cheapest.at("3001").price, 0.15);
  // the placeholders are priced like every other part
  EXPECT_EQ(run.cheapest.at("3024").color, 15);
  EXPECT_EQ(run.cheapest.at("3024").price, 0.002);
  EXPECT_EQ(run.cheapest.at("3070b").color, 0);
  // 3040 and 3023 have no lines at all.
  EXPECT_EQ(run.excludedParts, (std::vector<std::string>{"3040", "3023"}));
}

TEST_F(Validation, APartValidOnlyInColoursNotSentIsExcludedUnlessTheNeutralColourIsValid) {
  // Only colour 15 is active, so 4 and 71 are valid but not sent.
  table(kec("3001", 4, "0.1", "0.5", "0.2", "0.1", "300", "5000") +   // only in red, not sent
        kec("3023", 71, "0.1", "0.5", "0.2", "0.1", "300", "5000") +  // the neutral colour, not sent
        kec("3024", 15, "0.1", "0.5", "0.2", "0.1", "300", "5000") +  // sent
        kec("3070b", 4, "0.1", "0.5", "0.2", "0.1", "300", "5000"));  // only in red
  run.cd[15].active = true;
  load();
  // 3023, valid only in the neutral colour, is kept out of the exclusions though no sent colour
  // fits it.
  EXPECT_EQ(run.excludedParts, (std::vector<std::string>{"3001", "3040", "3070b"}));
  EXPECT_FALSE(run.cheapest.count("3001"));
  EXPECT_FALSE(run.cheapest.count("3023")) << "the neutral colour is no candidate of its own";
  EXPECT_EQ(run.cheapest.at("3024").color, 15);
  run.colorsFromModel = true;  // a coloured model: parts without a chosen colour follow the exclusions
  EXPECT_FALSE(colorValidate(run, "3001", neutralColorPlaceholder));
  EXPECT_TRUE(colorValidate(run, "3023", neutralColorPlaceholder));
  EXPECT_TRUE(colorValidate(run, "3001", 4)) << "a chosen colour is judged by its own pair";
}

TEST_F(Validation, PlaceholdersWithoutValidColoursStayExcluded) {
  table(kec("3001", 4, "0.1", "0.5", "0.2", "0.1", "300", "5000"));
  run.cd[4].active = true;
  load();
  EXPECT_FALSE(run.cheapest.count("3024"));
  EXPECT_TRUE(contains(run.excludedParts, "3024"));
  EXPECT_TRUE(contains(run.excludedParts, "3070b"));
}

// With no table the load prints only "Accessing data", leaves validation off and refuses every
// pair through both overloads.
TEST_F(Validation, AMissingTableSwitchesValidationOffAfterAccessingData) {
  run.settings.validateColors = true;
  colorValidateLoad(run.settings, run.out, run);
  EXPECT_FALSE(run.colorsValidated);
  EXPECT_EQ(console.text, "Accessing data\n");
  EXPECT_TRUE(run.cValData.empty());
  EXPECT_FALSE(colorValidate(run, "3001", 4));
  EXPECT_FALSE(colorValidate(run, run.md.find("3001"), 4));
}

TEST_F(Validation, BrokenLinesAreSkippedAndCountedOnce) {
  // Several kinds of broken line; they are reported in one summary line with their count, not one
  // message each.
  table("3001-341\n" +                                                        // two fields
        std::string("[3001-341-250100, 255000, 252000, 251000, 300]\n") +     // five values
        kec("9999", 4, "0.1", "0.5", "0.2", "0.1", "300", "5000") +           // not in the catalogue
        "[3001-341-250100, 255000, 252000, 251000, 300, 5000-extra]\n" +      // a further "-" ends the field
        kec("3023", 4, "0.1", "0.5", "0.2", "0.1", "300", "5000") + "\r\n");  // an empty line: one field
  colorValidateLoad(run.settings, run.out, run);
  EXPECT_EQ(console.text, "Accessing data\nSkipped 4 lines of kvcvd.kec that could not be used\n");
  EXPECT_TRUE(colorValidate(run, "3001", 4));
  EXPECT_TRUE(colorValidate(run, "3023", 4));
  // Only two entries are stored: the broken lines add none.
  EXPECT_EQ(run.cValData.size(), 2u);
}

TEST_F(Validation, ThePartIdTableGivesTheSameAnswersAsTheKeys) {
  // Every third pair has no line, every fourth has avg 0.9 above the cap and every fifth has uq
  // 20, so valid, invalid and missing pairs are mixed.
  std::string text;
  const int colours[] = {0, 1, 4, 15, 71, 9, 36, 100167};
  int n = 0;
  for (const char* p : {"3001", "3023", "3040", "3024", "3070b"})
    for (int c : colours) {
      ++n;
      if (n % 3 == 0) continue;  // some pairs have no line
      text += kec(p, c, "0.1", "0.5", n % 4 ? "0.2" : "0.9", "0.1", n % 5 ? "300" : "20", "5000");
    }
  table(text);
  for (bool landscape : {false, true}) {
    run.cValData.clear();
    run.cheapest.clear();
    run.settings.landscape = landscape;
    load();
    for (const auto& s : {std::array<bool, 3>{false, false, false}, std::array<bool, 3>{false, false, true}}) {
      run.colorsFromModel = s[0];
      run.colorsFromMTL = s[1];
      run.settings.useCheapest = s[2];
      // Each part is also checked by its PartId, with colours that have no line, such as 100168
      // and 5000000.
      for (PartId id = 0; id < static_cast<PartId>(run.md.size()); ++id)
        for (int c : {-1, -13, 0, 1, 4, 9, 15, 36, 71, 100167, 100168, 5000000}) {
          bool fast = colorValidate(run, id, c);
          // For a placeholder there is no key to compare, so only the two overloads are matched.
          bool byKey = c < 0 ? fast
                             : (run.cValData.count(run.md.name(id) + "-" + std::to_string(c)) &&
                                run.cValData.at(run.md.name(id) + "-" + std::to_string(c)).valid);
          EXPECT_EQ(fast, byKey) << run.md.name(id) << " " << c;
          EXPECT_EQ(fast, colorValidate(run, run.md.name(id), c)) << run.md.name(id) << " " << c;
        }
    }
  }
}

// A whole run without "kvcvd.kec": validation goes off after "Accessing data" and the run ends
// normally.
TEST(ValidationRun, AMissingTableLetsTheRunGoOnWithoutValidation) {
  // Only the four catalogue files are copied; kvcvd.kec is left out on purpose.
  testing::TempDir dir;
  for (const char* f : {"parts.json", "colors.json", "priority.tsv", "colorPriority.tsv"})
    std::filesystem::copy_file(testing::sourceDir() / "assets" / f, dir.path() / f);
  nlohmann::json prefs = testing::shippedPreferences();
  prefs["ap"] = dir.withSlash();
  prefs["validate"] = true;
  auto r = testing::runEngineInProcess({prefs.dump()});
  EXPECT_EQ(r.status, 0) << r.err;
  // Validation turns off after "Accessing data", and the run goes on with its usual progress
  // lines.
  EXPECT_THAT(r.out, ::testing::HasSubstr("\nAccessing data\nLoaded part availability data\nInstantiated parts\n"));
  EXPECT_THAT(r.out, ::testing::HasSubstr("\nFINISHED\n"));
}

// ---- the encoding of "kvcvd.kec" ----

double decimal(const std::string& text) {
  // Parses a plain decimal; text that does not parse fails the test and gives 0.
  const auto v = plainDecimalNumber(text);
  EXPECT_TRUE(v) << text;
  return v.value_or(0);
}

// Reads kvcvd.csv and kvcvd.kec side by side, one row for one line.
TEST(KvcvdEncoding, EveryRowOfTheShippedTableRoundTripsExactly) {
  std::ifstream csv(testing::sourceDir() / "assets/kvcvd.csv", std::ios::binary);
  std::ifstream kecFile(testing::sourceDir() / "assets/kvcvd.kec", std::ios::binary);
  ASSERT_TRUE(csv && kecFile);
  std::string line, kecLine;
  // The first CSV line is the header and has no counterpart in kvcvd.kec.
  std::getline(csv, line);  // header
  int rows = 0;
  while (std::getline(csv, line)) {
    auto row = kvcvd::splitCsv(line);
    ASSERT_TRUE(row) << line;
    auto enc = kvcvd::encodeRow(*row);
    ASSERT_EQ(enc.error, "") << line;
    ASSERT_TRUE(std::getline(kecFile, kecLine)) << "kvcvd.kec ends before " << line;
    EXPECT_EQ(kecLine, enc.line) << "kvcvd.kec is not the encoding of kvcvd.csv: run kvcvd encode";
    // Exactly two '-' per line, the separators the decoder splits on.
    EXPECT_EQ(std::count(enc.line.begin(), enc.line.end(), '-'), 2) << enc.line;
    // Decoding must give back every value of the CSV row exactly.
    KecLine k = decodeKecLine(enc.line);
    ASSERT_TRUE(k.wellFormed) << enc.line;
    EXPECT_EQ(k.part, row->part);
    EXPECT_EQ(k.color, std::stoll(row->color));
    EXPECT_EQ(k.min, decimal(row->min)) << line;
    EXPECT_EQ(k.max, decimal(row->max)) << line;
    EXPECT_EQ(k.avg, decimal(row->avg)) << line;
    EXPECT_EQ(k.qavg, decimal(row->qavg)) << line;
    EXPECT_EQ(k.uq, std::stoll(row->uq));
    EXPECT_EQ(k.tq, std::stoll(row->tq));
    ++rows;
  }
  // Neither file may have rows the other lacks.
  EXPECT_FALSE(std::getline(kecFile, kecLine)) << "kvcvd.kec has more lines than kvcvd.csv";
  EXPECT_GT(rows, 0);
}

TEST(KvcvdEncoding, StoresOnlyNonNegativeWholeNumbers) {
  struct Case {
    kvcvd::Row row;
    bool ok;
  } cases[] = {
      {{"3001", "0", "0", "0", "0", "0", "0", "0"}, true},
      {{"3001", "100167", "0.0001", "9999.9999", "12.5", "3.", "1", "2"}, true},
      {{"3001", "-1", "0.1", "0.1", "0.1", "0.1", "1", "1"}, false},
      {{"3001", "4", "0.12345", "0.1", "0.1", "0.1", "1", "1"}, false},
      {{"3001", "4", "-0.1", "0.1", "0.1", "0.1", "1", "1"}, false},
      {{"3001", "4", "1e-3", "0.1", "0.1", "0.1", "1", "1"}, false},
      {{"3001", "4", "0.1", "0.1", "0.1", "0.1", "-1", "1"}, false},
      {{"973-c01", "4", "0.1", "0.1", "0.1", "0.1", "1", "1"}, false},
  };
  for (const auto& c : cases) {
    auto e = kvcvd::encodeRow(c.row);
    EXPECT_EQ(e.error.empty(), c.ok) << c.row.part << " " << c.row.color << " " << c.row.min << ": " << e.error;
    if (c.ok) {
      // After the part and the character that follows it, an encoded line holds only digits,
      // commas, blanks, '-' and ']'.
      EXPECT_EQ(e.line.find_first_not_of("0123456789, -]", c.row.part.size() + 1), std::string::npos) << e.line;
      EXPECT_EQ(std::count(e.line.begin(), e.line.end(), '-'), 2) << e.line;
    }
  }
  // "12.5" must decode back to 12.5.
  EXPECT_EQ(decodeKecLine(kvcvd::encodeRow({"3001", "100167", "0.0001", "9999.9999", "12.5", "3.", "1", "2"}).line).avg,
            12.5);
}

// ---- the shipped table ----

TEST(ShippedAvailability, CoversEveryCataloguePartAndValidatesWithTheDefaultCap) {
  CaptureConsole console;
  FixedClock clock{TimePoint{}, testing::fixedLocalTime()};
  MtRandom random{100};
  // All catalogue colours but 36 are made active, as a run sending them would.
  RunState run(console, clock, random);
  run.settings.assetPath = (testing::sourceDir() / "assets").string() + "/";
  run.settings.validateColors = true;
  run.settings.priceCap = 0.525;
  instantiatePartLists(run.settings, run);
  defineParts(run.settings, run);
  std::set<int> standard;
  for (auto& [code, col] : run.cd)
    if (code != 36) {
      col.active = true;
      standard.insert(code);
    }
  colorValidateLoad(run.settings, run.out, run);
  calculateCheapestColors(run.settings, run);
  // The shipped table must load with no skipped lines.
  EXPECT_EQ(console.text, "Accessing data\n") << "the shipped table has no broken line";
  std::set<std::string> withData;
  // The part number is the text before the first '-' of each key.
  for (const auto& [key, data] : run.cValData) withData.insert(key.substr(0, key.find('-')));
  for (const auto& [number, info] : run.pdp)
    EXPECT_TRUE(withData.count(number)) << number << " has no availability data";
  // small parts are valid in the common colours; the price cap rules out the largest plates
  for (int c : {0, 15, 71, 72, 4, 1, 14}) {
    EXPECT_TRUE(colorValidate(run, "3005", c)) << c;
    EXPECT_TRUE(colorValidate(run, "3023", c)) << c;
  }
  // 91405 is one of the large plates ruled out by the cap.
  EXPECT_TRUE(contains(run.excludedParts, "91405"));
  EXPECT_FALSE(contains(run.excludedParts, "3001"));
  // Each placeholder's cheapest colour is one of the active colours.
  for (const char* placeholder : {"3024", "3070b"}) EXPECT_TRUE(standard.count(run.cheapest.at(placeholder).color));
}

}  // namespace
}  // namespace kelvaro
