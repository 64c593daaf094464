/*
 * Formats a colour as text; seven bytes hold exactly the six digits and the closing zero.
 */
#include "conversion/colour_text.h"

#include <cstdio>

namespace tintwell {

std::string HexOf(Colour colour) {
    char text[7];
    std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(colour.Rrggbb()));
    return text;
}

}  // namespace tintwell
