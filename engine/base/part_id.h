#pragma once
// Interned part numbers: a part number of the run is a small whole number, its index in the part
// table. Ids 0 and 1 are the two non-catalogue marks; catalogue parts follow.
#include <cstdint>

namespace kelvaro {

using PartId = std::int32_t;
inline constexpr PartId noPartId = 0;          // "0"
inline constexpr PartId objectCellMarkId = 1;  // "-15"

}  // namespace kelvaro
