// SNOT sculptures from the part sets users pick hold together, judged by the model checker's
// rule (a stud holds a part only where it enters the part's underside); a part list that cannot
// hold a sideways plate builds studs up and says so; a loose model says so in its summary.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/run/completion.h"
#include "ldraw_check.h"
#include "support/bricks_bunny.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;
using testing::copyAssets;
using testing::generate;
using testing::presetParts;

// The settings of a SNOT sculpture as a user leaves them: hollow, connectivity and cull on.
nlohmann::json snotPreferences(const fs::path& assets, const fs::path& model, double size,
                               const nlohmann::json& parts) {
  nlohmann::json p = testing::bunnyPreferences(assets, size, true);
  p["filepath"] = model.string();
  p["format"] = model.extension() == ".obj" ? "obj" : "stl";
  p["parts"] = parts;
  p["hollow"] = true;
  p["connectivity"] = true;
  p["c_iterations"] = 4;
  p["c_void"] = true;
  return p;
}

struct Checked {
  ldrawcheck::Report report;
  std::string out;
  long sidewaysParts = 0;  // elements of parts with side studs or brackets
};

// The last line of a run's output, the result line.
std::string resultLine(const std::string& out) {
  const auto end = out.find_last_not_of('\n');
  return out.substr(out.rfind('\n', end) + 1);
}

Checked runAndCheck(const nlohmann::json& prefs) {
  Checked c;
  auto g = generate(prefs);
  c.out = g->out.text;
  // the file the result line names: runs within one second share a working name, and the
  // later one's file takes the next free name
  const std::string result = resultLine(c.out);
  const fs::path written = result.substr(0, result.find(" (8965429) "));
  c.report = ldrawcheck::checkFile(written.string(), ldrawcheck::Catalogue::load(written.parent_path() / "parts.json"),
                                   ldrawcheck::Domain{g->run.domx, g->run.domy, g->run.domz});
  for (const char* number : {"41682", "87087", "11211", "26604", "30414", "99206", "22885", "32952", "67329"})
    if (auto it = c.report.partCounts.find(number); it != c.report.partCounts.end()) c.sidewaysParts += it->second;
  return c;
}

TEST(SnotFromAPreset, TheBunnyHoldsTogetherWithEveryPresetsPartsAndTheSideStudParts) {
  // presets 1 "Plates only", 2 "Bricks & plates only", 4 "Wedge plates"
  for (int preset : {1, 2, 4}) {
    SCOPED_TRACE("preset " + std::to_string(preset));
    testing::TempDir dir;
    const Checked c =
        runAndCheck(snotPreferences(copyAssets(dir), testing::bunnyBinary(), 40, presetParts(preset, true)));
    EXPECT_TRUE(c.report.clean()) << ldrawcheck::summary(c.report);
    EXPECT_GT(c.sidewaysParts, 0) << "sideways parts hold the sideways plates";
    EXPECT_GE(c.report.largestPieceShare, 97.0) << ldrawcheck::summary(c.report);
    // the engine's own last figure judges by the same rule
    const auto at = c.out.rfind("% connected");
    ASSERT_NE(at, std::string::npos);
    const double engine = std::stod(c.out.substr(c.out.rfind('\n', at) + 1));
    EXPECT_NEAR(engine, c.report.largestPieceShare, 2.0);
  }
}

