// The settings pages and the engine refuse by one table of limits: for every field of the
// generation settings page, the mosaic's width and every entry of the advanced page that sets a
// limited setting, the page takes the values at the limit's bounds and the engine takes the
// preferences the page's store then gives, holding the value under the limit's key; the page
// refuses the values just beyond the bounds, and the engine refuses the same values sent under
// that key.
#include "engine/base/setting_limits.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/fatal.h"
#include "engine/run/intake.h"
#include "frontend/core/advanced_settings.h"
#include "frontend/core/engine_prefs.h"
#include "frontend/core/generation_settings.h"
#include "frontend/core/number_forms.h"
#include "frontend/tools/core/mosaic.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

// a store of which the engine reads every limited setting
Store everySettingRead(bool modelUnits) {
  Store s;
  s.doVoid = s.doSupportGrid = true;
  s.colorValidate = s.limitPricePerVolume = true;
  s.cullVoid = s.connectivity = s.instructions = true;
  s.objScale = modelUnits;
  return s;
}

// The values at a limit's bounds and those just beyond them: a whole step for a whole number (and
// for the size, which the page rounds), the next double for a decimal.
struct Probes {
  std::vector<double> taken, refused;
};
Probes probes(const SettingLimit& limit, bool wholeSteps) {
  Probes p;
  auto step = [&](double bound, double toward) {
    return wholeSteps ? bound + toward : std::nextafter(bound, toward * kUnbounded);
  };
  if (limit.minOpen) {
    p.taken.push_back(step(limit.min, 1));
    p.refused.push_back(limit.min);
  } else {
    p.taken.push_back(limit.min);
    p.refused.push_back(step(limit.min, -1));
  }
  if (std::isfinite(limit.max)) {
    p.taken.push_back(limit.max);
    p.refused.push_back(step(limit.max, 1));
  } else {
    p.taken.push_back(1e300);
  }
  return p;
}

// a value as a user types it: digits for a whole number, the shortest exact text of a decimal
std::string typed(double v, bool whole) { return whole ? std::to_string(static_cast<long long>(v)) : doubleText(v); }

class SharedLimits : public ::testing::Test {
 protected:
  // the engine's reading of the preferences: nullopt when taken, else the status and message
  struct Refusal {
    int status;
    std::string message;
  };
  static std::optional<Refusal> engineRefuses(const OrderedJson& ep) {
    testing::TestRun t;
    try {
      readJSON(t.run, {ep.dump()});
    } catch (const FatalError& e) {
      return Refusal{e.status, e.what()};
    }
    return std::nullopt;
  }

  OrderedJson document(const Store& s) const {
    OrderedJson ep = epTemplate();
    fillEp(ep, s, catalogs, testing::assetDir(), false, RunPictures{});
    return ep;
  }

  // the engine refuses v sent under the limit's key in a document it otherwise takes
  void expectEngineRefuses(const Store& valid, const SettingLimit& limit, double v, bool whole) const {
    OrderedJson ep = document(valid);
    ASSERT_FALSE(engineRefuses(ep)) << "the valid document";
    ep[std::string(limit.key)] = whole ? OrderedJson(static_cast<long long>(v)) : OrderedJson(v);
    std::optional<Refusal> refused = engineRefuses(ep);
    ASSERT_TRUE(refused) << limit.key << " " << typed(v, whole);
    EXPECT_EQ(refused->status, 2);
    EXPECT_NE(refused->message.find("\"" + std::string(limit.key) + "\""), std::string::npos) << refused->message;
  }

  // the engine takes the document of the store, which holds v under the limit's key
  void expectEngineTakes(const Store& s, const SettingLimit& limit, double v) const {
    OrderedJson ep = document(s);
    EXPECT_EQ(ep[std::string(limit.key)].get<double>(), v) << limit.key;
    std::optional<Refusal> refused = engineRefuses(ep);
    EXPECT_FALSE(refused) << limit.key << ": " << (refused ? refused->message : "");
  }

  Catalogs catalogs = loadCatalogs(testing::assetDir());
};

TEST_F(SharedLimits, TheSettingsPageRefusesWhatTheEngineRefuses) {
  using Field = GenerationSettings::Field;
  std::set<const SettingLimit*> covered;
  for (int k = 0; k < GenerationSettings::fieldCount; ++k) {
    const auto f = static_cast<Field>(k);
    const SettingLimit* limit = GenerationSettings::settingLimit(f);
    if (!limit) continue;  // a rotation: any finite number
    covered.insert(limit);
    SCOPED_TRACE(std::string(limit->key));
    const bool whole = GenerationSettings::fieldRange(f).kind != NumberKind::decimal;
    const Probes p = probes(*limit, whole);
    for (double v : p.taken) {
      Store s = everySettingRead(false);
      GenerationSettings page(s);
      GenerationSettings::FieldTexts texts;
      texts[k] = typed(v, whole);
      ASSERT_FALSE(page.read(texts)) << typed(v, whole);
      expectEngineTakes(s, *limit, v);
    }
    for (double v : p.refused) {
      Store s = everySettingRead(false);
      GenerationSettings page(s);
      GenerationSettings::FieldTexts texts;
      texts[k] = typed(v, whole);
      std::optional<GenerationSettings::Refusal> refused = page.read(texts);
      ASSERT_TRUE(refused) << typed(v, whole);
      EXPECT_EQ(refused->field, f);
      expectEngineRefuses(s, *limit, v, whole);
    }
  }
  EXPECT_EQ(covered.size(), 4u);  // the size, the wall, the floor, the support grid
}

