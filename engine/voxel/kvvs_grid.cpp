/*
 * Copies each voxel of a parsed KVVS model into a solid upright cell with a tile or plate
 * placeholder chosen by its type, then marks the master voxel holding that cell solid and upright.
 */
#include "engine/voxel/kvvs_grid.h"

#include "engine/import/kvvs.h"
#include "engine/voxel/grid_mapping.h"
#include "engine/voxel/placeholders.h"

namespace kelvaro {

void createKVVSStructure(PartTable& md, DomainAndGrids& domain, const KvvsModel& model) {
  OrientationGrid& grid = domain.point(5);
  const PlaceholderIds ph = placeholderIds(md);
  for (const pointKVVS& v : model.voxels) {
    const int mx = static_cast<int>(v.mx), my = static_cast<int>(v.my), mz = static_cast<int>(v.mz);
    pointT& cell = grid.cells(mx, my, mz);
    cell.s = cellSolid;
    cell.c = static_cast<std::int32_t>(v.c);
    // A type other than "t", "p" or "l" gets no placeholder, but its cell still turns solid and
    // keeps the voxel's colour.
    if (v.t == "t") {
      makePlaceholder(md, ph.tile, cell, 5, mx, my, mz);
    } else if (v.t == "p") {
      makePlaceholder(md, ph.plate, cell, 5, mx, my, mz);
    } else if (v.t == "l") {
      makePlaceholder(md, ph.plate, cell, 5, mx, my, mz);
      cell.c = neutralColorPlaceholder;
    }
    // Testing s != 1 first counts each master voxel once in solidVoxels, however many cells it
    // holds; a null master is skipped.
    if (pointvT* master = masterVoxelOf(domain, grid, mx, my, mz); master && master->s != 1) {
      master->s = 1;
      master->or_ = 5;
      ++domain.solidVoxels;
    }
  }
}

}  // namespace kelvaro
