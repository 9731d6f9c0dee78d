/*
 * Tests the settings page model built over a Store, and two free functions used when a run starts.
 * The model writes every change straight into the Store it was given, so the tests check both the
 * model and the Store. The constructor makes the stored choices consistent. Choosing a preset row
 * marks one row and may end a custom selection. Hollowing gates the support grid and the wall and
 * floor fields. read() parses each field's text into the Store, stopping at the first refused
 * field. takePresetForRun sets the run's part list code, and brickModeRefusal checks the parts a
 * run would send without touching the Store.
 */
#include "frontend/core/generation_settings.h"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

using Field = GenerationSettings::Field;

// the texts of a page where only the given field holds text
GenerationSettings::FieldTexts only(Field f, const std::string& text) {
  // FieldTexts is indexed by the Field's integer value. Every entry other than the given field
  // keeps its default, which is what read() sees for the rest of the page.
  GenerationSettings::FieldTexts texts;
  texts[static_cast<int>(f)] = text;
  return texts;
}

// Each case changes a default Store and checks what the constructor makes of it. A preset outside
// 1 to 7 leaves no row marked (0). A support grid without hollowing is switched off in the Store
// itself, not only in the model.
TEST(GenerationSettings, ThePageOpensOnTheStoredChoicesMadeConsistent) {
  const struct {
    const char* what;
    std::function<void(Store&)> stored;
    int marked;
    bool custom, hollow, grid;
  } cases[] = {
      {"the defaults", [](Store&) {}, 4, false, false, false},
      {"a custom selection holds row 1", [](Store& s) { s.doneAspec = true, s.pgenerationPreset = 5; }, 1, true, false,
       false},
      {"no row outside 1 to 7", [](Store& s) { s.pgenerationPreset = 0; }, 0, false, false, false},
      {"hollowing with its grid", [](Store& s) { s.doVoid = s.doSupportGrid = true; }, 4, false, true, true},
      {"a grid without hollowing is dropped", [](Store& s) { s.doSupportGrid = true; }, 4, false, false, false},
  };
  for (const auto& c : cases) {
    Store s;
    c.stored(s);
    // The constructor may rewrite the Store, so the Store is checked after construction as well as
    // the model.
    GenerationSettings m(s);
    EXPECT_EQ(m.markedPreset(), c.marked) << c.what;
    EXPECT_EQ(m.customSelection(), c.custom) << c.what;
    EXPECT_EQ(m.hollow(), c.hollow) << c.what;
    EXPECT_EQ(m.supportGrid(), c.grid) << c.what;
    EXPECT_EQ(s.doSupportGrid, c.grid) << c.what;
    EXPECT_EQ(m.fieldEnabled(Field::grid), c.grid) << c.what;
    EXPECT_EQ(m.fieldEnabled(Field::wall), c.hollow) << c.what;
  }
}

// Clicks are applied in order, and the marked row is written to pgenerationPreset. While a custom
// selection is active, row 1 stands for it: clicking 1 keeps it, and any other row clears
// doneAspec. Coming back to row 1 afterwards does not bring it back, so {5, 1} ends with row 1
// marked and no custom selection.
TEST(GenerationSettings, OnePresetRowIsMarkedAtATimeAndAnotherRowEndsTheCustomSelection) {
  const struct {
    bool custom;
    std::vector<int> clicks;
    int marked;
    bool customAfter;
  } cases[] = {
      {false, {3}, 3, false},    {false, {3, 3}, 3, false},  // the marked row's box changes nothing
      {false, {3, 1}, 1, false}, {false, {7, 2, 6}, 6, false}, {true, {1}, 1, true},  // the custom selection is row 1
      {true, {1, 5}, 5, false},  {true, {5, 1}, 1, false},
  };
  for (const auto& c : cases) {
    Store s;
    s.doneAspec = c.custom;
    GenerationSettings m(s);
    for (int row : c.clicks) m.choosePreset(row);
    EXPECT_EQ(m.markedPreset(), c.marked);
    EXPECT_EQ(s.pgenerationPreset, c.marked);
    EXPECT_EQ(m.customSelection(), c.customAfter);
    EXPECT_EQ(s.doneAspec, c.customAfter);
  }
}