// A spider of thin legs: a body and a head and eight legs of two cylinders each, every one a
// closed mesh of its own that runs into the next. `coloured`: each object takes the next of six
// colours from "spider.mtl" beside it, so objects that meet differ in colour.
void writeSpider(const fs::path& path, bool coloured = false) {
  std::ostringstream v, f;
  int count = 0;
  const char* const colours[] = {"red", "green", "blue", "yellow", "white", "black"};
  int objects = 0;
  auto object = [&](const char* name) {
    f << "o " << name << "\n";
    if (coloured) f << "usemtl " << colours[objects++ % 6] << "\n";
  };
  auto vertex = [&](double x, double y, double z) {
    v << "v " << x << " " << y << " " << z << "\n";
    return ++count;
  };
  auto ellipsoid = [&](const char* name, double cx, double cy, double cz, double rx, double ry, double rz) {
    object(name);
    const int n = 12, m = 18, first = count + 1;
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j < m; ++j) {
        const double t = std::numbers::pi * i / n, p = 2 * std::numbers::pi * j / m;
        vertex(cx + rx * std::sin(t) * std::cos(p), cy + ry * std::cos(t), cz + rz * std::sin(t) * std::sin(p));
      }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < m; ++j)
        f << "f " << first + i * m + j << " " << first + (i + 1) * m + j << " " << first + (i + 1) * m + (j + 1) % m
          << " " << first + i * m + (j + 1) % m << "\n";
  };
  auto cylinder = [&](const char* name, std::array<double, 3> p, std::array<double, 3> q, double r) {
    object(name);
    std::array<double, 3> a{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    const double len = std::hypot(a[0], a[1], a[2]);
    for (double& c : a) c /= len;
    std::array<double, 3> u{-a[2], 0, a[0]};  // across the leg, level
    const double ul = std::hypot(u[0], u[2]);
    for (double& c : u) c /= ul;
    const std::array<double, 3> w{a[1] * u[2] - a[2] * u[1], a[2] * u[0] - a[0] * u[2], a[0] * u[1] - a[1] * u[0]};
    const int m = 10, first = count + 1;
    for (const auto& c : {p, q})
      for (int j = 0; j < m; ++j) {
        const double t = 2 * std::numbers::pi * j / m;
        vertex(c[0] + r * (std::cos(t) * u[0] + std::sin(t) * w[0]),
               c[1] + r * (std::cos(t) * u[1] + std::sin(t) * w[1]),
               c[2] + r * (std::cos(t) * u[2] + std::sin(t) * w[2]));
      }
    const int cp = vertex(p[0], p[1], p[2]), cq = vertex(q[0], q[1], q[2]);
    for (int j = 0; j < m; ++j) {
      const int a0 = first + j, b0 = first + (j + 1) % m;
      f << "f " << a0 << " " << b0 << " " << b0 + m << " " << a0 + m << "\n";
      f << "f " << cp << " " << b0 << " " << a0 << "\n";
      f << "f " << cq << " " << a0 + m << " " << b0 + m << "\n";
    }
  };
  ellipsoid("abdomen", 0, 3, -6, 4.5, 3.5, 5.5);
  ellipsoid("head", 0, 3, 2, 3, 2.2, 3);
  for (int k = 0; k < 4; ++k)
    for (int side : {-1, 1}) {
      const double angle = (-50 + 33 * k) * std::numbers::pi / 180, dx = side * std::cos(angle), dz = std::sin(angle);
      const std::array<double, 3> hip{side * 2.2, 3, 2 + 1.6 * dz}, knee{hip[0] + 5 * dx, 7.5, hip[2] + 5 * dz},
          foot{knee[0] + 5 * dx, 0, knee[2] + 5 * dz};
      cylinder("upper", hip, knee, 0.45);
      cylinder("lower", knee, foot, 0.38);
    }
  std::ofstream(path) << (coloured ? "mtllib spider.mtl\n" : "") << v.str() << f.str();
  if (coloured)
    std::ofstream(path.parent_path() / "spider.mtl")
        << "newmtl red\nKd 0.8 0.1 0.1\nnewmtl green\nKd 0.1 0.6 0.1\nnewmtl blue\nKd 0.1 0.2 0.8\n"
        << "newmtl yellow\nKd 0.9 0.8 0.1\nnewmtl white\nKd 0.95 0.95 0.95\nnewmtl black\nKd 0.05 0.05 0.05\n";
}

TEST(SnotFromAPreset, AModelOfThinIntersectingObjectsHoldsLikeItsStudsUpBuild) {
  // at 40 studs the legs are a voxel or two thick; in colour the parts where objects meet split
  // by colour
  struct Case {
    double size;
    bool coloured;
  } cases[] = {{40, false}, {60, false}, {40, true}, {60, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.size)) + (c.coloured ? " studs, coloured" : " studs"));
    testing::TempDir dir;
    const fs::path model = dir.path() / "spider.obj";
    writeSpider(model, c.coloured);
    nlohmann::json prefs = snotPreferences(copyAssets(dir), model, c.size, presetParts(0, true));
    prefs["material"] = c.coloured;
    prefs["color"] = c.coloured;
    const Checked snot = runAndCheck(prefs);
    prefs["snot"] = false;
    const Checked up = runAndCheck(prefs);
    EXPECT_GT(snot.sidewaysParts, 0);
    EXPECT_GE(snot.report.largestPieceShare, up.report.largestPieceShare - 1.0)
        << "SNOT " << snot.report.largestPieceShare << "%, studs up " << up.report.largestPieceShare << "%";
  }
}

