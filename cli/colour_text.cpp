/*
 * Formats a colour as six zero-padded hex digits through a stack buffer.
 */
#include "cli/colour_text.h"

#include <cstdio>

namespace tintwell::cli {

std::string HexOf(Colour colour) {
    char text[7];
    std::snprintf(text, sizeof text, "%06X", colour.Rrggbb());
    return text;
}

}  // namespace tintwell::cli
