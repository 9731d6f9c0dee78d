#include "engine/run/memory_need.h"

#include <algorithm>
#include <cmath>

#include "engine/base/format.h"
#include "engine/base/grid_memory.h"
#include "engine/run/completion.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/point_in_mesh.h"

namespace kelvaro {

namespace {

std::uint64_t cells(int n0, int n1, int n2) {
  return n0 > 0 && n1 > 0 && n2 > 0 ? std::uint64_t(n0) * std::uint64_t(n1) * std::uint64_t(n2) : 0;
}

// ---- the model's terms ------------------------------------------------------------------------
// Measured with the peak resident set and peak virtual size of whole runs of sculptures from 30
// to 300 studs, studs up, SNOT and upside down, hollow and solid, against these drivers
// (bench/memory_need_bench.cpp measures them the same way). Each is an upper reach: the need
// stays at or above every run measured.

// Plate placeholders made while voxelising: one per inside cell, and per square stud of surface
// the surface cells outside (fewer with SNOT, where the sideways grids share them out). A mesh
// that encloses much more than its inside test finds (overlapping or open pieces) has its inner
// surfaces built on both sides.
constexpr double kSurfacePlaceholdersStudsUp = 1.5, kSurfacePlaceholdersSnot = 1.1;
constexpr double kSurfacePlaceholdersTwoSidedStudsUp = 2.6, kSurfacePlaceholdersTwoSidedSnot = 2.4;
// (a mesh is taken for one whose enclosed cells are more than this many times its inside cells)
constexpr double kTwoSidedEnclosure = 1.1;
// Tile placeholders, a list of their own, made over the exposed plate placeholders while placing,
// per square stud of surface (with SNOT on the sideways grids' surfaces too).
constexpr double kTilePlaceholdersStudsUp = 0.6, kTilePlaceholdersSnot = 1.6;
// The connectivity repair breaks every loose part and the parts beside it into placeholders and
// places parts there again, on each of its iterations; every placeholder it makes is appended to
// the list, which keeps the ones it retires. Per square stud of surface and iteration the
// placeholders it makes on a closed mesh, and on a sculpture of a mesh with inner surfaces built
// on both sides, whose loose parts can be a whole region that every iteration rebuilds as it was.
constexpr double kRebuiltPerIterationStudsUp = 0.04, kRebuiltPerIterationSnot = 0.03;
constexpr double kRebuiltTwoSidedPerIterationStudsUp = 1.42, kRebuiltTwoSidedPerIterationSnot = 2.2;
// A SNOT repair also turns the voxels of loose parts to another grid, in rounds, per square stud
// of surface over the whole repair.
constexpr double kTurnedPerSurfaceStud = 0.25, kTurnedTwoSidedPerSurfaceStud = 18;
// The share a placeholder count may lie above the estimate. A list that passes a doubling holds
// its old block and the new one at once, so a list is taken as large as the capacity it reaches
// with this many more.
constexpr double kPlaceholderMargin = 0.04;

// The inside test's index of the mesh while it is voxelised, per face.
constexpr double kMeshIndexPerFace = 250;
// Hollowing marks every upward cell (a byte) and lists the hollowed ones (three ints each, in a
// list that doubles): at most every inside cell.
constexpr double kHollowMarkPerCell = 1, kHollowListPerInsideCell = 24;
// While placing and finishing: the placers' tables of the cells (bits of marks and near cells
// per grid), per cell of the orientation grids in use, and the parts with their links and
// lines, per square stud of surface.
constexpr double kPlacerTablesPerCell = 1.0;
constexpr double kPartsPerSurfaceStudUp = 700, kPartsPerSurfaceStudSnot = 530;
// While repairing: the parts placed again beside the rebuilt placeholders (their placements in
// lists that double), per placeholder rebuilt, and the connectivity scan's numbering of every
// placement made so far, retired ones too (links, live marks, loose marks), per placement.
constexpr double kRebuiltPartsPerPlaceholder = 40, kScanPerPlacement = 10;
// The repair keeps the state that held best: every cell that is not empty (each was a
// placeholder's first, 16 bytes, in a list that doubles) and a live mark per placement.
constexpr double kKeptPerPlaceholder = 32, kKeptPerPlacement = 0.125;
// What every run adds after the check whatever its size (the availability data, the working
// file's buffer), a SNOT run's sideways passes besides, and a SNOT run in colours the more loose
// parts its colour boundaries leave, rebuilt on every layer.
constexpr double kFixedBytes = 5.1e6, kFixedSnotBytes = 6.1e6, kFixedColouredSnotBytes = 6e6;
// The list's earlier blocks come from the heap's top while they fit in it and stay in memory
// once given back (the heap is not trimmed below 128 MiB): a share of the list, up to a bound.
constexpr double kHeapRetainedShare = 0.8, kHeapRetainedMaxBytes = 52e6;
// The heap grows in steps of 64 MiB of address space (useHugePageHeap).
constexpr double kHeapStepBytes = 64.0 * (1 << 20);

// samples of the inside test for the inside cells of a large domain
constexpr double kInsideSamples = 1 << 16;

// Placements beyond this many (some 50 PB) are past any machine: their lists are not sized.
constexpr std::uint64_t kMaxCountedPlacements = std::uint64_t{1} << 50;

// bytes, rounded up, as a whole number; a need beyond 2^62 bytes (or not a number, from faces too
// large to measure) is 2^62, which no machine holds and which leaves room to add what the
// process holds already
std::uint64_t wholeBytes(double bytes) {
  constexpr std::uint64_t most = std::uint64_t{1} << 62;
  if (!(bytes < static_cast<double>(most))) return most;
  return static_cast<std::uint64_t>(std::ceil(std::max(0.0, bytes)));
}

// the signed volume of the tetrahedron from the origin to the face
double faceVolume(const face& f) {
  const double det = f.a.x * (f.b.y * f.c.z - f.b.z * f.c.y) - f.a.y * (f.b.x * f.c.z - f.b.z * f.c.x) +
                     f.a.z * (f.b.x * f.c.y - f.b.y * f.c.x);
  return det / 6;
}

double faceArea(const face& f) {
  const double ux = f.b.x - f.a.x, uy = f.b.y - f.a.y, uz = f.b.z - f.a.z;
  const double vx = f.c.x - f.a.x, vy = f.c.y - f.a.y, vz = f.c.z - f.a.z;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

std::uint64_t cellsOf(int n0, int n1, int n2) {
  return n0 > 0 && n1 > 0 && n2 > 0 ? std::uint64_t(n0) * std::uint64_t(n1) * std::uint64_t(n2) : 0;
}

// The cells of the upward grid whose point lies inside the mesh, counted on every `stride`-th
// cell on each axis (a stride of 2.5 times as many plates as studs up) and scaled to all.
double insideCellsOf(const RunState& run) {
  if (run.faces.empty() || run.settings.landscape) return 0;
  const int lx = run.domx, ly = platesFor(run.domy), lz = run.domz;
  const double studs = static_cast<double>(lx) * run.domy * lz;
  const double across = studs > kInsideSamples ? std::cbrt(studs / kInsideSamples) : 1;
  const int sx = std::max(1, static_cast<int>(std::lround(across)));
  const int sy = across > 1 ? std::max(1, static_cast<int>(std::lround(2.5 * across))) : 1;
  const int sz = sx;
  PointInMesh pim;
  long inside = 0;
  for (int mz = sz / 2; mz < lz; mz += sz)
    for (int mx = sx / 2; mx < lx; mx += sx)
      for (int my = sy / 2; my < ly; my += sy)
        if (polyAnalyze(run, pim, *getAbsoluteCoordinates(run, 5, mx, my, mz))) ++inside;
  return static_cast<double>(inside) * sx * sy * sz;
}

// A landscape's terrain is a height map: the fills make every cell of a column a placeholder
// from the grid's floor up to the surface. The cells under each face's shadow on the ground.
double terrainCellsOf(const RunState& run) {
  const double us = run.univScale;
  double volume = 0;  // cubic studs
  for (const auto& object : run.faces)
    for (const face& f : object) {
      const double ux = f.b.x - f.a.x, uz = f.b.z - f.a.z, vx = f.c.x - f.a.x, vz = f.c.z - f.a.z;
      const double shadow = 0.5 * std::fabs(uz * vx - ux * vz) * us * us;
      const double height = ((f.a.y + f.b.y + f.c.y) / 3 + run.studOffsetJ) * us;
      volume += shadow * std::max(0.0, height);
    }
  return 2.5 * volume;
}

}  // namespace

std::uint64_t placementListCapacity(std::uint64_t n) {
  // makePlaceholder starts a list at 4096 and doubles it; reserveLarge rounds a block of 256 KiB
  // or more up to whole 2 MiB pages less the allocator's header
  constexpr std::uint64_t size = sizeof(Placement), header = 64;
  // a list beyond every machine's memory is as large as it is: the doubling below would overflow
  if (n > kMaxCountedPlacements) return n;
  std::uint64_t capacity = 0;
  while (capacity < n) {
    const std::uint64_t want = std::max<std::uint64_t>(4096, 2 * capacity);
    if (want * size < kHugePage / 8) {
      capacity = want;
    } else {
      const std::uint64_t blocks = (want * size + header + kHugePage - 1) / kHugePage;
      capacity = (blocks * kHugePage - header) / size;
    }
  }
  return capacity;
}

std::uint64_t gridBytes(const Settings& s, const DomainAndGrids& domain) {
  const int X = domain.domx + to, Y = domain.domy + to, Z = domain.domz + to;
  const int PX = platesFor(domain.domx) + to, PY = platesFor(domain.domy) + to, PZ = platesFor(domain.domz) + to;
  const std::uint64_t up = cells(X, PY, Z), across = cells(X, PZ, Y), deep = cells(Z, PX, Y);
  std::uint64_t bytes = up * (sizeof(pointvT) + sizeof(pointT));
  if (s.landscape) bytes += cells(X + 4, PY + 4, Z + 4) * sizeof(std::uint16_t) + up;  // materials, studs
  if (s.doSNOT) {
    bytes += 2 * (across + deep) * sizeof(pointT);
    if (s.landscape) bytes += 2 * (across + deep);
    if (s.doUpsideDown) bytes += up * sizeof(pointT);
  }
  return bytes;
}

MemoryDrivers memoryDrivers(const RunState& run) {
  const Settings& s = run.settings;
  MemoryDrivers d;
  d.gridBytes = gridBytes(run.settings, run);
  const int X = run.domx + to, Y = run.domy + to, Z = run.domz + to;
  const int PX = platesFor(run.domx) + to, PY = platesFor(run.domy) + to, PZ = platesFor(run.domz) + to;
  d.upwardCells = cellsOf(X, PY, Z);
  d.gridCells = d.upwardCells;
  if (s.doSNOT) {
    d.gridCells += 2 * (cellsOf(X, PZ, Y) + cellsOf(Z, PX, Y));
    if (s.doUpsideDown) d.gridCells += d.upwardCells;
  }
  d.snot = s.doSNOT;
  d.coloured = run.colorsFromModel || run.colorsFromMTL;
  // a landscape is always hollowed under its surface
  d.hollow = s.doVoid || s.landscape;
  d.sculpture = !s.landscape && !s.mosaic && !s.doKVVS;
  // the repair iterations, run once, or in every cycle of a SNOT sculpture's rounds that turn
  // loose voxels (a landscape turns none)
  const bool repairs = s.connectivity && s.connectivityIterations > 0;
  d.turnsLoose = repairs && s.doSNOT && !s.landscape;
  if (repairs) d.repairIterations = s.connectivityIterations * (d.turnsLoose ? kMaxRepairCycles : 1);
  // the enclosed volume of each object, whichever way its faces turn; 2.5 cells to a cubic stud
  double area = 0, enclosed = 0;
  for (const auto& object : run.faces) {
    d.faces += object.size();
    double volume = 0;
    for (const face& f : object) {
      area += faceArea(f);
      volume += faceVolume(f);
    }
    enclosed += std::fabs(volume);
  }
  const double us = run.univScale;
  d.surface = area * us * us;
  d.enclosedCells = 2.5 * enclosed * us * us * us;
  d.insideCells = s.landscape ? terrainCellsOf(run) : insideCellsOf(run);
  return d;
}

MemoryNeed memoryNeed(const MemoryDrivers& d) {
  constexpr double placement = sizeof(Placement);
  const bool twoSided = d.enclosedCells > kTwoSidedEnclosure * d.insideCells;
  const bool rebuildsRegions = twoSided && d.sculpture;
  // the placeholders of the two lists: plates after voxelising, tiles after placing, and the
  // plates the repair adds
  const double surfacePlaceholders =
      twoSided ? (d.snot ? kSurfacePlaceholdersTwoSidedSnot : kSurfacePlaceholdersTwoSidedStudsUp)
               : (d.snot ? kSurfacePlaceholdersSnot : kSurfacePlaceholdersStudsUp);
  const double plates = d.insideCells + surfacePlaceholders * d.surface;
  const double tiles = (d.snot ? kTilePlaceholdersSnot : kTilePlaceholdersStudsUp) * d.surface;
  double rebuilt = 0;
  if (d.repairIterations > 0) {
    const double perIteration = rebuildsRegions
                                    ? (d.snot ? kRebuiltTwoSidedPerIterationSnot : kRebuiltTwoSidedPerIterationStudsUp)
                                    : (d.snot ? kRebuiltPerIterationSnot : kRebuiltPerIterationStudsUp);
    const double turned = d.turnsLoose ? (rebuildsRegions ? kTurnedTwoSidedPerSurfaceStud : kTurnedPerSurfaceStud) : 0;
    rebuilt = (d.repairIterations * perIteration + turned) * d.surface;
  }
  const double margin = 1 + kPlaceholderMargin;
  auto capacity = [&](double n) {
    // a count too large to convert (or not a number) is taken as it is
    if (!(n * margin < static_cast<double>(kMaxCountedPlacements))) return n * margin;
    return static_cast<double>(placementListCapacity(static_cast<std::uint64_t>(n * margin)));
  };
  // A list's bytes while a stage takes it from `before` placements to `after`: when it passes a
  // doubling, the capacity it reaches (its old block and the copy in the new one at the last
  // doubling); otherwise what it holds.
  auto listBytes = [&](double before, double after) {
    return placement * (capacity(after) > capacity(before) ? capacity(after) : after * margin);
  };
  const double finalPlates = plates + rebuilt;
  // what each stage holds beside the grids at its peak: while voxelising, the plate list as it
  // doubles and the mesh's index; while hollowing, the list and the marks; while placing, the
  // tile list besides, the placers' tables and the parts; while repairing, the plate list growing
  // again, the parts placed again, the scan's numbering of every placement and the state kept
  const double voxelising = listBytes(0, plates) + kMeshIndexPerFace * static_cast<double>(d.faces);
  const double hollowing = d.hollow
                               ? placement * plates * margin + kHollowMarkPerCell * static_cast<double>(d.upwardCells) +
                                     kHollowListPerInsideCell * d.insideCells
                               : 0;
  const double tables = kPlacerTablesPerCell * static_cast<double>(d.gridCells);
  const double parts = (d.snot ? kPartsPerSurfaceStudSnot : kPartsPerSurfaceStudUp) * d.surface;
  const double placing = placement * plates * margin + listBytes(0, tiles) + tables + parts;
  const double repairing = listBytes(plates, finalPlates) + placement * tiles * margin + tables + parts +
                           kRebuiltPartsPerPlaceholder * rebuilt + kScanPerPlacement * (finalPlates + tiles) +
                           kKeptPerPlaceholder * finalPlates + kKeptPerPlacement * (finalPlates + tiles);
  const double retained = std::min(kHeapRetainedMaxBytes, kHeapRetainedShare * placement * capacity(finalPlates));
  const double fixed =
      kFixedBytes + (d.snot ? kFixedSnotBytes : 0) + (d.snot && d.coloured ? kFixedColouredSnotBytes : 0);
  const double resident = static_cast<double>(d.gridBytes) +
                          std::max({voxelising, hollowing, placing, d.repairIterations > 0 ? repairing : 0.0}) + fixed +
                          retained;
  // a doubling list has its old block mapped beside the new one while it is copied, and the new
  // one is written only as far as it is filled; the heap takes address space a step at a time
  const double address = resident + placement * capacity(finalPlates) / 2 + kHeapStepBytes;
  return {wholeBytes(resident), wholeBytes(address)};
}

std::string memoryRecommendation(const MemoryNeed& need, const MemoryRoom& room) {
  const double gigabytes = std::ceil(static_cast<double>(need.resident + room.resident) / 1e9);
  return "Approx. " + formatNumber(gigabytes) + "GB RAM recommended\n\n";
}

}  // namespace kelvaro
