#pragma once
// The part types and their rules, one row per type: the type's text in the part catalogue, the
// placer that lays its parts, the passes of the placement schedule that lay them, what the repair
// iterations lay them with, and whether they fill their cells. The catalogue code, the schedule
// (engine/run/schedule.cpp), the repair (engine/placement/repair.cpp), the hidden parts of the
// writer and the tools (partcat, ldraw-check) know the types by this table.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kelvaro {

enum class PartType : std::uint8_t {
  none,
  brick,
  plate,
  tile,
  slope,
  iSlope,
  wSlope,
  cSlope,
  wPlate,
  cPlate,
  cBrick,
  sBrick,
  snot,
  snotBracket,
  other
};

// The placer that lays a part: a box of its size (`replaceN`, engine/placement/bricks.h), its
// offset lists (`replaceSlope`, templates.h), a tile (`replaceT`, tiles.h), a part with side studs
// (`replaceSNOT`, snot.h) or a bracket (`replaceSB`, brackets.h).
enum class Placer : std::uint8_t { none, box, offsets, tile, sideways, bracket };

// The passes of the placement schedule that lay parts, in the order they run.
enum class SchedulePass : std::uint8_t {
  brackets,     // the sideways passes (with SNOT): brackets first,
  sideways,     // then the parts with side studs
  beforeTiles,  // with tile surfacing: before the exposed plate placeholders become tile ones
  templates,    // the template parts
  tiles,        // the tiles
  boxes,        // the plates and bricks, and the template parts shaped like them
  skin,         // a landscape's skin
};

// What the repair iterations lay a part with at the cells they free.
enum class RepairStep : std::uint8_t {
  none,
  cornerFirst,  // before every other part, while the corner plate is among the parts
  anchors,      // at every freed cell, in priority order
  last,         // after the others, the last freed cell first from the third iteration on
};

struct PartTypeRule {
  PartType type;
  const char* text;  // the catalogue's "technicalCategory" ("" for none and other)
  Placer placer;
  std::uint8_t passes;     // the schedule's passes that lay it, one bit per SchedulePass
  bool inLandscape;        // the schedule lays it in a landscape too
  RepairStep repair;       // the repair's step without brick mode, then over the grids again
  RepairStep brickRepair;  // the repair's step in brick mode; the last step goes over grid 5 again
  bool fillsCells;         // it fills each cell it occupies; slopes, wedges, curved and round
                           // parts cut through some, where a face against the cell may show

  constexpr bool laidIn(SchedulePass pass) const { return (passes >> static_cast<unsigned>(pass)) & 1u; }
};

namespace detail {
constexpr std::uint8_t passBits(std::initializer_list<SchedulePass> passes) {
  unsigned bits = 0;
  for (SchedulePass p : passes) bits |= 1u << static_cast<unsigned>(p);
  return static_cast<std::uint8_t>(bits);
}
}  // namespace detail

// One row per type, in the order of PartType.
inline constexpr std::array<PartTypeRule, 15> kPartTypes = [] {
  using T = PartType;
  using P = Placer;
  using S = SchedulePass;
  using R = RepairStep;
  constexpr auto in = detail::passBits;
  return std::array<PartTypeRule, 15>{{
      // clang-format off
    // type            text            placer       passes                              landscape  repair      brick mode      fills
      {T::none,        "",             P::none,     0,                                  true,      R::none,    R::none,        false},
      {T::brick,       "brick",        P::box,      in({S::boxes}),                     true,      R::none,    R::last,        true},
      {T::plate,       "plate",        P::box,      in({S::boxes, S::skin}),            true,      R::anchors, R::none,        true},
      {T::tile,        "tile",         P::tile,     in({S::tiles}),                     true,      R::anchors, R::none,        true},
      {T::slope,       "slope",        P::offsets,  in({S::templates}),                 true,      R::none,    R::none,        false},
      {T::iSlope,      "i slope",      P::offsets,  in({S::templates}),                 true,      R::none,    R::none,        false},
      {T::wSlope,      "w slope",      P::offsets,  in({S::templates}),                 true,      R::none,    R::none,        false},
      {T::cSlope,      "c slope",      P::offsets,  in({S::beforeTiles, S::templates}), true,      R::none,    R::none,        false},
      {T::wPlate,      "w plate",      P::offsets,  in({S::templates}),                 true,      R::anchors, R::none,        false},
      {T::cPlate,      "c plate",      P::offsets,  in({S::boxes}),                     true,      R::anchors, R::cornerFirst, true},
      {T::cBrick,      "c brick",      P::offsets,  in({S::boxes}),                     false,     R::none,    R::anchors,     true},
      {T::sBrick,      "s brick",      P::offsets,  in({S::boxes}),                     true,      R::none,    R::none,        true},
      {T::snot,        "SNOT",         P::sideways, in({S::sideways}),                  true,      R::none,    R::none,        true},
      {T::snotBracket, "SNOT bracket", P::bracket,  in({S::brackets}),                  true,      R::none,    R::none,        true},
      {T::other,       "",             P::none,     0,                                  true,      R::none,    R::none,        false},
      // clang-format on
  }};
}();

namespace detail {
constexpr bool rowsInTypeOrder() {
  for (std::size_t k = 0; k < kPartTypes.size(); ++k)
    if (static_cast<std::size_t>(kPartTypes[k].type) != k) return false;
  return kPartTypes.back().type == PartType::other;
}
}  // namespace detail
static_assert(detail::rowsInTypeOrder(), "kPartTypes holds one row per PartType, in its order");

constexpr const PartTypeRule& partTypeRule(PartType t) { return kPartTypes[static_cast<std::size_t>(t)]; }

// the catalogue's "technicalCategory" text -> type (exact whole text; anything else: other)
PartType partTypeFromText(const std::string& text);

// bricks and plates are box parts: their cells, tubes and studs follow from their size
constexpr bool isBoxType(PartType t) { return partTypeRule(t).placer == Placer::box; }

}  // namespace kelvaro
