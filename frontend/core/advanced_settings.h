#pragma once
// The advanced settings page's rules, without widgets: its controls, each a tick for a flag or an
// entry for a number of the settings store; what they show when the page opens; the entries'
// limits (the engine's table) with the refusal of text that is no number or a number outside
// them; and the controls taken back into the store on every way out.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "frontend/core/catalog.h"
#include "frontend/core/field_ranges.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

// A control of the page: its object name, the store variable behind it (a flag for a tick, a
// whole number or a decimal for an entry) and, for an entry, the name its message gives it and the
// engine's limit of the setting it sets.
struct AdvancedControl {
  const char* name;
  std::variant<bool Store::*, std::int64_t Store::*, Num Store::*> var;
  const char* label = nullptr;
  const SettingLimit* limit = nullptr;

  bool isTick() const { return std::holds_alternative<bool Store::*>(var); }
};

// Every control, in the order they are taken back.
std::span<const AdvancedControl> advancedControls();
// The index of the control of that name in advancedControls(); throws std::logic_error for none.
std::size_t advancedControlIndex(std::string_view name);

// What the controls show, in the order of advancedControls(): a tick's state or an entry's text.
using AdvancedValue = std::variant<bool, std::string>;
using AdvancedValues = std::vector<AdvancedValue>;

// The controls as the store has them: a tick for a set flag, an entry with the number's text.
AdvancedValues storedAdvancedValues(const Store& store);

// The number an entry's text gives, read whole: blanks at both ends and one dollar sign before or
// after the number are ignored ("$0.30", "0.30$"); nullopt for text that is no number of the
// entry's kind (an emptied entry included), a number outside its limit, or a colour code that is
// not in the colour catalogue or not among the colours a sculpture sends (the selected colours
// of the standard set).
std::optional<double> readAdvancedEntry(const AdvancedControl& control, std::string_view text,
                                        const Catalogs& catalogs);

// The first entry whose text gives no number (readAdvancedEntry), with its message naming the
// entry and what it takes. An entry is read whatever its tick shows: what was typed into it is
// kept for the runs that tick it. nullopt when every value can be taken.
struct AdvancedRefusal {
  std::size_t control;
  std::string message;
};
std::optional<AdvancedRefusal> refuseAdvancedValue(const AdvancedValues& shown, const Catalogs& catalogs);

// A stored entry value the entry would refuse (one the preferences file kept from an earlier
// version: a price cap of 0, a colour outside the catalogue or the chosen colours) goes back to
// its default, so that no run sends a value the engine refuses and the page opens on values it
// takes.
void resetRefusedAdvancedValues(Store& store, const Catalogs& catalogs);

// `collectPSpecsData`: every control into its store variable, in order; an entry whose text gives
// no number (refuseAdvancedValue refuses it first) keeps the variable's value.
void takeAdvancedValues(Store& store, const AdvancedValues& shown, const Catalogs& catalogs);

}  // namespace kelvaro::frontend
