#pragma once
// Landscape set-up: the built-in material "0", the landscape data table and the landscape
// objects it names, and the stud flag grids the set-up's tables are read with.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/model.h"

namespace kelvaro {

void lsSetup(RunState& run);
// Ends the run when a face of the terrain has a material that the landscape data table has no row
// for: such a terrain would be built without colours, parts, skin or objects.
void lsCheckTerrainMaterials(const RunState& run);

// Loads the landscape object `objectName` from the landscape folder into lsObjectDataDict.
void lsObjectLoad(const Settings& s, Console& out, LandscapeData& st, const std::string& objectName);
// Reads the landscape data table into the per-material tables.
void lsMaterialLoad(const Settings& s, Console& out, const PartTable& md, DomainAndGrids& domain, LandscapeData& st);

// Reads the landscape object file at `path` into a record, by the object file rules; a fault
// of the file ends the run with a message naming it and the line.
lsObjectDataT readLandscapeObject(const std::string& path);

// Whether a landscape object name can be used as a file name in the landscape folder: not a
// path ("/", "\" or "..").
bool lsObjectNameIsSafe(std::string_view name);

// The stud flag grid of a grid id (1-5), or nullptr (grid 6, or no stud grids).
Grid3<std::uint8_t>* lsStudGrid(DomainAndGrids& domain, int gridId);

}  // namespace kelvaro
