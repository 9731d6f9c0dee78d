#include "frontend/core/advanced_settings.h"

#include <stdexcept>
#include <type_traits>

#include "frontend/core/typed_numbers.h"

namespace kelvaro::frontend {

namespace {

const FieldRange anyWhole = {NumberKind::whole, engineWholeMin, engineWholeMax};
// the engine's bounds: more cull passes or connectivity iterations change nothing
const FieldRange cullPassesRange = {NumberKind::whole, 0, 10};
const FieldRange connectivityIterationsRange = {NumberKind::whole, 0, 32};
const FieldRange anyDecimal = {NumberKind::decimal, -noBound, noBound};

const AdvancedControl controls[] = {
    {"pcolorValidate", &Store::colorValidate},
    {"ePriceCap", &Store::priceCap, "Maximum price per piece (USD)", anyDecimal},
    {"plimitPricePerVolume", &Store::limitPricePerVolume},
    {"ePriceVolCap", &Store::pricePerVolume, "Maximum price per piece per 1 x 1 plate volume (USD)", anyDecimal},
    {"ePriceVolCapLim", &Store::ignorePricePerVolumeThreshold, "Price-per-volume override threshold", anyWhole},
    {"ptileSurface", &Store::tileSurface},
    {"pcullVoid", &Store::cullVoid},
    {"eCullPasses", &Store::cullPasses, "Iterations of removing superfluous parts", cullPassesRange},
    {"pinstructions", &Store::instructions},
    {"ePPS", &Store::partsPerStep, "Maximum parts per step", anyWhole},
    {"pmaxHeightMode", &Store::maxHeightMode},
    {"pshellOnly", &Store::shellOnly},
    {"eNeutral", &Store::neutralColor, "Color LDraw ID number", anyWhole},
    {"pcheapest", &Store::cheapest},
    {"pconnectivity", &Store::connectivity},
    {"eConIt", &Store::connectivityIterations, "Iterations of optimizing connectivity", connectivityIterationsRange},
    {"eConC", &Store::connectivityChunks, "Chunks", anyWhole},
    {"pbrick", &Store::brickMode},
    {"pobjScale", &Store::objScale},
    {"eObjScale", &Store::objScaleFactor, "Studs per model unit", {NumberKind::decimal, 0, noBound, true}, "pobjScale"},
};

}  // namespace

std::span<const AdvancedControl> advancedControls() { return controls; }

std::size_t advancedControlIndex(std::string_view name) {
  for (std::size_t k = 0; k < std::size(controls); ++k)
    if (name == controls[k].name) return k;
  throw std::logic_error("no store variable for the control " + std::string(name));
}

AdvancedValues storedAdvancedValues(const Store& store) {
  AdvancedValues out;
  for (const AdvancedControl& c : controls) {
    std::visit(
        [&](auto member) {
          const auto& v = store.*member;
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>)
            out.emplace_back(v);
          else if constexpr (std::is_same_v<V, Num>)
            out.emplace_back(v.text());
          else
            out.emplace_back(std::to_string(v));
        },
        c.var);
  }
  return out;
}

std::optional<AdvancedRefusal> refuseAdvancedValue(const AdvancedValues& shown) {
  for (std::size_t k = 0; k < std::size(controls); ++k) {
    const AdvancedControl& c = controls[k];
    if (c.isTick()) continue;
    if (c.onlyWith && !std::get<bool>(shown[advancedControlIndex(c.onlyWith)])) continue;
    TypedNumber typed = readTypedNumber(withoutDollars(std::get<std::string>(shown[k])), c.range);
    if (typed.status == TypedNumber::Status::outOfRange) return AdvancedRefusal{k, rangeMessage(c.label, c.range)};
  }
  return std::nullopt;
}

void takeAdvancedValues(Store& store, const AdvancedValues& shown) {
  for (std::size_t k = 0; k < std::size(controls); ++k) {
    std::visit(
        [&](auto member) {
          auto& v = store.*member;
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, bool>)
            v = std::get<bool>(shown[k]);
          else if constexpr (std::is_same_v<V, Num>)
            v = tFloat(v, std::get<std::string>(shown[k]));
          else
            v = tInt(v, std::get<std::string>(shown[k]));
        },
        controls[k].var);
  }
}

}  // namespace kelvaro::frontend
