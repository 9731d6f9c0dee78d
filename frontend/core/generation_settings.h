#pragma once
// The generation settings page's rules, without widgets: the seven preset rows with one marked at
// a time (row 1 reading "Custom selection" while the part page's own selection holds), hollowing
// with its two thickness fields, the support grid that needs hollowing, the downward studs, and the
// seven typed fields, read into the store whenever the page is left (each read whole: text that is
// no number is refused like a number out of range). What the page shows follows from the settings
// store alone; the model keeps the store consistent as the boxes are clicked.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/catalog.h"
#include "frontend/core/field_ranges.h"
#include "frontend/core/store.h"

namespace kelvaro::frontend {

class GenerationSettings {
 public:
  // the page's typed fields, in the order they are read
  enum class Field { size, wall, floor, grid, rotX, rotY, rotZ };
  static constexpr int fieldCount = 7;
  static constexpr int presetRows = 7;
  using FieldTexts = std::array<std::optional<std::string>, fieldCount>;  // nullopt: not on the page

  // The page opens on the stored choices: a custom selection marks row 1, and a support grid
  // without hollowing is dropped.
  explicit GenerationSettings(Store& store);

  // a click on a box: a preset row (1 to 7), "Hollow interior", "Generate support grid",
  // "Generate downward-facing studs"
  void choosePreset(int row);
  void toggleHollow();
  void toggleSupportGrid();
  void toggleDownwardStuds();

  // what the page shows
  int markedPreset() const;      // the marked row, 0 for none
  bool customSelection() const;  // row 1 reads "Custom selection" in bold, not "All elements"
  static const char* presetLabel(int row);
  bool hollow() const { return store_.doVoid; }
  bool supportGrid() const { return store_.doSupportGrid; }
  bool downwardStuds() const { return store_.doUpsideDown; }
  bool fieldEnabled(Field f) const;
  std::string fieldLabel(Field f) const;  // the row's text, and the field's name in its message
  std::string storedText(Field f) const;  // the stored value as the field shows it
  // the fields whose text went back to the stored value since the last call: a box turned on
  // shows the stored values of the fields it enables, whatever was typed there while it was off
  std::vector<Field> takeRefreshed();

  // the numbers a field takes, and the engine's limit they come from (nullptr for a rotation,
  // which takes any finite number)
  static const FieldRange& fieldRange(Field f);
  static const SettingLimit* settingLimit(Field f);

  // A field's text that is no number, or a number the engine would refuse: the field and its
  // message with what the field takes.
  struct Refusal {
    Field field;
    std::string message;
  };
  // The texts into the store, each enabled field on its own, in order: the first text that is no
  // number or a number out of range (an emptied field included) stops the reading with its
  // refusal, what was read before it kept; a disabled field is left unread. The size is rounded,
  // a half to the even neighbour.
  std::optional<Refusal> read(const FieldTexts& texts);

 private:
  Store& store_;
  std::vector<Field> refreshed_;
};

// A stored value of a typed field that the field would refuse (one the preferences file kept from an
// earlier version: a wall of 0) goes back to its default; the rotations take any finite number.
void resetRefusedGenerationValues(Store& store);

// What a run takes from the settings page's choices, before its estimate: the wall thickness as
// the third axis, and the marked preset row as the engine's part list code (row 2, 1x1 plates
// only, sends no part list and keeps the code).
void takePresetForRun(Store& store);

// Brick mode ("Generate using only elements placed at brick-height intervals", studs up only)
// builds with bricks: the message refusing it when the part list a run would send for the
// marked row or the custom selection holds no part of technical category "brick" (the engine
// refuses such a run too); nullopt when brick mode is off, not used (SNOT) or has its bricks.
std::optional<std::string> brickModeRefusal(const Store& store, const Catalogs& catalogs);

}  // namespace kelvaro::frontend
