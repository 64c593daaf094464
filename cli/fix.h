#pragma once

#include <string>

#include "cli/batch.h"

namespace tintwell::cli {

// The distance from its nearest Babyz colour, in red, green and blue, beyond
// which fix will not replace a colour: farther than this it was no slip.
inline constexpr double kDefaultMaxDistance = 24;

// The repaired picture's default name.
std::string FixedPathFor(const std::string& picturePath);

// Writes outPath: an 8-bit bitmap of the Babyz colours in which every pixel
// holds the slot of its colour or, for a colour outside the palette, the slot
// of its nearest palette colour. Tells each replaced colour; writes nothing
// and tells the colours instead when one is farther than maxDistance from
// every palette colour, and nothing for a picture that needs no repair.
void FixOne(const std::string& picturePath, const std::string& outPath, double maxDistance, Report& report);

}  // namespace tintwell::cli
