#include "engine/placement/connectivity.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include <gtest/gtest.h>

#include "engine/placement/repair.h"
#include "engine/placement/snot.h"
#include "support/grid_fixture.h"

namespace kelvaro {
namespace {

using testing::FixtureOptions;
using testing::GridFixture;

std::vector<std::pair<std::string, int>> named(const RunState& run, const std::vector<piID>& ids) {
  std::vector<std::pair<std::string, int>> out;
  for (const piID& id : ids) out.emplace_back(run.md.name(id.p), id.i);
  return out;
}

// A one-cell part without tubes or studs standing on a placeholder: the placeholder's stud
// reaches it, but not the other way.
void capOnAPlaceholder(GridFixture& f) {
  PartId cap = f.addPart("cap", "other", 1, 1, 1, 'C');
  f.run.md.define(cap).pa = Rotations(4, PointList{Pt{{0, 0, 0, 0}, 3}});
  f.run.md.define(cap).studs = Rotations(4, PointList{});
  f.run.md.define(cap).tubes = Rotations(4, PointList{});
  f.cell(5, 3, 0, 3, '#');
  f.put(cap, 5, 3, 1, 3, 53);
}

TEST(BoxPointLists, ListCellsTubesAndStudsInFourTurns) {
  GridFixture f(6, 4, 6);
  ConnectivityState connectivity;
  PartId p = f.addPart("3020", "plate", 2, 1, 4, 'B');
  const PartDef& rec = f.run.md[p];
  ASSERT_EQ(rec.pa.size(), 4u);
  ASSERT_EQ(rec.pa[2].size(), 8u);
  EXPECT_EQ(rec.pa[0][1], (Pt{{0, 0, 1, 0}, 3}));  // mx outer, mz inner
  EXPECT_EQ(rec.pa[2][4], (Pt{{1, 0, 0, 0}, 3}));
  EXPECT_EQ(rec.pa[1][1], (Pt{{1, 0, 0, 0}, 3}));  // turned: (mz, my, mx)
  EXPECT_EQ(rec.pa[3][7], (Pt{{3, 0, 1, 0}, 3}));
  EXPECT_EQ(rec.tubes[0][5], (Pt{{1, 0, 1, 0}, 3}));
  EXPECT_EQ(rec.studs[1][5], (Pt{{1, 1, 1, 0}, 3}));
  const PartDef& plate = f.run.md[f.plate];
  EXPECT_EQ(plate.studs[0], (PointList{Pt{{0, 1, 0, 0}, 3}}));
  EXPECT_EQ(plate.tubes[0], (PointList{Pt{{0, 0, 0, 0}, 3}}));
}

TEST(ProcessConnectivity, LinksStackedPartsBothWays) {
  GridFixture f(6, 4, 6);
  ConnectivityState connectivity;
  f.cell(5, 3, 0, 3, '#');
  f.cell(5, 3, 1, 3, 'r');
  processConnectivity(f.run, f.run, connectivity);
  const piID lower = f.run.md.placements(f.plate)[0].anchor, upper = f.run.md.placements(f.plate)[1].anchor;
  EXPECT_EQ(named(f.run, linksOf(f.run, connectivity, lower)), (std::vector<std::pair<std::string, int>>{{"3024", 1}}));
  EXPECT_EQ(named(f.run, linksOf(f.run, connectivity, upper)), (std::vector<std::pair<std::string, int>>{{"3024", 0}}));
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, true), 0);
  EXPECT_EQ(f.out.text, "\n1 chunk\n100% connected \n0 parts disconnected\n\n");
}

TEST(ProcessConnectivity, ABracketHoldsThePlateOnItsVerticalPlate) {
  // a bracket standing in the upward grid takes two cells of the sideways grid it faces; the
  // studs of that vertical plate enter the plate laid on it there
  GridFixture f(10, 8, 10, FixtureOptions{.snot = true});
  ConnectivityState connectivity;
  const PartId bracket = f.addPart("41682", "SNOT bracket", 1, 1, 1, 'K');
  f.run.md.define(bracket).pa = Rotations(4, PointList{Pt{{0, 0, 0, 0}, 3}});
  const piID id = f.put(bracket, 5, 3, 4, 4, 51);
  const auto plate = bracketPlateCells(f.run, connectivity, id);
  ASSERT_TRUE(plate.has_value());
  EXPECT_EQ(plate->gridId, vsArr[4][0]);
  for (const auto& c : plate->cells) {
    pointT& cell = f.run.point(plate->gridId).cells(c[0], c[1], c[2]);
    cell.p = bracket;
    cell.i = id.i;
    cell.s = cellSolid;
  }
  const auto& c = plate->cells[1];
  f.cell(plate->gridId, c[0], c[1] + 1, c[2], '#');
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(named(f.run, linksOf(f.run, connectivity, id)), (std::vector<std::pair<std::string, int>>{{"3024", 0}}));
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, false), 0);
}

