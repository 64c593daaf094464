#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "conversion/colour.h"

namespace tintwell {

// One bit for each of the 2^24 colours (2 MiB), so that which colours a
// picture holds costs the same whatever it holds.
class ColourSet {
public:
    ColourSet() : words_(std::size_t{1} << 18) {}

    bool Contains(Colour colour) const { return words_[colour.Rrggbb() >> 6] >> (colour.Rrggbb() & 63) & 1; }

    // True if it was not there yet.
    bool Insert(Colour colour) {
        std::uint64_t& word = words_[colour.Rrggbb() >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (colour.Rrggbb() & 63);
        const bool added = !(word & bit);
        word |= bit;
        return added;
    }

private:
    std::vector<std::uint64_t> words_;
};

}  // namespace tintwell
