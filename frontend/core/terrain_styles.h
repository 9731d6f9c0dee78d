#pragma once
// The terrain styles of the terrain sculptor's menu, in menu order: the name the menu shows and
// the landscape material code the terrain files are written with. This is the one list of them:
// the menu shows it, the sculptor writes its codes, and the landscape data lint
// (tools/kvl-lint) checks that every code has a row in "KVL Landscape Data.csv". Plain data, so
// that the lint includes it without linking the desktop program's library.
#include <array>
#include <cstddef>
#include <string_view>

namespace kelvaro::frontend {

struct TerrainStyle {
  const char* name;
  const char* code;
};

inline constexpr std::array<TerrainStyle, 36> lsMaterials = {{
    {"Pine Forest", "forest1"},
    {"Smooth Marshland", "hill1"},
    {"Alien Jungle", "ajjungle"},
    {"Lush Plain", "lushplain1"},
    {"Lush Jungle Undergrowth", "lushjungle1"},
    {"Olive Green Field", "pelennor1"},
    {"Lush Olive Green Field", "pelennorgrass"},
    {"Pelennor Fields Uruk-Hai Army", "pelennorurukhai"},
    {"Pelennor Fields Rohirrim", "pelennorrohirrim"},
    {"Desert Uruk-Hai Army", "desert1"},
    {"Snowy Slopes", "snow1"},
    {"Northern Plain", "mePlains"},
    {"Stony Northern Field", "plimoth1"},
    {"Sandy Path", "plimoth2"},
    {"Grassy Plain with Trees", "grass1"},
    {"Rough Grey Stone", "rock1"},
    {"Simple Grassy Field", "field1"},
    {"Mossy Slopes", "stone1"},
    {"Muddy Slopes", "ajrocks"},
    {"Desert Plain", "egypt2"},
    {"Desert Riverbank", "egypt3"},
    {"Sand with Reeds", "sand1"},
    {"Desert Hills", "egypt4"},
    {"Dark Sand", "egypt5"},
    {"Bright Studded Water", "ajwater"},
    {"Bright Tiled Water", "water1"},
    {"Bright Textured Water", "egypt1"},
    {"Ice", "meIceSea"},
    {"Ocean", "meSea"},
    {"Muddy Water", "meRhun"},
    {"Microscale Pine Forest", "meForest"},
    {"Microscale Snowy Mountains", "meMountains"},
    {"Microscale Volcanic Mountains", "meMordorMountains"},
    {"Alien Jungle Slopes", "ajrocks2"},
    {"Alien Jungle Grass", "ajgrass"},
    {"Alien Jungle Moss", "ajpatch"},
}};

// a style is found by its menu name and written by its code, so neither may repeat
constexpr bool terrainStylesDistinct() {
  for (std::size_t i = 0; i < lsMaterials.size(); ++i)
    for (std::size_t j = i + 1; j < lsMaterials.size(); ++j)
      if (std::string_view(lsMaterials[i].name) == lsMaterials[j].name ||
          std::string_view(lsMaterials[i].code) == lsMaterials[j].code)
        return false;
  return true;
}
static_assert(terrainStylesDistinct(), "a terrain style's name or code repeats");

}  // namespace kelvaro::frontend
