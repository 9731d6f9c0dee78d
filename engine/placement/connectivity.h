#pragma once
// Which placed parts grip which: studs grip the part above, tubes the part below, side studs of
// sideways parts a part of a neighbouring grid. Live instances are grouped into chunks joined by
// mutual links; the largest chunks are kept and the rest listed as disconnected.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// The results of the last scan and analysis (below), owned by the caller: the run's completion
// keeps one for its connectivity rounds and cull passes.
struct ConnectivityState;

// The parts of the priority list in order, each once.
std::vector<PartId> priorityParts(const RunCatalogue& catalogue);

// Rebuilds every instance's links and the list of live instances (`currentParts`).
void processConnectivity(const RunCatalogue& catalogue, const DomainAndGrids& domain, ConnectivityState& st);

// The part that the side stud at pti (facing cell anchor + ai, raised by vo plates) of an
// instance anchored at (ix, iy, iz) in grid `or_` grips; an id with part "0" for none.
piID getSNOTConnected(const RunCatalogue& catalogue, const DomainAndGrids& domain, ConnectivityState& st, const Pt& pti,
                      const Pt& ai, int or_, int ix, int iy, int iz, int vo);

// Groups the live instances into chunks, keeps the largest `connectivityChunks` of them and
// lists the rest as disconnected; prints the chunk report when asked. Returns the number of
// disconnected instances.
long analyzeConnectivity(const Settings& s, Console& out, ConnectivityState& st, bool print);
// The same keeping the largest `chunks`.
long analyzeConnectivity(int chunks, Console& out, ConnectivityState& st, bool print);

// How many of the live parts of the last analysis hold together in its kept chunks, and how many
// of the cells they take.
struct HeldCount {
  long parts = 0;       // the live parts scanned
  long loose = 0;       // those outside the kept chunks
  long cells = 0;       // the cells the parts scanned take
  long looseCells = 0;  // the cells the loose ones take
  long pieces = 0;      // the chunks found
  long held() const { return parts - loose; }
  // the share of the parts held in whole per cent, rounded down; all of nothing holds
  long share() const { return parts > 0 ? held() * 100 / parts : 100; }
  // Whether more of the model holds than of `other` (exactly, not in whole per cent): a larger
  // share of its cells, which is what a builder meets, and no smaller share of its parts. Parts
  // split or merged change the share of the parts alone, so they never make a model hold more.
  bool holdsMoreThan(const HeldCount& other) const;
  bool operator==(const HeldCount&) const = default;
};
HeldCount heldCount(const RunCatalogue& catalogue, const ConnectivityState& st);

// The scan and the analysis of a finished model, keeping its `chunks` largest chunks: what
// heldCount gives after processConnectivity and analyzeConnectivity, and the instances of the last
// scan (`base`, `currentParts`) and the disconnected ones (in scan order) in `st`. Where no
// sideways part or bracket is live it counts the chunks without link lists (a link is mutual
// where each of the two parts' studs or tubes reaches the other), and `st` then holds no links
// or chains.
HeldCount countFinished(const RunCatalogue& catalogue, const DomainAndGrids& domain, ConnectivityState& st, int chunks,
                        Console& out);

struct ConnectivityScratch;

// The links of every instance number, in the order found. Only instances that have links hold a
// list, so a scan over millions of retired placeholders costs one slot per number.
class LinkTable {
 public:
  // every number 0 .. total - 1 without links
  void reset(std::size_t total);
  std::size_t size() const { return slot_.size(); }
  const std::vector<std::uint32_t>& operator[](std::size_t n) const {
    return slot_[n] == kNone ? empty_ : lists_[slot_[n]];
  }
  // the list of number n, made when it has none
  std::vector<std::uint32_t>& edit(std::size_t n);

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  std::vector<std::uint32_t> slot_;
  std::vector<std::vector<std::uint32_t>> lists_;  // lists_[0 .. used_) are in use
  std::size_t used_ = 0;
  std::vector<std::uint32_t> empty_;
};

// The results of the last scan and analysis. Instances are numbered densely per scan; an
// instance's number is its part's base plus its instance index.
struct ConnectivityState {
  std::vector<std::int64_t> base;           // per part id: first number of its instances
  LinkTable con;                            // per number: links, in the order found
  std::vector<std::uint32_t> currentParts;  // live instances in visiting order
  std::vector<std::uint32_t> chainStart;    // chains: members chainMembers[start[k] .. start[k+1])
  std::vector<std::uint32_t> chainMembers;
  std::vector<std::uint32_t> disconnected;       // instances outside the kept chunks, chunk by chunk
  std::shared_ptr<ConnectivityScratch> scratch;  // lookup tables of the side-stud search

  std::uint32_t numberOf(const piID& id) const {
    return static_cast<std::uint32_t>(base[static_cast<std::size_t>(id.p)] + id.i);
  }
  // whether (p, i) names an instance of the last scan
  bool known(PartId p, std::int64_t i) const;
  piID idOf(const RunCatalogue& catalogue, std::uint32_t number) const;
};

// The cells of grid `gridId` inside master voxel `master`, one ascending index list per grid
// axis: the cells are every combination of the three (the frames are separable). Empty lists
// when the grid is not in use.
std::array<const std::vector<int>*, 3> masterVoxelAxes(const DomainAndGrids& domain, ConnectivityState& st, int gridId,
                                                       const std::array<int, 3>& master);

// The two cells of the sideways grid a bracket standing in the upward grid faces that its
// vertical plate takes, as [x, y, z] of that grid's id (`gridId`); none when the bracket stands
// elsewhere or the faced grid holds no cells there.
struct BracketPlate {
  int gridId = 0;
  std::array<std::array<int, 3>, 2> cells{};
};
std::optional<BracketPlate> bracketPlateCells(const DomainAndGrids& domain, ConnectivityState& st, const piID& bracket);

// The links of an instance after the last scan (empty when the instance was not scanned).
std::vector<piID> linksOf(const RunCatalogue& catalogue, const ConnectivityState& st, const piID& id);
// The disconnected instances of the last analysis, in order.
std::vector<piID> disconnectedParts(const RunCatalogue& catalogue, const ConnectivityState& st);

}  // namespace kelvaro
