#pragma once
// The compact JSON text the desktop program hands to its child programs: ", " between members
// and elements, ": " after keys, every character outside ASCII as a \u escape (surrogate pairs
// beyond the first plane), doubles in their shortest round-trip form ("90.0", "1e-05").
#include <string>

#include <nlohmann/json.hpp>

namespace kelvaro::frontend {

std::string jsonText(const nlohmann::ordered_json& value);

// a JSON string literal of UTF-8 text, quotes included
std::string jsonQuote(const std::string& text);

}  // namespace kelvaro::frontend
