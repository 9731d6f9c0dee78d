#pragma once
// The marks of the engine's result line, the last line a run writes on standard output:
// "<working file> (8965429) <elements placed> (8965429) <summary>", the summary's lines joined
// by the line break. The desktop program reads the line with its own copy of the two marks
// (frontend/core/runs.h); a test of the desktop program's logic holds the two copies together.
#include <string_view>

namespace kelvaro {

inline constexpr std::string_view kResultSeparator = " (8965429) ";
inline constexpr char kResultLineBreak = '$';

}  // namespace kelvaro
