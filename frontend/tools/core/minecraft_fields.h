#pragma once
// The converter page's four text fields and the settings they fill (`m1` to `m5` of the store):
// what the fields show for the stored values, how their texts are read when Generate is pressed,
// and the conversion request the stored values make.
#include <filesystem>
#include <string>

#include "frontend/core/store.h"
#include "frontend/tools/core/minecraft.h"

namespace kelvaro::frontend {

struct MinecraftFields {
  std::string yStart, yStop;  // "Y Start", "Y Stop"
  std::string corners;        // "Rectangle Corners": "0, 0, 2, 2"
  std::string chunkList;      // "Chunk List": "[0, 0], [1, 0]"
};

// The texts the page starts with: the heights, and only the field of the mode in force: the
// corners joined by ", " with the rectangle on, else the pairs in square brackets joined by ", ".
MinecraftFields minecraftFieldTexts(const Store& store);

// kelvaroMinecraftSendoff's reading. Y Start and Y Stop must be whole numbers. The corners are
// the first four of the comma-separated pieces when each is a whole number; the chunk list is a
// comma-separated list of [x, z] pairs of whole numbers, read by the literal parser. The field of
// the mode in force must read; the other one is kept when it reads and is not empty. Returns an
// empty error with the store updated, or the message of the first field that does not read and
// that field (fields that did read are kept).
enum class MinecraftField { yStart, yStop, corners, chunkList };
struct MinecraftFieldsRead {
  std::string error;
  MinecraftField field = MinecraftField::yStart;  // the field refused, when there is an error
};
MinecraftFieldsRead readMinecraftFields(Store& store, const MinecraftFields& fields);

// The request of a conversion from the stored values: the region file `mcfile` and the block
// models in "MC Assets/Blocks" of `home`, the two models written into `home`. Throws
// MinecraftError when a stored value is not of its kind.
MinecraftRequest minecraftRequest(const Store& store, const std::filesystem::path& home);

}  // namespace kelvaro::frontend
