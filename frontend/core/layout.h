#pragma once
// The window's scale and sizes: every pixel size of a page is a nominal size times `ws`, every
// font size a nominal size times `fontFactor`.
#include <cstdint>

namespace kelvaro::frontend {

struct Layout {
  double ws = 1;          // min(1, 0.88 x screen height / 750)
  int ww = 0;             // the window width: the screen's
  int hh = 0;             // the window height: round(750 x ws)
  double fontFactor = 1;  // the platform font factor times ws

  // a nominal length in pixels, cut to whole pixels
  int px(double nominal) const { return static_cast<int>(nominal * ws); }
  // a nominal length rounded to whole pixels, a half to the even neighbour
  int rpx(double nominal) const;
  // a font's size: int(nominal x fontFactor), at least 1
  int font(double nominal) const;
  int headerHeight() const { return static_cast<int>(0.23 * hh); }
};

inline constexpr double platformFontFactor = 1;
inline constexpr int scrollFactor = 1;

Layout layoutFor(int screenWidth, int screenHeight, double oFontFactor = platformFontFactor);

// The size an interface picture of w x h pixels is scaled to for a nominal height H.
struct PictureSize {
  int width;
  int height;
};
PictureSize pictureSize(int w, int h, double nominalHeight, double ws);

}  // namespace kelvaro::frontend