TEST(SnotFromAPreset, APartListThatCannotHoldSidewaysPlatesBuildsStudsUpAndSaysSo) {
  testing::TempDir dir;
  const fs::path assets = copyAssets(dir);
  const nlohmann::json parts = presetParts(2, false);
  const Checked asked = runAndCheck(snotPreferences(assets, testing::bunnyBinary(), 30, parts));
  nlohmann::json studsUp = snotPreferences(assets, testing::bunnyBinary(), 30, parts);
  studsUp["snot"] = false;
  const Checked up = runAndCheck(studsUp);
  EXPECT_EQ(asked.report.partCounts, up.report.partCounts) << "the same model as studs up";
  EXPECT_EQ(asked.report.occupiedCells, up.report.occupiedCells);
  EXPECT_NE(asked.out.find(std::string("SNOT = false\n") + kSnotWithoutHoldersText + "\n"), std::string::npos)
      << asked.out.substr(0, 400);
  EXPECT_NE(resultLine(asked.out).find(std::string("$") + kSnotWithoutHoldersText + "$"), std::string::npos)
      << resultLine(asked.out);
  EXPECT_EQ(resultLine(up.out).find(kSnotWithoutHoldersText), std::string::npos);
}

// What the desktop program sends for a SNOT sculpture by default: the parts of the preset
// "Bricks & plates only" with the side-stud parts, the chosen standard colours, colour validation
// on, no hollowing and no repair; `neutral` the model's colour.
nlohmann::json pageDefaults(const fs::path& assets, double size, int neutral, const nlohmann::json& colours) {
  fs::copy_file(fs::path(testing::assetDir()) / "kvcvd.kec", assets / "kvcvd.kec", fs::copy_options::skip_existing);
  nlohmann::json p = testing::bunnyPreferences(assets, size, true);
  p["parts"] = presetParts(2, true);
  p["colors"] = colours;
  p["neutral"] = neutral;
  p["validate"] = true;
  p["v_pricecap"] = 0.55;
  p["v_limit"] = false;
  p["cheapest"] = false;
  p["tile"] = false;
  p["yrot"] = 90;
  return p;
}

nlohmann::json standardColours() {
  std::ifstream in(fs::path(testing::assetDir()) / "colors.json");
  const nlohmann::json catalogue = nlohmann::json::parse(in);
  nlohmann::json colours = nlohmann::json::array();
  for (const auto& [code, entry] : catalogue.items()) {
    const nlohmann::json& sets = entry["sets"];
    if (std::find(sets.begin(), sets.end(), "standard") != sets.end()) colours.push_back(std::stoi(code));
  }
  return colours;
}

// the codes of the colours the file's elements are written in
std::set<int> writtenColours(const Checked& c) {
  std::set<int> codes;
  for (const auto& e : c.report.elementList) codes.insert(e.colour);
  return codes;
}

TEST(SnotInEveryColour, AnUncolouredModelHoldsInANeutralColourNoHolderIsMadeIn) {
  // no part with side studs and no bracket is made in Light Gray (7): holders in another colour
  // sent could stand hidden inside the model, but the sideways regions they tie hold worse than
  // built upright (their small plates at the surface have no holder near): every region is built
  // upright, from the mesh again after the trial, and the run says it was built studs up
  testing::TempDir dir;
  const fs::path assets = copyAssets(dir);
  const nlohmann::json colours = standardColours();
  const Checked blue = runAndCheck(pageDefaults(assets, 80, 1, colours));
  const Checked gray = runAndCheck(pageDefaults(assets, 80, 7, colours));
  EXPECT_TRUE(gray.report.clean()) << ldrawcheck::summary(gray.report);
  EXPECT_GE(gray.report.largestPieceShare, blue.report.largestPieceShare - 3.0)
      << "Light Gray " << gray.report.largestPieceShare << "%, Blue " << blue.report.largestPieceShare << "%";
  EXPECT_GT(blue.sidewaysParts, 0);
  EXPECT_EQ(gray.sidewaysParts, 0);
  std::set<int> sent(colours.begin(), colours.end());
  for (int code : writtenColours(gray)) EXPECT_TRUE(sent.count(code)) << code << " was not sent";
  EXPECT_NE(resultLine(gray.out).find(std::string("$") + kSnotHoldersOnlyHiddenText + "$"), std::string::npos)
      << resultLine(gray.out);
  // the trial's lines are not written: each stage once, and the line where the stud directions
  // are settled
  for (const std::string& line :
       std::vector<std::string>{"Processing voxel orientations\n", "Postprocessing coloration\n",
                                std::string(kSnotHoldersOnlyHiddenText) + "\n", "Writing file\n"}) {
    const auto first = gray.out.find(line);
    ASSERT_NE(first, std::string::npos) << line;
    EXPECT_EQ(gray.out.find(line, first + 1), std::string::npos) << line << " twice";
  }
}

