#pragma once
// Texture pictures become part colours: contrast boost of every decoded picture, the optional
// box blur of the material pictures, the texel lookup at a texture coordinate and the nearest
// active catalogue colour. The stage entry points (increaseContrast, colorPreSmooth,
// getPixelRGB, colorRound) are declared in engine/stages.h.
#include <array>

#include "engine/model.h"

namespace kelvaro {

// the contrast setting and the factor derived from it
inline constexpr double contrastC = 141;
double contrastFactor();  // ((255 + C) * 259) / ((259 - C) * 255)

// one channel with raised contrast: 128 + (val - 128) * F, rounded half away from zero, 0..255
int contrastI(int val);

// box blur of radius r over one picture: every pixel at least r from the left and top and r + 1
// from the right and bottom edges becomes the mean (rounded down) of the (2r + 1)^2 pixels
// around it, all read from the unblurred picture; the others keep their values. A radius below
// 1 leaves the picture unchanged.
void boxBlur(Picture& picture, int r);

}  // namespace kelvaro
