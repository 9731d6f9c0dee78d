// Golden runs: small whole generations whose written LDraw file and standard output are compared
// byte for byte with committed expected files in tests/golden/data/. They guard every change that
// is meant to keep the engine's output unchanged (speed work above all).
//
// When the output changes on purpose, regenerate the expected files with
//   scripts/update-golden [BUILD_DIR]
// (it runs this binary with KELVARO_UPDATE_GOLDEN=1, which writes the files instead of comparing)
// and review the difference with git diff before committing it.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/core_fixtures.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

namespace fs = std::filesystem;

// Model files are written with six decimals, so the vertices do not depend on the last bits of
// the mathematics library.
void writeVertex(std::ostream& out, double x, double y, double z) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "v %f %f %f\n", x, y, z);
  out << buf;
}

// a latitude-longitude sphere of quads
void writeSphere(const fs::path& path, double r, int n, int m) {
  std::ofstream o(path);
  for (int i = 0; i <= n; ++i) {
    const double th = std::numbers::pi * i / n;
    for (int j = 0; j < m; ++j) {
      const double ph = 2 * std::numbers::pi * j / m;
      writeVertex(o, r * std::sin(th) * std::cos(ph), r * std::cos(th), r * std::sin(th) * std::sin(ph));
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int a = i * m + j + 1, b = i * m + (j + 1) % m + 1;
      const int c = (i + 1) * m + (j + 1) % m + 1, d = (i + 1) * m + j + 1;
      o << "f " << a << " " << b << " " << c << " " << d << "\n";
    }
}

// a torus of quads around the vertical axis
void writeTorus(const fs::path& path, double big, double small, int n, int m) {
  std::ofstream o(path);
  for (int i = 0; i < n; ++i) {
    const double u = 2 * std::numbers::pi * i / n;
    for (int j = 0; j < m; ++j) {
      const double v = 2 * std::numbers::pi * j / m;
      writeVertex(o, (big + small * std::cos(v)) * std::cos(u), small * std::sin(v),
                  (big + small * std::cos(v)) * std::sin(u));
    }
  }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int a = i * m + j + 1, b = i * m + (j + 1) % m + 1;
      const int c = ((i + 1) % n) * m + (j + 1) % m + 1, d = ((i + 1) % n) * m + j + 1;
      o << "f " << a << " " << d << " " << c << " " << b << "\n";
    }
}

// The settings of every golden run: an explicit list of parts and colours, so that parts added to
// the catalogue later do not change these runs; connectivity, cull, tiles and the availability
// check on.
nlohmann::json baseSettings() {
  nlohmann::json p = testing::basePreferences("", "");
  p.update(nlohmann::json::parse(R"({
    "base_size": 20,
    "colors": [15, 19, 14, 25, 4, 2, 1, 6, 7, 8, 0, 47, 40, 33, 43, 42, 36, 46, 34, 92, 27, 10, 3,
               73, 5, 378, 379, 77, 320, 272, 80, 484, 28, 26, 313, 288, 72, 71, 70, 85],
    "parts": ["3005", "3004", "3622", "3010", "3009", "3008", "6111", "6112", "2465", "3003",
              "3002", "3001", "2456", "3007", "3006", "2356", "6212", "4202", "4201", "2420",
              "2357", "11477", "50950", "61678", "2449", "3024", "3070b", "3023", "3623", "3710",
              "3666", "3460", "4477", "60479", "3022", "3021", "3020", "3795", "3034", "3832",
              "2445", "91988", "4282", "11212", "3031", "3032", "3035", "3030", "3029", "3958",
              "3036", "3033", "3028", "3456", "3027", "41539", "92438", "91405", "87087", "11211",
              "26604", "30414", "99206", "54200", "85984", "3040b", "3039", "4286", "3298",
              "60477", "92946", "60481", "4460b", "3069b", "63864", "2431", "6636", "3068b",
              "14719", "26603", "87079", "26601", "2450", "43722", "43723", "41769", "41770"],
    "tile": true, "connectivity": true, "c_iterations": 4, "c_void": true, "c_v_passes": 2,
    "validate": true, "v_pricecap": 0.525, "cheapest": true
  })"));
  return p;
}

struct GoldenCase {
  const char* name;
  const char* model;            // "sphere" or "torus"
  const char* settings;         // changes to the base settings, as JSON
  const char* addParts = "[]";  // parts switched on besides the base list, as a JSON array
};
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

