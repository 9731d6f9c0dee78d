#include "engine/run/completion.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/base/lines.h"
#include "engine/run/ldraw_writer.h"
#include "engine/run/run.h"
#include "engine/voxel/placeholders.h"
#include "support/core_fixtures.h"

namespace kelvaro {

void PrintTo(const ModelSize& s, std::ostream* os) { *os << s.x << " x " << s.plates << " plates x " << s.z; }

namespace {

using ::testing::HasSubstr;

TEST(Summary, DimensionsHeightInBricksAndPlurals) {
  struct Case {
    ModelSize size;
    long elements, shapes;
    const char* want;
  } cases[] = {
      {{4, 6, 3}, 1, 1, "Created a model with dimensions 4 x 2 x 3 studs using 1 element in 1 shape."},
      {{4, 7, 3}, 2, 0, "Created a model with dimensions 4 x 2 1/3 x 3 studs using 2 elements in 0 shapes."},
      {{4, 8, 3}, 12, 2, "Created a model with dimensions 4 x 2 2/3 x 3 studs using 12 elements in 2 shapes."},
      {{5, 1, 1}, 1, 3, "Created a model with dimensions 5 x 0 1/3 x 1 studs using 1 element in 3 shapes."},
      {{0, 0, 0}, 3, 1, "Created a model with dimensions 0 x 0 x 0 studs using 3 elements in 1 shape."},
  };
  for (const auto& c : cases) EXPECT_EQ(summaryText(c.size, c.elements, c.shapes), c.want);
}

TEST(Summary, NoElementGivesTheFailureText) {
  std::string text = summaryText({3, 3, 3}, 0, 4);
  EXPECT_EQ(text, kGenerationFailedText);
  EXPECT_EQ(text.size(), 298u);
  EXPECT_THAT(text, HasSubstr("may be too small"));
  EXPECT_EQ(text.back(), '$');
}

TEST(Summary, ALooseModelSaysHowMuchHoldsAndWhatCanMendIt) {
  const std::string loose = "of the parts hold together; the rest would come loose.";
  const std::string repair =
      " \"Optimize connectivity\" on the Advanced page can join loose parts where the shape allows; a model made of "
      "separate objects needs \"Chunks\" there set to their number.";
  struct Case {
    LooseShare share;
    std::string want;
  } cases[] = {
      {{89, 1, LooseHint::repair}, "Only 89% " + loose + repair},
      {{50, 1, LooseHint::chunks},
       "Only 50% " + loose +
           " A model made of separate objects needs \"Chunks\" on the Advanced page set to their number."},
      {{96, 2, LooseHint::none},
       "Only 96% of the parts hold together in the 2 separate pieces allowed; the rest would "
       "come loose."},
      // a share below one per cent still holds some parts
      {{0, 1, LooseHint::none}, "Less than 1% " + loose},
  };
  for (const auto& c : cases) EXPECT_EQ(looseShareText(c.share), c.want);
}

// The cells of a 1 x 2 plate in each quarter turn: along z, along x, along z, along x.
Rotations plate1x2Cells() {
  const PointList alongZ = {{{0, 0, 0, 0}, 3}, {{0, 0, 1, 0}, 3}}, alongX = {{{0, 0, 0, 0}, 3}, {{1, 0, 0, 0}, 3}};
  return {alongZ, alongX, alongZ, alongX};
}

struct DomainRun : testing::TestRun {
  explicit DomainRun(bool snot = false, int size = 4) {
    run.settings.doSNOT = snot;
    run.domx = run.domy = run.domz = size;
    allocateGrids(run);
    run.snotInUse = snot;
    run.md.intern(platePlaceholder);
    run.md.intern(tilePlaceholder);
  }
  // a live placeholder in a cell of a grid
  void placeholder(int g, int x, int y, int z, int colour = 15) {
    pointT& cell = run.point(g).cells(x, y, z);
    makePlaceholder(run.md, run.md.find(platePlaceholder), cell, g, x, y, z);
    cell.c = colour;
  }
};

TEST(CheckDims, MeasuresTheCellsOfWrittenElementsOnly) {
  DomainRun d(false, 6);
  EXPECT_EQ(checkDims(d.run), (ModelSize{0, 0, 0}));
  auto& cells = d.run.point(5).cells;
  d.placeholder(5, 2, 3, 1);
  d.placeholder(5, 4, 0, 5);
  cells(0, 0, 0).s = cellVoid;  // hollowed and claimed cells hold no element
  cells(1, 9, 0).s = cellAirClaimed;
  cells(5, 9, 5).s = cellSolid;  // a solid cell without an element
  d.placeholder(5, 6, 0, 0);     // the headroom beyond the domain is never written
  d.placeholder(5, 0, 0, 6 + to - 1);
  EXPECT_EQ(checkDims(d.run), (ModelSize{3, 4, 5}));
  d.run.settings.shellOnly = true;  // the outer wall only: a neutral cell is not written
  cells(4, 0, 5).c = neutralColorPlaceholder;
  EXPECT_EQ(checkDims(d.run), (ModelSize{1, 1, 1}));
}

TEST(CheckDims, PartsCountByTheirOwnCellsAndLandscapeObjectsByTheirPartsBodies) {
  DomainRun d;
  // a 1 x 2 plate along z in grid 5, written and known to the run's parts list
  const PartId plate = d.run.md.intern("3023");
  d.run.md.define(plate).pa = plate1x2Cells();
  d.run.mi = {"3023"};
  Placement placed{piID{plate, 0, 1, 0, 1, 53, 5}, partInstance{}, 4};
  placed.loc.or_ = 53;
  d.run.md.placements(plate).push_back(placed);
  for (int z : {1, 2}) d.run.point(5).cells(1, 0, z) = {4, 0, plate, cellSolid, 0, 0};
  EXPECT_EQ(checkDims(d.run), (ModelSize{1, 1, 2}));
  // a cell left naming the plate that is none of the plate's own cells writes nothing
  d.run.point(5).cells(3, 2, 3) = {4, 0, plate, cellSolid, 0, 0};
  EXPECT_EQ(checkDims(d.run), (ModelSize{1, 1, 2}));
  d.run.point(5).cells(3, 2, 3) = pointT{};
  // the cells an object claims are not what it writes: they count for nothing
  for (int x : {0, 1, 2, 3})
    for (int y : {1, 2, 3}) d.run.point(5).cells(x, y, 2) = {0, 0, objectCellMarkId, cellSolid, 0, 0};
  EXPECT_EQ(checkDims(d.run), (ModelSize{1, 1, 2}));
  // the body of an object's part: from the plate's top, two studs along x and 24 units high
  const LduBox cell = cellBox(5, d.run.point(5).cells.len0(), d.run.point(5).cells.len1(), 1, 0, 2);
  const double top = double(cell.lo[1]), x0 = double(cell.lo[0]), z0 = double(cell.lo[2]);
  d.run.objectBounds.add({x0 + 20, top, z0});
  d.run.objectBounds.add({x0 + 60, top - 24, z0 + 20});
  EXPECT_EQ(checkDims(d.run), (ModelSize{3, 4, 2}));
  // a body a little past a whole stud or plate, as the library models some parts, counts as
  // that many; a part of a stud or plate more counts whole
  struct Case {
    double reach;  // LDraw units beyond three studs along x and three plates up
    ModelSize want;
  } cases[] = {{0.5, {3, 3, 2}}, {1.0, {3, 3, 2}}, {1.5, {4, 4, 2}}, {10, {4, 5, 2}}, {20, {4, 6, 2}}};
  for (const Case& c : cases) {
    DomainRun e;
    e.run.objectBounds.add({x0, top, z0});
    e.run.objectBounds.add({x0 + 60 + c.reach, top - 24 - c.reach, z0 + 40});
    EXPECT_EQ(checkDims(e.run), c.want) << c.reach;
  }
  d.run.md.retire(plate, 0);  // culled: the object alone
  EXPECT_EQ(checkDims(d.run), (ModelSize{2, 3, 1}));
}

TEST(CheckDims, SidewaysCellsCountByTheSpaceTheyTake) {
  // a cell of the forward grid is a stud across and high and a plate (8 units) deep along z: five
  // in a row take 40 units of depth, 2 studs, and 2.5 plates of height, counted 3
  DomainRun d(true, 6);
  for (int my = 0; my < 5; ++my) d.placeholder(1, 0, my, 0);
  EXPECT_EQ(checkDims(d.run), (ModelSize{1, 3, 2}));
}

// Scripted connectivity stages: the parts analyze finds loose in turn (of `parts` scanned, 100
// each when not given; their cells ten a part, or of 1000 cells `looseCells` loose when given), the
// voxels each round of the turning stage turns (no such stage when empty), whether the model can
// be kept and put back, and a log of every call.
struct ScriptedConnectivity {
  std::vector<long> results, turned, parts, looseCells;
  bool keeps = false;
  std::size_t next = 0, nextTurn = 0;
  std::string log;
  ConnectivityStages stages() {
    std::function<long()> turnLoose;
    if (!turned.empty())
      turnLoose = [this] {
        log += "U ";
        return turned.at(nextTurn++);
      };
    std::function<void()> keep, restore;
    if (keeps) {
      keep = [this] { log += "K "; };
      restore = [this] { log += "B "; };
    }
    return {[this] { log += "P "; },
            [this](bool print) {
              log += print ? "A+ " : "A- ";
              const long scanned = parts.empty() ? 100 : parts.at(next);
              const long loose = results.at(next);
              const HeldCount held = looseCells.empty() ? HeldCount{scanned, loose, 10 * scanned, 10 * loose}
                                                        : HeldCount{scanned, loose, 1000, looseCells.at(next)};
              ++next;
              return held;
            },
            [this](int iteration) { log += "R" + std::to_string(iteration) + " "; },
            turnLoose,
            keep,
            restore};
  }
};

TEST(Connectivity, RoundsReportsAndImprovement) {
  struct Case {
    const char* name;
    int iterations;
    std::vector<long> results;
    const char* log;
    const char* printed;
  } cases[] = {
      {"nothing disconnected", 4, {0}, "P A+ ", "\nAnalyzing connectivity\n"},
      {"no iterations asked", 0, {5}, "P A+ ", "\nAnalyzing connectivity\n"},
      {"7 down to 3 in two rounds",
       2,
       {7, 5, 3},
       "P A+ R0 P A- R1 P A+ ",
       "\nAnalyzing connectivity\n\nImproving connectivity\n\nImproved connectivity by 58%\n"},
      {"all connected early ends the rounds",
       5,
       {7, 4, 0},
       "P A+ R0 P A- R1 P A- ",
       "\nAnalyzing connectivity\n\nImproving connectivity\n\nImproved connectivity by 100%\n"},
      {"no improvement, no improvement line",
       2,
       {3, 3, 4},
       "P A+ R0 P A- R1 P A+ ",
       "\nAnalyzing connectivity\n\nImproving connectivity\n\n"},
  };
  for (const auto& c : cases) {
    testing::TestRun t;
    t.run.settings.connectivity = true;
    t.run.settings.connectivityIterations = c.iterations;
    ScriptedConnectivity s;
    s.results = c.results;
    improveConnectivity(t.run.settings, t.run.out, s.stages());
    EXPECT_EQ(s.log, c.log) << c.name;
    EXPECT_EQ(t.out.text, c.printed) << c.name;
  }
  testing::TestRun off;
  ScriptedConnectivity s;
  s.results = {1};
  improveConnectivity(off.run.settings, off.run.out, s.stages());
  EXPECT_EQ(s.log, "");
  EXPECT_EQ(off.out.text, "");
}

TEST(Connectivity, SnotTurnsLooseVoxelsAndRepairsInCyclesWhileTheRoundsTurnSomething) {
  struct Case {
    const char* name;
    int iterations;
    std::vector<long> results, turned;
    const char* log;
  } cases[] = {
      {"rounds until one turns nothing, the repair, a cycle that turns nothing ends; the last analysis printed",
       1,
       {9, 4, 2, 2, 2},
       {5, 3, 0, 0},
       "P A+ U P A- U P A- U R0 P A- U A+ "},
      {"a cycle whose rounds turn something repairs again",
       1,
       {9, 8, 6, 5, 4, 4},
       {2, 0, 3, 0, 0},
       "P A+ U P A- U R0 P A- U P A- U R0 P A- U A+ "},
      {"the first cycle repairs even when its rounds turn nothing",
       2,
       {9, 7, 6, 6},
       {0, 0},
       "P A+ U R0 P A- R1 P A- U A+ "},
      {"nothing loose after a round: no repair and no second report", 2, {9, 0}, {5}, "P A+ U P A- "},
      {"nothing loose after the repair: no more cycles", 2, {9, 8, 0}, {1, 0}, "P A+ U P A- U R0 P A- "},
      {"nothing loose at first: no round", 2, {0}, {5}, "P A+ "},
      {"no iterations asked: no round either", 0, {9}, {5}, "P A+ "},
  };
  for (const auto& c : cases) {
    testing::TestRun t;
    t.run.settings.connectivity = true;
    t.run.settings.connectivityIterations = c.iterations;
    ScriptedConnectivity s;
    s.results = c.results;
    s.turned = c.turned;
    improveConnectivity(t.run.settings, t.run.out, s.stages());
    EXPECT_EQ(s.log, c.log) << c.name;
    EXPECT_EQ(s.next, c.results.size()) << c.name;
  }
  // rounds stop after kMaxTurnRounds in a cycle even while voxels still turn, and cycles after
  // kMaxRepairCycles
  testing::TestRun t;
  t.run.settings.connectivity = true;
  t.run.settings.connectivityIterations = 1;
  ScriptedConnectivity s;
  s.results.assign(static_cast<std::size_t>(kMaxRepairCycles * (kMaxTurnRounds + 1) + 2), 1);
  s.turned.assign(static_cast<std::size_t>(kMaxRepairCycles * kMaxTurnRounds + 1), 1);
  improveConnectivity(t.run.settings, t.run.out, s.stages());
  EXPECT_EQ(s.nextTurn, static_cast<std::size_t>(kMaxRepairCycles * kMaxTurnRounds));
  EXPECT_EQ(s.next, static_cast<std::size_t>(kMaxRepairCycles * (kMaxTurnRounds + 1) + 2));
}

TEST(Connectivity, TheRepairEndsInTheStateThatHeldBest) {
  // K keeps the model, B puts the kept one back; the shares held are compared, not the counts
  // loose (loose of the parts scanned, in turn)
  const std::string head = "\nAnalyzing connectivity\n\nImproving connectivity\n\n";
  const std::string kept = "\nKept the parts as they held best\n";
  struct Case {
    const char* name;
    std::vector<long> results, parts, looseCells;
    const char* log;
    std::string printed;
  } cases[] = {
      {"every round holds more: each is kept, none put back",
       {30, 20, 10},
       {100, 100, 100},
       {},
       "P A+ K R0 P A- K R1 P A+ K ",
       head + "Improved connectivity by 67%\n"},
      {"the rounds hold less than the model before them: it is put back and analysed again",
       {19, 40, 79, 19},
       {62, 100, 111, 62},
       {},
       "P A+ K R0 P A- R1 P A+ B P A+ ",
       head + kept},
      {"a round between holds best: the model ends as it was then",
       {19, 13, 16, 13},
       {62, 51, 55, 51},
       {},
       "P A+ K R0 P A- K R1 P A+ B P A+ ",
       head + kept + "Improved connectivity by 32%\n"},
      {"fewer loose parts of fewer parts can hold less",
       {10, 9, 8, 10},
       {100, 50, 50, 100},
       {},
       "P A+ K R0 P A- R1 P A+ B P A+ ",
       head + kept},
      // the cells held are what counts: parts split in the piece kept, or merged in a loose one,
      // raise the share of the parts alone
      {"a larger share of the parts on the same share of the cells: the model is put back",
       {50, 30, 20, 50},
       {100, 120, 100, 100},
       {500, 500, 500, 500},
       "P A+ K R0 P A- R1 P A+ B P A+ ",
       head + kept},
      {"a larger share of the cells on a smaller share of the parts is not kept either",
       {50, 60, 60, 50},
       {100, 100, 100, 100},
       {500, 400, 400, 500},
       "P A+ K R0 P A- R1 P A+ B P A+ ",
       head + kept},
      {"a round that holds more of both is kept, one after it of the same counts stays",
       {50, 40, 40},
       {100, 100, 100},
       {500, 400, 400},
       "P A+ K R0 P A- K R1 P A+ ",
       head + "Improved connectivity by 20%\n"},
      {"the same shares of more parts: the model is put back",
       {50, 40, 50, 40},
       {100, 100, 200, 100},
       {500, 400, 400, 400},
       "P A+ K R0 P A- K R1 P A+ B P A+ ",
       head + kept + "Improved connectivity by 20%\n"},
  };
  for (const auto& c : cases) {
    testing::TestRun t;
    t.run.settings.connectivity = true;
    t.run.settings.connectivityIterations = 2;
    ScriptedConnectivity s;
    s.keeps = true;
    s.results = c.results;
    s.parts = c.parts;
    s.looseCells = c.looseCells;
    improveConnectivity(t.run.settings, t.run.out, s.stages());
    EXPECT_EQ(s.log, c.log) << c.name;
    EXPECT_EQ(t.out.text, c.printed) << c.name;
  }
}

TEST(Cull, PassesAddUpAndOnlyARemovalIsReported) {
  struct Case {
    bool on;
    int passes;
    std::vector<long> results;
    int calls;
    const char* printed;
  } cases[] = {
      {true, 3, {2, 0, 1}, 3, "\nRemoved 3 aesthetically and structurally superfluous parts\n\n"},
      {true, 2, {0, 0}, 2, ""},
      {true, 0, {}, 0, ""},
      {false, 3, {5, 5, 5}, 0, ""},
  };
  for (const auto& c : cases) {
    testing::TestRun t;
    t.run.settings.cullVoid = c.on;
    t.run.settings.cullPasses = c.passes;
    int calls = 0;
    cullSuperfluous(t.run.settings, t.run.out, [&] { return c.results.at(static_cast<std::size_t>(calls++)); });
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(t.out.text, c.printed);
  }
}

// A small run after its placement passes: placeholders and one placed plate in the upward grid.
struct FinishRun {
  FinishRun() {
    Settings& s = d.run.settings;
    s.versionID = "2.3";
    s.neutralColor = 71;
    s.tempFileName = (dir.path() / "KelvaroWorking14.05.09.ldr").string();
    d.run.mi = {"3001", "3023", "3024", "3070b"};
    d.run.md.define("3001").type = PartType::brick;
    d.run.md.define("3023").type = PartType::plate;
    d.run.md.define("3023").x = 1;
    d.run.md.define("3023").y = 1;
    d.run.md.define("3023").z = 2;
    d.run.md.define("3023").a = true;  // a part the repair could lay
    d.run.md.define("3023").pa = plate1x2Cells();
    for (const char* number : {platePlaceholder, tilePlaceholder}) {
      PartDef& rec = d.run.md.define(number);
      rec.type = number == platePlaceholder ? PartType::plate : PartType::tile;
      rec.pa = Rotations(4, PointList{Pt{{0, 0, 0, 0}, 3}});  // its own cell
    }
  }

