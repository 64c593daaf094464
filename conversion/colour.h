#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace tintwell {

// A pixel's colour: red, green and blue of 8 bits each. Every layout the
// outside world uses has its own named way in and out, and none is an
// integer conversion, so that no layout can be taken for another.
class Colour {
public:
    constexpr Colour() = default;

    static constexpr Colour FromChannels(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
        return Colour(std::uint32_t{red} | std::uint32_t{green} << 8 | std::uint32_t{blue} << 16);
    }
    // A colour word with red in bits 0-7, green in 8-15 and blue in 16-23, as
    // the classic desktop's pictures hand out colours. The top byte carries no
    // colour and is dropped.
    static constexpr Colour FromRedLowWord(std::uint32_t word) { return Colour(word & 0xFFFFFF); }
    // 0xRRGGBB, the way colours are written as text (and as the palette keys).
    static constexpr Colour FromRrggbb(std::uint32_t rrggbb) {
        return FromChannels((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
    }

    constexpr std::uint8_t Red() const { return word_ & 0xFF; }
    constexpr std::uint8_t Green() const { return (word_ >> 8) & 0xFF; }
    constexpr std::uint8_t Blue() const { return (word_ >> 16) & 0xFF; }

    constexpr std::uint32_t RedLowWord() const { return word_; }
    constexpr std::uint32_t Rrggbb() const { return std::uint32_t{Red()} << 16 | std::uint32_t{Green()} << 8 | Blue(); }
    // 0xAARRGGBB with full alpha: the layout of Qt's QRgb.
    constexpr std::uint32_t OpaqueArgb() const { return 0xFF000000u | Rrggbb(); }
    // A bitmap file's colour table entry: blue, green, red and a zero byte.
    constexpr std::array<std::uint8_t, 4> BitmapTableEntry() const { return {Blue(), Green(), Red(), 0}; }

    friend constexpr bool operator==(Colour, Colour) = default;

private:
    constexpr explicit Colour(std::uint32_t word) : word_(word) {}

    // Red in the low byte and the top byte 0: in memory on a little-endian
    // machine the bytes red, green, blue, 0, which is how pixels are shown.
    std::uint32_t word_ = 0;
};

static_assert(sizeof(Colour) == 4, "pictures are shown straight from arrays of Colour");

// How far apart two colours are: the sum of the squared differences of their
// channels.
constexpr int SquaredDistance(Colour a, Colour b) {
    const int red = a.Red() - b.Red();
    const int green = a.Green() - b.Green();
    const int blue = a.Blue() - b.Blue();
    return red * red + green * green + blue * blue;
}

constexpr Colour MakeColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return Colour::FromChannels(red, green, blue);
}

}  // namespace tintwell

template <>
struct std::hash<tintwell::Colour> {
    std::size_t operator()(tintwell::Colour colour) const noexcept { return colour.RedLowWord(); }
};
