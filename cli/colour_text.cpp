#include "cli/colour_text.h"

#include <cstdio>
#include <limits>

#include "conversion/palette.h"

namespace tintwell::cli {

std::string HexOf(Colour colour) {
    char text[7];
    std::snprintf(text, sizeof text, "%02X%02X%02X", RedOf(colour), GreenOf(colour), BlueOf(colour));
    return text;
}

int NearestPaletteSlot(Colour colour) {
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int slot = 0; slot < static_cast<int>(BabyzPalette.size()); ++slot) {
        const Colour candidate = PaletteColour(slot);
        const int red = RedOf(candidate) - RedOf(colour);
        const int green = GreenOf(candidate) - GreenOf(colour);
        const int blue = BlueOf(candidate) - BlueOf(colour);
        const int distance = red * red + green * green + blue * blue;
        if (distance < bestDistance) {  // strictly less: the earlier slot keeps a tie
            best = slot;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace tintwell::cli
