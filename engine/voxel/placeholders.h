#pragma once
// The 1x1 placeholders "3024" (plate) and "3070b" (tile) that stand for every solid grid cell
// until a larger part covers it. Every pass that makes or converts placeholders (surface, fills,
// gap fill, tile fixing, KVVS input, landscape fills, connectivity repair) goes through here, so
// a cell's occupant always names a live placement of its part.
#include "engine/base/model.h"

namespace kelvaro {

// The interned ids of the two placeholder part numbers (interned on first use).
struct PlaceholderIds {
  PartId plate = noPartId;  // "3024"
  PartId tile = noPartId;   // "3070b"
};
PlaceholderIds placeholderIds(PartTable& md);
// The same ids as the part table has them, without interning (-1 for a placeholder not made
// yet, which no cell holds): what a pass that only reads compares cells with.
PlaceholderIds knownPlaceholderIds(const RunCatalogue& catalogue);

inline bool isPlaceholder(const PlaceholderIds& ids, PartId p) { return p == ids.plate || p == ids.tile; }

// Makes a placeholder of part `placeholder` in `cell`, the cell (mx, my, mz) of the grid with id
// `gridId`: appends the placement {p, i = the part's count, x, y, z = the cell, q 1, or = gridId}
// with a blank live `loc` to the part's placements, makes it the cell's occupant
// and sets the cell solid. The cell's colour and landscape material are left to the caller.
piID makePlaceholder(PartTable& md, PartId placeholder, pointT& cell, int gridId, int mx, int my, int mz);

// Retires the instance that occupies `cell` (its placement becomes not live). The cell
// keeps its state, colour and occupant; a cell without an occupant is left alone.
void retireOccupant(PartTable& md, const pointT& cell);

// Replaces the placeholder in `cell` by one of part `placeholder`: the old instance is retired
// and a new one registered; state, colour and landscape material stay.
piID convertPlaceholder(PartTable& md, PartId placeholder, pointT& cell, int gridId, int mx, int my, int mz);

}  // namespace kelvaro
