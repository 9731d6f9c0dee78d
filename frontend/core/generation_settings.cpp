/*
 * Applies the generation settings page's rules to a shared Store. A table of typed fields, indexed
 * by Field, gives each field's label, engine limit, accepted range and the Store member it writes,
 * so reading, showing and resetting all go through one lookup. The toggles keep the dependent
 * flags consistent and queue, in refreshed_, the fields whose text must show the stored value
 * again; takeRefreshed hands these out once. takePresetForRun and brickModeRefusal turn the marked
 * row into what a run sends.
 */
#include "frontend/core/generation_settings.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

#include "frontend/core/engine_prefs.h"

namespace kelvaro::frontend {

namespace {

using Field = GenerationSettings::Field;

// Index 0 is empty because rows count from 1; presetLabel indexes this array unchecked, so its row
// must lie in 0..presetRows.
const char* const presetLabels[GenerationSettings::presetRows + 1] = {
    "",           "All elements", "1x1 plates only", "Plates only", "Bricks & plates only", "Standard slopes",
    "All slopes", "Wedge plates"};

// A typed field: the name its row and messages give it, the engine's limit of the setting it
// sets (none for a rotation: any finite angle turns the model), the numbers it takes, and the
// store variable.
struct TypedField {
  const char* label;
  const SettingLimit* limit;
  FieldRange range;
  // The Store member the field writes, either whole or Num; std::visit picks the member's type, so
  // one table serves both kinds.
  std::variant<std::int64_t Store::*, Num Store::*> target;
};

const FieldRange anyAngle = {NumberKind::decimal, -noBound, noBound};

// in the order of GenerationSettings::Field; the size is rounded, a half to the even neighbour
const TypedField typedFields[GenerationSettings::fieldCount] = {
    {"Length (studs)", &kBaseSizeLimit, fieldRange(kBaseSizeLimit, NumberKind::roundedDecimal),
     &Store::desiredMaxDimension},
    {"Wall thickness (studs)", &kWallLimit, fieldRange(kWallLimit), &Store::voidX},
    {"Floor thickness (plates)", &kFloorLimit, fieldRange(kFloorLimit), &Store::voidY},
    {"Grid interval (studs)", &kGridLimit, fieldRange(kGridLimit), &Store::supportGrid},
    {"The rotation about x (degrees)", nullptr, anyAngle, &Store::rxM},
    {"The rotation about y (degrees)", nullptr, anyAngle, &Store::ryM},
    {"The rotation about z (degrees)", nullptr, anyAngle, &Store::rzM},
};

// The enum value is the table index, so typedFields must stay in Field's declaration order: size,
// wall, floor, grid, rotX, rotY, rotZ.
const TypedField& typed(Field f) { return typedFields[static_cast<int>(f)]; }

// A Num member takes the value as Num::real; a whole member takes it through the int64 cast, which
// drops any fraction (7.9 would store as 7).
void store(Store& s, const TypedField& f, double v) {
  std::visit(
      [&](auto member) {
        auto& target = s.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(target)>, Num>) target = Num::real(v);
        else target = static_cast<std::int64_t>(v);
      },
      f.target);
}

}  // namespace

// Opening sets the rules the toggles then keep: a custom selection marks row 1, and no support
// grid exists without hollowing.
GenerationSettings::GenerationSettings(Store& store) : store_(store) {
  if (store_.doneAspec) store_.pgenerationPreset = 1;
  if (!store_.doVoid) store_.doSupportGrid = false;
}

// Row 1 leaves a custom selection on, and the constructor has already marked row 1 for it. Any
// other row ends it: with a custom selection on, a click on row 4 clears it and marks row 4, and a
// later click on row 1 then marks plain "All elements".
void GenerationSettings::choosePreset(int row) {
  Store& s = store_;
  if (row == 1) {
    // the custom selection is row 1 already and stays
    if (s.pgenerationPreset != 1 && !s.doneAspec) s.pgenerationPreset = 1;
    return;
  }
  // another row ends the custom selection
  s.doneAspec = false;
  s.pgenerationPreset = row;
}

// Turning hollowing on queues wall and floor, so they show their stored values instead of text
// typed while disabled.
void GenerationSettings::toggleHollow() {
  Store& s = store_;
  if (s.doVoid) {
    // the support grid needs the hollow: it goes too
    s.doVoid = false;
    s.doSupportGrid = false;
    return;
  }
  s.doVoid = true;
  refreshed_.insert(refreshed_.end(), {Field::wall, Field::floor});
}

// With hollowing off, a click that would turn the grid on does nothing.
void GenerationSettings::toggleSupportGrid() {
  Store& s = store_;
  if (s.doSupportGrid) {
    s.doSupportGrid = false;
  } else if (s.doVoid) {
    s.doSupportGrid = true;
    refreshed_.push_back(Field::grid);
  }
}

void GenerationSettings::toggleDownwardStuds() { store_.doUpsideDown = !store_.doUpsideDown; }

