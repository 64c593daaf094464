#pragma once

#include <string>

#include "conversion/colour.h"

namespace tintwell::cli {

// "RRGGBB" in upper-case hex; the top byte of the colour is not shown.
std::string HexOf(Colour colour);

// The palette slot whose colour is nearest by squared distance in red, green
// and blue; the lowest slot wins a tie.
int NearestPaletteSlot(Colour colour);

}  // namespace tintwell::cli