// takeRefreshed hands over the fields whose enabled state changed since the last call. A grid
// toggle refused for lack of hollowing changes nothing and queues nothing.
TEST(GenerationSettings, TheSupportGridNeedsHollowingAndGoesWithIt) {
  Store s;
  GenerationSettings m(s);
  m.toggleSupportGrid();  // no hollow: nothing
  EXPECT_FALSE(m.supportGrid());
  EXPECT_TRUE(m.takeRefreshed().empty());

  m.toggleHollow();
  EXPECT_TRUE(s.doVoid);
  EXPECT_TRUE(m.fieldEnabled(Field::wall) && m.fieldEnabled(Field::floor));
  // Hollowing enables the wall and floor fields, reported in that order. The next call returns
  // only the grid, so the earlier list was consumed.
  EXPECT_EQ(m.takeRefreshed(), (std::vector<Field>{Field::wall, Field::floor}));
  m.toggleSupportGrid();
  EXPECT_TRUE(s.doSupportGrid);
  EXPECT_TRUE(m.fieldEnabled(Field::grid));
  EXPECT_EQ(m.takeRefreshed(), std::vector<Field>{Field::grid});

  // hollowing off takes the grid with it, and on again leaves the grid off
  m.toggleHollow();
  EXPECT_FALSE(s.doVoid || s.doSupportGrid);
  EXPECT_FALSE(m.fieldEnabled(Field::wall) || m.fieldEnabled(Field::grid));
  // Turning hollowing back on does not restore the grid, and two grid toggles cancel out.
  m.toggleHollow();
  EXPECT_FALSE(m.supportGrid());
  m.toggleSupportGrid();
  m.toggleSupportGrid();
  EXPECT_FALSE(s.doSupportGrid);
  EXPECT_TRUE(s.doVoid);
}

// Stored numbers show in their own form: whole values bare and Num::real with a point, so 45 shows
// as 45.0. The defaults give a size of 30 and rotX 0. With objScale set, the size field is
// disabled while the rotation fields stay enabled.
TEST(GenerationSettings, ABoxTurnedOnShowsTheStoredValuesAndModelUnitsTakeTheSize) {
  Store s;
  s.voidX = 4;
  s.voidY = 2;
  s.supportGrid = 6;
  s.ryM = Num::real(45);
  s.objScale = true;
  GenerationSettings m(s);
  EXPECT_EQ(m.storedText(Field::wall), "4");
  EXPECT_EQ(m.storedText(Field::floor), "2");
  EXPECT_EQ(m.storedText(Field::grid), "6");
  EXPECT_EQ(m.storedText(Field::size), "30");
  EXPECT_EQ(m.storedText(Field::rotX), "0");
  EXPECT_EQ(m.storedText(Field::rotY), "45.0");
  EXPECT_FALSE(m.fieldEnabled(Field::size));
  EXPECT_TRUE(m.fieldEnabled(Field::rotZ));
  m.toggleDownwardStuds();
  EXPECT_TRUE(m.downwardStuds() && s.doUpsideDown);
  m.toggleDownwardStuds();
  EXPECT_FALSE(s.doUpsideDown);
}

// An accepted text makes read() return an empty result. Size is parsed as a decimal and rounded
// half to even: 12.5 gives 12, 13.5 gives 14, and 4.6 gives 5, which lies inside 5 to 10000. Wall,
// floor and grid take signed whole numbers. Rotations keep the decimal as a Num::real, including
// the sign of -0 and magnitudes like -1e300.
TEST(GenerationSettings, EachFieldReadsTheNumberItsTextIs) {
  const struct {
    Field field;
    const char* text;
    std::function<bool(const Store&)> holds;
  } cases[] = {
      {Field::size, "12.5", [](const Store& s) { return s.desiredMaxDimension == 12; }},  // a half to even
      {Field::size, "13.5", [](const Store& s) { return s.desiredMaxDimension == 14; }},
      {Field::size, "1e2", [](const Store& s) { return s.desiredMaxDimension == 100; }},
      {Field::size, " 40 ", [](const Store& s) { return s.desiredMaxDimension == 40; }},
      {Field::size, "10000.4", [](const Store& s) { return s.desiredMaxDimension == 10000; }},
      {Field::size, "4.6", [](const Store& s) { return s.desiredMaxDimension == 5; }},  // rounds into the range
      {Field::size, "5", [](const Store& s) { return s.desiredMaxDimension == 5; }},
      {Field::wall, "1", [](const Store& s) { return s.voidX == 1; }},
      {Field::floor, "25000", [](const Store& s) { return s.voidY == 25000; }},
      {Field::grid, "+4", [](const Store& s) { return s.supportGrid == 4; }},
      {Field::rotX, "45", [](const Store& s) { return s.rxM == Num::real(45); }},
      {Field::rotY, "-1e3", [](const Store& s) { return s.ryM == Num::real(-1000); }},
      {Field::rotZ, "-0", [](const Store& s) { return s.rzM == Num::real(0) && std::signbit(s.rzM.d); }},
      {Field::rotX, "-1e300", [](const Store& s) { return s.rxM == Num::real(-1e300); }},
  };
  for (const auto& c : cases) {
    Store s;
    // Hollowing and the grid are on so that the wall, floor and grid fields are enabled and
    // therefore read.
    s.doVoid = s.doSupportGrid = true;
    s.voidX = s.voidY = 7;
    s.supportGrid = 9;
    GenerationSettings m(s);
    EXPECT_FALSE(m.read(only(c.field, c.text))) << c.text;
    EXPECT_TRUE(c.holds(s)) << c.text;
  }
}