// A stored row outside 1..7, such as 0 or one from a preferences file, shows no mark.
int GenerationSettings::markedPreset() const {
  std::int64_t row = store_.pgenerationPreset;
  return row >= 1 && row <= presetRows ? static_cast<int>(row) : 0;
}

bool GenerationSettings::customSelection() const { return store_.doneAspec; }

const char* GenerationSettings::presetLabel(int row) { return presetLabels[row]; }

// read consults this too, so a disabled field is neither editable nor read.
bool GenerationSettings::fieldEnabled(Field f) const {
  switch (f) {
    case Field::size: return !store_.objScale;  // sized by the model's units instead
    case Field::wall:
    case Field::floor: return store_.doVoid;
    case Field::grid: return store_.doSupportGrid;
    default: return true;
  }
}

// In max-height mode the size row reads as a height; read's refusal message uses the same label.
std::string GenerationSettings::fieldLabel(Field f) const {
  if (f == Field::size && store_.maxHeightMode) return "Height (studs)";
  return typed(f).label;
}

std::string GenerationSettings::storedText(Field f) const {
  return std::visit(
      [&](auto member) {
        const auto& v = store_.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Num>) return v.text();
        else return std::to_string(v);
      },
      typed(f).target);
}

// std::exchange leaves an empty list behind, so each refresh is reported once.
std::vector<GenerationSettings::Field> GenerationSettings::takeRefreshed() { return std::exchange(refreshed_, {}); }

const FieldRange& GenerationSettings::fieldRange(Field f) { return typed(f).range; }

const SettingLimit* GenerationSettings::settingLimit(Field f) { return typed(f).limit; }

// The first refusal stops the loop and returns; fields read before it stay written in the store.
std::optional<GenerationSettings::Refusal> GenerationSettings::read(const FieldTexts& texts) {
  for (int k = 0; k < fieldCount; ++k) {
    const auto f = static_cast<Field>(k);
    // a field that is off is not read: it keeps the stored value
    if (!texts[k] || !fieldEnabled(f)) continue;
    const TypedField& t = typed(f);
    TypedNumber n = readTypedNumber(*texts[k], t.range);
    if (n.status != TypedNumber::Status::value) return Refusal{f, rangeMessage(fieldLabel(f), t.range)};
    store(store_, t, n.value);
  }
  return std::nullopt;
}

// Rotations have no limit and are skipped. A value that is not finite or lies outside its range
// takes the member's value from a default Store, so a stored wall of 0 goes back to the default
// wall.
void resetRefusedGenerationValues(Store& s) {
  const Store defaults;
  for (const TypedField& f : typedFields) {
    if (!f.limit) continue;
    std::visit(
        [&](auto member) {
          const auto& v = s.*member;
          double value;
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Num>) value = v.value();
          else value = static_cast<double>(v);
          if (!std::isfinite(value) || !f.range.holds(value)) s.*member = defaults.*member;
        },
        f.target);
  }
}

// The codes table maps row to code: row 1 gives 0, row 4 ("Bricks & plates only") gives 2, row 0
// (none marked) gives 3. Row 2's -1 keeps the current code, and do1x1Only is true only for row 2.
// A row outside 0..7 keeps the code and clears do1x1Only.
void takePresetForRun(Store& s) {
  s.voidZ = s.voidX;
  // each row's code for the part list; row 2 has none
  static const int codes[GenerationSettings::presetRows + 1] = {3, 0, -1, 1, 2, 3, 5, 4};
  std::int64_t row = s.pgenerationPreset;
  if (row >= 0 && row <= GenerationSettings::presetRows) {
    if (codes[row] >= 0) s.generationPreset = codes[row];
    s.do1x1Only = row == 2;
  } else {
    s.do1x1Only = false;
  }
}

// Works on a copy, so the caller's store stays untouched. A part number that findPart does not
// know counts as no brick.
std::optional<std::string> brickModeRefusal(const Store& store, const Catalogs& catalogs) {
  if (!store.brickMode || store.doSNOT) return std::nullopt;
  // the list the run would send: a custom selection is row 1, as the settings page opens on it
  Store run = store;
  if (run.doneAspec) run.pgenerationPreset = 1;
  takePresetForRun(run);
  const std::vector<std::string> parts = runParts(run, catalogs);
  const bool brick = std::any_of(parts.begin(), parts.end(), [&](const std::string& number) {
    const PartRecord* p = catalogs.findPart(number);
    return p && p->technicalCategory == "brick";
  });
  if (brick) return std::nullopt;
  const std::int64_t row = run.pgenerationPreset;
  // Row 1 maps to code 0, so a custom selection is named as such; otherwise the marked row's label
  // is quoted, and an unmarked or unknown row is named generically.
  std::string set = run.doneAspec && run.generationPreset == 0 ? std::string("the custom selection")
                    : row >= 1 && row <= GenerationSettings::presetRows
                        ? "\"" + std::string(GenerationSettings::presetLabel(static_cast<int>(row))) + "\""
                        : std::string("the part set");
  return "Brick-height building needs bricks, but " + set + " has none: choose bricks or turn it off in Advanced.";
}

}  // namespace kelvaro::frontend