TEST(ProcessConnectivity, LinksNothingThroughVoidAirOrRetiredCells) {
  struct Case {
    const char* name;
    char middle;
    bool retire;
  } cases[] = {{"void", 'v', false}, {"air claimed", 'a', false}, {"retired occupant", '#', true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GridFixture f(6, 4, 6);
    ConnectivityState connectivity;
    f.cell(5, 3, 0, 3, '#');
    f.cell(5, 3, 1, 3, c.middle);
    if (c.middle != '#') f.run.point(5).cells(3, 1, 3).p = f.plate;  // an occupant left behind
    if (c.retire) f.run.md.placements(f.plate)[1].loc.v = false;
    processConnectivity(f.run, f.run, connectivity);
    EXPECT_TRUE(linksOf(f.run, connectivity, f.run.md.placements(f.plate)[0].anchor).empty());
  }
}

TEST(AnalyzeConnectivity, KeepsOnlyMutualLinks) {
  // the upper part has no tubes: the lower part's stud reaches it, but not the other way
  GridFixture f(6, 4, 6);
  ConnectivityState connectivity;
  capOnAPlaceholder(f);
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(linksOf(f.run, connectivity, f.run.md.placements(f.plate)[0].anchor).size(), 1u);
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, true), 1);
  EXPECT_EQ(f.out.text, "\n2 separate chunks\n50% connected \n1 parts disconnected\n\n");
  // two chunks of one: the one met first in priority order (the cap) is kept
  EXPECT_EQ(named(f.run, disconnectedParts(f.run, connectivity)),
            (std::vector<std::pair<std::string, int>>{{"3024", 0}}));
}

// Two stacks of two placeholders and one single placeholder: chunks of 2, 2 and 1.
void twoStacksAndOne(GridFixture& f) {
  f.cell(5, 1, 0, 1, '#');
  f.cell(5, 1, 1, 1, '#');
  f.cell(5, 3, 0, 3, '#');
  f.cell(5, 3, 1, 3, '#');
  f.cell(5, 5, 0, 5, '#');
}

TEST(AnalyzeConnectivity, KeepsTheLargestChunksFirstFoundFirst) {
  struct Case {
    int chunks;
    const char* report;
    std::vector<int> disconnected;  // instance indices of the placeholders
  } cases[] = {
      {1, "\n3 separate chunks\n40% connected \n3 parts disconnected\n\n", {2, 3, 4}},
      {2, "\n3 separate chunks\n80% connected \n1 parts disconnected\n\n", {4}},
      {5, "\n3 separate chunks\n100% connected \n0 parts disconnected\n\n", {}},
      {0, "\n3 separate chunks\n", {0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunks);
    GridFixture f(8, 4, 8);
    ConnectivityState connectivity;
    twoStacksAndOne(f);
    f.run.settings.connectivityChunks = c.chunks;
    processConnectivity(f.run, f.run, connectivity);
    EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, true), long(c.disconnected.size()));
    EXPECT_EQ(f.out.text, c.report);
    std::vector<int> got;
    for (const piID& id : disconnectedParts(f.run, connectivity)) got.push_back(id.i);
    EXPECT_EQ(got, c.disconnected);
  }
}

TEST(AnalyzeConnectivity, ReportsTheShareRoundedDown) {
  // a column of 133 placeholders and 67 single ones: 133 * 100 / 200 = 66
  GridFixture f(20, 60, 20);
  ConnectivityState connectivity;
  for (int my = 0; my < 133; ++my) f.cell(5, 1, my, 1, '#');
  for (int k = 0; k < 67; ++k) f.cell(5, 3 + k % 10, 0, 3 + k / 10, '#');
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, true), 67);
  EXPECT_EQ(f.out.text, "\n68 separate chunks\n66% connected \n67 parts disconnected\n\n");
}

TEST(AnalyzeConnectivity, PrintsOnlyTheChunkLineWithoutLiveParts) {
  GridFixture f(6, 4, 6);
  ConnectivityState connectivity;
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, true), 0);
  EXPECT_EQ(f.out.text, "\n0 separate chunks\n");
}

