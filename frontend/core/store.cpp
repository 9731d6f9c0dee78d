#include "frontend/core/store.h"

namespace kelvaro::frontend {

namespace {

Literal listLiteral(std::vector<Literal> items) {
  Literal l;
  l.kind = Literal::Kind::list;
  l.items = std::move(items);
  return l;
}

}  // namespace

Store::Store() {
  terrain = Terrain(static_cast<int>(dx), static_cast<int>(dz));
  m1 = wholeLiteral(ystart);
  m2 = wholeLiteral(yend);
  m3 = wholeLiteral(doRectangle ? 1 : 0);
  std::vector<Literal> corners;
  for (auto v : rctBounds) corners.push_back(wholeLiteral(v));
  m4 = listLiteral(std::move(corners));
  std::vector<Literal> pairs;
  for (auto [x, z] : chunks) pairs.push_back(listLiteral({wholeLiteral(x), wholeLiteral(z)}));
  m5 = listLiteral(std::move(pairs));
  mchArr.fill(wholeLiteral(0));
}

const std::array<TerrainStyle, 36> lsMaterials = {{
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

const char* terrainStyleCode(const std::string& displayName) {
  for (const auto& s : lsMaterials)
    if (displayName == s.name) return s.code;
  return nullptr;
}

}  // namespace kelvaro::frontend
