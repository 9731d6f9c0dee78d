#pragma once
// Numbers typed into the text entries of the advanced settings page: a dollar sign anywhere is
// ignored, blanks at both ends too, and text that does not read keeps the old value.
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

// A finite decimal number, kept as a double ("1" reads as 1.0); the old value when it does not read.
Num tFloat(const Num& old, std::string_view text);
// A whole decimal number with an optional sign; the old value when it does not read (3.5 included).
std::int64_t tInt(std::int64_t old, std::string_view text);
// The text without its dollar signs, as both read it.
std::string withoutDollars(std::string_view text);

}  // namespace kelvaro::frontend