// Text that is no number (an emptied field included) and a number outside the engine's limit are
// refused alike, in an enabled field; a disabled field is not read and keeps its value.
TEST(GenerationSettings, TextThatIsNoNumberOrOutOfRangeIsRefusedInAnEnabledFieldOnly) {
  // The size message names the range the run uses, 5 to 10000. The whole-number fields say so in
  // their message, and the floor field's upper end is 25000.
  const char* length = "Length (studs) must be a number from 5 to 10000.";
  const char* wall = "Wall thickness (studs) must be a whole number from 1 to 10000.";
  const char* grid = "Grid interval (studs) must be a whole number from 1 to 10000.";
  const char* angle = "The rotation about y (degrees) must be a number.";
  const struct {
    Field field;
    const char* text;
    const char* message;
  } cases[] = {
      {Field::size, "1e9", length},
      {Field::size, "1e999", length},
      {Field::size, "10000.6", length},
      {Field::size, "0.4", length},
      // below the smallest model: refused with the lower end the run uses, not raised unsaid
      {Field::size, "0", length},
      {Field::size, "1", length},
      {Field::size, "1.5", length},
      {Field::size, "2.5", length},
      {Field::size, "4.5", length},  // rounds to 4
      {Field::size, "-2", length},
      {Field::size, "inf", length},
      {Field::size, "abc", length},
      {Field::size, "", length},
      {Field::wall, "0", wall},
      {Field::wall, "10001", wall},
      {Field::wall, "2.5", wall},
      {Field::wall, "99999999999999999999", wall},
      {Field::wall, " ", wall},
      {Field::grid, "0", grid},
      {Field::grid, "1e1", grid},
      {Field::floor, "25001", "Floor thickness (plates) must be a whole number from 1 to 25000."},
      {Field::rotY, "", angle},
      {Field::rotY, "22,5", angle},
      {Field::rotY, "1e999", angle},
  };
  for (const auto& c : cases) {
    Store on;
    on.doVoid = on.doSupportGrid = true;
    GenerationSettings m(on);
    auto refused = m.read(only(c.field, c.text));
    ASSERT_TRUE(refused) << c.text;
    EXPECT_EQ(refused->field, c.field);
    EXPECT_EQ(refused->message, c.message);
    // A refusal leaves the Store untouched: the defaults sum to 30 + 3 + 3 + 8, and ryM stays the
    // whole number 90 rather than being read as a real.
    EXPECT_EQ(on.desiredMaxDimension + on.voidX + on.voidY + on.supportGrid, 30 + 3 + 3 + 8) << c.text;
    EXPECT_EQ(on.ryM, Num::whole(90)) << c.text;

    // In the second Store, objScale is set and hollowing and the grid are off, so size, wall and
    // grid are disabled. read() then accepts any text there, and all four values stay 11, summing
    // to 44.
    if (c.field != Field::size && c.field != Field::wall && c.field != Field::grid) continue;
    // the field off: the text is left unread and the old value kept
    Store off;
    off.objScale = true;
    off.desiredMaxDimension = off.voidX = off.voidY = off.supportGrid = 11;
    GenerationSettings offModel(off);
    EXPECT_FALSE(offModel.read(only(c.field, c.text))) << c.text;
    EXPECT_EQ(off.desiredMaxDimension + off.voidX + off.voidY + off.supportGrid, 44) << c.text;
  }
  // in maximum height mode the size is the height, in its row and in its message
  Store s;
  s.maxHeightMode = true;
  GenerationSettings m(s);
  EXPECT_EQ(m.fieldLabel(Field::size), "Height (studs)");
  EXPECT_EQ(m.read(only(Field::size, "0"))->message, "Height (studs) must be a number from 5 to 10000.");
}

// Texts are read in Field order. Size 50 is taken, wall -1 is refused, and the floor and rotation
// texts after it are not read, so voidY stays 3 and rxM 0. Once the wall text is fixed, a second
// read takes every enabled field, while the disabled grid with no text keeps its default 8.
TEST(GenerationSettings, ReadingStopsAtTheRefusedFieldKeepingWhatCameBefore) {
  Store s;
  s.doVoid = true;
  GenerationSettings m(s);
  GenerationSettings::FieldTexts texts = {"50", "-1", "4", std::nullopt, "10", "20", "30"};
  auto refused = m.read(texts);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->field, Field::wall);
  EXPECT_EQ(s.desiredMaxDimension, 50);
  EXPECT_EQ(s.voidY, 3);  // after the refusal: not read
  EXPECT_EQ(s.rxM, Num::whole(0));
  texts[1] = "2";
  EXPECT_FALSE(m.read(texts));
  EXPECT_EQ(s.voidX, 2);
  EXPECT_EQ(s.voidY, 4);
  EXPECT_EQ(s.supportGrid, 8);  // not on the page
  EXPECT_EQ(s.rzM, Num::real(30));
}

