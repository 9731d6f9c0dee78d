#include "frontend/core/prefs.h"

#include <signal.h>
#include <sys/resource.h>

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;

using testing::textLines;

Catalogs builtCatalogs() { return loadCatalogs(testing::assetDir()); }

std::size_t flagLineCount(const Catalogs& c) {
  return c.partSet(SetId::standard).size() + c.partSet(SetId::mosaic).size() + c.colorSet(SetId::standard).size() +
         c.colorSet(SetId::mosaic).size();
}

TEST(Prefs, TheFileHasItsFourBlocks) {
  Store s;
  Catalogs c = builtCatalogs();
  auto l = textLines(prefsText(s, c));
  ASSERT_EQ(l.size(), 38 + flagLineCount(c) + 8 + 13);
  EXPECT_EQ(l[2], "1");      // objScaleFactor, a whole number
  EXPECT_EQ(l[16], "0.55");  // priceCap
  EXPECT_EQ(l[32], "90");    // ryM
  EXPECT_EQ(l[35], "40");    // mwidth
  std::size_t b4 = 38 + flagLineCount(c) + 8;
  EXPECT_EQ(l[b4], "s/Users/user/Desktop/Kelvaro/objo.obj");  // the fallback while nothing is remembered
  EXPECT_EQ(l[b4 + 2], "frfrt.io");
  EXPECT_EQ(l[b4 + 4], "is1");
  EXPECT_EQ(l[b4 + 11], "cm4[0, 0, 2, 2]");
  EXPECT_EQ(l[b4 + 12], "cm5[[0, 0]]");
}

TEST(Prefs, TheFixedSettingsAreWrittenAsDigitsWithTheirFlagsAsOneAndZero) {
  Store s;
  Catalogs c = builtCatalogs();
  auto block1 = [&] {
    auto l = textLines(prefsText(s, c));
    std::string out;
    for (int k = 0; k < 38; ++k) out += l[k] + " ";
    return out;
  };
  EXPECT_EQ(block1(), "0 0 1 0 0 0 2 1 0 0 0 50 1 0 5 1 0.55 0 0.05 7 3 0 4 2 30 0 3 3 3 0 8 0 90 0 0 40 0 0 ");
  for (bool Store::*flag : {&Store::shellOnly, &Store::objScale, &Store::tileSurface, &Store::cheapest,
                            &Store::connectivity, &Store::cullVoid, &Store::maxHeightMode, &Store::instructions,
                            &Store::doColorPreSmooth, &Store::limitPricePerVolume, &Store::brickMode, &Store::doVoid,
                            &Store::doSupportGrid, &Store::doFRColor, &Store::doUpsideDown, &Store::doneAspec})
    s.*flag = true;
  s.colorValidate = false;
  EXPECT_EQ(block1(), "1 1 1 1 1 1 2 1 1 1 1 50 1 1 5 0 0.55 1 0.05 7 3 1 4 2 30 1 3 3 3 1 8 0 90 0 1 40 1 1 ");
}

TEST(Prefs, WrittenAndReadBackEveryKeptValueSurvives) {
  Store s;
  s.shellOnly = true;
  s.objScaleFactor = Num::real(2.5);
  s.connectivityIterations = 7;
  s.neutralColor = 71;
  s.priceCap = Num::real(0.3);
  s.pricePerVolume = Num::real(1e-05);
  s.desiredMaxDimension = 120;
  s.voidX = 12;
  s.rxM = Num::real(45);
  s.ryM = Num::whole(-90);
  s.mwidth = Num::real(64.5);
  s.doneAspec = true;
  s.filePathS.path = "/home/anna/Modèles 3D/bunny one.obj";
  s.filePathIMG.path = "/tmp/ü/pic.png";
  s.filePathM.path = "/tmp/mosaic.jpg";
  s.filePathFR.path = "/tmp/fr.ldr";
  s.isp = 2;
  s.fsp = 2;
  s.gsp = 0;
  s.dsp = 0;
  s.m4 = *parseLiteral("[1, 2, 3, 4]");
  s.m5 = *parseLiteral("[[1, 2], [3, -4]]");
  s.mchArr[3] = *parseLiteral("True");
  Catalogs c = builtCatalogs();
  c.parts[c.partSet(SetId::standard)[1]].sets.flag(SetId::standard) = false;
  c.colors[c.colorSet(SetId::mosaic).back()].sets.flag(SetId::mosaic) = false;

  std::string text = prefsText(s, c);
  Store r;
  Catalogs rc = builtCatalogs();
  ASSERT_TRUE(readPrefsText(text, r, rc));
  EXPECT_EQ(prefsText(r, rc), text);
  EXPECT_EQ(r.objScaleFactor, Num::real(2.5));
  EXPECT_EQ(r.rxM, Num::real(45));
  EXPECT_EQ(r.ryM, Num::whole(-90));
  EXPECT_EQ(r.filePathS.path, s.filePathS.path);
  EXPECT_EQ(r.isp, 2);
  EXPECT_EQ(r.mchArr[3].whole, 1);
  EXPECT_FALSE(rc.parts[rc.partSet(SetId::standard)[1]].sets.flag(SetId::standard));
  EXPECT_FALSE(rc.colors[rc.colorSet(SetId::mosaic).back()].sets.flag(SetId::mosaic));
}

