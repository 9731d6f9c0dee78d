#include "frontend/core/advanced_settings.h"

#include <cstdlib>
#include <functional>
#include <stdexcept>

#include <gtest/gtest.h>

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

// the colours Black, Blue and Light Bluish Gray, chosen in the standard set; Light Gray, in the
// standard set but not chosen; Trans-Clear, in no set a sculpture sends
Catalogs threeColours() {
  Catalogs c;
  const struct {
    const char* code;
    const char* name;
    bool standard, chosen;
  } colours[] = {{"0", "Black", true, true},
                 {"1", "Blue", true, true},
                 {"71", "Light Bluish Gray", true, true},
                 {"7", "Light Gray", true, false},
                 {"47", "Trans-Clear", false, false}};
  for (const auto& k : colours) {
    ColorRecord r;
    r.code = k.code;
    r.codeValue = std::atoi(k.code);
    r.bricklinkName = k.name;
    r.sets.member[static_cast<int>(SetId::standard)] = k.standard;
    r.sets.flag(SetId::standard) = k.chosen;
    c.colors.push_back(r);
  }
  return c;
}

TEST(AdvancedSettings, EachEntryIsTakenAsTheNumberItsTextIs) {
  const struct {
    const char* entry;
    const char* typed;
    std::function<bool(const Store&)> holds;
  } cases[] = {
      {"ePriceCap", "$0.30", [](const Store& v) { return v.priceCap == Num::real(0.3); }},
      {"ePriceCap", " 0.30$ ", [](const Store& v) { return v.priceCap == Num::real(0.3); }},
      {"ePPS", " 12 ", [](const Store& v) { return v.partsPerStep == 12; }},
      {"ePPS", "$7", [](const Store& v) { return v.partsPerStep == 7; }},
      {"eConC", "+3", [](const Store& v) { return v.connectivityChunks == 3; }},
      {"eNeutral", "0", [](const Store& v) { return v.neutralColor == 0; }},
      {"eNeutral", "-0", [](const Store& v) { return v.neutralColor == 0; }},
      {"ePriceVolCap", "3.5", [](const Store& v) { return v.pricePerVolume == Num::real(3.5); }},
      // a decimal entry keeps a whole value as a decimal
      {"eObjScale", "2", [](const Store& v) { return v.objScaleFactor == Num::real(2); }},
  };
  const Catalogs catalogs = threeColours();
  for (const auto& c : cases) {
    Store s;
    AdvancedValues shown = shownWith(s, c.entry, std::string(c.typed));
    EXPECT_FALSE(refuseAdvancedValue(shown, catalogs)) << c.entry << " \"" << c.typed << "\"";
    takeAdvancedValues(s, shown, catalogs);
    EXPECT_TRUE(c.holds(s)) << c.entry << " \"" << c.typed << "\"";
  }
  // every tick is taken as shown
  Store s;
  AdvancedValues v = storedAdvancedValues(s);
  for (std::size_t k = 0; k < v.size(); ++k)
    if (advancedControls()[k].isTick()) v[k] = !std::get<bool>(v[k]);
  takeAdvancedValues(s, v, catalogs);
  EXPECT_FALSE(s.colorValidate);
  EXPECT_TRUE(s.limitPricePerVolume && s.tileSurface && s.cullVoid && s.instructions && s.maxHeightMode &&
              s.shellOnly && s.cheapest && s.connectivity && s.brickMode && s.objScale);
}

