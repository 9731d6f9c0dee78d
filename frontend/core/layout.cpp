/*
 * Turns the screen size into the window's scale factor and sizes, and scales interface pictures.
 */
#include "frontend/core/layout.h"

#include <algorithm>

#include "frontend/core/number_forms.h"

namespace kelvaro::frontend {

int Layout::rpx(double nominal) const { return static_cast<int>(roundHalfEven(nominal * ws)); }

int Layout::font(double nominal) const { return std::max(1, static_cast<int>(nominal * fontFactor)); }

Layout layoutFor(int screenWidth, int screenHeight, double oFontFactor) {
  Layout l;
  // The scale never exceeds 1: a 1080-pixel screen gives 1; a 600-pixel screen gives 0.704 and hh
  // = 528.
  l.ws = std::min(1.0, 0.88 * screenHeight / 750);
  l.ww = static_cast<int>(roundHalfEven(screenWidth));
  l.hh = static_cast<int>(roundHalfEven(750 * l.ws));
  l.fontFactor = oFontFactor * l.ws;
  return l;
}

PictureSize pictureSize(int w, int h, double nominalHeight, double ws) {
  double height = ws * nominalHeight;
  double width = ws * nominalHeight * (static_cast<double>(w) / h);
  // Both sides are truncated and kept at least 1 pixel; h must not be zero.
  return {std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height))};
}

}  // namespace kelvaro::frontend
