#pragma once
// The rules of the part and colour selection pages, apart from their widgets: which members of
// a set a list shows and in which order, and which members a group button switches.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/catalog.h"

namespace kelvaro::frontend {

// The members of the set in the order of the list: by list order (parts) or priority (colours);
// members without one follow at the end in catalogue order. Indexes into the catalogue.
std::vector<std::size_t> partRows(const Catalogs& catalogs, SetId set);
std::vector<std::size_t> colorRows(const Catalogs& catalogs, SetId set);

// A part group is its category, matched exactly.
bool partInGroup(const PartRecord& part, const std::string& category);
// Colour groups: 1 basic, 2 currently produced, 3 legacy. The basic colours are produced today
// too, so they count in group 2.
bool colorInGroup(const ColorRecord& color, int group);

// The members of the set that a group button switches, in catalogue order: those of the group
// whose flag is 0 when switching on, 1 when switching off.
std::vector<std::size_t> partGroupSwitches(const Catalogs& catalogs, SetId set, const std::string& category, bool on);
std::vector<std::size_t> colorGroupSwitches(const Catalogs& catalogs, SetId set, int group, bool on);

// An empty choice builds nothing chosen: while no member of the set is selected, the page's
// refusal ("Choose at least one part." or "Choose at least one color."); nullopt once one is.
std::optional<std::string> emptyPartChoice(const Catalogs& catalogs, SetId set);
std::optional<std::string> emptyColorChoice(const Catalogs& catalogs, SetId set);

// An empty choice the preferences file kept (the window closed on a page whose every member was
// switched off) goes back to every member of its set selected, as in a fresh program, so that no
// road starts from a choice its page refuses.
void resetEmptyChoices(Catalogs& catalogs);

}  // namespace kelvaro::frontend