// Text that is no number of the entry's kind, a number outside the engine's limit and a colour
// code outside the colour catalogue are refused alike, with the entry's message; the variable
// keeps its value. The scale factor is read with model units ticked or not, as every entry is
// whatever its tick shows.
TEST(AdvancedSettings, AnEntryThatGivesNoNumberItTakesIsRefusedWithWhatItTakes) {
  const char* factor = "Studs per model unit must be a number from 0.0001 to 10000.";
  const char* steps = "Maximum parts per step must be a whole number from 1 to 5000.";
  const char* colour =
      "Color LDraw ID number must be the LDraw number of a color Kelvaro knows, such as 1 (Blue) or 71 (Light Bluish "
      "Gray).";
  const char* price = "Maximum price per piece (USD) must be a number of at least 0.01.";
  const struct {
    const char* entry;
    const char* typed;
    bool modelUnits;      // "Use obj/stl file units for scaling" ticked as shown
    const char* message;  // nullptr: taken
  } cases[] = {
      {"eObjScale", "0", true, factor},
      {"eObjScale", "1e300", true, factor},
      {"eObjScale", "abc", true, factor},
      {"eObjScale", "abc", false, factor},
      {"eObjScale", "", false, factor},
      {"eObjScale", "1e300", false, factor},
      {"eObjScale", "0.5", false, nullptr},
      {"eObjScale", "10000", true, nullptr},
      {"ePPS", "0", false, steps},
      {"ePPS", "3.5", false, steps},
      {"ePPS", "1e3", false, steps},
      {"ePPS", "-99999999999999999999", false, steps},
      {"ePPS", "", false, steps},
      {"ePPS", "1$2", false, steps},  // a dollar sign only before or after the number
      {"ePPS", "$$2", false, steps},
      {"eNeutral", "2", false, colour},
      {"eNeutral", "-1", false, colour},
      {"eNeutral", "1.0", false, colour},
      {"eNeutral", "71", false, nullptr},
      {"eNeutral", "47", false,
       "Color LDraw ID number must be one of the colors chosen for the model, not 47 (Trans-Clear)."},
      {"eNeutral", " 7 ", false,
       "Color LDraw ID number must be one of the colors chosen for the model, not 7 (Light Gray)."},
      {"ePriceCap", "0.0099", false, price},
      {"ePriceCap", "0.001", false, price},
      {"ePriceCap", "20000", false, nullptr},
      {"ePriceVolCap", "0", false, "Maximum price per piece per 1 x 1 plate volume (USD) must be a number above 0."},
      {"eCullPasses", "$11", false, "Iterations of removing superfluous parts must be a whole number from 1 to 10."},
      {"eConIt", "0", false, "Iterations of optimizing connectivity must be a whole number from 1 to 32."},
      {"eConC", "501", false, "Chunks must be a whole number from 1 to 500."},
      {"ePriceVolCapLim", "1001", false, "Price-per-volume override threshold must be a whole number from 0 to 1000."},
  };
  const Catalogs catalogs = threeColours();
  for (const auto& c : cases) {
    Store s;
    AdvancedValues v = shownWith(s, c.entry, std::string(c.typed));
    v[advancedControlIndex("pobjScale")] = c.modelUnits;
    std::optional<AdvancedRefusal> refused = refuseAdvancedValue(v, catalogs);
    takeAdvancedValues(s, v, catalogs);
    AdvancedValues taken = storedAdvancedValues(s);
    const std::size_t k = advancedControlIndex(c.entry);
    if (!c.message) {
      EXPECT_FALSE(refused) << c.entry << " " << c.typed;
      continue;
    }
    ASSERT_TRUE(refused) << c.entry << " " << c.typed;
    EXPECT_EQ(refused->control, k);
    EXPECT_EQ(refused->message, c.message);
    EXPECT_EQ(taken[k], storedAdvancedValues(Store())[k]) << c.entry << " " << c.typed;  // the value stays
  }
}

TEST(AdvancedSettings, TheFirstRefusedEntryInTheListIsTheOneSaid) {
  Store s;
  const Catalogs catalogs = threeColours();
  AdvancedValues v = storedAdvancedValues(s);
  v[advancedControlIndex("eConIt")] = std::string("99");
  v[advancedControlIndex("eCullPasses")] = std::string("99");
  EXPECT_EQ(refuseAdvancedValue(v, catalogs)->control, advancedControlIndex("eCullPasses"));
  EXPECT_FALSE(refuseAdvancedValue(storedAdvancedValues(s), catalogs));
}

// With every colour of the model switched off no neutral colour can be taken: the message names
// the empty choice, for any code typed, instead of refusing the code.
TEST(AdvancedSettings, WithNoColourChosenTheNeutralColourNamesTheEmptyChoice) {
  Catalogs catalogs = threeColours();
  for (ColorRecord& c : catalogs.colors) c.sets.flag(SetId::standard) = false;
  for (const char* typed : {"1", "71", "2", "abc"}) {
    Store s;
    std::optional<AdvancedRefusal> refused =
        refuseAdvancedValue(shownWith(s, "eNeutral", std::string(typed)), catalogs);
    ASSERT_TRUE(refused) << typed;
    EXPECT_EQ(refused->control, advancedControlIndex("eNeutral"));
    EXPECT_EQ(refused->message, "No color is chosen for the model: choose at least one color in Colors selection.");
  }
}

}  // namespace
}  // namespace kelvaro::frontend
