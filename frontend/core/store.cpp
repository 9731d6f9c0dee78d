/*
 * Fills in the store's defaults that are derived from other settings and maps a terrain style's
 * display name to its code.
 */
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
  // The body runs after the member initializers, so dx and dz already hold their defaults: the
  // terrain starts 30 by 30.
  terrain = Terrain(static_cast<int>(dx), static_cast<int>(dz));
  m1 = wholeLiteral(ystart);
  m2 = wholeLiteral(yend);
  m3 = wholeLiteral(doRectangle ? 1 : 0);
  std::vector<Literal> corners;
  for (auto v : rctBounds) corners.push_back(wholeLiteral(v));
  // m4 holds rctBounds as a list of four whole literals, and m5 holds each chunk as a two-item
  // list, [[0, 0]] by default.
  m4 = listLiteral(std::move(corners));
  std::vector<Literal> pairs;
  for (auto [x, z] : chunks) pairs.push_back(listLiteral({wholeLiteral(x), wholeLiteral(z)}));
  m5 = listLiteral(std::move(pairs));
  mchArr.fill(wholeLiteral(0));
}

const char* terrainStyleCode(const std::string& displayName) {
  // The search is a linear scan in which the first matching name wins; an unknown name gives
  // nullptr.
  for (const auto& s : lsMaterials)
    if (displayName == s.name) return s.code;
  return nullptr;
}

}  // namespace kelvaro::frontend
