#pragma once

#include <string>
#include <vector>

#include "conversion/picture.h"

namespace tintwell::cli {

// Why a picture's colours went wrong, as far as the colours themselves tell:
// one line per fault that explains every wrong colour ("likely cause: smoothed
// edges"), or at least half of them ("likely cause of 3 colours: smoothed
// edges"), in a fixed order; none for a clean picture or for colours that no
// fault explains.
//
// Faults whose mark is in each colour alone come first, and a colour they
// explain is not counted again for the others:
// - 16-bit colour widened by shifting: the low two bits of every channel are
//   clear, and c | c >> 5 in each channel gives a Babyz colour;
// - the standard 16-colour Windows palette: its dark colours and greys
//   (800000 ... C0C0C0), where the Babyz palette has 7B and BD.
// Then the faults told by the picture around a colour, or by all of them:
// - smoothed edges: a pixel of the colour lies on the line in RGB between two
//   Babyz colours within two pixels of it (within 2 per channel), as
//   anti-aliasing and resampling make;
// - a colour profile or gamma applied: such a colour is within 12 per
//   channel of its nearest Babyz colour, and one curve, rising and moving
//   every value the same way (all lighter or all darker), takes each channel
//   of that nearest colour to the colour's own, for three colours at least.
//
// Reads the picture once from the top, holding five rows and three bits for
// every possible colour.
std::vector<std::string> LikelyCauses(Picture& picture);

}  // namespace tintwell::cli
