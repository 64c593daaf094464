#pragma once

#include <cstdint>

namespace tintwell {

// A pixel's colour as pictures hand it out: red in bits 0-7, green in 8-15,
// blue in 16-23. The top byte carries no colour and nothing may rely on it.
using Colour = std::uint32_t;

constexpr Colour MakeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Colour{red} | Colour{green} << 8 | Colour{blue} << 16;
}
constexpr std::uint8_t RedOf(Colour colour) { return colour & 0xFF; }
constexpr std::uint8_t GreenOf(Colour colour) { return (colour >> 8) & 0xFF; }
constexpr std::uint8_t BlueOf(Colour colour) { return (colour >> 16) & 0xFF; }

}  // namespace tintwell