  // makes a placeholder in a cell of grid 5, as the fill passes do
  void placeholder(const char* number, int x, int y, int z, int color) {
    pointT& cell = d.run.point(5).cells(x, y, z);
    makePlaceholder(d.run.md, d.run.md.intern(number), cell, 5, x, y, z);
    cell.c = color;
  }

  void plate1x2(int x, int y, int z, int color) {
    const PartId id = d.run.md.find("3023");
    Placement placed{piID{id, d.run.md.count(id), x, y, z, 53, 5}, partInstance{}, color};
    placed.loc.x = x;
    placed.loc.y = y;
    placed.loc.z = z;
    placed.loc.or_ = 53;
    d.run.md.placements(id).push_back(placed);
    for (int dz = 0; dz < 2; ++dz) {
      pointT& cell = d.run.point(5).cells(x, y, z + dz);
      cell.s = cellSolid;
      cell.p = d.run.md.find("3023");
    }
    d.run.partsPlaced[1] += 1;  // the placer's report
  }

  // Four parts side by side and one on another; none holds another (the fixture's parts have no
  // studs), so a quarter of them hold together.
  void typicalModel() {
    placeholder(platePlaceholder, 0, 0, 0, 15);
    placeholder(platePlaceholder, 1, 0, 0, 15);
    placeholder(tilePlaceholder, 0, 1, 0, 4);
    plate1x2(2, 0, 2, 1);
  }