const GoldenCase kCases[] = {
    {"sphere_studs_up_24", "sphere", R"({"base_size": 24})"},
    {"sphere_snot_20", "sphere", R"({"base_size": 20, "snot": true})"},
    {"sphere_snot_upside_down_18", "sphere", R"({"base_size": 18, "snot": true, "upside_down": true})"},
    {"torus_studs_up_28", "torus", R"({"base_size": 28})"},
    {"torus_snot_upside_down_22", "torus", R"({"base_size": 22, "snot": true, "upside_down": true})"},
    {"sphere_brick_22", "sphere", R"({"base_size": 22, "brick": true})"},
    {"torus_brick_snot_26", "torus", R"({"base_size": 26, "brick": true, "snot": true})"},
    // the bracket and the sideways bricks with two stud rows
    {"sphere_snot_brackets_28", "sphere", R"({"base_size": 28, "snot": true})",
     R"(["41682", "22885", "32952", "67329"])"},
    {"torus_snot_upside_down_brackets_30", "torus", R"({"base_size": 30, "snot": true, "upside_down": true})",
     R"(["41682", "22885", "32952", "67329"])"},
};

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// the run's folder appears in the output (model path, working file): it becomes "@DIR@/"
std::string withStableFolder(std::string text, const std::string& folder) {
  for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
    text.replace(at, folder.size(), "@DIR@/");
    at += 6;
  }
  return text;
}

// the first differing line of two texts, for a readable failure
std::string firstDifference(const std::string& expected, const std::string& actual) {
  std::istringstream e(expected), a(actual);
  std::string le, la;
  for (int line = 1;; ++line) {
    const bool he = static_cast<bool>(std::getline(e, le)), ha = static_cast<bool>(std::getline(a, la));
    if (!he && !ha) return "texts differ only in line ends";
    if (!he || !ha || le != la)
      return "line " + std::to_string(line) + ":\n  expected: " + (he ? le : "<end>") +
             "\n  actual:   " + (ha ? la : "<end>");
  }
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, OutputAndWrittenModelAreUnchanged) {
  const GoldenCase& c = GetParam();
  testing::TempDir dir;
  testing::copyCatalogueAssets(dir.path());
  const fs::path model = dir.path() / (std::string(c.model) + ".obj");
  if (std::string(c.model) == "sphere") writeSphere(model, 50.0, 24, 48);
  else writeTorus(model, 60.0, 22.0, 48, 24);

  nlohmann::json prefs = baseSettings();
  prefs.update(nlohmann::json::parse(c.settings));
  for (const auto& number : nlohmann::json::parse(c.addParts)) prefs["parts"].push_back(number);
  prefs["ap"] = dir.withSlash();
  prefs["filepath"] = model.string();
  const testing::EngineResult r = testing::runEngineInProcess({prefs.dump()});
  ASSERT_EQ(r.status, 0) << r.err;

  // the last line names the written file: "path (8965429) elements (8965429) ..."
  const std::size_t lastStart = r.out.rfind('\n', r.out.size() >= 2 ? r.out.size() - 2 : 0);
  const std::string last = r.out.substr(lastStart == std::string::npos ? 0 : lastStart + 1);
  const std::size_t mark = last.find(" (8965429) ");
  ASSERT_NE(mark, std::string::npos) << "no result line:\n" << r.out;
  const fs::path ldr = last.substr(0, mark);
  ASSERT_TRUE(fs::exists(ldr)) << ldr;

  const std::string out = withStableFolder(r.out, dir.withSlash());
  const std::string written = withStableFolder(readFile(ldr), dir.withSlash());
  const fs::path data = testing::sourceDir() / "tests/golden/data";
  const fs::path outFile = data / (std::string(c.name) + ".out");
  const fs::path ldrFile = data / (std::string(c.name) + ".ldr");

  if (const char* update = std::getenv("KELVARO_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    writeFile(outFile, out);
    writeFile(ldrFile, written);
    GTEST_SKIP() << "expected files written: " << outFile << ", " << ldrFile;
  }
  ASSERT_TRUE(fs::exists(outFile) && fs::exists(ldrFile))
      << "no expected files for " << c.name << "; run scripts/update-golden";
  const std::string expectedOut = readFile(outFile), expectedLdr = readFile(ldrFile);
  EXPECT_TRUE(out == expectedOut) << "standard output differs from " << outFile << ", "
                                  << firstDifference(expectedOut, out);
  EXPECT_TRUE(written == expectedLdr) << "written model differs from " << ldrFile << ", "
                                      << firstDifference(expectedLdr, written);
}

INSTANTIATE_TEST_SUITE_P(Runs, Golden, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GoldenCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kelvaro
