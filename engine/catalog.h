#pragma once
// The part and colour catalogues ("parts.json", "colors.json"), the two priority lists
// ("priority.tsv", "colorPriority.tsv") and the part records built from them.
//
// Loading is lenient where the file formats say so (a code that is not a number reads 0, a
// field of the wrong JSON type is left empty) and strict afterwards: checkCatalogues() stops the
// run with a message naming the file when the data breaks what the engine relies on.
#include <string>

#include "engine/model.h"

namespace kelvaro {

// Loads the four files from the asset folder and checks them (fatal on breaches).
void instantiatePartLists(RunState& run);

// "priority.tsv" -> mi: every blank removed, the rest taken whole. Fatal when it cannot be opened.
void getPartPriority(RunState& run);
// "colorPriority.tsv" -> cdi: the text before the first " # " as a decimal integer (0 when it is
// not one). Fatal when it cannot be opened.
void getColorPriority(RunState& run);
// "parts.json" -> pdp. Returns what went wrong with the file as a whole (empty when it loaded);
// pdp stays empty then.
std::string getPartsInformation(RunState& run);
// "colors.json" -> cdPre and cd (raw 0-255 rgb). Returns what went wrong, as above.
std::string getColorData(RunState& run);
// The requirements the engine relies on; fatal with a message naming the file and the entry.
// partsProblem / colorsProblem are the results of the two JSON loaders.
void checkCatalogues(const RunState& run, const std::string& partsProblem, const std::string& colorsProblem);
// rgb / 255 for every colour of the colour priority list.
void normaliseColors(RunState& run);

// A fresh record for a catalogue part in md (no instances, one empty rotation per list).
void createMa(RunState& run, const std::string& number);
// Fills the record from its catalogue entry (the "brickMode" variants when brick mode is on).
void coordMa(RunState& run, const std::string& number);
// Four quarter turns of every offset list, for every part of the priority list that is not a
// box part ("plate", "brick": those get theirs from the box point lists).
void masterRotate(RunState& run);

}  // namespace kelvaro
