#pragma once

#include <string>

#include "conversion/colour.h"

namespace tintwell::cli {

// "RRGGBB" in upper-case hex; the top byte of the colour is not shown.
std::string HexOf(Colour colour);

}  // namespace tintwell::cli
