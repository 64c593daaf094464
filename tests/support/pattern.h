#pragma once

#include "conversion/colour.h"

namespace tintwell::testing {

// A different colour at every pixel of a picture up to 1024 x 1024, so that a
// pixel shown or read from the wrong place shows.
constexpr Colour PatternColour(int x, int y) {
    return MakeColour(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                      static_cast<std::uint8_t>((x >> 8) * 16 + (y >> 8) * 64 + 7));
}

}  // namespace tintwell::testing
