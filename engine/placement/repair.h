#pragma once
// Connectivity repair: disconnected instances and the parts they touch are broken back into 1x1
// placeholders and the freed area is rebuilt by the ordinary placers.
#include <array>
#include <utility>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/connectivity.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

// Lays a part over a grid by its type's placer (a box, its offset lists or a tile), printing its
// count when `print`; `flip` turns the box placer's alternation.
void layOverGrid(RunState& run, PlacementScratch& scratch, PartId id, OrientationGrid& grid, bool print, bool flip);

// One repair iteration (numbered from 0) over the disconnected instances of the last analysis;
// the placers rebuild with the caches of the placement passes.
void reconnect(RunState& run, ConnectivityState& st, PlacementScratch& scratch, int iteration);

// Whether the repair could join a loose part of the last analysis to another piece: it has a part
// wider than one stud to lay across cells of one layer (a SNOT sculpture also turns loose regions),
// or, laying only bricks in bands of three plates, a loose part's band is of one colour beside
// another band of that colour.
bool repairCanAct(const RunState& run, const ConnectivityState& st);

// What the rounds of rebuildLoose keep from one round to the next, owned by their caller: per
// master voxel, the stud directions it has held a loose part in (bit g - 1 for grid g). The
// caller empties it when other passes have rebuilt around the loose parts.
struct LooseRebuildMemory {
  std::vector<std::uint8_t> tried;
};

// Rebuilds the loose parts of the last analysis in a direction that holds: each face-joined
// region of the master voxels that hold a loose part's cell takes the stud direction in which its
// cells would hold best to the held cells they touch. The measure is the area where the region's
// solid cells and the cells of held parts meet across its faces, counted most where voxels of one
// direction stack along their studs, less where they lie side by side and parts must bridge them
// (only where the two cells' colours let one part lie across both), least where a side stud must
// enter an underside (upright on a tie); faces where no cells meet count nothing, however many
// there are. A direction most of the voxels that would turn to it
// have held a loose part in is left out, and a region built in the best direction already is left
// to the repair iterations: its parts come loose, not its direction. A turned region's parts go
// back to placeholders, its cells move to that direction's grid with the colour and state of the
// old cell around each new cell's middle, the voxels whose studs face it take plates or tiles
// there as the fills would, and the freed cells are rebuilt with bricks, plates and tiles.
// Returns the number of master voxels turned.
long rebuildLoose(RunState& run, ConnectivityState& st, PlacementScratch& scratch, LooseRebuildMemory& memory);

// The parts and the cells of a model at one moment, to go back to: the repair keeps the state
// that held best. Keeping costs what changes after it, not a copy of the model: from the moment it
// keeps, it listens to the part table (PlacementChanges) and notes each grid cell and master
// voxel as it was before its first change and each instance retired, with the number of each
// part's instances (instances are only ever added or retired, so those made since are the ones
// past that number).
class PlacementUndo final : public PlacementChanges {
 public:
  PlacementUndo() = default;
  PlacementUndo(const PlacementUndo&) = delete;
  PlacementUndo& operator=(const PlacementUndo&) = delete;
  ~PlacementUndo();  // stops listening

  // Keeps the model as it is now (what was noted before is forgotten) and listens from now on.
  void keep(RunCatalogue& catalogue, const DomainAndGrids& domain);
  // Puts the parts, cells and master voxels back as they were kept (nothing before the first
  // keep); the placers' lookup tables are taken anew. The model is then kept as it is.
  void restore(RunCatalogue& catalogue, DomainAndGrids& domain, PlacementScratch& scratch);
  // Whether something was kept, and how many cells and master voxels have changed since.
  bool kept() const { return md_ != nullptr; }
  std::size_t changedCells() const;
  std::size_t changedMasters() const { return masters_.before.size(); }

 private:
  void cellChanging(const OrientationGrid& grid, const pointT& cell) override;
  void masterChanging(std::size_t index) override;
  void retiring(PartId p, std::int32_t i) override;
  void forget();

  // what was in each place before its first change since the keep, and a bit per place: noted
  template <class Value>
  struct Noted {
    std::vector<std::uint64_t> seen;
    std::vector<std::pair<std::size_t, Value>> before;
    // true the first time a place is met
    bool first(std::size_t k) {
      std::uint64_t& word = seen[k >> 6];
      const std::uint64_t bit = std::uint64_t{1} << (k & 63);
      if (word & bit) return false;
      word |= bit;
      return true;
    }
    void sizeFor(std::size_t places) {
      if (seen.size() != (places + 63) / 64) seen.assign((places + 63) / 64, 0);
    }
    void forget() {
      for (const auto& [k, value] : before) seen[k >> 6] = 0;
      before.clear();
    }
  };
  PartTable* md_ = nullptr;
  const DomainAndGrids* domain_ = nullptr;
  std::array<Noted<pointT>, 6> cells_;
  Noted<pointvT> masters_;
  std::vector<std::int32_t> counts_;                      // per part id, its instances when kept
  std::vector<std::pair<PartId, std::int32_t>> retired_;  // live when kept, retired since
};

// Breaks an instance and the parts next to it into placeholders; returns the instance's own
// cells as anchors [x, y, z, grid index].
std::vector<std::array<int, 4>> breakPartAdjacents(RunCatalogue& catalogue, DomainAndGrids& domain,
                                                   ConnectivityState& st, const piID& inst);

// The fragment removal pass and its switches: off in every run (no setting turns it on). When on,
// run completion calls it after the repair iterations while some instance is still disconnected.
inline constexpr bool kRemoveFragments = false;
inline constexpr int kMaxAllowableFragmentSize = 4;

// Which chunks of the last analysis the fragment removal takes: every one, or only those the
// analysis did not keep.
enum class FragmentChunks { all, notKept };
// Retires every instance of each chunk of the last analysis (`which`: kept chunks included, or
// only the chunks not kept) that has at most maxLength instances and marks its cells empty
// (occupant and colour stay); when any is retired, the placers' marks of empty cells are taken
// anew. Returns the instances retired.
long removeDisconnected(RunCatalogue& catalogue, DomainAndGrids& domain, const ConnectivityState& st,
                        PlacementScratch& scratch, int maxLength, FragmentChunks which = FragmentChunks::all);

}  // namespace kelvaro