TEST(SnotInEveryColour, AModelWithNoRoomInsideForHiddenHoldersIsBuiltStudsUpAndSaysSo) {
  // at 30 studs no voxel of the bunny lies deep enough inside to hide a holder of another colour
  testing::TempDir dir;
  const Checked gray = runAndCheck(pageDefaults(copyAssets(dir), 30, 7, standardColours()));
  EXPECT_EQ(gray.sidewaysParts, 0);
  EXPECT_NE(gray.out.find(std::string("\n") + kSnotHoldersOnlyHiddenText + "\n"), std::string::npos);
  EXPECT_NE(resultLine(gray.out).find(std::string("$") + kSnotHoldersOnlyHiddenText + "$"), std::string::npos)
      << resultLine(gray.out);
}

TEST(SnotInEveryColour, WithNoHolderMadeInAnyColourSentTheModelIsBuiltStudsUpAndSaysSo) {
  // Light Gray and Dark Gray only: the part list holds parts with side studs, but none is made in
  // a colour sent
  testing::TempDir dir;
  const fs::path assets = copyAssets(dir);
  nlohmann::json prefs = pageDefaults(assets, 30, 7, {7, 8});
  const Checked asked = runAndCheck(prefs);
  prefs["snot"] = false;
  const Checked up = runAndCheck(prefs);
  EXPECT_EQ(asked.report.partCounts, up.report.partCounts) << "the same model as studs up";
  EXPECT_NE(asked.out.find(std::string("Loaded part availability data\n") + kSnotWithoutHoldersText + "\n"),
            std::string::npos);
  EXPECT_NE(resultLine(asked.out).find(std::string("$") + kSnotWithoutHoldersText + "$"), std::string::npos)
      << resultLine(asked.out);
  EXPECT_EQ(writtenColours(asked), (std::set<int>{7}));
}

TEST(CoursesInEveryColour, StudsUpAModelHoldsInColoursWithFewPartsAsInBlue) {
  // colour validation leaves Light Pink (77) and Maersk Blue (313) few bricks, most of them 1
  // wide: their courses must still cross
  testing::TempDir dir;
  const fs::path assets = copyAssets(dir);
  const nlohmann::json colours = standardColours();
  nlohmann::json prefs = pageDefaults(assets, 40, 1, colours);
  prefs["snot"] = false;
  const Checked blue = runAndCheck(prefs);
  for (int neutral : {77, 313}) {
    SCOPED_TRACE("colour " + std::to_string(neutral));
    prefs["neutral"] = neutral;
    const Checked narrow = runAndCheck(prefs);
    EXPECT_EQ(writtenColours(narrow), (std::set<int>{neutral}));
    EXPECT_GE(narrow.report.largestPieceShare, blue.report.largestPieceShare - 3.0)
        << narrow.report.largestPieceShare << "%, Blue " << blue.report.largestPieceShare << "%";
  }
}

// The part numbers of the run's line naming the parts sent that no colour sent is made in.
std::set<std::string> partsLeftOut(const std::string& out) {
  std::smatch m;
  std::set<std::string> parts;
  if (!std::regex_search(out, m, std::regex(R"(\nParts? ([0-9a-z, ]+) (is|are) made in none of the colors sent)")))
    return parts;
  std::stringstream names(m[1].str());
  for (std::string name; std::getline(names, name, ',');) parts.insert(name.substr(name.find_first_not_of(' ')));
  return parts;
}

