#pragma once
// Template parts: slopes, inverted slopes, wedges, curved parts and the like, placed from four
// quarter turns of offset lists (occupied cells, claimed air cells, cells that must be solid,
// cells that must be empty). The recording step and the top test here are shared by every
// offset-list placer (tiles, sideways parts, brackets).
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/model.h"
#include "engine/placement/bricks.h"
#include "engine/placement/scratch.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

// one flag per quarter turn 0-3
using QuadFlags = std::array<bool, 4>;

// true when the four offset lists and the side-stud list needed by a placer hold four turns
bool hasFourTurns(const Rotations& list);

// The cell lies in a region built in the grid's own stud direction: its master voxel exists and
// has `or_` equal to the grid id.
bool inGridOrientation(const RunState& run, const OrientationGrid& grid, long x, long y, long z);

// The reference offset (x, y, z) of the record turned `quad` quarter turns: (x, y, z) ->
// (-z, y, x) per turn.
std::array<double, 3> turnedOffset(const part& rec, int quad);

// Fit test of the four quarter turns of a template part at anchor (mx, my, mz): air cells empty,
// occupied cells plate placeholders of exactly the anchor's colour, verify cells solid / empty,
// every listed cell in a region of the grid's orientation.
QuadFlags sfree(RunState& run, int mx, int my, int mz, const part& rec, const OrientationGrid& grid,
                PartId partId);

// the same with the placeholder ids at hand (grid scans)
QuadFlags sfreeWith(RunState& run, const PlaceholderIds& ph, int mx, int my, int mz, const part& rec,
                    const OrientationGrid& grid, PartId partId);

class MasterLookup;
// the same with the grid's master lookup at hand
QuadFlags sfreeAt(RunState& run, const PlaceholderIds& ph, const MasterLookup& master, int mx, int my, int mz,
                  const part& rec, const OrientationGrid& grid, PartId partId);

// Records a placement: appends its id to the record, makes the part the occupant of its occupied
// cells (retiring the placeholders there) and claims its air cells. `ct` is not raised here.
void supdatePosition(RunState& run, int mx, int my, int mz, PartId partId, const PointList& posMatrix,
                     const PointList& airMatrix, OrientationGrid& grid, int q, int or_, part& mdpp);

// Some cell directly above an occupied or air cell of the placement is empty.
bool isTopS(const OrientationGrid& grid, int mx, int my, int mz, const PointList& posMatrix,
            const PointList& airMatrix);

// Places one offset-list part in turn `quad` with orientation code `code` at the anchor: records
// it, appends its instance (reference point, code, type, top flag), the anchor's colour, and
// raises `ct`.
void placeOffsetPart(RunState& run, PartId partId, part& rec, OrientationGrid& grid, int mx, int my,
                     int mz, int quad, int code);

// Visits, in scan order (first index, then third), every cell of plate layer `my` with first
// index below dx and third below dz that holds a plate placeholder when it is reached; cells
// covered by a placement during the visit are skipped. `visit(mx, mz)`.
template <class Visit>
void forEachPlateAnchor(RunState& run, const OrientationGrid& grid, int my, int dx, int dz, Visit&& visit) {
  forEachHeldKey(plateAnchors(run).layer(run, grid, my), grid, my, dx, dz, run.md.intern(platePlaceholder),
                 std::forward<Visit>(visit));
}

// Grid scan of a template part; the turn placed is the first fitting of 0, 2, 1, 3.
void replaceSlope(RunState& run, PartId partId, OrientationGrid& grid, bool print);
// One anchor (layers that are multiples of 3 only); no random disruption, no report.
void replaceSi(RunState& run, PartId partId, OrientationGrid& grid, int mx, int my, int mz);

}  // namespace kelvaro
