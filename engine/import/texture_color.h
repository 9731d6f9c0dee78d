#pragma once
// Texture pictures become part colours: contrast boost of every decoded picture, the optional
// box blur of the material pictures, the texel lookup at a texture coordinate and the nearest
// active catalogue colour. The stages are increaseContrast, colorPreSmooth,
// getPixelRGB and colorRound.
#include <array>

#include "engine/base/model.h"

namespace kelvaro {

// the contrast setting and the factor derived from it
inline constexpr double kContrast = 141;
double contrastFactor();  // ((255 + C) * 259) / ((259 - C) * 255)

// one channel with raised contrast: 128 + (val - 128) * F, rounded half away from zero, 0..255
int contrastI(int val);

// box blur of radius r over one picture: every pixel at least r from the left and top and r + 1
// from the right and bottom edges becomes the mean (rounded down) of the (2r + 1)^2 pixels
// around it, all read from the unblurred picture; the others keep their values. A radius below
// 1 leaves the picture unchanged.
void boxBlur(Picture& picture, int r);

void colorPreSmooth(const Settings& s, MeshAndPictures& mesh);
void increaseContrast(Picture& picture);
// Colour of the pixel a texture coordinate (u <= 1) or pixel position addresses, 0..1.
std::array<double, 3> getPixelRGB(const Picture& picture, double u, double v);
// Nearest active catalogue colour, in colour priority order.
int colorRound(const RunCatalogue& catalogue, const std::array<double, 3>& rgb);

}  // namespace kelvaro
