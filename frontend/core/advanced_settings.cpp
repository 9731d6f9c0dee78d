/*
 * The page's controls live in one table, and every function walks it by index, so position k of an
 * AdvancedValues always belongs to table row k. storedAdvancedValues turns the store into shown
 * values, refuseAdvancedValue finds the first entry that readAdvancedEntry rejects, and
 * takeAdvancedValues writes ticks and readable entries back. resetRefusedAdvancedValues judges the
 * stored values the same way and puts refused ones back to their defaults. A colour entry is first
 * read as a number in its range, then looked up in the catalogue, and must be a selected colour of
 * the standard set.
 */
#include "frontend/core/advanced_settings.h"

#include <stdexcept>
#include <type_traits>

#include "frontend/core/number_forms.h"
#include "frontend/core/selection.h"

namespace kelvaro::frontend {

namespace {

// The row order fixes every shown value's index. Every entry row needs a label and a limit,
// because entryMessage and readAdvancedEntry dereference limit for any control that is not a tick.
const AdvancedControl controls[] = {
    {"pcolorValidate", &Store::colorValidate},
    {"ePriceCap", &Store::priceCap, "Maximum price per piece (USD)", &kPriceCapLimit},
    {"plimitPricePerVolume", &Store::limitPricePerVolume},
    {"ePriceVolCap", &Store::pricePerVolume, "Maximum price per piece per 1 x 1 plate volume (USD)",
     &kPricePerVolumeLimit},
    {"ePriceVolCapLim", &Store::ignorePricePerVolumeThreshold, "Price-per-volume override threshold",
     &kPricePerVolumeThresholdLimit},
    {"ptileSurface", &Store::tileSurface},
    {"pcullVoid", &Store::cullVoid},
    {"eCullPasses", &Store::cullPasses, "Iterations of removing superfluous parts", &kCullPassesLimit},
    {"pinstructions", &Store::instructions},
    {"ePPS", &Store::partsPerStep, "Maximum parts per step", &kPartsPerStepLimit},
    {"pmaxHeightMode", &Store::maxHeightMode},
    {"pshellOnly", &Store::shellOnly},
    {"eNeutral", &Store::neutralColor, "Color LDraw ID number", &kNeutralColourLimit},
    {"pcheapest", &Store::cheapest},
    {"pconnectivity", &Store::connectivity},
    {"eConIt", &Store::connectivityIterations, "Iterations of optimizing connectivity", &kConnectivityIterationsLimit},
    {"eConC", &Store::connectivityChunks, "Chunks", &kConnectivityChunksLimit},
    {"pbrick", &Store::brickMode},
    {"pobjScale", &Store::objScale},
    {"eObjScale", &Store::objScaleFactor, "Studs per model unit", &kObjScaleFactorLimit},
};

// the text with blanks at both ends and one dollar sign before or after the number dropped
std::string_view withoutDollarSign(std::string_view text) {
  text = trimBlanks(text);
  // Only one sign is dropped, and a leading one is checked first: for "$5$" the trailing sign
  // stays in the text that is read.
  if (!text.empty() && text.front() == '$') text.remove_prefix(1);
  else if (!text.empty() && text.back() == '$') text.remove_suffix(1);
  return text;
}

// the catalogue colour a colour entry's text names (nullptr for text that names none)
const ColorRecord* typedColour(const AdvancedControl& c, std::string_view text, const Catalogs& catalogs) {
  // A read value is truncated toward zero and looked up by its decimal text, the form of the
  // catalogue's code keys.
  TypedNumber typed = readTypedNumber(withoutDollarSign(text), fieldRange(*c.limit));
  if (typed.status != TypedNumber::Status::value) return nullptr;
  return catalogs.findColor(std::to_string(static_cast<std::int64_t>(typed.value)));
}

// A sculpture sends the selected colours of the standard set: the neutral colour must be one.
bool chosenColour(const ColorRecord& colour) {
  // Both must hold: membership alone does not count once the colour is deselected in the standard
  // set.
  return colour.sets.isMember(SetId::standard) && colour.sets.flag(SetId::standard);
}

std::string entryMessage(const AdvancedControl& c, std::string_view text, const Catalogs& catalogs) {
  // A number entry can only break its range, so its message is the range message.
  if (c.limit->kind != LimitKind::colour) return rangeMessage(c.label, fieldRange(*c.limit));
  // with no colour chosen no code can be taken: the cause is the empty choice, not the code
  if (emptyColorChoice(catalogs, SetId::standard))
    return "No color is chosen for the model: choose at least one color in Colors selection.";
  // A code found in the catalogue but refused here is one not among the chosen colours, so the
  // message names it.
  if (const ColorRecord* known = typedColour(c, text, catalogs))
    return std::string(c.label) + " must be one of the colors chosen for the model, not " + known->code + " (" +
           known->bricklinkName + ").";
  return std::string(c.label) +
         " must be the LDraw number of a color Kelvaro knows, such as 1 (Blue) or 71 (Light Bluish Gray).";
}

}  // namespace

std::span<const AdvancedControl> advancedControls() { return controls; }

// Returns the first row whose name matches.
std::size_t advancedControlIndex(std::string_view name) {
  for (std::size_t k = 0; k < std::size(controls); ++k)
    if (name == controls[k].name) return k;
  throw std::logic_error("no store variable for the control " + std::string(name));
}

// One value per row in table order: ticks keep their flag, Num gives its own text, and whole
// numbers give their decimal text.
AdvancedValues storedAdvancedValues(const Store& store) {
  AdvancedValues out;
  for (const AdvancedControl& c : controls) {
    std::visit(
        [&](auto member) {
          const auto& v = store.*member;
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>) out.emplace_back(v);
          else if constexpr (std::is_same_v<V, Num>) out.emplace_back(v.text());
          else out.emplace_back(std::to_string(v));
        },
        c.var);
  }
  return out;
}