  // The typical model beside two stacks of five plates, each held together by its studs: two
  // pieces of five and four elements alone.
  void stackedModel() {
    PartDef& plate = d.run.md.define(platePlaceholder);
    plate.studs = Rotations(4, PointList{Pt{{0, 1, 0, 0}, 3}});
    plate.tubes = plate.pa;
    typicalModel();
    for (int y = 0; y < 5; ++y) {
      placeholder(platePlaceholder, 3, y, 0, 15);
      placeholder(platePlaceholder, 0, y, 3, 15);
    }
  }

  std::string file() {
    std::string text;
    readWholeFile(d.run.settings.tempFileName, text);
    return text;
  }

  std::string resultLine(const std::string& elements, const std::string& text) {
    return d.run.settings.tempFileName + " (8965429) " + elements + " (8965429) " + text + "\n";
  }

  testing::TempDir dir;
  DomainRun d;
};

class Finish : public ::testing::Test, protected FinishRun {};

const std::string kHeader = "0 // Model generated by Kelvaro 2.3 on Sat, Apr 04, 2026 at 14:05:09 UTC ";
const std::string kTypicalLoose = looseShareText({25, 1, LooseHint::repair});

TEST_F(Finish, WritesTheFileReportsAndEndsWithTheResultLine) {
  typicalModel();
  finishRun(d.run, d.placement);
  EXPECT_EQ(file(), kHeader +
                        "\n1 15 10.0 -8.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat"
                        "\n1 4 10.0 -16.0 10.0 1 0 0 0 1 0 0 0 1 3070b.dat"
                        "\n1 15 30.0 -8.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat"
                        "\n1 1 50.0 -8.0 50.0 1 0 0 0 1 0 0 0 1 3023.dat");
  EXPECT_EQ(d.out.text,
            "Placed 2 of part 3024 Plate 1x1\n"
            "Placed 1 of part 3070b Tile 1x1\n"
            "\nWriting file\n\n"
            "FINISHED\n" +
                resultLine("4", "Created a model with dimensions 3 x 0 2/3 x 4 studs using 4 elements in 3 shapes.$" +
                                    kTypicalLoose + "$Time elapsed: 0s"));
  EXPECT_FALSE(d.run.f);  // closed
}

TEST_F(Finish, BuildingStepsAndElapsedTime) {
  typicalModel();
  d.run.settings.instructions = true;
  d.run.settings.partsPerStep = 50;
  d.clock.advance(std::chrono::milliseconds(61500));
  finishRun(d.run, d.placement);
  const std::string S = "\n0 STEP";
  EXPECT_EQ(file(), kHeader + "\n1 15 10.0 -8.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat" + S +
                        "\n1 15 30.0 -8.0 10.0 1 0 0 0 1 0 0 0 1 3024.dat"
                        "\n1 1 50.0 -8.0 50.0 1 0 0 0 1 0 0 0 1 3023.dat"
                        "\n1 4 10.0 -16.0 10.0 1 0 0 0 1 0 0 0 1 3070b.dat" +
                        S + S + S + S + S + S + S);
  EXPECT_THAT(d.out.text, HasSubstr("studs using 4 elements in 3 shapes.$" + kTypicalLoose + "$Time elapsed: 1m2s\n"));
}

TEST_F(Finish, TheShapesAreThePartNumbersTheFileHolds) {
  typicalModel();
  // every plate placeholder covered by larger parts: the file holds no 3024
  for (Placement& placed : d.run.md.placements(d.run.md.find(platePlaceholder))) placed.loc.v = false;
  for (int x = 0; x < 2; ++x) {
    pointT& cell = d.run.point(5).cells(x, 0, 0);
    cell.p = d.run.md.find("3023");
    cell.i = 0;
  }
  // a brick placed and retired again, in brick mode: no shape of its own, and none taken away
  d.run.md.placements(d.run.md.find("3001"))
      .push_back(Placement{piID{d.run.md.find("3001"), 0, 5, 0, 5, 53, 5}, partInstance{}, 4});
  d.run.md.retire(d.run.md.find("3001"), 0);
  d.run.partsPlaced[1] += 1;
  d.run.settings.brickMode = true;
  finishRun(d.run, d.placement);
  EXPECT_THAT(d.out.text, ::testing::Not(HasSubstr("part 3024")));
  EXPECT_THAT(d.out.text, HasSubstr("Placed 1 of part 3070b Tile 1x1\n"));
  // 3023 and 3070b
  EXPECT_THAT(d.out.text, HasSubstr("using 2 elements in 2 shapes."));
  EXPECT_EQ(d.run.partsPlaced[1], 2);
}

TEST(FinishLoose, TheSentenceNamesWhatTheRunCanChange) {
  struct Case {
    const char* name;
    bool repair;
    int chunks;
    bool landscape, shellOnly;
    std::string want;     // after the summary, before the time
    bool noPart = false;  // the repair has no part wider than a stud to lay
  } cases[] = {
      {"the repair off", false, 1, false, false, "in 3 shapes.$" + kTypicalLoose},
      {"the repair on: only the chunks", true, 1, false, false,
       "in 3 shapes.$" + looseShareText({25, 1, LooseHint::chunks})},
      {"two chunks allowed", false, 2, false, false, "in 3 shapes.$" + looseShareText({50, 2, LooseHint::repair})},
      {"every part a chunk allowed: nothing said", false, 4, false, false, "in 3 shapes."},
      {"no chunks asked counts as one", false, 0, false, false, "in 3 shapes.$" + kTypicalLoose},
      // the elements alone are not written (pieces of four or fewer that nothing holds): of the two
      // stacks left, one is apart from the largest piece, half the landscape
      {"a landscape cannot be repaired", false, 1, true, false,
       "10 elements in 1 shape.$" + looseShareText({50, 1, LooseHint::none})},
      {"nor the outer wall alone", false, 1, false, true, "in 3 shapes.$" + looseShareText({25, 1, LooseHint::none})},
      {"the repair off with no part it could lay: only the chunks", false, 1, false, false,
       "in 3 shapes.$" + looseShareText({25, 1, LooseHint::chunks}), true},
  };
  for (const auto& c : cases) {
    FinishRun f;
    if (c.landscape) f.stackedModel();
    else f.typicalModel();
    Settings& s = f.d.run.settings;
    s.connectivity = c.repair;
    s.connectivityIterations = 0;
    s.connectivityChunks = c.chunks;
    s.landscape = c.landscape;
    s.shellOnly = c.shellOnly;
    if (c.noPart) f.d.run.md.define("3023").a = false;
    finishRun(f.d.run, f.d.placement);
    EXPECT_THAT(f.d.out.text, HasSubstr(c.want + "$Time elapsed")) << c.name;
  }
}

TEST_F(Finish, NoElementWrittenGivesTheFailureTextAndAHeaderOnlyFile) {
  finishRun(d.run, d.placement);
  EXPECT_EQ(file(), kHeader);
  EXPECT_EQ(d.out.text,
            "\nWriting file\n\nFINISHED\n" + resultLine("0", std::string(kGenerationFailedText) + "$Time elapsed: 0s"));
}

// the ratio, then the wall written: 4 studs wide (along z) and 2 plates tall
TEST_F(Finish, MosaicReturnsTheAspectRatioAndTheWallWritten) {
  typicalModel();
  d.run.settings.mosaic = true;
  d.run.mAspectRatio = 200.0 / 300.0;
  finishRun(d.run, d.placement);
  EXPECT_THAT(d.out.text, ::testing::EndsWith("FINISHED\n" + resultLine("4", "0.6666666666666666$4 x 2")));
}

TEST_F(Finish, AWorkingFileThatCannotBeCreatedEndsTheRunBeforeAnyResult) {
  typicalModel();
  d.run.settings.tempFileName = (dir.path() / "gone" / "KelvaroWorking14.05.09.ldr").string();
  try {
    finishRun(d.run, d.placement);
    ADD_FAILURE() << "the run went on";
  } catch (const FatalError& e) {
    EXPECT_EQ(e.status, 1);
    EXPECT_THAT(e.what(), HasSubstr("Could not create the working file in " + (dir.path() / "gone").string()));
  }
  EXPECT_THAT(d.out.text, ::testing::Not(HasSubstr("FINISHED")));
  EXPECT_THAT(d.out.text, ::testing::Not(HasSubstr("(8965429)")));
}

TEST_F(Finish, ANameTakenByAnotherFileGivesTheNextFreeNameInTheResultLine) {
  typicalModel();
  // another run's file and a folder in the way; neither is touched
  testing::writeText(d.run.settings.tempFileName, "another run's model");
  std::filesystem::create_directory(dir.path() / "KelvaroWorking14.05.09-1.ldr");
  finishRun(d.run, d.placement);
  const std::string own = (dir.path() / "KelvaroWorking14.05.09-2.ldr").string();
  EXPECT_THAT(d.out.text, ::testing::EndsWith("FINISHED\n" + own +
                                              " (8965429) 4 (8965429) Created a model with "
                                              "dimensions 3 x 0 2/3 x 4 studs using 4 elements in 3 shapes.$" +
                                              kTypicalLoose + "$Time elapsed: 0s\n"));
  std::string text;
  ASSERT_TRUE(readWholeFile(own, text));
  EXPECT_THAT(text, ::testing::StartsWith(kHeader));
  EXPECT_EQ(file(), "another run's model");
}

}  // namespace
}  // namespace kelvaro
