#pragma once
// Checks the records of a part catalogue against the real LDraw parts library: every record is
// placed in each of the 24 orientation codes exactly as the engine's placers and LDraw writer
// would place it, and its point lists are compared with the part's geometry.
#include <string>
#include <vector>

#include "engine/base/model.h"
#include "ldraw.h"

namespace partcat {

using kelvaro::PartDef;
using kelvaro::RunState;

// The engine's record of a catalogue part with all four rotations, as the run builds it (box
// point lists for plates and bricks, quarter turns for the others). brickMode picks the variants.
PartDef engineRecord(RunState& run, const std::string& number, bool brickMode);

// Problems of one record (empty when it agrees with the geometry in all 24 codes). variant names
// the list variant in messages ("" for the default lists).
std::vector<std::string> checkRecord(Library& lib, const std::string& number, const PartDef& rec,
                                     const std::string& variant);

// Problems of every record of assetDir/parts.json, and every part shown that its priority lists
// (priority.tsv, listPriority.tsv) or the availability table (kvcvd.csv) leave out (assetDir ends
// with a separator).
std::vector<std::string> checkCatalogue(const std::string& assetDir, const std::string& ldrawRoot,
                                        int* recordsChecked = nullptr);

}  // namespace partcat
