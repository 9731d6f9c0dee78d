#pragma once
// Colour validation: which part and colour pairs the availability and price table "kvcvd.kec"
// allows, and each part's cheapest valid colour.
//
// After loading, the answers are also kept in a dense part x colour table (ColorValidityTable),
// so that a fit test asks by part id and colour code without building key strings; both forms of
// colorValidate give the same answers.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/model.h"

namespace kelvaro {

// The built-in colours whose pairs are loaded outside landscape mode.
extern const std::vector<int> cValC;

struct ColorValidityTable {
  std::vector<std::int32_t> column;  // colour code -> column, -1 without data (codes 0 .. size-1)
  std::int32_t columns = 0;
  std::vector<std::uint8_t> valid;     // [part id * columns + column]: 1 for a valid pair
  std::vector<std::uint8_t> excluded;  // [part id]: 1 when the part is in excludedParts
  std::size_t parts = 0;               // part ids covered by the table
};

// One line of "kvcvd.kec", decoded: its prices and counts as the run keeps them (`valid` is the
// run's verdict on them, not part of the line).
struct KecLine : priceData {
  bool wellFormed = false;  // three fields and six values
  std::string part;
  std::int64_t color = 0;  // decoded colour code
};
KecLine decodeKecLine(const std::string& line);

// "Accessing data", then fills cValData and the validity table and sets `colorsValidated`; with
// the file missing, colours go unchecked (`colorsValidated` false). Lines without three fields
// and six values, or naming a part that is not in the catalogue, are skipped and counted; a
// non-zero count is printed once.
void colorValidateLoad(const Settings& s, Console& out, RunCatalogue& catalogue);
// cheapest: each part's cheapest valid colour among the colours sent (the active colours of
// `cd`), placeholders included; excludedParts: the priority-list parts valid in none of the
// colours sent nor in the neutral colour, which a part without a chosen colour could not be
// written in; refreshes the table's excluded flags.
void calculateCheapestColors(const Settings& s, RunCatalogue& catalogue);

// Whether `part` may be built in `color`. A placeholder code (below 0) stands for the colour the
// writer gives: in an uncoloured model the part must be made in the neutral colour, otherwise it
// must not be excluded.
bool colorValidate(const RunState& run, const std::string& part, int color);
// the same answer by part id, from the dense table
bool colorValidate(const RunState& run, PartId part, int color);

// Black (0), the colour of a landscape's sides and of its 1x1 placeholders in a colour they are
// not made in, when the user sent it; the neutral colour otherwise.
int landscapeBlack(const RunCatalogue& catalogue, const Settings& s);

// The validity rule of one pair.
bool pricePairValid(const Settings& s, double volume, double avg, std::int64_t uq, std::int64_t tq);

}  // namespace kelvaro
