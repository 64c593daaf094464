#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "conversion/colour.h"

namespace tintwell {

// A palette entry as the game's table holds it: 0xRRGGBB, red in bits 16-23,
// green in 8-15, blue in 0-7 (in memory: blue, green, red, 0). A type of its
// own, so that it is never mistaken for a Colour.
enum class PaletteKey : std::uint32_t {};

constexpr PaletteKey KeyOf(Colour colour) { return PaletteKey{colour.Rrggbb()}; }
constexpr Colour ColourOf(PaletteKey key) { return Colour::FromRrggbb(static_cast<std::uint32_t>(key)); }

namespace detail {
consteval std::array<PaletteKey, 256> Keys(const std::uint32_t (&rrggbb)[256]) {
    std::array<PaletteKey, 256> keys{};
    for (std::size_t slot = 0; slot < keys.size(); ++slot) keys[slot] = PaletteKey{rrggbb[slot]};
    return keys;
}
}  // namespace detail

// The Babyz game's palette. Fifteen colours stand in it more than once (black
// in six slots); a lookup always gives the lowest of them, so 23 slots are
// never written.
inline constexpr std::array<PaletteKey, 256> BabyzPalette = detail::Keys({
    0x00000000, 0x007B0000, 0x00007B00, 0x007B7B00, 0x0000007B, 0x007B007B, 0x00007B7B, 0x00BDBDBD,  // 0-7
    0x007B8C84, 0x00BDBDBD, 0x00AD6B10, 0x00E7E78C, 0x007B5A31, 0x00BD7B8C, 0x005A6B7B, 0x00CECEC6,  // 8-15
    0x00634208, 0x00846352, 0x00422110, 0x008C5242, 0x00BD7B63, 0x00AD6B5A, 0x00D6947B, 0x008C6384,  // 16-23
    0x00F7BDF7, 0x00BD84BD, 0x00B552DE, 0x0063318C, 0x008442AD, 0x0052296B, 0x00635273, 0x006B10CE,  // 24-31
    0x00634294, 0x009C635A, 0x008C524A, 0x00C6947B, 0x00AD735A, 0x00BD7B63, 0x00FFC600, 0x00C69400,  // 32-39
    0x00AD7B00, 0x00AD947B, 0x00CEB584, 0x00BDA584, 0x00C69C8C, 0x00BDA584, 0x00D68C73, 0x00A57B6B,  // 40-47
    0x00AD946B, 0x009C634A, 0x00000000, 0x00101808, 0x00181818, 0x00293129, 0x00393939, 0x004A4A4A,  // 48-55
    0x005A5A5A, 0x006B6B6B, 0x007B7B7B, 0x008C8C8C, 0x009C9C9C, 0x00ADADAD, 0x00BDBDBD, 0x00CECECE,  // 56-63
    0x00DEDEDE, 0x00EFEFEF, 0x00FFFFFF, 0x00BD6B6B, 0x00BD4263, 0x0073394A, 0x00E74A84, 0x0073004A,  // 64-71
    0x00BDA5F7, 0x007363CE, 0x00180094, 0x0031314A, 0x00948CF7, 0x000000EF, 0x004A4A6B, 0x006B6B8C,  // 72-79
    0x004A528C, 0x006B6BAD, 0x008C8CCE, 0x004A52A5, 0x008C8CAD, 0x00636373, 0x00081042, 0x00213173,  // 80-87
    0x00CED6EF, 0x001042BD, 0x00294294, 0x003152AD, 0x004263BD, 0x00214284, 0x007B8494, 0x002963C6,  // 88-95
    0x00526B8C, 0x009CADC6, 0x0052A5F7, 0x00ADD6F7, 0x00BDC6CE, 0x00108CEF, 0x002194F7, 0x002184D6,  // 96-103
    0x00086BAD, 0x00107BD6, 0x00085284, 0x002173AD, 0x0029ADF7, 0x005294B5, 0x00216B8C, 0x00294A63,  // 104-111
    0x0052636B, 0x00106384, 0x0039C6F7, 0x00CEEFF7, 0x0000B5EF, 0x00009CCE, 0x0063D6F7, 0x0052BDC6,  // 112-119
    0x0031B5B5, 0x008CA59C, 0x00219431, 0x00085208, 0x0021BD21, 0x0031EF29, 0x00CEEFCE, 0x00219410,  // 120-127
    0x0052CE42, 0x0073F763, 0x004AAD39, 0x0094E784, 0x00296321, 0x00B5EFAD, 0x00526B4A, 0x00398C18,  // 128-135
    0x00427331, 0x00101808, 0x00395A31, 0x007BB56B, 0x00528431, 0x00427321, 0x00293129, 0x004A8421,  // 136-143
    0x00638C42, 0x006BA539, 0x0094DE52, 0x00426321, 0x00527331, 0x00638C31, 0x0084AD42, 0x00527321,  // 144-151
    0x0073A510, 0x005A8C08, 0x008CC618, 0x004A6B08, 0x00ADEF21, 0x00526321, 0x00525A31, 0x00F7F7EF,  // 152-159
    0x00DEDE63, 0x00F7F700, 0x00292910, 0x00000000, 0x004A4A4A, 0x004A4210, 0x00EFE739, 0x00F7EF7B,  // 160-167
    0x00736B10, 0x00CEB508, 0x00948C84, 0x00948C29, 0x00C6AD4A, 0x00736329, 0x0094844A, 0x008C7310,  // 168-175
    0x006B6B4A, 0x00F7E7B5, 0x008C846B, 0x00ADA594, 0x00EFE7CE, 0x00E7BD63, 0x00F7CE73, 0x00CEB563,  // 176-183
    0x00E7CE8C, 0x007B736B, 0x004A4229, 0x00BDA573, 0x00CEBD8C, 0x00D6C6AD, 0x00AD946B, 0x00F79C00,  // 184-191
    0x00E7D6AD, 0x006B4A10, 0x00AD8C4A, 0x00C67B10, 0x00BDB5AD, 0x00DED6C6, 0x00C68C42, 0x008C6331,  // 192-199
    0x00AD6310, 0x00CE9452, 0x00523110, 0x00EF9442, 0x008C6B42, 0x008C4A08, 0x00A56B31, 0x00A59484,  // 200-207
    0x006B4A29, 0x00E75A00, 0x008C5231, 0x00A56B42, 0x00633110, 0x004A3121, 0x0063524A, 0x00422110,  // 208-215
    0x00291000, 0x008C5242, 0x00EF5242, 0x00C64231, 0x00DE1000, 0x00CE8484, 0x00AD0000, 0x00730000,  // 216-223
    0x004A0000, 0x00843129, 0x00AD4242, 0x00F77373, 0x00F7A5A5, 0x00FF1010, 0x006B5A21, 0x00BDBDBD,  // 224-231
    0x00B52939, 0x00844239, 0x0052427B, 0x007B8C84, 0x00CE0808, 0x008C1010, 0x00292910, 0x00082108,  // 232-239
    0x00080821, 0x00000000, 0x00000000, 0x0000007B, 0x00000000, 0x00FFF7EF, 0x00FFF7EF, 0x009C9C9C,  // 240-247
    0x007B8C84, 0x00FF0000, 0x0000FF00, 0x00FFFF00, 0x000000FF, 0x00A600A6, 0x0000FFFF, 0x00FFF7EF,  // 248-255
});

// The palette's colours, slot by slot.
inline constexpr std::array<Colour, 256> BabyzColours = [] {
    std::array<Colour, 256> colours{};
    for (std::size_t slot = 0; slot < colours.size(); ++slot) colours[slot] = ColourOf(BabyzPalette[slot]);
    return colours;
}();

constexpr Colour PaletteColour(std::size_t slot) { return BabyzColours[slot]; }

namespace detail {

// Every palette colour hashes to a bucket of its own with this multiplier, so
// a lookup is one multiply, one load and one compare. BuildLookupTable refuses
// to compile if that ever stops being true.
inline constexpr std::uint32_t kLookupMultiplier = 0x9E377BE1u;
inline constexpr int kLookupBits = 12;
// An empty bucket reads as white; white has its own bucket, so no colour that
// lands on an empty one can match it.
inline constexpr std::uint32_t kEmptyBucket = 0xFFFFFFFFu;

constexpr std::uint32_t BucketOf(Colour colour) {
    return (colour.RedLowWord() * kLookupMultiplier) >> (32 - kLookupBits);
}

consteval std::array<std::uint32_t, 1u << kLookupBits> BuildLookupTable() {
    std::array<std::uint32_t, 1u << kLookupBits> table{};
    table.fill(kEmptyBucket);
    for (std::uint32_t slot = 0; slot < BabyzPalette.size(); ++slot) {
        const Colour colour = PaletteColour(slot);
        std::uint32_t& bucket = table[BucketOf(colour)];
        if (bucket == kEmptyBucket)
            bucket = colour.RedLowWord() | slot << 24;
        else if ((bucket & 0xFFFFFF) != colour.RedLowWord())
            throw "two palette colours share a bucket: choose another multiplier";
        // else: a repeated colour; the lower slot already holds the bucket.
    }
    return table;
}

inline constexpr auto kLookupTable = BuildLookupTable();

}  // namespace detail

// The palette slot holding exactly this colour (the lowest, where it repeats),
// or -1.
inline std::int32_t FindPaletteIndex(Colour colour) {
    const std::uint32_t entry = detail::kLookupTable[detail::BucketOf(colour)];
    return (entry & 0xFFFFFF) == colour.RedLowWord() ? static_cast<std::int32_t>(entry >> 24) : -1;
}

// The slot of each colour into slots (as large as colours), stopping at the
// first colour not in the palette: its index, or colours.size() when every
// one is there. Slots from the first wrong colour on are left unspecified.
std::size_t FindPaletteIndices(std::span<const Colour> colours, std::span<std::uint8_t> slots);

namespace detail {
// The same without the instructions only some processors have, which
// FindPaletteIndices uses where it finds them.
std::size_t FindPaletteIndicesPortably(std::span<const Colour> colours, std::span<std::uint8_t> slots);
}  // namespace detail

// The same answer by walking the table from slot 0; the yardstick for the
// lookup above.
std::int32_t FindPaletteIndexByScan(Colour colour);

// The slot whose colour is nearest by squared distance in red, green and blue;
// the lowest slot wins a tie. For telling the user what a wrong colour was
// probably meant to be, never for converting.
int NearestPaletteSlot(Colour colour);

}  // namespace tintwell