TEST_F(SharedLimits, TheAdvancedPageRefusesWhatTheEngineRefuses) {
  std::set<const SettingLimit*> covered;
  for (std::size_t k = 0; k < advancedControls().size(); ++k) {
    const AdvancedControl& c = advancedControls()[k];
    if (!c.limit || c.limit->kind == LimitKind::colour) continue;
    covered.insert(c.limit);
    SCOPED_TRACE(c.name);
    const bool whole = c.limit->kind == LimitKind::whole;
    const bool modelUnits = c.limit == &kObjScaleFactorLimit;
    const Probes p = probes(*c.limit, whole);
    for (double v : p.taken) {
      Store s = everySettingRead(modelUnits);
      AdvancedValues shown = storedAdvancedValues(s);
      shown[k] = typed(v, whole);
      ASSERT_FALSE(refuseAdvancedValue(shown, catalogs)) << typed(v, whole);
      takeAdvancedValues(s, shown, catalogs);
      expectEngineTakes(s, *c.limit, v);
    }
    for (double v : p.refused) {
      Store s = everySettingRead(modelUnits);
      AdvancedValues shown = storedAdvancedValues(s);
      shown[k] = typed(v, whole);
      std::optional<AdvancedRefusal> refused = refuseAdvancedValue(shown, catalogs);
      ASSERT_TRUE(refused) << typed(v, whole);
      EXPECT_EQ(refused->control, k);
      expectEngineRefuses(s, *c.limit, v, whole);
    }
  }
  // every other limit of the table is set on the advanced page
  EXPECT_EQ(covered.size() + 4 + 1 + 1, kSettingLimits.size());  // the settings page's four, the colour, the mosaic
}

TEST_F(SharedLimits, TheMosaicPageRefusesWhatTheEngineRefuses) {
  const Probes p = probes(kMosaicWidthLimit, false);
  auto mosaicDocument = [&](double width) {
    Store s;
    s.mwidth = Num::real(width);
    OrderedJson ep = epTemplate();
    fillEp(ep, s, catalogs, testing::assetDir(), true, RunPictures{});
    return ep;
  };
  for (double v : p.taken) {
    EXPECT_TRUE(readMosaicWidth(typed(v, false)).width) << typed(v, false);
    EXPECT_FALSE(engineRefuses(mosaicDocument(v))) << typed(v, false);
  }
  for (double v : p.refused) {
    EXPECT_FALSE(readMosaicWidth(typed(v, false)).width) << typed(v, false);
    std::optional<Refusal> refused = engineRefuses(mosaicDocument(v));
    ASSERT_TRUE(refused) << typed(v, false);
    EXPECT_EQ(refused->status, 2);
    EXPECT_NE(refused->message.find("\"base_size\""), std::string::npos) << refused->message;
  }
}

TEST_F(SharedLimits, BothTakeEveryChosenColourAndNoOther) {
  const std::size_t k = advancedControlIndex("eNeutral");
  ASSERT_EQ(advancedControls()[k].limit, &kNeutralColourLimit);
  // Light Gray is left out of the chosen colours: the page and the engine refuse it with the
  // colours outside the catalogue and the catalogue's colours of no set a sculpture sends
  ColorRecord* lightGray = catalogs.findColor("7");
  ASSERT_TRUE(lightGray && lightGray->sets.flag(SetId::standard));
  lightGray->sets.flag(SetId::standard) = false;
  std::set<int> codes;
  std::vector<int> taken, refused = {-1, 99999, 7};
  for (const ColorRecord& c : catalogs.colors) {
    codes.insert(c.codeValue);
    if (c.sets.isMember(SetId::standard) && c.sets.flag(SetId::standard)) taken.push_back(c.codeValue);
    else if (c.codeValue != 7) refused.push_back(c.codeValue);
  }
  ASSERT_NE(std::find(refused.begin(), refused.end(), 47), refused.end()) << "Trans-Clear is in no chosen set";
  int absent = 0;
  while (codes.count(absent)) ++absent;
  refused.push_back(absent);
  refused.push_back(*codes.rbegin() + 1);
  for (int code : refused) {
    Store s = everySettingRead(false);
    AdvancedValues shown = storedAdvancedValues(s);
    shown[k] = std::to_string(code);
    EXPECT_TRUE(refuseAdvancedValue(shown, catalogs)) << code;
    expectEngineRefuses(s, kNeutralColourLimit, code, true);
  }
  for (int code : taken) {
    Store s = everySettingRead(false);
    AdvancedValues shown = storedAdvancedValues(s);
    shown[k] = std::to_string(code);
    ASSERT_FALSE(refuseAdvancedValue(shown, catalogs)) << code;
    takeAdvancedValues(s, shown, catalogs);
    expectEngineTakes(s, kNeutralColourLimit, code);
  }
}

}  // namespace
}  // namespace kelvaro::frontend