// For a colour the result is the catalogue's codeValue, not the typed number.
std::optional<double> readAdvancedEntry(const AdvancedControl& c, std::string_view text, const Catalogs& catalogs) {
  if (c.limit->kind == LimitKind::colour) {
    const ColorRecord* colour = typedColour(c, text, catalogs);
    if (!colour || !chosenColour(*colour)) return std::nullopt;
    return colour->codeValue;
  }
  TypedNumber typed = readTypedNumber(withoutDollarSign(text), fieldRange(*c.limit));
  if (typed.status != TypedNumber::Status::value) return std::nullopt;
  return typed.value;
}

// Ticks are skipped and only the first refusal is returned. `shown` needs one value per row, and
// each entry's value must hold a string, or std::get throws.
std::optional<AdvancedRefusal> refuseAdvancedValue(const AdvancedValues& shown, const Catalogs& catalogs) {
  for (std::size_t k = 0; k < std::size(controls); ++k) {
    const AdvancedControl& c = controls[k];
    if (c.isTick()) continue;
    const std::string& text = std::get<std::string>(shown[k]);
    if (!readAdvancedEntry(c, text, catalogs)) return AdvancedRefusal{k, entryMessage(c, text, catalogs)};
  }
  return std::nullopt;
}

// The store is judged through the same text the page would show, so a stored value is refused
// exactly as if it had been typed. Only refused entries take the value of a default-constructed
// Store, and ticks never change.
void resetRefusedAdvancedValues(Store& store, const Catalogs& catalogs) {
  const Store defaults;
  const AdvancedValues stored = storedAdvancedValues(store);
  for (std::size_t k = 0; k < std::size(controls); ++k) {
    const AdvancedControl& c = controls[k];
    if (c.isTick() || readAdvancedEntry(c, std::get<std::string>(stored[k]), catalogs)) continue;
    std::visit([&](auto member) { store.*member = defaults.*member; }, c.var);
  }
}

// Ticks are always copied. An entry is written only when its text reads, so a refused entry keeps
// the store's value.
void takeAdvancedValues(Store& store, const AdvancedValues& shown, const Catalogs& catalogs) {
  for (std::size_t k = 0; k < std::size(controls); ++k) {
    const AdvancedControl& c = controls[k];
    std::visit(
        [&](auto member) {
          auto& v = store.*member;
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>) {
            v = std::get<bool>(shown[k]);
          } else if (std::optional<double> read = readAdvancedEntry(c, std::get<std::string>(shown[k]), catalogs)) {
            // Whole-number variables take the value truncated by the cast, so 2.9 becomes 2.
            if constexpr (std::is_same_v<V, Num>) v = Num::real(*read);
            else v = static_cast<std::int64_t>(*read);
          }
        },
        c.var);
  }
}

}  // namespace kelvaro::frontend