// Each marked row gives a fixed part list code, and do1x1Only is set for row 2 alone. Rows 0 and 8
// lie outside 1 to 7 and still give codes 3 and 9. The call also leaves voidZ equal to voidX.
TEST(GenerationSettings, ARunTakesThePresetRowsPartListCode) {
  const struct {
    std::int64_t row, code;
    bool only1x1;
  } cases[] = {{1, 0, false}, {2, 9, true},  {3, 1, false}, {4, 2, false}, {5, 3, false},
               {6, 5, false}, {7, 4, false}, {0, 3, false}, {8, 9, false}};
  for (const auto& c : cases) {
    Store s;
    s.pgenerationPreset = c.row;
    s.generationPreset = 9;  // the previous run's code
    s.voidX = 5;
    takePresetForRun(s);
    EXPECT_EQ(s.generationPreset, c.code) << c.row;
    EXPECT_EQ(s.do1x1Only, c.only1x1) << c.row;
    EXPECT_EQ(s.voidZ, 5);
  }
}

// a brick, a plate and a side-stud brick, in the presets "Plates only" (1) and "Bricks & plates
// only" (2), all of them in "All elements" (0)
Catalogs brickCatalogs() {
  // Every part built here is a member of, and active in, the first two sets but not the third.
  auto part = [](const char* number, const char* category, const char* type, std::vector<int> presets) {
    PartRecord p;
    p.number = number;
    p.category = category;
    p.technicalCategory = type;
    p.presets = std::move(presets);
    p.sets.member = {true, true, false};
    p.sets.active = {true, true, false};
    return p;
  };
  Catalogs c;
  c.parts = {part("3001", "bricks", "brick", {0, 2}), part("3023", "plates", "plate", {0, 1, 2}),
             part("87087", "snot", "SNOT", {0})};
  return c;
}

// brickModeRefusal returns a message only when brick mode is on, SNOT is off and the parts the run
// would send hold no brick. Row 3 sends "Plates only", which holds just 3023, so it is refused.
// Row 4 includes 3001 and passes.
TEST(BrickMode, IsRefusedWhenThePartsARunWouldSendHoldNoBrick) {
  const std::string tail = " has none: choose bricks or turn it off in Advanced.";
  const struct {
    const char* what;
    std::function<void(Store&, Catalogs&)> set;
    std::optional<std::string> message;
  } cases[] = {
      {"bricks and plates", [](Store& s, Catalogs&) { s.pgenerationPreset = 4; }, std::nullopt},
      {"all elements", [](Store& s, Catalogs&) { s.pgenerationPreset = 1; }, std::nullopt},
      {"plates only", [](Store& s, Catalogs&) { s.pgenerationPreset = 3; },
       "Brick-height building needs bricks, but \"Plates only\"" + tail},
      {"1x1 plates only", [](Store& s, Catalogs&) { s.pgenerationPreset = 2; },
       "Brick-height building needs bricks, but \"1x1 plates only\"" + tail},
      {"a custom selection without the brick, whatever row was marked",
       [](Store& s, Catalogs& c) {
         s.doneAspec = true;
         s.pgenerationPreset = 4;
         // With the brick's standard flag off, the custom selection holds only the plate and the
         // side-stud part. Row 4 is marked, but the custom selection decides.
         c.parts[0].sets.flag(SetId::standard) = false;
       },
       "Brick-height building needs bricks, but the custom selection" + tail},
      {"a custom selection with the brick", [](Store& s, Catalogs&) { s.doneAspec = true; }, std::nullopt},
      {"SNOT has no brick mode", [](Store& s, Catalogs&) { s.pgenerationPreset = 3, s.doSNOT = true; }, std::nullopt},
      {"brick mode off", [](Store& s, Catalogs&) { s.pgenerationPreset = 3, s.brickMode = false; }, std::nullopt},
  };
  for (const auto& c : cases) {
    Store s;
    s.brickMode = true;
    Catalogs catalogs = brickCatalogs();
    c.set(s, catalogs);
    // The copy taken before the call lets the test show that the preset fields are left as they
    // were.
    const Store before = s;
    EXPECT_EQ(brickModeRefusal(s, catalogs), c.message) << c.what;
    // the store is left as it was: the run's part list code is Proceed's to set
    EXPECT_EQ(s.generationPreset, before.generationPreset) << c.what;
    EXPECT_EQ(s.pgenerationPreset, before.pgenerationPreset) << c.what;
  }
}

}  // namespace
}  // namespace kelvaro::frontend
