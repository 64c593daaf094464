#include "conversion/palette.h"

#include <limits>

namespace tintwell {

std::int32_t FindPaletteIndexByScan(Colour colour) {
    const PaletteKey key = KeyOf(colour);
    for (std::size_t slot = 0; slot < BabyzPalette.size(); ++slot)
        if (BabyzPalette[slot] == key) return static_cast<std::int32_t>(slot);
    return -1;
}

int NearestPaletteSlot(Colour colour) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int slot = 0; slot < static_cast<int>(BabyzColours.size()); ++slot) {
        const int distance = SquaredDistance(BabyzColours[slot], colour);
        if (distance < bestDistance) {  // strictly less: the earlier slot keeps a tie
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace tintwell
