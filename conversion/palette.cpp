#include "conversion/palette.h"

#include <limits>

namespace tintwell {

namespace {

// Eight at a time with no branch per colour: the table's loads overlap, and a
// block is looked at again only when one of its colours is wrong.
std::size_t FindInBlocks(const Colour* colours, std::uint8_t* slots, std::size_t count) {
    constexpr std::size_t kBlock = 8;
    std::size_t x = 0;
    for (; x + kBlock <= count; x += kBlock) {
        std::uint32_t misses = 0;
        for (std::size_t k = 0; k < kBlock; ++k) {
            const std::uint32_t entry = detail::kLookupTable[detail::BucketOf(colours[x + k])];
            misses |= (entry ^ colours[x + k].RedLowWord()) & 0xFFFFFF;
            slots[x + k] = static_cast<std::uint8_t>(entry >> 24);
        }
        if (misses != 0) break;
    }
    return x;
}


}  // namespace

std::size_t FindPaletteIndices(std::span<const Colour> colours, std::span<std::uint8_t> slots) {
    std::size_t x = FindInBlocks(colours.data(), slots.data(), colours.size());
    // The rest, and the block with the first wrong colour, one by one.
    for (; x < colours.size(); ++x) {
        const std::int32_t slot = FindPaletteIndex(colours[x]);
        if (slot < 0) return x;
        slots[x] = static_cast<std::uint8_t>(slot);
    }
    return colours.size();
}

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