TEST(Prefs, ReadingStopsAtTheFirstBadLineKeepingWhatWasRead) {
  Store s;
  s.shellOnly = true;
  s.maxHeightMode = true;
  s.isp = 0;
  Catalogs c = builtCatalogs();
  auto l = textLines(prefsText(s, c));
  const char* bads[] = {"inf", "abc", "", "0.5", "[1]", "2"};  // line 10 holds a flag
  for (const char* bad : bads) {
    auto broken = l;
    broken[9] = bad;
    broken[11] = "99";  // partsPerStep after the bad line
    std::string text;
    for (auto& x : broken) text += x + "\n";
    Store r;
    Catalogs rc = builtCatalogs();
    EXPECT_FALSE(readPrefsText(text, r, rc)) << bad;
    EXPECT_TRUE(r.shellOnly) << bad;  // before the bad line
    EXPECT_FALSE(r.maxHeightMode) << bad;
    EXPECT_EQ(r.partsPerStep, 50) << bad;
    EXPECT_EQ(r.isp, 1) << bad;  // the prefixed lines keep their defaults
  }
}

// An earlier version kept what the settings pages now refuse (a price cap of 0, the colour 99999,
// a wall of 0): such a value is not taken and its setting keeps the default, while every other
// line is read.
TEST(Prefs, AValueTheSettingsPagesRefuseIsNotTaken) {
  struct Case {
    int line;  // of block 1, from 0
    const char* stored;
    std::function<bool(const Store&)> isDefault;
  };
  const Store d;
  const Case cases[] = {
      {2, "1e+300", [&](const Store& r) { return r.objScaleFactor == d.objScaleFactor; }},
      {2, "0", [&](const Store& r) { return r.objScaleFactor == d.objScaleFactor; }},
      {6, "33", [&](const Store& r) { return r.connectivityIterations == d.connectivityIterations; }},
      {7, "0", [&](const Store& r) { return r.connectivityChunks == d.connectivityChunks; }},
      {7, "-2147483648", [&](const Store& r) { return r.connectivityChunks == d.connectivityChunks; }},
      {11, "0", [&](const Store& r) { return r.partsPerStep == d.partsPerStep; }},
      {12, "99999", [&](const Store& r) { return r.neutralColor == d.neutralColor; }},
      {12, "16", [&](const Store& r) { return r.neutralColor == d.neutralColor; }},
      {16, "0", [&](const Store& r) { return r.priceCap == d.priceCap; }},
      {16, "-5", [&](const Store& r) { return r.priceCap == d.priceCap; }},
      {16, "0.001", [&](const Store& r) { return r.priceCap == d.priceCap; }},
      {18, "0", [&](const Store& r) { return r.pricePerVolume == d.pricePerVolume; }},
      {19, "1001", [&](const Store& r) { return r.ignorePricePerVolumeThreshold == d.ignorePricePerVolumeThreshold; }},
      {20, "0", [&](const Store& r) { return r.cullPasses == d.cullPasses; }},
      // and what the settings page's fields refuse
      {24, "0", [&](const Store& r) { return r.desiredMaxDimension == d.desiredMaxDimension; }},
      {24, "20000", [&](const Store& r) { return r.desiredMaxDimension == d.desiredMaxDimension; }},
      {26, "0", [&](const Store& r) { return r.voidX == d.voidX; }},
      {27, "-3", [&](const Store& r) { return r.voidY == d.voidY; }},
      {30, "-4", [&](const Store& r) { return r.supportGrid == d.supportGrid; }},
  };
  Store s;
  s.shellOnly = true;
  s.isp = 0;
  Catalogs c = builtCatalogs();
  const auto lines = textLines(prefsText(s, c));
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.line) + ": " + k.stored);
    auto changed = lines;
    changed[k.line] = k.stored;
    std::string text;
    for (const auto& x : changed) text += x + "\n";
    Store r;
    r.shellOnly = false;
    Catalogs rc = builtCatalogs();
    EXPECT_TRUE(readPrefsText(text, r, rc));
    EXPECT_TRUE(k.isDefault(r));
    EXPECT_TRUE(r.shellOnly);
    EXPECT_EQ(r.isp, 0);  // the lines after it are read
  }
  // values at the limits are taken
  Store edge;
  edge.objScaleFactor = Num::real(0.0001);
  edge.connectivityChunks = 500;
  edge.priceCap = Num::real(0.01);
  edge.neutralColor = 71;
  edge.desiredMaxDimension = 5;
  edge.voidY = 25000;
  Store r;
  Catalogs rc = builtCatalogs();
  ASSERT_TRUE(readPrefsText(prefsText(edge, c), r, rc));
  EXPECT_EQ(prefsText(r, rc), prefsText(edge, c));
}

