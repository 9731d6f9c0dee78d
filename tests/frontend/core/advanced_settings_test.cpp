#include "frontend/core/advanced_settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace kelvaro::frontend {
namespace {

// the stored values with one control's shown value changed
AdvancedValues shownWith(const Store& s, const char* control, AdvancedValue value) {
  AdvancedValues v = storedAdvancedValues(s);
  v[advancedControlIndex(control)] = std::move(value);
  return v;
}

TEST(AdvancedSettings, EachControlShowsItsStoreVariable) {
  Store s;
  s.colorValidate = false;
  s.tileSurface = s.cheapest = s.shellOnly = true;
  AdvancedValues v = storedAdvancedValues(s);
  ASSERT_EQ(v.size(), advancedControls().size());
  for (std::size_t k = 0; k < v.size(); ++k) {
    const AdvancedControl& c = advancedControls()[k];
    std::string name = c.name;
    if (c.isTick()) {
      bool on = name == "ptileSurface" || name == "pcheapest" || name == "pshellOnly";
      EXPECT_EQ(std::get<bool>(v[k]), on) << name;
    }
  }
  const struct {
    const char* entry;
    const char* text;
  } entries[] = {{"ePriceCap", "0.55"}, {"ePriceVolCap", "0.05"}, {"ePriceVolCapLim", "7"},
                 {"eCullPasses", "3"},  {"ePPS", "50"},           {"eNeutral", "1"},
                 {"eConIt", "2"},       {"eConC", "1"},           {"eObjScale", "1"}};
  for (const auto& e : entries) EXPECT_EQ(std::get<std::string>(v[advancedControlIndex(e.entry)]), e.text) << e.entry;
  EXPECT_THROW(advancedControlIndex("eNothing"), std::logic_error);
}

TEST(AdvancedSettings, TakingTheControlsBackKeepsTheOldValueForTextThatDoesNotRead) {
  const struct {
    const char* entry;
    const char* typed;
    std::function<bool(const Store&)> holds;
  } cases[] = {
      {"ePriceCap", "$0.30", [](const Store& v) { return v.priceCap == Num::real(0.3); }},
      {"ePriceCap", "", [](const Store& v) { return v.priceCap == Num::real(0.55); }},
      {"ePriceCap", "1e999", [](const Store& v) { return v.priceCap == Num::real(0.55); }},
      {"ePPS", " 12 ", [](const Store& v) { return v.partsPerStep == 12; }},
      {"ePPS", "3.5", [](const Store& v) { return v.partsPerStep == 50; }},
      {"ePPS", "-5", [](const Store& v) { return v.partsPerStep == -5; }},
      {"eConIt", "3.5", [](const Store& v) { return v.connectivityIterations == 2; }},
      {"eConC", "3.5", [](const Store& v) { return v.connectivityChunks == 1; }},
      {"ePriceVolCapLim", "3.5", [](const Store& v) { return v.ignorePricePerVolumeThreshold == 7; }},
      {"eNeutral", "0", [](const Store& v) { return v.neutralColor == 0; }},
      {"eCullPasses", "three", [](const Store& v) { return v.cullPasses == 3; }},
      {"ePriceVolCap", "3.5", [](const Store& v) { return v.pricePerVolume == Num::real(3.5); }},
      // a decimal entry keeps a whole value as a decimal
      {"eObjScale", "2", [](const Store& v) { return v.objScaleFactor == Num::real(2); }},
  };
  for (const auto& c : cases) {
    Store s;
    takeAdvancedValues(s, shownWith(s, c.entry, std::string(c.typed)));
    EXPECT_TRUE(c.holds(s)) << c.entry << " \"" << c.typed << "\"";
  }
  // every tick is taken as shown
  Store s;
  AdvancedValues v = storedAdvancedValues(s);
  for (std::size_t k = 0; k < v.size(); ++k)
    if (advancedControls()[k].isTick()) v[k] = !std::get<bool>(v[k]);
  takeAdvancedValues(s, v);
  EXPECT_FALSE(s.colorValidate);
  EXPECT_TRUE(s.limitPricePerVolume && s.tileSurface && s.cullVoid && s.instructions && s.maxHeightMode &&
              s.shellOnly && s.cheapest && s.connectivity && s.brickMode && s.objScale);
}

TEST(AdvancedSettings, ANumberTheEngineWouldRefuseIsRefusedWithItsRange) {
  const char* factor = "Studs per model unit must be a number above 0.";
  const char* steps = "Maximum parts per step must be a whole number from -2147483648 to 2147483647.";
  const char* iterations = "Iterations of optimizing connectivity must be a whole number from 0 to 32.";
  const char* passes = "Iterations of removing superfluous parts must be a whole number from 0 to 10.";
  const struct {
    const char* entry;
    const char* typed;
    bool modelUnits;      // "Use obj/stl file units for scaling" ticked as shown
    const char* message;  // nullptr: taken
  } cases[] = {
      {"eObjScale", "0", true, factor},
      {"eObjScale", "-2", true, factor},
      {"eObjScale", "1e999", true, factor},
      {"eObjScale", "-2", false, nullptr},  // not read by the engine without model units
      {"eObjScale", "1e300", true, nullptr},
      {"ePPS", "2147483648", false, steps},
      {"ePPS", "-99999999999999999999", false, steps},
      {"ePPS", "1e19", false, nullptr},  // no whole number: the old value stays
      {"eConIt", "10000000000000000000", false, iterations},
      {"eConIt", "33", false, iterations},
      {"eConIt", "-1", false, iterations},
      {"eConIt", "32", false, nullptr},
      {"eCullPasses", "11", false, passes},
      {"eCullPasses", "$1000000000", false, passes},
      {"eCullPasses", "10", false, nullptr},
      {"eCullPasses", "0", false, nullptr},
      {"ePriceCap", "20000", false, nullptr},
  };
  for (const auto& c : cases) {
    Store s;
    AdvancedValues v = shownWith(s, c.entry, std::string(c.typed));
    v[advancedControlIndex("pobjScale")] = c.modelUnits;
    std::optional<AdvancedRefusal> refused = refuseAdvancedValue(v);
    if (!c.message) {
      EXPECT_FALSE(refused) << c.entry << " " << c.typed;
      continue;
    }
    ASSERT_TRUE(refused) << c.entry << " " << c.typed;
    EXPECT_EQ(refused->control, advancedControlIndex(c.entry));
    EXPECT_EQ(refused->message, c.message);
  }
}

TEST(AdvancedSettings, TheFirstRefusedEntryInTheListIsTheOneSaid) {
  Store s;
  AdvancedValues v = storedAdvancedValues(s);
  v[advancedControlIndex("eConIt")] = std::string("99");
  v[advancedControlIndex("eCullPasses")] = std::string("99");
  EXPECT_EQ(refuseAdvancedValue(v)->control, advancedControlIndex("eCullPasses"));
  EXPECT_FALSE(refuseAdvancedValue(storedAdvancedValues(s)));
}

}  // namespace
}  // namespace kelvaro::frontend
