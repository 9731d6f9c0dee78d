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
  std::vector<std::int32_t> column;   // colour code -> column, -1 without data (codes 0 .. size-1)
  std::int32_t columns = 0;
  std::vector<std::uint8_t> valid;    // [part id * columns + column]: 1 for a valid pair
  std::vector<std::uint8_t> excluded; // [part id]: 1 when the part is in excludedParts
  std::size_t parts = 0;              // part ids covered by the table
};

// One line of "kvcvd.kec", decoded.
struct KecLine {
  bool wellFormed = false;  // three fields and six values
  std::string part;
  std::int64_t color = 0;   // decoded colour code
  double min = 0, max = 0, avg = 0, qavg = 0;
  std::int64_t uq = 0, tq = 0;
};
KecLine decodeKecLine(const std::string& line);

// "Accessing data", then fills cValData (or turns validateColors off when the file is missing)
// and the validity table. Lines without three fields and six values, or naming a part that is
// not in the catalogue, are skipped and counted; a non-zero count is printed once.
void colorValidateLoad(RunState& run);
// cheapest, excludedParts (priority-list parts without a valid colour), the fixed cheapest
// colour 36 of the two placeholders; refreshes the table's excluded flags.
void calculateCheapestColors(RunState& run);

bool colorValidate(const RunState& run, const std::string& part, int color);
// the same answer by part id, from the dense table
bool colorValidate(const RunState& run, PartId part, int color);

// The validity rule of one pair.
bool pricePairValid(const Settings& s, double volume, double avg, std::int64_t uq, std::int64_t tq);

}  // namespace kelvaro
