#pragma once
// Plates and bricks: box-shaped parts merged from 1x1 plate placeholders, one orientation grid
// at a time, in both quarter turns; brick mode's three-plate bands; the placement report.
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/base/model.h"
#include "engine/placement/scratch.h"

namespace kelvaro {

// Result of the box fit test: whether the unturned (freex) and the turned box (freez) fit,
// and the one colour the part takes.
struct BoxFit {
  bool freex = false;
  bool freez = false;
  int color = neutralColorPlaceholder;
};

// Fit test of a part's box (x studs along the first axis, y plates, z studs along the third)
// at anchor (mx, my, mz), unturned and turned a quarter. The anchor holds a plate placeholder.
BoxFit isFree(const RunState& run, int mx, int my, int mz, int x, int y, int z, const OrientationGrid& point,
              PartId part);

// Whether some cell directly above a box (extents as placed) is empty.
bool isTopN(const OrientationGrid& point, int mx, int my, int mz, int x, int y, int z);

// Writes a box about to be placed (extents as placed) into its cells as the part's next
// instance, retiring the placeholders under it; returns the instance's id, which the caller
// appends to the part's placements with its `loc` and colour.
piID updatePosition(PartTable& md, int mx, int my, int mz, PartId part, int x, int y, int z, OrientationGrid& point,
                    int q, int or_);

// Places every fitting box of the part in the grid, layer by layer with alternating direction
// (`flip` swaps the alternation), walking the plate anchor index of `scratch`; with `print` the
// placement report may be written.
void replaceN(RunState& run, PlacementScratch& scratch, PartId part, OrientationGrid& point, bool print, bool flip);

// Places the part at one anchor when it fits, only on layers that are multiples of 3.
void replaceNi(RunState& run, PartId part, OrientationGrid& point, int mx, int my, int mz);
// replaceN's scan restricted to the listed cells (mx, my, mz), sorted by layer, then first, then
// third index: the part is placed where it fits with its anchor at one of them, each layer walked
// in the scan's order and alternation (odd layers ascending), on every layer.
void replaceNAt(RunState& run, PartId part, OrientationGrid& point, std::span<const std::array<int, 3>> cells);

// Courses that cross. A box continues a seam when the parts under it (or over it) meet at one of
// its sides and none of them, nor the box, reaches across there: courses laid like that stand as
// walls side by side that nothing ties, which is what a colour with few parts (mostly 1-wide
// bricks) leaves when the scans lay their longest parts along the same rows in every course.
// In up to `kTieRounds` rounds, the boxes of `parts` (box parts, in priority order) in the grid
// that are `loose` (outside the kept chunks) and continue a seam are made placeholders again,
// with the boxes beside them across the seam, and the freed cells are laid again by the scan of
// replaceN: first only with boxes that continue no seam (the shorter parts, the other turn,
// plates), then with whatever fits. Later rounds start from the boxes that crossed. Boxes that
// hold are left as they are unless they stand beside a loose one across its seam.
using InstanceSet = std::unordered_set<std::uint64_t>;
inline std::uint64_t instanceKey(PartId p, std::int32_t i) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(p)) << 32) | static_cast<std::uint32_t>(i);
}
void tieSeams(RunState& run, PlacementScratch& scratch, std::span<const PartId> parts, OrientationGrid& point,
              const InstanceSet& loose);
inline constexpr int kTieRounds = 3;

// The scan of replaceN on the upward grid after the landscape skin, with the codes of `pu`.
void replaceNSkin(RunState& run, PlacementScratch& scratch, PartId part, const std::array<int, 5>& pu);

// Brick mode: every three-plate band column holding a solid cell becomes three placeholders of
// one colour.
void brickTransform(PartTable& md, OrientationGrid& point);

// True for the two placeholder part numbers, which no placer places.
bool isPlaceholderPart(const RunCatalogue& catalogue, PartId part);

// True for an active part that is no placeholder: the parts the placers lay.
bool isPlaceablePart(const RunCatalogue& catalogue, PartId part);

// Writes "Placed %v of part %v %v\n" and counts the shape, when the part has instances and the
// grid ends the pass. Callers test their own further conditions first.
void reportPlacement(RunState& run, PartId part, int gridId);

// Memo of colorValidate for one part over one scan: the answer for a pair never changes while
// parts are placed.
class ColorMemo {
 public:
  ColorMemo(const RunState& run, PartId part);
  bool valid(int color) {
    if (color >= kLow && color < kHigh) {
      const std::int8_t slot = flat_[static_cast<std::size_t>(color - kLow)];
      if (slot >= 0) return slot == 1;
    }
    return lookUp(color);
  }

 private:
  bool lookUp(int color);
  const RunState& run_;
  PartId part_;
  static constexpr int kLow = -32, kHigh = 1024;  // codes kept in the flat table
  std::vector<std::int8_t> flat_;                 // -1 unknown, 0 false, 1 true
  std::unordered_map<int, bool> memo_;
};

}  // namespace kelvaro
