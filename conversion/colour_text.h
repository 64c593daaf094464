#pragma once

#include <string>

#include "conversion/colour.h"

namespace tintwell {

// The colour as six upper-case hexadecimal digits, red first: "A500A5". The
// one way every program writes a colour as text.
std::string HexOf(Colour colour);

}  // namespace tintwell
