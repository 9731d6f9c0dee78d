// The memory a run needs, estimated before its grids: the drivers read from the mesh, the domain
// and the settings, the placeholder list the estimate follows, the repair's rebuilt placeholders,
// the printed recommendation and the decision.
#include "engine/run/memory_need.h"

#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/run/completion.h"
#include "engine/run/run.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"
#include "engine/voxel/point_in_mesh.h"
#include "support/solid_fixture.h"
#include "support/testing.h"

namespace kelvaro {
namespace {

constexpr std::uint64_t GB = 1000000000;

using solidtest::box;
using testing::TestRun;

TEST(MemoryNeed, ThePlacementListIsEstimatedAsMakePlaceholderGrowsIt) {
  // the capacity the estimate takes is the one the placeholder's own list has, across the small
  // blocks and the doubling huge-page blocks
  TestRun fx;
  const PartId plate = placeholderIds(fx.run.md).plate;
  pointT cell;
  std::size_t made = 0;
  for (std::size_t n : {1u, 4096u, 4097u, 8192u, 8193u, 40000u, 233016u, 233017u, 600000u}) {
    while (made < n) {
      makePlaceholder(fx.run.md, plate, cell, 5, 1, 1, 1);
      ++made;
    }
    EXPECT_EQ(placementListCapacity(n), fx.run.md.placements(plate).capacity()) << n;
  }
  EXPECT_EQ(placementListCapacity(0), 0u);
}

// a run of the given domain (studs) on one box of model units equal to studs
struct BoxRun {
  TestRun fx;
  BoxRun(int domx, int domy, int domz, vertex lo, vertex hi) {
    RunState& run = fx.run;
    run.domx = domx;
    run.domy = domy;
    run.domz = domz;
    std::vector<std::vector<face>> objects(1);
    box(objects[0], lo, hi);
    solidtest::perturb(objects);
    run.faces = std::move(objects);
    run.objs = 1;
  }
};

TEST(MemoryDrivers, CountTheCellsInsideTheModelItsSurfaceAndTheGrids) {
  // Grid 5's cell (x, y, z) has its point at (x + 0.5, y / 2.5 + 0.4, z + 0.5): a box of
  // [10.2, 30.2] x [5.1, 15.1] x [10.3, 40.3] holds 20 x 25 x 30 of them. The small domain is
  // counted cell by cell, the large one on a subset of its cells.
  struct Case {
    const char* name;
    int domx, domy, domz;
    vertex lo, hi;
    double inside, tolerance;
  } cases[] = {
      {"every cell", 40, 20, 45, {10.2, 5.1, 10.3}, {30.2, 15.1, 40.3}, 20 * 25 * 30, 0.001},
      {"a subset", 240, 120, 240, {20.2, 10.1, 30.3}, {220.2, 90.1, 200.3}, 200.0 * 200 * 170, 0.03},
  };
  for (const auto& c : cases) {
    BoxRun b(c.domx, c.domy, c.domz, c.lo, c.hi);
    const MemoryDrivers d = memoryDrivers(b.fx.run);
    EXPECT_NEAR(d.insideCells, c.inside, c.inside * c.tolerance) << c.name;
    const double dx = c.hi.x - c.lo.x, dy = c.hi.y - c.lo.y, dz = c.hi.z - c.lo.z;
    EXPECT_NEAR(d.surface, 2 * (dx * dy + dy * dz + dz * dx), 1e-3) << c.name;
    EXPECT_NEAR(d.enclosedCells, 2.5 * dx * dy * dz, 1e-3) << c.name;
    EXPECT_EQ(d.faces, 12u) << c.name;
    EXPECT_EQ(d.gridBytes, gridBytes(b.fx.run.settings, b.fx.run)) << c.name;
    EXPECT_EQ(d.upwardCells, std::uint64_t(c.domx + to) * (platesFor(c.domy) + to) * (c.domz + to)) << c.name;
    EXPECT_EQ(d.gridCells, d.upwardCells) << c.name;
  }
  // the small domain's count is the inside test's own answer for every cell
  BoxRun small(40, 20, 45, {10.2, 5.1, 10.3}, {30.2, 15.1, 40.3});
  PointInMesh pim;
  long inside = 0;
  for (int x = 0; x < 40; ++x)
    for (int y = 0; y < platesFor(20); ++y)
      for (int z = 0; z < 45; ++z)
        if (polyAnalyze(small.fx.run, pim, *getAbsoluteCoordinates(small.fx.run, 5, x, y, z))) ++inside;
  EXPECT_EQ(memoryDrivers(small.fx.run).insideCells, static_cast<double>(inside));
  // SNOT adds the four sideways grids, upside down the downward one
  BoxRun snot(40, 20, 45, {10.2, 5.1, 10.3}, {30.2, 15.1, 40.3});
  snot.fx.run.settings.doSNOT = true;
  const std::uint64_t across = std::uint64_t(40 + to) * (platesFor(45) + to) * (20 + to);
  const std::uint64_t deep = std::uint64_t(45 + to) * (platesFor(40) + to) * (20 + to);
  const MemoryDrivers sideways = memoryDrivers(snot.fx.run);
  EXPECT_EQ(sideways.gridCells, sideways.upwardCells + 2 * (across + deep));
  snot.fx.run.settings.doUpsideDown = true;
  EXPECT_EQ(memoryDrivers(snot.fx.run).gridCells, 2 * sideways.upwardCells + 2 * (across + deep));
}

TEST(MemoryNeed, CountsThePlaceholdersOfTheModelBesideTheGrids) {
  // the same domain with a model inside it needs its grids and at least a placement per inside
  // cell more; the address space is never less than the physical memory
  BoxRun empty(120, 60, 120, {0, 0, 0}, {0, 0, 0});
  empty.fx.run.faces.clear();
  BoxRun full(120, 60, 120, {5.2, 5.1, 5.3}, {115.2, 55.1, 115.3});
  const MemoryDrivers e = memoryDrivers(empty.fx.run), f = memoryDrivers(full.fx.run);
  const MemoryNeed ne = memoryNeed(e), nf = memoryNeed(f);
  EXPECT_GT(ne.resident, e.gridBytes);
  EXPECT_GE(nf.resident, ne.resident + static_cast<std::uint64_t>(f.insideCells) * sizeof(Placement));
  EXPECT_GE(ne.address, ne.resident);
  EXPECT_GE(nf.address, nf.resident);
  // a KVVS model's voxels stand for the inside cells
  MemoryDrivers kvvs = e;
  kvvs.insideCells = f.insideCells;
  EXPECT_GE(memoryNeed(kvvs).resident, ne.resident + static_cast<std::uint64_t>(f.insideCells) * sizeof(Placement));
}

TEST(MemoryDrivers, CountTheRepairsIterationsFromTheSettings) {
  // the repair runs its iterations once, or in each cycle of a SNOT sculpture's rounds that turn
  // loose voxels; a landscape turns none, and a run without the repair rebuilds nothing
  struct Case {
    const char* name;
    bool connectivity;
    int iterations;
    bool snot, landscape, mosaic, kvvs;
    int repairIterations;
    bool turnsLoose, sculpture;
  } cases[] = {
      {"studs up", true, 4, false, false, false, false, 4, false, true},
      {"SNOT", true, 4, true, false, false, false, 4 * kMaxRepairCycles, true, true},
      {"SNOT, one iteration", true, 1, true, false, false, false, kMaxRepairCycles, true, true},
      {"no connectivity", false, 4, true, false, false, false, 0, false, true},
      {"no iterations", true, 0, true, false, false, false, 0, false, true},
      {"a SNOT landscape", true, 4, true, true, false, false, 4, false, false},
      {"a mosaic", true, 4, false, false, true, false, 4, false, false},
      {"a voxel file", true, 4, true, false, false, true, 4 * kMaxRepairCycles, true, false},
  };
  for (const auto& c : cases) {
    BoxRun b(40, 20, 45, {10.2, 5.1, 10.3}, {30.2, 15.1, 40.3});
    Settings& s = b.fx.run.settings;
    s.connectivity = c.connectivity;
    s.connectivityIterations = c.iterations;
    s.doSNOT = c.snot;
    s.landscape = c.landscape;
    s.mosaic = c.mosaic;
    s.doKVVS = c.kvvs;
    const MemoryDrivers d = memoryDrivers(b.fx.run);
    EXPECT_EQ(d.repairIterations, c.repairIterations) << c.name;
    EXPECT_EQ(d.turnsLoose, c.turnsLoose) << c.name;
    EXPECT_EQ(d.sculpture, c.sculpture) << c.name;
  }
}

TEST(MemoryNeed, CountsThePlaceholdersTheRepairRebuilds) {
  // Every repair iteration rebuilds loose parts from placeholders appended to the list, so the
  // need grows with the iterations. A sculpture of a mesh with inner surfaces built on both sides
  // (its faces enclose much more than the inside test finds) can have a whole region loose that
  // each iteration rebuilds: at least a placement per square stud of surface each time, more
  // than a closed mesh, and more than a landscape or mosaic of the same drivers. The drivers are
  // those of a large thin shell, whose list the repair's placeholders take past doublings.
  MemoryDrivers closed;
  closed.gridBytes = 4 * GB;
  closed.gridCells = 200000000;
  closed.upwardCells = 40000000;
  closed.insideCells = closed.enclosedCells = 1000000;
  closed.surface = 500000;
  closed.faces = 10000;
  closed.sculpture = true;
  MemoryDrivers open = closed;
  open.enclosedCells = 3 * open.insideCells;
  MemoryDrivers landscape = open;
  landscape.sculpture = false;
  auto need = [](MemoryDrivers d, bool snot, int iterations) {
    d.snot = snot;
    d.turnsLoose = snot && iterations > 0;
    d.repairIterations = iterations;
    return memoryNeed(d).resident;
  };
  for (bool snot : {false, true}) {
    const char* mode = snot ? "SNOT" : "studs up";
    EXPECT_GT(need(closed, snot, 16), need(closed, snot, 0)) << mode;
    EXPECT_GT(need(open, snot, 4), need(open, snot, 0)) << mode;
    EXPECT_GT(need(open, snot, 16), need(open, snot, 4)) << mode;
    EXPECT_GE(need(open, snot, 16) - need(open, snot, 0),
              static_cast<std::uint64_t>(16 * open.surface) * sizeof(Placement))
        << mode;
    EXPECT_GT(need(open, snot, 16), need(closed, snot, 16)) << mode;
    EXPECT_LT(need(landscape, snot, 16), need(open, snot, 16)) << mode;
  }
  // the address space holds the list's blocks too
  open.snot = open.turnsLoose = true;
  open.repairIterations = 16;
  EXPECT_GE(memoryNeed(open).address, memoryNeed(open).resident);
}

TEST(MemoryRecommendation, PrintsTheWholeRunInWholeGigabytesRoundedUp) {
  struct Case {
    std::uint64_t need, held;
    const char* line;
  } cases[] = {
      {GB / 10, GB / 100, "Approx. 1GB RAM recommended\n\n"},
      {2 * GB - GB / 10, GB / 10, "Approx. 2GB RAM recommended\n\n"},
      {2 * GB - GB / 10, GB / 10 + 1, "Approx. 3GB RAM recommended\n\n"},
      {36 * GB + 1, 0, "Approx. 37GB RAM recommended\n\n"},
  };
  for (const auto& c : cases) {
    MemoryRoom room;
    room.resident = c.held;
    EXPECT_EQ(memoryRecommendation({c.need, c.need}, room), c.line) << c.need;
  }
}

TEST(MemoryRefusal, RefusesARunWhoseNeedDoesNotFitAndLetsThroughOneThatDoes) {
  TestRun fx;
  fx.run.domx = 100;
  fx.run.domy = 80;
  fx.run.domz = 60;
  const MemoryNeed need{3 * GB, 4 * GB};
  struct Case {
    const char* name;
    MemoryRoom room;
    std::string message;
  } cases[] = {
      {"room under the limit", {32 * GB, 5 * GB, GB, GB / 2}, ""},
      {"just enough under the limit", {32 * GB, 5 * GB, GB - 1, GB / 2}, ""},
      {"a byte short of the limit",
       {32 * GB, 5 * GB, GB + 1, GB / 2},
       "A run on a domain of 100 x 80 x 60 studs needs 4 GB of memory, but this computer has 32 GB of physical "
       "memory and the process's address-space limit of 5 GB leaves 4 GB."},
      {"a small machine",
       {3 * GB, 0, GB, GB / 2},
       "A run on a domain of 100 x 80 x 60 studs needs 3 GB of memory, but this computer has 3 GB of physical "
       "memory and no address-space limit."},
      {"a machine that holds it", {4 * GB, 0, GB, GB / 2}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(memoryRefusal(fx.run, need, c.room), c.message) << c.name;
}

// Drivers that are not finite or beyond every machine (faces too large to measure) give a need
// no machine holds, at once: no loop runs on them, and the refusal follows.
TEST(MemoryRefusal, DriversBeyondEveryMachineAreRefused) {
  TestRun fx;
  fx.run.domx = fx.run.domy = fx.run.domz = 40;
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  for (double surface : {inf, nan, 1e30}) {
    MemoryDrivers d;
    d.surface = surface;
    d.insideCells = surface;
    d.enclosedCells = surface;
    d.repairIterations = 4;
    const MemoryNeed need = memoryNeed(d);
    EXPECT_EQ(need.resident, std::uint64_t{1} << 62) << surface;
    EXPECT_THAT(memoryRefusal(fx.run, need, {32 * GB, 0, GB, GB / 2}),
                ::testing::StartsWith("A run on a domain of 40 x 40 x 40 studs needs 4.6116860184e+09 GB of memory"))
        << surface;
  }
  EXPECT_EQ(placementListCapacity(std::numeric_limits<std::uint64_t>::max()),
            std::numeric_limits<std::uint64_t>::max());
}

}  // namespace
}  // namespace kelvaro