TEST(AnalyzeConnectivity, WalksChainsDepthFirstInLinkOrder) {
  // a 1x3 plate with a stack on each end and one in the middle: the chain lists each instance
  // when first reached, following the plate's links in stud order before the second branch
  GridFixture f(8, 6, 8);
  ConnectivityState connectivity;
  PartId bar = f.addPart("3623", "plate", 1, 1, 3, 'B');
  f.put(bar, 5, 2, 1, 1, 53);
  f.cell(5, 2, 2, 1, '#');      // 0, on the bar's first stud
  f.cell(5, 2, 3, 1, '#');      // 1, above 0
  f.cell(5, 2, 2, 3, '#');      // 2, on the bar's last stud
  f.cell(5, 2, 0, 2, '#');      // 3, under the bar's middle tube
  f.run.mi = {"3024", "3623"};  // placeholders first, so the walk starts at placeholder 0
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, false), 0);
  const ConnectivityState& st = connectivity;
  std::vector<std::pair<std::string, int>> chain;
  for (std::uint32_t n : st.chainMembers) {
    piID id = st.idOf(f.run, n);
    chain.emplace_back(f.run.md.name(id.p), id.i);
  }
  EXPECT_EQ(chain, (std::vector<std::pair<std::string, int>>{
                       {"3024", 0}, {"3024", 1}, {"3623", 0}, {"3024", 2}, {"3024", 3}}));
}

TEST(CountFinished, CountsAsTheScanAndTheAnalysisDo) {
  // one-way links, stacks and singles, a model of laid plates, with one chunk kept or more
  auto oneWay = [](GridFixture& f) {
    capOnAPlaceholder(f);
    twoStacksAndOne(f);
  };
  auto laid = [](GridFixture& f) {
    f.addPart("3020", "plate", 2, 1, 4, 'B');
    f.addPart("3023", "plate", 1, 1, 2, 'D');
    for (int my = 0; my < 6; ++my)  // a block with an overhang, and a column apart
      for (int mx = 1; mx <= 5; ++mx)
        for (int mz = 1; mz <= (my < 3 ? 2 : 5); ++mz) f.cell(5, mx, my, mz, '#');
    for (int my = 0; my < 4; ++my) f.cell(5, 7, my, 7, '#');
    f.layBoxes();
  };
  for (auto build : {std::function<void(GridFixture&)>(oneWay), std::function<void(GridFixture&)>(laid)})
    for (int chunks : {1, 2, 3}) {
      SCOPED_TRACE(chunks);
      GridFixture f(10, 8, 10);
      build(f);
      ConnectivityState scan, count;
      processConnectivity(f.run, f.run, scan);
      analyzeConnectivity(chunks, f.run.out, scan, false);
      const HeldCount held = countFinished(f.run, f.run, count, chunks, f.run.out);
      EXPECT_EQ(held, heldCount(f.run, scan));
      EXPECT_GT(held.pieces, 1);
      EXPECT_EQ(count.currentParts, scan.currentParts);
      auto sorted = [](std::vector<std::uint32_t> v) {
        std::sort(v.begin(), v.end());
        return v;
      };
      EXPECT_EQ(sorted(count.disconnected), sorted(scan.disconnected));
    }
}

TEST(PlacedModel, ASolidCubeIsOneChunk) {
  // ascending and descending layers lay their plates from opposite corners, so the joints of
  // one layer fall on whole plates of the next
  GridFixture f(8, 7, 8);
  ConnectivityState connectivity;
  f.addPart("3020", "plate", 2, 1, 4, 'B');
  f.addPart("3022", "plate", 2, 1, 2, 'C');
  f.addPart("3023", "plate", 1, 1, 2, 'D');
  for (int my = 0; my < 12; ++my)  // 5 x 5 studs, 12 plates high
    for (int mx = 1; mx <= 5; ++mx)
      for (int mz = 1; mz <= 5; ++mz) f.cell(5, mx, my, mz, '#');
  f.layBoxes();
  EXPECT_GE(f.run.md.count(f.run.md.find("3020")), 20);
  f.out.text.clear();
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, true), 0);
  EXPECT_EQ(f.out.text, "\n1 chunk\n100% connected \n0 parts disconnected\n\n");
}