// A window closed on a selection page with every member switched off kept an empty choice: it is
// read back as every member selected (and the neutral colour, then among the chosen, is kept); a
// choice with a member left is read as it was.
TEST(Prefs, AnEmptyChoiceTheFileKeptIsReadAsEveryMember) {
  Store s;
  s.neutralColor = 71;
  Catalogs c = builtCatalogs();
  for (std::size_t k : c.colorSet(SetId::standard)) c.colors[k].sets.flag(SetId::standard) = false;
  for (std::size_t k : c.partSet(SetId::mosaic)) c.parts[k].sets.flag(SetId::mosaic) = false;
  const std::vector<std::size_t> standardParts = c.partSet(SetId::standard);
  for (std::size_t k : standardParts) c.parts[k].sets.flag(SetId::standard) = k == standardParts.front();
  Store r;
  Catalogs rc = builtCatalogs();
  ASSERT_TRUE(readPrefsText(prefsText(s, c), r, rc));
  for (std::size_t k : rc.colorSet(SetId::standard)) EXPECT_TRUE(rc.colors[k].sets.flag(SetId::standard));
  for (std::size_t k : rc.partSet(SetId::mosaic)) EXPECT_TRUE(rc.parts[k].sets.flag(SetId::mosaic));
  for (std::size_t k : standardParts) EXPECT_EQ(rc.parts[k].sets.flag(SetId::standard), k == standardParts.front());
  EXPECT_EQ(r.neutralColor, 71);
}

TEST(Prefs, AGrownCatalogueShiftsTheFlagsAndStopsBeforeThePaths) {
  Store s;
  s.isp = 2;
  s.filePathS.path = "/tmp/model.obj";
  s.mchArr[0] = *parseLiteral("1");
  Catalogs c = builtCatalogs();
  std::string text = prefsText(s, c);

  // one more standard part: every flag after it is read one line late, the last flag run takes
  // the first kept flag, and the kept flags run into the path line, which is bad
  Catalogs grown = builtCatalogs();
  PartRecord extra = grown.parts.front();
  extra.number = "99999";
  grown.parts.push_back(extra);
  Store r;
  EXPECT_FALSE(readPrefsText(text, r, grown));
  EXPECT_EQ(r.isp, 1);
  EXPECT_FALSE(r.filePathS.set());
}

TEST(Prefs, PrefixedLinesAreEachReadOnTheirOwn) {
  Store s;
  Catalogs c = builtCatalogs();
  auto l = textLines(prefsText(s, c));
  std::size_t b4 = 38 + flagLineCount(c) + 8;
  l[b4 + 4] = "isx";                                   // a bad value is skipped
  l[b4 + 5] = "fs2";                                   // the line after it is still read
  l[b4 + 11] = "cm4[1, 2]";                            // not four numbers: skipped
  for (int k = 0; k < 4; ++k) l.push_back("unknown");  // lines 14 to 17 of the block
  for (int k = 0; k < 10; ++k) l.push_back("is0");     // beyond the 17 lines: not read
  std::string text;
  for (auto& x : l) text += x + "\r\n";  // either line end reads
  Store r;
  Catalogs rc = builtCatalogs();
  ASSERT_TRUE(readPrefsText(text, r, rc));
  EXPECT_EQ(r.isp, 1);
  EXPECT_EQ(r.fsp, 2);
  EXPECT_EQ(literalText(r.m4), "[0, 0, 2, 2]");
}

TEST(Prefs, ARememberedPathWithALineBreakIsNotWritten) {
  Store s;
  s.filePathS.path = "/tmp/evil\nis0.obj";
  Catalogs c = builtCatalogs();
  std::string text = prefsText(s, c);
  EXPECT_EQ(text.find("evil"), std::string::npos);
  Store r;
  Catalogs rc = builtCatalogs();
  ASSERT_TRUE(readPrefsText(text, r, rc));
  EXPECT_FALSE(r.filePathS.set());
  EXPECT_EQ(r.isp, 1);
}

TEST(Prefs, NoFileGivesTheDefaults) {
  testing::TempDir dir;
  Store r;
  Catalogs rc = builtCatalogs();
  EXPECT_FALSE(readPrefs(dir.path(), r, rc));
  EXPECT_EQ(prefsText(r, rc), prefsText(Store(), builtCatalogs()));
}

TEST(Prefs, AFailedWriteLeavesTheOldFileIntact) {
  testing::TempDir dir;
  Store s;
  Catalogs c = builtCatalogs();
  prefsWrite(dir.path(), s, c);
  std::string before = prefsText(s, c);
  s.desiredMaxDimension = 77;
  // files may not grow beyond 64 bytes: the new text cannot be written
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit tight = old;
  tight.rlim_cur = 64;
  setrlimit(RLIMIT_FSIZE, &tight);
  EXPECT_THROW(prefsWrite(dir.path(), s, c), std::runtime_error);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(testing::readFile(dir.path() / prefsFileName), before);
  std::size_t files = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file is left behind
}

}  // namespace
}  // namespace kelvaro::frontend
