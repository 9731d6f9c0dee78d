/*
 * Turns a catalogue category text into its PartType by comparing it whole with each kPartTypes
 * row's text.
 */
#include "engine/base/part_types.h"

namespace kelvaro {

PartType partTypeFromText(const std::string& text) {
  if (text.empty()) return PartType::none;
  for (const PartTypeRule& rule : kPartTypes)
    if (rule.text[0] != '\0' && text == rule.text) return rule.type;
  // Any other non-empty text, such as "Brick" (case differs), becomes other.
  return PartType::other;
}

}  // namespace kelvaro