TEST(SnotInEveryColour, ThePartsSentThatNoColourSentIsMadeInAreNamedAndLeftOut) {
  testing::TempDir dir;
  const fs::path assets = copyAssets(dir);
  const nlohmann::json sentParts = presetParts(2, true);
  const std::set<std::string> sent(sentParts.begin(), sentParts.end());
  const Checked grays = runAndCheck(pageDefaults(assets, 30, 7, {7, 8}));
  const std::set<std::string> named = partsLeftOut(grays.out);
  // the holders with side studs are made in neither gray, 1 x 1 and 1 x 2 plates in both
  for (const char* holder : {"87087", "99206"}) EXPECT_TRUE(named.count(holder)) << holder << "\n" << grays.out;
  for (const char* plate : {"3024", "3023"}) EXPECT_FALSE(named.count(plate)) << plate;
  for (const std::string& part : named) {
    EXPECT_TRUE(sent.count(part)) << part << " was not sent";
    EXPECT_FALSE(grays.report.partCounts.count(part)) << part << " is named but placed";
  }
  const Checked every = runAndCheck(pageDefaults(assets, 30, 7, standardColours()));
  for (const std::string& part : partsLeftOut(every.out)) EXPECT_FALSE(every.report.partCounts.count(part)) << part;
  EXPECT_LT(partsLeftOut(every.out).size(), named.size()) << "more colours, fewer parts left out";
}

// The share a result line states, or -1 when it states none.
int statedShare(const std::string& line) {
  std::smatch m;
  if (std::regex_search(line, m, std::regex(R"(\$Only ([0-9]+)% of the parts hold together)"))) return std::stoi(m[1]);
  return -1;
}

TEST(LooseModel, WithTheRepairOffASnotModelSaysTheShareTheCheckerMeasures) {
  // the side studs of sideways parts and the vertical plates of brackets hold as the checker's
  // studs do; the page's defaults: no repair, no hollow
  testing::TempDir dir;
  nlohmann::json prefs = snotPreferences(copyAssets(dir), testing::bunnyBinary(), 40, presetParts(2, true));
  prefs["connectivity"] = false;
  prefs["hollow"] = false;
  prefs["c_void"] = false;
  const Checked bunny = runAndCheck(prefs);
  const std::string line = resultLine(bunny.out);
  ASSERT_LT(bunny.report.largestPieceShare, 97) << line;
  EXPECT_EQ(statedShare(line), static_cast<int>(std::floor(bunny.report.largestPieceShare))) << line;
  EXPECT_NE(line.find("\"Optimize connectivity\" on the Advanced page"), std::string::npos) << line;
}

TEST(LooseModel, TwoObjectsSayHowMuchHoldsCountedAgainstTheChunksAllowed) {
  // two cubes far apart: one piece holds half the parts
  testing::TempDir dir;
  const fs::path model = dir.path() / "two.stl";
  {
    std::ofstream out(model);
    out << "solid two\n";
    for (double x0 : {0.0, 30.0}) {
      const double s = 10, x1 = x0 + s;
      const double v[8][3] = {{x0, 0, 0}, {x1, 0, 0}, {x1, s, 0}, {x0, s, 0},
                              {x0, 0, s}, {x1, 0, s}, {x1, s, s}, {x0, s, s}};
      const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
      for (const auto& q : quads)
        for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
          out << "facet normal 0 0 0\nouter loop\n";
          for (int k : t) out << "vertex " << v[k][0] << " " << v[k][1] << " " << v[k][2] << "\n";
          out << "endloop\nendfacet\n";
        }
    }
    out << "endsolid two\n";
  }
  nlohmann::json prefs = snotPreferences(copyAssets(dir), model, 40, presetParts(2, false));
  prefs["snot"] = false;
  prefs["hollow"] = false;
  prefs["c_void"] = false;
  struct Case {
    bool repair;
    int chunks;
    const char* hint;  // what the sentence ends with; none when nothing is said
  } cases[] = {
      {false, 1,
       "\"Optimize connectivity\" on the Advanced page can join loose parts where the shape allows; a model "
       "made of separate objects needs \"Chunks\" there set to their number.$Time"},
      {true, 1,
       "the rest would come loose. A model made of separate objects needs \"Chunks\" on the Advanced page set "
       "to their number.$Time"},
      {false, 2, nullptr},
      {true, 2, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.repair ? "repair" : "no repair") + ", chunks " + std::to_string(c.chunks));
    prefs["connectivity"] = c.repair;
    prefs["c_chunks"] = c.chunks;
    const Checked two = runAndCheck(prefs);
    const std::string line = resultLine(two.out);
    if (!c.hint) {
      EXPECT_EQ(line.find("hold together"), std::string::npos) << line;
      continue;
    }
    EXPECT_NE(line.find(c.hint), std::string::npos) << line;
    // the share of the file written, by the model checker's rule
    EXPECT_EQ(statedShare(line), static_cast<int>(std::floor(two.report.largestPieceShare))) << line;
    EXPECT_LT(two.report.largestPieceShare, 70);
  }
}

}  // namespace
}  // namespace kelvaro
