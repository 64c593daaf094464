#include "conversion/palette.h"

namespace tintwell {

std::int32_t FindPaletteIndexByScan(Colour colour) {
    const std::uint32_t key = (colour & 0xFF) << 16 | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    for (std::size_t slot = 0; slot < BabyzPalette.size(); ++slot)
        if (BabyzPalette[slot] == key) return static_cast<std::int32_t>(slot);
    return -1;
}

}  // namespace tintwell
