#pragma once
// The number transforms of KVVS voxel files, shared by the engine's reader and the project's
// writer tool. A stored field is (value + post) * div + pre; reading subtracts pre, divides by
// div (truncating toward zero) and subtracts post. The type letter is stored as it is.
#include <cstdint>

namespace kelvaro::kvvs {

struct FieldTransform {
  std::int64_t pre;
  std::int64_t div;
  std::int64_t post;
  std::int64_t encode(std::int64_t value) const { return (value + post) * div + pre; }
  std::int64_t decode(std::int64_t stored) const { return (stored - pre) / div - post; }
};

// header lines 1-3: domain extents along x, y, z (studs)
inline constexpr FieldTransform kHeaderX{913, 3, 41};
inline constexpr FieldTransform kHeaderY{577, 7, 19};
inline constexpr FieldTransform kHeaderZ{251, 5, 73};
// voxel lines: x (studs), colour code, z (studs), y (plates)
inline constexpr FieldTransform kVoxelX{389, 3, 17};
inline constexpr FieldTransform kVoxelColor{1021, 9, 5};
inline constexpr FieldTransform kVoxelZ{613, 7, 29};
inline constexpr FieldTransform kVoxelY{97, 11, 3};

}  // namespace kelvaro::kvvs