TEST(Reconnect, RebuildsAFloatingPlateIntoTheModel) {
  // a 1x2 plate on the ground with a placeholder on its right stud; beside that placeholder a
  // 1x2 plate floats, touching the model only from the side
  GridFixture f(8, 4, 8);
  ConnectivityState connectivity;
  PartId bar = f.addPart("3623", "plate", 1, 1, 3, 'B');
  PartId two = f.addPart("3023", "plate", 1, 1, 2, 'D');
  f.put(two, 5, 1, 0, 1, 53);
  f.cell(5, 1, 1, 2, '#');
  f.put(two, 5, 1, 1, 3, 53);
  processConnectivity(f.run, f.run, connectivity);
  ASSERT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, false), 1);
  EXPECT_EQ(named(f.run, disconnectedParts(f.run, connectivity)),
            (std::vector<std::pair<std::string, int>>{{"3023", 1}}));

  reconnect(f.run, connectivity, f.placement, 0);
  // the floating plate is retired, its cells were freed and the 1x3 plate now bridges them
  EXPECT_FALSE(f.run.md.placements(two)[1].loc.v);
  EXPECT_EQ(f.occupants(5, 1, 2, 6), "......\n..BBB.\n");
  EXPECT_EQ(f.run.md.count(bar), 1);
  processConnectivity(f.run, f.run, connectivity);
  EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, false), 0);
  EXPECT_EQ(f.out.text, "");
}

TEST(Reconnect, ASnotSlopeOneCellDeepTakesAPlateAcrossTheTileOfEachStep) {
  // two steps of a slope one cell deep: a column of two plates and a tile on top, and beside the
  // tile the next step, a plate and a tile, which touches the first only from the side
  struct Case {
    bool snot;
    long looseAfter;
    const char* layer2;  // the occupants of layer 2 after the repair iteration
  } cases[] = {
      // the tile becomes a plate placeholder, and a 1x2 plate lies across it and the step's plate
      {true, 0, ".....\n.....\n...D.\n...D.\n"},
      // studs up keeps its tiles: the step stays loose
      {false, 2, ".....\n.....\n...t.\n...#.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.snot ? "SNOT" : "studs up");
    GridFixture f(8, 4, 8, FixtureOptions{.snot = c.snot});
    ConnectivityState connectivity;
    f.addPart("3023", "plate", 1, 1, 2, 'D');
    for (const auto& [mx, my, ch] : {std::tuple{2, 0, '#'}, {2, 1, '#'}, {2, 2, 't'}, {3, 2, '#'}, {3, 3, 't'}})
      f.cell(5, mx, my, 3, ch);
    processConnectivity(f.run, f.run, connectivity);
    ASSERT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, false), 2);
    reconnect(f.run, connectivity, f.placement, 0);
    processConnectivity(f.run, f.run, connectivity);
    EXPECT_EQ(analyzeConnectivity(f.run.settings, f.run.out, connectivity, false), c.looseAfter);
    EXPECT_EQ(f.occupants(5, 2, 4, 5), c.layer2);
  }
}

TEST(BreakPartAdjacents, BreaksTheInstanceAndItsNeighboursOnce) {
  GridFixture f(8, 4, 8);
  ConnectivityState connectivity;
  PartId two = f.addPart("3023", "plate", 1, 1, 2, 'D');
  PartId tileBar = f.addPart("63864", "tile", 1, 1, 3, 'T');
  f.run.md.define(tileBar).pa = {PointList{Pt{{0, 0, 0, 0}, 3}, Pt{{0, 0, 1, 0}, 3}, Pt{{0, 0, 2, 0}, 3}}};
  f.run.md.define(tileBar).pa.resize(4, f.run.md[tileBar].pa[0]);
  const piID inst = f.put(two, 5, 2, 1, 2, 53);
  f.put(two, 5, 3, 1, 2, 53);      // touches both cells of inst from the side
  f.put(tileBar, 5, 2, 2, 1, 51);  // lies on top of inst
  f.cell(5, 2, 1, 4, '#');         // a placeholder neighbour is never broken
  auto anchors = breakPartAdjacents(f.run, f.run, connectivity, inst);
  EXPECT_EQ(anchors, (std::vector<std::array<int, 4>>{{2, 1, 2, 4}, {2, 1, 3, 4}}));
  EXPECT_EQ(f.occupants(5, 1, 4, 6), "......\n......\n..###.\n..##..\n");
  EXPECT_EQ(f.occupants(5, 2, 3, 6), "......\n......\n.ttt..\n");
  EXPECT_EQ(f.liveCount(two), 0);
  EXPECT_EQ(f.liveCount(tileBar), 0);
  EXPECT_EQ(f.run.md.count(f.plate), 1 + 4);
  EXPECT_EQ(f.run.md.count(f.tile), 3);
}

}  // namespace
}  // namespace kelvaro
