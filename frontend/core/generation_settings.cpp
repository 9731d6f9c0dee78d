#include "frontend/core/generation_settings.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace kelvaro::frontend {

namespace {

using Field = GenerationSettings::Field;

const char* const presetLabels[GenerationSettings::presetRows + 1] = {
    "",           "All elements", "1x1 plates only", "Plates only", "Bricks & plates only", "Standard slopes",
    "All slopes", "Wedge plates"};

// A typed field: the name its row and messages give it, the numbers it takes (the engine's
// limits), the store variable, and what text that is no number gives.
struct TypedField {
  const char* label;
  FieldRange range;
  std::variant<std::int64_t Store::*, Num Store::*> target;
  double fallback;
};

// in the order of GenerationSettings::Field
const TypedField typedFields[GenerationSettings::fieldCount] = {
    {"Length (studs)", {NumberKind::roundedDecimal, 1, 10000}, &Store::desiredMaxDimension, 30},
    {"Wall thickness (studs)", {NumberKind::whole, 0, engineWholeMax}, &Store::voidX, 3},
    {"Floor thickness (plates)", {NumberKind::whole, 0, engineWholeMax}, &Store::voidY, 3},
    {"Grid interval (studs)", {NumberKind::whole, 1, engineWholeMax}, &Store::supportGrid, 8},
    {"The rotation about x (degrees)", {NumberKind::decimal, -noBound, noBound}, &Store::rxM, 0},
    {"The rotation about y (degrees)", {NumberKind::decimal, -noBound, noBound}, &Store::ryM, 0},
    {"The rotation about z (degrees)", {NumberKind::decimal, -noBound, noBound}, &Store::rzM, 0},
};

const TypedField& typed(Field f) { return typedFields[static_cast<int>(f)]; }

void store(Store& s, const TypedField& f, double v) {
  std::visit(
      [&](auto member) {
        auto& target = s.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(target)>, Num>)
          target = Num::real(v);
        else
          target = static_cast<std::int64_t>(v);
      },
      f.target);
}

}  // namespace

GenerationSettings::GenerationSettings(Store& store) : store_(store) {
  if (store_.doneAspec) store_.pgenerationPreset = 1;
  if (!store_.doVoid) store_.doSupportGrid = false;
}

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

int GenerationSettings::markedPreset() const {
  std::int64_t row = store_.pgenerationPreset;
  return row >= 1 && row <= presetRows ? static_cast<int>(row) : 0;
}

bool GenerationSettings::customSelection() const { return store_.doneAspec; }

const char* GenerationSettings::presetLabel(int row) { return presetLabels[row]; }

bool GenerationSettings::fieldEnabled(Field f) const {
  switch (f) {
    case Field::size:
      return !store_.objScale;  // sized by the model's units instead
    case Field::wall:
    case Field::floor:
      return store_.doVoid;
    case Field::grid:
      return store_.doSupportGrid;
    default:
      return true;
  }
}

std::string GenerationSettings::fieldLabel(Field f) const {
  if (f == Field::size && store_.maxHeightMode) return "Height (studs)";
  return typed(f).label;
}

std::string GenerationSettings::storedText(Field f) const {
  return std::visit(
      [&](auto member) {
        const auto& v = store_.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Num>)
          return v.text();
        else
          return std::to_string(v);
      },
      typed(f).target);
}

std::vector<GenerationSettings::Field> GenerationSettings::takeRefreshed() { return std::exchange(refreshed_, {}); }

std::optional<GenerationSettings::Refusal> GenerationSettings::read(const FieldTexts& texts) {
  for (int k = 0; k < fieldCount; ++k) {
    if (!texts[k]) continue;
    const auto f = static_cast<Field>(k);
    const TypedField& t = typed(f);
    TypedNumber n = readTypedNumber(*texts[k], t.range);
    switch (n.status) {
      case TypedNumber::Status::value:
        store(store_, t, n.value);
        break;
      case TypedNumber::Status::notNumber:
        store(store_, t, t.fallback);
        break;
      case TypedNumber::Status::outOfRange:
        if (fieldEnabled(f)) return Refusal{f, rangeMessage(fieldLabel(f), t.range)};
        break;
    }
  }
  return std::nullopt;
}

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

}  // namespace kelvaro::frontend
