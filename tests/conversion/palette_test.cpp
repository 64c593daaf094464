#include "conversion/palette.h"

#include <gtest/gtest.h>

namespace tintwell {
namespace {

struct LookupCase {
    const char* what;
    Colour colour;
    std::int32_t slot;
};

TEST(FindPaletteIndex, GivesTheLowestSlotOfExactColoursOnly) {
    const LookupCase cases[] = {
        {"black, repeated in six slots", MakeColour(0, 0, 0), 0},
        {"black with the top byte set", 0xFF000000u, 0},
        {"white", MakeColour(0xFF, 0xFF, 0xFF), 66},
        {"dark red", MakeColour(0x7B, 0, 0), 1},
        {"dark blue, also in slot 243", MakeColour(0, 0, 0x7B), 4},
        {"FFF7EF, also in 246 and 255", MakeColour(0xFF, 0xF7, 0xEF), 245},
        {"grey BDBDBD, in four slots", MakeColour(0xBD, 0xBD, 0xBD), 7},
        {"the one colour not built from 5 bits", MakeColour(0xA6, 0, 0xA6), 253},
        {"one step from slot 253", MakeColour(0xA5, 0, 0xA5), -1},
        {"light grey F0F0F0", MakeColour(0xF0, 0xF0, 0xF0), -1},
        {"slot 89, 1042BD", MakeColour(0x10, 0x42, 0xBD), 89},
        {"slot 89 with red and blue swapped", MakeColour(0xBD, 0x42, 0x10), -1},
        {"last distinct slot, cyan", MakeColour(0, 0xFF, 0xFF), 254},
    };
    for (const auto& c : cases) EXPECT_EQ(FindPaletteIndex(c.colour), c.slot) << c.what;
}

TEST(FindPaletteIndex, AgreesWithTheFirstMatchScanForEveryColour) {
    // Exhaustive over 2^24 colours; the top byte is varied as it goes, since
    // the lookup must ignore it.
    std::uint32_t mismatches = 0;
    Colour firstMismatch = 0;
    for (Colour colour = 0; colour < (1u << 24); ++colour) {
        const Colour withTopByte = colour | (colour * 2654435761u & 0xFF000000u);
        if (FindPaletteIndex(withTopByte) != FindPaletteIndexByScan(colour)) {
            if (mismatches++ == 0) firstMismatch = colour;
        }
    }
    EXPECT_EQ(mismatches, 0u) << "first at colour " << std::hex << firstMismatch;
}

TEST(FindPaletteIndex, FindsEverySlotThatIsNotARepeat) {
    int reachable = 0;
    for (std::uint32_t slot = 0; slot < 256; ++slot) {
        const std::int32_t found = FindPaletteIndex(PaletteColour(slot));
        EXPECT_LE(found, static_cast<std::int32_t>(slot));
        EXPECT_EQ(BabyzPalette[found], BabyzPalette[slot]);
        reachable += found == static_cast<std::int32_t>(slot);
    }
    EXPECT_EQ(reachable, 233);
}

}  // namespace
}  // namespace tintwell
