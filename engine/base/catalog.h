#pragma once
// The part and colour catalogues ("parts.json", "colors.json"), the two priority lists
// ("priority.tsv", "colorPriority.tsv") and the part records built from them.
//
// Loading is lenient where the file formats say so (a code that is not a number reads 0, a
// field of the wrong JSON type is left empty) and strict afterwards: checkCatalogues() stops the
// run with a message naming the file when the data breaks what the engine relies on.
#include <string>

#include "engine/base/model.h"

namespace kelvaro {

// Loads the four files from the asset folder and checks them (fatal on breaches).
void instantiatePartLists(const Settings& s, RunCatalogue& catalogue);

// "priority.tsv" -> mi: every blank removed, the rest taken whole. Fatal when it cannot be opened.
void getPartPriority(const Settings& s, RunCatalogue& catalogue);
// "colorPriority.tsv" -> cdi: the text before the first " # " as a decimal integer (0 when it is
// not one). Fatal when it cannot be opened.
void getColorPriority(const Settings& s, RunCatalogue& catalogue);
// "parts.json" -> pdp. Returns what went wrong with the file as a whole (empty when it loaded);
// pdp stays empty then.
std::string getPartsInformation(const Settings& s, RunCatalogue& catalogue);
// "colors.json" -> cdPre and cd (raw 0-255 rgb). Returns what went wrong, as above.
std::string getColorData(const Settings& s, RunCatalogue& catalogue);
// The requirements the engine relies on; fatal with a message naming the file and the entry.
// partsProblem / colorsProblem are the results of the two JSON loaders.
void checkCatalogues(const RunCatalogue& catalogue, const std::string& partsProblem, const std::string& colorsProblem);
// rgb / 255 for every colour of the colour priority list.
void normaliseColors(RunCatalogue& catalogue);

// The definition of part `number` from its catalogue entry, its lists in one turn (the
// "brickMode" variants with `brickMode`).
PartDef partDefinition(const std::string& number, const partInfo& info, bool brickMode);
// The definition of catalogue part `number` in md, made once: sizes, type, name and activity
// from the catalogue entry, its offset lists (the "brickMode" variants when brick mode is on)
// and their quarter turns (turnDefinition) for a box part or a part of the priority list; any
// other part keeps one turn. "3024" always gets the box lists of its sizes (and, when its type is
// not a box type, the turns of its other lists too). Placements are left alone.
void definePart(const Settings& s, RunCatalogue& catalogue, const std::string& number);
// definePart for every part of the catalogue.
void defineParts(const Settings& s, RunCatalogue& catalogue);

// The quarter turns of a definition whose lists hold one turn: for a box part (`isBoxType`:
// bricks and plates) `pa`, `tubes` and `studs` become the four turns of its box of x by y by z
// cells; for any other part every list gets the three further turns of its first (`sv` only for
// a part with side studs, `PartType::snot`), each point (x, y, z) turned to (-z, y, x).
void turnDefinition(PartDef& def);

}  // namespace kelvaro
