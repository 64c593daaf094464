#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "conversion/colour.h"
#include "conversion/picture.h"

namespace tintwell {

// The distance from its nearest Babyz colour, in red, green and blue, beyond
// which a colour is not replaced: farther than this it was no slip.
inline constexpr double kDefaultMaxDistance = 24;

// Beyond this many different wrong colours no plan is made: keeping them all
// would cost memory without end. Such a picture may still be near the
// palette everywhere (noise, smoothing), so it is refused for their number,
// never as far off.
inline constexpr std::size_t kMaxFixColours = 65536;

// A colour outside the palette and the palette colour that takes its place.
struct Replacement {
    Colour colour;
    std::uint64_t count = 0;  // pixels
    int x = 0;                // its first pixel
    int y = 0;
    int slot = 0;           // of its nearest palette colour
    double distance = 0;    // to it
};

// How a picture would be repaired: every colour outside the palette becomes
// its nearest palette colour (least squared distance, the lowest slot on a
// tie).
struct FixPlan {
    enum class Verdict {
        Clean,           // nothing to repair
        TooManyColours,  // more than kMaxFixColours wrong colours
        TooFar,          // some colour is farther than the limit: tooFar lists them
        Ready,
    };

    Verdict verdict = Verdict::Clean;
    std::vector<Replacement> replacements;  // in the order of their first pixels
    std::vector<Replacement> tooFar;

    // The slot a pixel of this colour gets; -1 for a colour the plan was not
    // made for.
    int SlotOf(Colour colour) const;

    std::unordered_map<Colour, int> slotOfWrong;
};

// Reads the picture once from the top, calling cancel before each row; rows
// wider than pieceWidth in pieces.
FixPlan PlanFix(Picture& picture, double maxDistance, const CancelCheck& cancel, int pieceWidth = kRowPiecePixels);

// Writes outPath, an 8-bit bitmap of the Babyz colours, each pixel the slot
// the plan gives its colour; raises PictureError if the picture now holds a
// colour the plan does not know, and writes nothing then. Rows wider than
// pieceWidth are read and written in pieces.
void WriteFixed(Picture& picture, const FixPlan& plan, const std::string& outPath, const CancelCheck& cancel,
                int pieceWidth = kRowPiecePixels);

}  // namespace tintwell
