/*
 * Checks the estimator against the engine whose run time it predicts. runEstimator takes one JSON
 * text of eight settings and a model file path, and prints one line made by estimateLine; on every
 * failure case here it instead prints only to its error stream and returns 2. The tests call it in
 * process through run, which captures both streams. They compare its figures with the runtime
 * constants and with the engine's own subdivision, and compare its refusals with the engine run in
 * process on the same settings. A last test starts the built program to check its real streams and
 * exit status.
 */
#include "estimator/estimator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/voxel/subdivision.h"
#include "support/core_fixtures.h"
#include "support/programs.h"
#include "support/testing.h"

namespace kelvaro::estimator {
namespace {

using nlohmann::json;
using testing::TempDir;

// Eight corners spanning 0..20, 0..10 and 0..30 units, and two quads, the faces at z 0 and z 30;
// the figures in boxCells and boxPieces below are worked from this model.
const std::string boxObj =
    "v 0 0 0\nv 20 0 0\nv 20 10 0\nv 0 10 0\nv 0 0 30\nv 20 0 30\nv 20 10 30\nv 0 10 30\n"
    "f 1 2 3 4\nf 5 6 7 8\n";

// The file is written in binary mode so the bytes land exactly as given. The unnamed stream is
// closed at the end of its statement, so the file is complete before the path is returned.
std::string writeFile(const TempDir& dir, const std::string& name, const std::string& bytes) {
  std::string path = (dir.path() / name).string();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Gives all eight keys the estimator requires (the failure test removes each one in turn). "dim"
// 40 and "active" 100 are the figures boxSeconds and boxCells are worked for.
json prefsFor(const std::string& path, const std::string& format = "obj") {
  return json{{"color", false}, {"SNOT", false}, {"format", format},   {"active", 100},
              {"dim", 40},      {"path", path},  {"obj_scale", false}, {"obj_scale_factor", 1}};
}

// What one estimator call left behind: its return status and everything written to each of its two
// streams.
struct Result {
  int status;
  std::string out, err;
};

// Each stream gets its own CaptureConsole, so a test can require one of them to stay empty.
Result run(const std::vector<std::string>& args) {
  CaptureConsole out, err;
  int status = runEstimator(args, out, err);
  return {status, out.text, err.text};
}
// The preferences travel as one argument, their JSON dump, as they do on the program's command
// line.
Result run(const json& prefs) { return run(std::vector<std::string>{prefs.dump()}); }

// Reads the seconds after the first comma of the line. Without a comma, find gives npos, npos + 1
// wraps to 0, and the number is read from the start of the text.
double estimateOf(const Result& r) { return std::strtod(r.out.c_str() + r.out.find(',') + 1, nullptr); }

// The box: 20 x 10 x 30 units, "dim" 40. Its longer horizontal side (z, 30 units) is fitted to
// 39 studs, 1.3 studs a unit, and 4 studs of margin go on every axis: a domain of 30 x 17 x 43
// studs. Its two quads are four triangles whose longest edge, the diagonal of 20 by 10 units,
// is 29.07 studs: six cuts into four bring it under the 0.49-stud sampling distance, so each
// triangle is 4^6 pieces.
constexpr double boxCells = 30 * 17 * 43, boxPieces = 4 * 4096;

// Start time, plus a cost per vertex for the box's 8, plus the surface pieces and the grid cells;
// a cell costs more with every active part. Only the piece and cell terms are scaled by
// snotFactor, and colour does not enter, so the test below expects the same figure with colour on
// and off.
double boxSeconds(bool snot, double parts) {
  using namespace runtime;
  return startSeconds + perVertex * 8 +
         (perSubFace * boxPieces + boxCells * (perCell + perCellPart * parts)) * (snot ? snotFactor : 1);
}

TEST(Estimator, PrintsSevenTimesTheRunTimeOfTheBox) {
  TempDir dir;
  std::string box = writeFile(dir, "box.obj", boxObj);
  // All four combinations of SNOT and colour, so colour is shown to leave the figure unchanged.
  for (bool snot : {false, true})
    for (bool color : {false, true}) {
      json p = prefsFor(box);
      p["SNOT"] = snot;
      p["color"] = color;
      Result r = run(p);
      ASSERT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      // The printed figure is seven times the modelled run time. The tolerance is relative, one
      // part in a billion.
      const double t = 7 * boxSeconds(snot, 100);
      EXPECT_NEAR(estimateOf(r), t, 1e-9 * t) << r.out;
      EXPECT_EQ(r.out, estimateLine(estimateOf(r)));  // one line, ended by a line feed alone
    }
  // more parts, more passes over the grids
  json fewer = prefsFor(box);
  // With 40 active parts the perCellPart term shrinks, and the expected figure is worked out again
  // for 40.
  fewer["active"] = 40;
  EXPECT_NEAR(estimateOf(run(fewer)), 7 * boxSeconds(false, 40), 1e-9);
}

// workloadOf is given a hand-built Model, so the domain sizes are checked without reading a file.
// The cases trace the box: 30 units fitted to 39 studs gives 1.3 studs a unit, so 20 x 10 x 30
// becomes 26 x 13 x 39, plus 4 studs of margin on each axis. With dim 21, z (20 units) is fitted
// to 20 studs, 1 a unit, and the height of 50 stays 50 + 4. With model units and factor 2 the box
// becomes 40 x 20 x 60 plus margin.
TEST(Workload, SizesTheDomainAsTheEngineDoes) {
  struct Case {
    const char* name;
    std::array<double, 3> extent;
    std::int64_t dim;
    bool objScale;
    double factor;
    std::array<double, 3> domain;
  } cases[] = {
      {"the longer of x and z is fitted to dim - 1", {20, 10, 30}, 40, false, 1, {30, 17, 43}},
      {"the height is not", {10, 50, 20}, 21, false, 1, {14, 54, 24}},
      {"in the model's own units", {20, 10, 30}, 40, true, 2, {44, 24, 64}},
      {"a size the engine cannot scale to", {20, 10, 30}, 1, false, 1, {0, 0, 0}},
      {"a factor the engine cannot scale by", {20, 10, 30}, 40, true, -2, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    Preferences p;
    p.desiredMaxDimension = c.dim;
    p.objScale = c.objScale;
    p.objScaleFactor = c.factor;
    Model m;
    // maxDim is set one unit above each extent because readModel reports spans that way: vertices
    // from 1 to 3 give 3 (see the ReadModel test).
    m.maxDim = {c.extent[0] + 1, c.extent[1] + 1, c.extent[2] + 1};
    m.vertexCount = 8;
    m.longestEdges = {0.1};  // under the sampling distance at these scales: one piece
    Workload w = workloadOf(p, m);
    EXPECT_EQ(w.domain, c.domain) << c.name;
    EXPECT_EQ(w.cells, c.domain[0] * c.domain[1] * c.domain[2]) << c.name;
    // A domain that cannot be built counts no surface pieces either, so a refused scale leaves no
    // work at all.
    EXPECT_EQ(w.subFaces, c.domain[0] > 0 ? 1 : 0) << c.name;
    EXPECT_EQ(w.vertices, 8) << c.name;
  }
  // without vertices there is nothing to build: only the start is estimated
  Preferences p;
  p.desiredMaxDimension = 30;
  // An empty Model has no vertices, so no cells and no pieces are counted, and runSeconds is
  // exactly the start constant.
  Workload w = workloadOf(p, Model{});
  EXPECT_EQ(w.cells, 0);
  EXPECT_EQ(runSeconds(w), runtime::startSeconds);
}

TEST(Workload, CountsThePiecesTheEngineCutsTheSurfaceInto) {
  // one stud a model unit; each triangle is checked against the engine's own subdivision
  Preferences p;
  p.objScale = true;
  p.objScaleFactor = 1;
  // The same limit is passed to the engine's subFaceCount and is the distance workloadOf cuts to,
  // so the two can be compared case by case.
  const double limit = interpolationRequiredDensityStuds;
  struct Case {
    const char* name;
    vertex a, b, c;
    double pieces;
  } cases[] = {
      {"short edges stay whole", {0, 0, 0}, {limit, 0, 0}, {limit / 2, limit / 2, 0}, 1},
      {"a little too long: one cut", {0, 0, 0}, {limit * 1.01, 0, 0}, {0, 0.1, 0}, 4},
      {"three times the distance: two cuts", {0, 0, 0}, {0, 0, limit * 3}, {0.1, 0, 0}, 16},
      {"a long thin sliver", {0, 0, 0}, {100, 0, 0}, {100, 0.5, 0}, 65536},
      {"no deeper than the depth limit", {0, 0, 0}, {5000, 0, 0}, {0, 5000, 0}, 1048576},
  };
  for (const auto& c : cases) {
    Model m;
    m.maxDim = {1, 1, 1};
    m.vertexCount = 3;
    // The Model keeps only each triangle's longest edge, so the estimate sees just that one length
    // of the triangle the engine cuts. Each cut halves the edges and makes four pieces from one.
    // For the sliver, the longest edge is about 100 units: 7 cuts leave about 0.78 studs, which is
    // still over the limit, and 8 cuts leave 0.39, so there are 4^8 = 65536 pieces.
    m.longestEdges = {std::max({std::hypot(c.b.x - c.a.x, c.b.y - c.a.y, c.b.z - c.a.z),
                                std::hypot(c.c.x - c.b.x, c.c.y - c.b.y, c.c.z - c.b.z),
                                std::hypot(c.a.x - c.c.x, c.a.y - c.c.y, c.a.z - c.c.z)})};
    face f;
    f.a = c.a;
    f.b = c.b;
    f.c = c.c;
    // For the 5000-unit triangle, ten cuts still leave about 6.9 studs on the 7071-stud
    // hypotenuse. The count stops at 4^10 = 1048576 in both the engine and the estimate, whatever
    // length remains.
    EXPECT_EQ(detail::subFaceCount(f, limit), c.pieces) << c.name;
    EXPECT_EQ(workloadOf(p, m).subFaces, c.pieces) << c.name;
  }
}

// Clock fields come from the seconds rounded to the nearest whole second, and hours are not
// wrapped at 24: 1.5e6 s is 416 h 40 min. The trailing seconds are in the shortest form, exponent
// included.
TEST(EstimateLine, PrintsClockFieldsAndTheShortestSeconds) {
  struct Case {
    double t;
    const char* line;
  } cases[] = {
      {600, "0:10:00,600\n"},       {59.4, "0:00:59,59.4\n"},
      {3725.2, "1:02:05,3725.2\n"}, {18.054, "0:00:18,18.054\n"},
      {0.125, "0:00:00,0.125\n"},   {0, "0:00:00,0\n"},
      {300, "0:05:00,300\n"},       {1.5e6, "416:40:00,1.5e+06\n"},
      {119.7, "0:02:00,119.7\n"},    // 59.7 s round up into the next minute
      {3599.6, "1:00:00,3599.6\n"},  // ... and into the next hour
      {61, "0:01:01,61\n"},
  };
  // Each line ends in a single line feed, as the estimator prints it.
  for (const auto& c : cases) EXPECT_EQ(estimateLine(c.t), c.line) << c.t;
}

TEST(Estimator, TruncatesWholeNumberSettings) {
  TempDir dir;
  std::string box = writeFile(dir, "box.obj", boxObj);
  json a = prefsFor(box), b = prefsFor(box);
  // 30.9 and 2.5 truncate toward zero to 30 and 2, so both runs must print the same line.
  a["dim"] = 30.9;
  a["active"] = 2.5;
  b["dim"] = 30;
  b["active"] = 2;
  Result ra = run(a), rb = run(b);
  ASSERT_EQ(ra.status, 0);
  EXPECT_EQ(ra.out, rb.out);
  // -0.5 truncates to 0, a size no model is built at, as 0 itself
  json c = prefsFor(box), zero = prefsFor(box);
  c["dim"] = -0.5;
  zero["dim"] = 0;
  Result rc = run(c);
  EXPECT_EQ(rc.status, 2);
  EXPECT_EQ(rc.err, run(zero).err);
  EXPECT_EQ(rc.err, "settings: A size of 0 studs is outside the 5 to 10000 studs a model is built at.\n");
}

// What the engine refuses before any work, or builds nothing from, the estimate refuses too, in
// the engine's words and with the lead that says whose it is to mend. Each case runs the engine
// on the same model and settings.
TEST(Estimator, RefusesWhatTheEngineWouldRefuseInTheEnginesWords) {
  TempDir dir;
  // The catalogue fixture goes into the same directory, for the engine runs in the loop below.
  testing::writeFixtureCatalogue(dir.path());
  const std::string triangle = writeFile(dir, "tri.obj", "v 0 0 0\nv 10 0 0\nv 0 10 10\nf 1 2 3\n");
  struct Case {
    const char* name;
    std::string path, format;
    int dim;
    bool objScale;
    double factor;
    std::string lead, reason;                                        // the estimator's line is lead + reason
    enum { sameWords, buildsNothing, refusesItsPreference } engine;  // what the engine does with it
  };
  // Writes a named model into the test directory and returns its path, for the odd files below.
  auto obj = [&](const char* name, const std::string& text) { return writeFile(dir, name, text); };
  const std::string empty = obj("empty.obj", ""), words = obj("words.obj", "hello\nthis is no model\n");
  const std::string points = obj("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 1\n");
  const std::string noFacets = obj("no-facets.stl", "solid x\nendsolid x\n");
  const std::string shortStl = obj("short.stl", "hello stl\n");
  const std::string twoCorners =
      obj("two.stl", "solid x\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 1 1\nendloop\nendfacet\nendsolid x\n");
  const Case cases[] = {
      {"an empty file", empty, "obj", 30, false, 1, "model: ", "The model " + empty + " has no vertices.",
       Case::sameWords},
      {"words, no model", words, "obj", 30, false, 1, "model: ", "The model " + words + " has no vertices.",
       Case::sameWords},
      {"an STL without facets", noFacets, "stl", 30, false, 1, "model: ", "The model " + noFacets + " has no vertices.",
       Case::sameWords},
      {"a file too short for any STL", shortStl, "stl", 30, false, 1,
       "model: ", shortStl + ": the file is too short for a binary STL file (10 bytes)", Case::sameWords},
      {"vertices without faces", points, "obj", 30, false, 1, "model: ", "The model " + points + " has no faces.",
       Case::buildsNothing},
      {"an STL facet of two corners", twoCorners, "stl", 30, false, 1,
       "model: ", twoCorners + " line 6: a facet has three corners, not 2", Case::sameWords},
      // sizes and scales outside the table of limits, which the engine refuses as it reads its
      // preferences, before the model
      {"a length of one stud, too short to fit a model to", triangle, "obj", 1, false, 1, "settings: ",
       "A size of 1 studs is outside the 5 to 10000 studs a model is built at.", Case::refusesItsPreference},
      {"no studs per model unit", triangle, "obj", 30, true, 0,
       "settings: ", "A scale of 0 studs per model unit is outside the 0.0001 to 10000 a model is built at.",
       Case::refusesItsPreference},
      {"fewer than no studs per model unit", triangle, "obj", 30, true, -2,
       "settings: ", "A scale of -2 studs per model unit is outside the 0.0001 to 10000 a model is built at.",
       Case::refusesItsPreference},
      {"a scale beyond the table", empty, "obj", 30, true, 1e300,
       "settings: ", "A scale of 1e+300 studs per model unit is outside the 0.0001 to 10000 a model is built at.",
       Case::refusesItsPreference},
      {"a length beyond the table", triangle, "obj", 20000, false, 1, "settings: ",
       "A size of 20000 studs is outside the 5 to 10000 studs a model is built at.", Case::refusesItsPreference},
      {"no length", triangle, "obj", 0, false, 1, "settings: ",
       "A size of 0 studs is outside the 5 to 10000 studs a model is built at.", Case::refusesItsPreference},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // First the estimator alone: a refusal writes nothing to its output and exactly lead + reason
    // + line feed to its error stream.
    json p = prefsFor(c.path, c.format);
    p["dim"] = c.dim;
    p["obj_scale"] = c.objScale;
    p["obj_scale_factor"] = c.factor;
    Result r = run(p);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.lead + c.reason + "\n");

    // The same model and settings go to the engine, where "dim" is named "base_size".
    nlohmann::json ep = testing::basePreferences(dir.withSlash(), c.path);
    ep["format"] = c.format;
    ep["base_size"] = c.dim;
    ep["obj_scale"] = c.objScale;
    ep["obj_scale_factor"] = c.factor;
    testing::EngineResult engine = testing::runEngineInProcess({ep.dump()});
    // Vertices without faces pass the engine's reading, and it finishes with status 0. Its output
    // must hold a 0 between two copies of the marker text, while the estimator refuses the same
    // model.
    if (c.engine == Case::buildsNothing) {
      EXPECT_EQ(engine.status, 0) << engine.err;
      EXPECT_NE(engine.out.find(" (8965429) 0 (8965429) "), std::string::npos) << engine.out;
      continue;
    }
    // Any other case makes the engine fail without printing a result line, which is recognised by
    // the marker text.
    EXPECT_NE(engine.status, 0);
    EXPECT_EQ(engine.out.find("(8965429)"), std::string::npos) << "no result line";
    // Only sameWords cases require the engine's error text to contain the very reason after a
    // space. The refusesItsPreference cases are checked for failure alone.
    if (c.engine == Case::sameWords) {
      EXPECT_NE(engine.err.find(" " + c.reason + "\n"), std::string::npos) << engine.err;
    }
  }
  // a scale the engine's domain cannot hold: both say the domain is too large, each with its sizes
  // (the engine's model is a unit larger on every axis)
  json huge = prefsFor(triangle);
  huge["obj_scale"] = true;
  huge["obj_scale_factor"] = 10000;
  Result r = run(huge);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "settings: The domain of 100004 x 100004 x 100004 studs is too large to build.\n");
  nlohmann::json ep = testing::basePreferences(dir.withSlash(), triangle);
  ep["obj_scale"] = true;
  ep["obj_scale_factor"] = 10000;
  testing::EngineResult engine = testing::runEngineInProcess({ep.dump()});
  EXPECT_NE(engine.status, 0);
  EXPECT_NE(engine.err.find(" The domain of "), std::string::npos) << engine.err;
  EXPECT_NE(engine.err.find(" studs is too large to build.\n"), std::string::npos) << engine.err;
}

// Each maximum is the span plus one on that axis: "v 1 2 3 4" and "v 3 5 9 1" span 1..3, 2..5 and
// 3..9, giving 3, 4 and 7. OBJ counts vertex lines, but STL counts every corner, 6 for two facets.
// A five-sided OBJ face is fanned from its first vertex into three triangles with longest edges 5,
// 5 and 4; the triangle face adds another 5.
TEST(ReadModel, SharesTheEngineReadersVertexRules) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    const char* format;
    std::array<double, 3> maxima;
    std::size_t count;
    std::vector<double> edges;  // longest edge of each triangle
  } cases[] = {
      {"OBJ vertex lines give their first three numbers", "a.obj", "v 1 2 3 4\nv 3 5 9 1\n", "obj", {3, 4, 7}, 2, {}},
      {"OBJ reading goes on after an empty line", "b.obj", "v 0 0 0\n\nv 1 1 1\n", "obj", {2, 2, 2}, 2, {}},
      {"OBJ with CR LF and tabs", "c.obj", "v\t0 0 0\r\nv 2\t4 6\r\n", "obj", {3, 5, 7}, 2, {}},
      {"OBJ faces are fans of triangles",
       "d.obj",
       "v 0 0 0\nv 3 0 0\nv 3 4 0\nv 0 4 0\nv -1 2 0\nf 1 2 3 4 5\nf 1 2 3\n",
       "obj",
       {5, 5, 1},
       5,
       {5, 5, 4, 5}},
      {"every STL corner counts, three to a triangle",
       "a.stl",
       "solid s\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n"
       "facet\nouter loop\nvertex 0 0 0\nvertex 2 0 0\nvertex 0 0 1\nendloop\nendfacet\nendsolid\n",
       "stl",
       {3, 2, 2},
       6,
       {std::sqrt(2.0), std::sqrt(5.0)}},
      {"indented STL text",
       "b.stl",
       "solid s\r\n  facet\r\n   outer loop\r\n\t\tvertex 0 0 0\r\n    vertex 4 2 1\r\n\tvertex 0 0 1\r\n"
       "  endloop\r\n endfacet\r\nendsolid s\r\n",
       "stl",
       {5, 3, 2},
       3,
       {std::sqrt(21.0)}},
      {"STL text with CR line ends",
       "c.stl",
       "solid s\r facet\r  outer loop\r   vertex 0 0 0\r   vertex 4 2 1\r   vertex 0 0 1\r  endloop\r endfacet\r"
       "endsolid s\r",
       "stl",
       {5, 3, 2},
       3,
       {std::sqrt(21.0)}},
  };
  for (const auto& c : cases) {
    Preferences p;
    p.fileFormat = c.format;
    p.filePath = writeFile(dir, c.file, c.text);
    // readModel needs only the format and the path from the preferences.
    Model m = readModel(p);
    EXPECT_EQ(m.maxDim, c.maxima) << c.name;
    EXPECT_EQ(m.vertexCount, c.count) << c.name;
    EXPECT_EQ(m.longestEdges, c.edges) << c.name;
  }
}

