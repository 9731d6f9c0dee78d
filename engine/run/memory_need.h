#pragma once
// The memory a generation needs, estimated once its domain is sized and before its grids are
// made. Besides the grids, a run's memory grows with the model's solid cells: every one of them
// becomes a placeholder placement while the model is voxelised, and the parts and their links
// follow them; with the mesh, which the inside test indexes while it is held; and with the
// connectivity repair, whose every iteration rebuilds the loose parts from placeholders that go
// to the same lists. What the process holds already (the catalogues, the mesh, the pictures) is
// measured, not estimated.
#include <cstdint>

#include "engine/base/memory.h"
#include "engine/base/model.h"

namespace kelvaro {

// What the estimate is made from: all of it known before the grids are allocated.
struct MemoryDrivers {
  std::uint64_t gridBytes = 0;    // the grids allocateGrids makes
  std::uint64_t gridCells = 0;    // the cells of the orientation grids in use
  std::uint64_t upwardCells = 0;  // the cells of the upward grid
  double insideCells = 0;         // cells of the upward grid whose point lies inside the model
  double enclosedCells = 0;       // cells of the volume the model's faces enclose
  double surface = 0;             // the model's surface, in square studs
  std::uint64_t faces = 0;        // the model's faces
  bool snot = false;              // sideways grids are built
  bool coloured = false;          // built in the model's or a picture's colours
  bool hollow = false;            // the interior is hollowed out
  bool sculpture = false;         // a sculpture of a mesh (no landscape, mosaic or voxel file)
  int repairIterations = 0;       // the rebuilding iterations the connectivity repair can make
  bool turnsLoose = false;        // the repair also turns the voxels of loose parts (SNOT, no landscape)
};

// The bytes of the grids allocateGrids makes for the run's domain and settings.
std::uint64_t gridBytes(const Settings& s, const DomainAndGrids& domain);

// The drivers of the run's domain, settings and mesh. The inside cells are counted on a regular
// subset of the upward grid's cells with the engine's own inside test (all of them for a small
// domain), so the estimate costs a small part of the voxelisation; a KVVS model has no mesh, and
// its caller sets its voxels as the inside cells.
MemoryDrivers memoryDrivers(const RunState& run);

// The memory the run needs beyond what the process holds now, at its peak.
MemoryNeed memoryNeed(const MemoryDrivers& drivers);

// The line the run prints: the whole run's physical memory (what the process holds now and the
// need), in whole gigabytes rounded up: "Approx. 3GB RAM recommended\n\n".
std::string memoryRecommendation(const MemoryNeed& need, const MemoryRoom& room);

// The length the placement list of a placeholder has reserved once it holds `n` placements.
std::uint64_t placementListCapacity(std::uint64_t n);

}  // namespace kelvaro
