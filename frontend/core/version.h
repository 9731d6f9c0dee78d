#pragma once
// Build constants of the desktop program.
namespace kelvaro::frontend {

inline constexpr const char* versionID = "2.3";

}  // namespace kelvaro::frontend