TEST(Estimator, FailuresPrintNothingAndExitWithTwo) {
  TempDir dir;
  std::string box = writeFile(dir, "box.obj", boxObj);
  // An 80-byte header, a triangle count of 2 in four little-endian bytes, and 5 more bytes: 89 in
  // all. Two triangles need 84 + 2 * 50 = 184, and the error message quotes both numbers.
  std::string truncated = writeFile(dir, "cut.stl", std::string(80, '\0') + std::string("\x02\0\0\0", 4) + "short");
  // Preferences for the box with one key replaced, dumped to the single argument text.
  auto with = [&](const char* key, json value) {
    json p = prefsFor(box);
    p[key] = value;
    return p.dump();
  };
  // Preferences for the box with one key removed.
  auto without = [&](const char* key) {
    json p = prefsFor(box);
    p.erase(key);
    return p.dump();
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"no argument", {}, "No estimator preferences given: the preferences are the only argument\n"},
      {"not JSON", {"{color: true"}, "Estimator preferences: the key \"color\" is missing\n"},
      {"a JSON array", {"[1, 2]"}, "Estimator preferences: the key \"color\" is missing\n"},
      {"empty text", {""}, "Estimator preferences: the key \"color\" is missing\n"},
      {"missing key", {without("path")}, "Estimator preferences: the key \"path\" is missing\n"},
      {"null", {with("SNOT", nullptr)}, "Estimator preferences: the key \"SNOT\" must be true or false\n"},
      {"number for a flag", {with("color", 1)}, "Estimator preferences: the key \"color\" must be true or false\n"},
      {"text for a number", {with("dim", "40")}, "Estimator preferences: the key \"dim\" must be a number\n"},
      {"number for a text", {with("path", 3)}, "Estimator preferences: the key \"path\" must be a text\n"},
      {"format in capitals",
       {with("format", "OBJ")},
       "Estimator preferences: the key \"format\" must be \"obj\" or \"stl\", not \"OBJ\"\n"},
      {"KVVS format",
       {with("format", "kvvs")},
       "Estimator preferences: the key \"format\" must be \"obj\" or \"stl\", not \"kvvs\"\n"},
      {"parts beyond whole numbers",
       {with("active", 1e300)},
       "Estimator preferences: the key \"active\" is out of range for a whole number\n"},
      {"size beyond whole numbers",
       {with("dim", -1e19)},
       "Estimator preferences: the key \"dim\" is out of range for a whole number\n"},
      {"missing OBJ",
       {with("path", (dir.path() / "none.obj").string())},
       "model: open " + (dir.path() / "none.obj").string() + ": No such file or directory\n"},
      {"short OBJ vertex",
       {with("path", writeFile(dir, "short.obj", "v 1 2\n"))},
       "model: " + (dir.path() / "short.obj").string() + " line 1: a vertex needs three coordinates\n"},
      {"OBJ face naming a missing vertex",
       {with("path", writeFile(dir, "face.obj", "v 1 2 3\nf 1 2 3\n"))},
       "model: " + (dir.path() / "face.obj").string() +
           " line 2: the face names vertex 2, but the file has 1 vertices\n"},
      {"truncated binary STL",
       {prefsFor(truncated, "stl").dump()},
       "model: " + truncated +
           ": the file is neither a text STL file (beginning with \"solid\") nor a whole binary STL file: its header "
           "counts 2 triangles, which need 184 bytes, and the file has 89\n"},
      {"missing STL",
       {prefsFor((dir.path() / "none.stl").string(), "stl").dump()},
       "model: open " + (dir.path() / "none.stl").string() + ": No such file or directory\n"},
      {"short STL vertex",
       {prefsFor(writeFile(dir, "short.stl", "solid\nfacet\nouter loop\nvertex 1 2\n"), "stl").dump()},
       "model: " + (dir.path() / "short.stl").string() + " line 4: a vertex needs three coordinates\n"},
      {"STL text cut short",
       {prefsFor(writeFile(dir, "cut-text.stl", "solid\nfacet\nouter loop\nvertex 1 2 3\n"), "stl").dump()},
       "model: " + (dir.path() / "cut-text.stl").string() +
           ": the file ends after line 4 without its \"endsolid\" line: it is cut short\n"},
  };
  // Every failure returns 2 and leaves standard output empty. Text that is not a JSON object is
  // reported as the first required key, "color", missing.
  for (const auto& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_EQ(r.out, "") << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // every key is required
  for (const char* key : {"color", "SNOT", "format", "active", "dim", "path", "obj_scale", "obj_scale_factor"}) {
    Result r = run(std::vector<std::string>{without(key)});
    EXPECT_EQ(r.status, 2) << key;
    EXPECT_EQ(r.err, std::string("Estimator preferences: the key \"") + key + "\" is missing\n");
  }
  // further arguments and further keys are ignored
  json extra = prefsFor(box);
  extra["time"] = "later";
  // An extra key and a second argument still give status 0.
  EXPECT_EQ(run(std::vector<std::string>{extra.dump(), "more"}).status, 0);
}

// The same surface as text and as binary STL must give the same vertex count, spans and edges, so
// the printed lines must match character for character.
TEST(Estimator, TheBunnyGivesTheSameLineFromTextAndBinary) {
  ASSERT_TRUE(std::filesystem::exists(testing::bunnyAscii())) << "test data missing";
  json text = prefsFor(testing::bunnyAscii().string(), "stl");
  json binary = prefsFor(testing::bunnyBinary().string(), "stl");
  Result a = run(text), b = run(binary);
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
}

// Runs the built executable from the asset directory, so its output bytes and its exit code are
// checked, not just runEstimator's return value.
TEST(Estimator, TheProgramPrintsTheLineAndExitsWithItsStatus) {
  TempDir dir;
  std::string box = writeFile(dir, "box.obj", boxObj);
  std::string program = testing::assetDir() + "KelvaroEstimator";
  const testing::ProgramRun good = testing::runProgram({program, prefsFor(box).dump()}, dir.path(), "good");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.stdoutText(), estimateLine(7 * boxSeconds(false, 100)));
  // Empty preferences lack every key, so the program must exit with 2, say something on its error
  // stream, and print nothing on standard output.
  const testing::ProgramRun bad = testing::runProgram({program, "{}"}, dir.path(), "bad");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.stdoutText(), "");
  EXPECT_NE(bad.stderrText(), "");
}

}  // namespace
}  // namespace kelvaro::estimator
