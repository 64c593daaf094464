#include "analysis/causes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "conversion/palette.h"

namespace tintwell {

namespace {

bool IsBabyz(Colour colour) { return FindPaletteIndex(colour) >= 0; }

// A channel value widened from fewer bits by shifting alone, its top bits repeated below.
constexpr std::uint8_t ShiftWidened(std::uint8_t c) { return static_cast<std::uint8_t>(c | c >> 5); }

bool WidenedByShifting(Colour colour) {
    if ((colour.Red() | colour.Green() | colour.Blue()) & 3) return false;
    return IsBabyz(MakeColour(ShiftWidened(colour.Red()), ShiftWidened(colour.Green()), ShiftWidened(colour.Blue())));
}

// The Babyz green that a green saved in 6 bits came from, or -1 where the
// green is no 6-bit value widened or is that Babyz green itself.
constexpr int GreenBeforeSixBits(int green) {
    const int sixBits = green >> 2;
    // Rounded or cut to 6 bits, a 5-bit value v becomes 2v or 2v + 1.
    const int fiveBits = sixBits >> 1;
    const int babyzGreen = fiveBits << 3 | fiveBits >> 2;
    return (sixBits << 2 | sixBits >> 4) == green && babyzGreen != green ? babyzGreen : -1;
}

bool GreenInSixBits(Colour colour) {
    const int babyzGreen = GreenBeforeSixBits(colour.Green());
    return babyzGreen >= 0 && IsBabyz(MakeColour(colour.Red(), static_cast<std::uint8_t>(babyzGreen), colour.Blue()));
}

// The dark colours and greys of the standard 16-colour Windows palette, as 0xRRGGBB.
constexpr std::uint32_t kWindowsColours[] = {0x800000, 0x008000, 0x808000, 0x000080,
                                             0x800080, 0x008080, 0x808080, 0xC0C0C0};

bool FromWindowsPalette(Colour colour) {
    return std::find(std::begin(kWindowsColours), std::end(kWindowsColours), colour.Rrggbb()) !=
           std::end(kWindowsColours);
}

// Palette colours within kProfileReachPerChannel per channel of some colour in each 16 x 16 x 16
// cell of the colour cube, so that most colours far from the palette are
// told so without a search of all 256 slots. A cell holds at most eight
// distinct ones, the unused words marked. For fix, which asks of each of its
// colours once, and as the plain search the cause finder's quick looks are
// held to.
class NearCells {
public:
    static constexpr int kPerCell = 8;

    NearCells() {
        for (auto& cell : cells_) cell.fill(kNoColour);
        std::array<int, 4096> held{};
        for (int slot = 0; slot < 256; ++slot) {
            const Colour c = PaletteColour(slot);
            if (FindPaletteIndex(c) != slot) continue;  // repeats add nothing
            const auto range = [](int v) {
                return std::pair{std::max(0, v - kProfileReachPerChannel) >> 4,
                                 std::min(255, v + kProfileReachPerChannel) >> 4};
            };
            const auto [r0, r1] = range(c.Red());
            const auto [g0, g1] = range(c.Green());
            const auto [b0, b1] = range(c.Blue());
            for (int r = r0; r <= r1; ++r)
                for (int g = g0; g <= g1; ++g)
                    for (int b = b0; b <= b1; ++b) {
                        const int cell = (r << 8) | (g << 4) | b;
                        if (held[cell] == kPerCell)
                            throw std::logic_error("a cell of the colour cube near more palette colours than it holds");
                        cells_[cell][held[cell]++] = c.RedLowWord();
                    }
        }
    }

    // Whether some palette colour is within kProfileReachPerChannel per channel of `colour`.
    bool AnyNear(Colour colour) const {
        const auto& cell = cells_[((colour.Red() >> 4) << 8) | ((colour.Green() >> 4) << 4) | (colour.Blue() >> 4)];
        for (const std::uint32_t word : cell) {
            if (word == kNoColour) break;
            if (WithinPerChannel(colour, Colour::FromRedLowWord(word), kProfileReachPerChannel)) return true;
        }
        return false;
    }

    // The nearest palette colour, as NearestPaletteSlot gives it, found among
    // the few of the colour's cell: any colour outside them is more than
    // kProfileReachPerChannel off in some channel, so farther than one of
    // them within that distance. Else the whole palette is searched.
    Colour Nearest(Colour colour) const {
        const auto& cell = cells_[((colour.Red() >> 4) << 8) | ((colour.Green() >> 4) << 4) | (colour.Blue() >> 4)];
        std::optional<Colour> best;
        int bestDistance = kProfileReachPerChannel * kProfileReachPerChannel + 1;
        for (const std::uint32_t word : cell) {  // in slot order: the lowest keeps a tie
            if (word == kNoColour) break;
            const Colour babyz = Colour::FromRedLowWord(word);
            const int distance = SquaredDistance(colour, babyz);
            if (distance < bestDistance) {
                best = babyz;
                bestDistance = distance;
            }
        }
        return best ? *best : PaletteColour(NearestPaletteSlot(colour));
    }

    static bool WithinPerChannel(Colour a, Colour b, int limit) {
        return std::abs(a.Red() - b.Red()) <= limit && std::abs(a.Green() - b.Green()) <= limit &&
               std::abs(a.Blue() - b.Blue()) <= limit;
    }

private:
    // Top byte set: no colour's top byte (always 0) is within reach of it.
    static constexpr std::uint32_t kNoColour = 0xFF000000;

    std::array<std::array<std::uint32_t, kPerCell>, 4096> cells_;
};

const NearCells& Cells() {
    static const NearCells cells;
    return cells;
}

// What each channel of a colour tells on its own, for the first sight of
// millions of colours in a picture of noise: a few loads and ands per colour.
// A colour can have a fault of its own only where all three channels allow
// it, which few colours do; and it is near the palette where some palette
// colour is within kProfileReachPerChannel of it in all three, each channel
// a set of bits over the palette's colours.
class ChannelLooks {
public:
    static constexpr std::uint8_t kMayBeShifted = 1, kMayBeSixBitGreen = 2, kMayBeWindows = 4;

    // Built when compiling, as the palette's lookup table is.
    constexpr ChannelLooks() {
        std::array<Colour, 256> colours{};  // distinct, sorted by red
        std::size_t count = 0;
        for (std::size_t slot = 0; slot < 256; ++slot)
            if (std::find(colours.begin(), colours.begin() + count, PaletteColour(slot)) == colours.begin() + count)
                colours[count++] = PaletteColour(slot);
        std::sort(colours.begin(), colours.begin() + count, [](Colour a, Colour b) { return a.Red() < b.Red(); });
        std::array<bool, 256> reds{}, greens{}, blues{}, windowsValues{};
        std::array<Bits, 256> redBits{};
        std::array<int, 256> lastNear{};
        lastNear.fill(-1);
        const auto eachWithin = [](int value, const auto& use) {
            for (int v = std::max(0, value - kProfileReachPerChannel);
                 v <= std::min(255, value + kProfileReachPerChannel); ++v)
                use(v);
        };
        for (int i = 0; i < static_cast<int>(count); ++i) {
            const Colour c = colours[i];
            reds[c.Red()] = greens[c.Green()] = blues[c.Blue()] = true;
            eachWithin(c.Red(), [&](int v) {
                if (lastNear[v] < 0) redFirstByte_[v] = static_cast<std::uint8_t>(i / 8);
                lastNear[v] = i;
                Set(redBits[v], i);
            });
            eachWithin(c.Green(), [&](int v) { Set(greenNear_[v], i); });
            eachWithin(c.Blue(), [&](int v) { Set(blueNear_[v], i); });
        }
        for (const std::uint32_t rrggbb : kWindowsColours) {
            const Colour c = Colour::FromRrggbb(rrggbb);
            windowsValues[c.Red()] = windowsValues[c.Green()] = windowsValues[c.Blue()] = true;
        }
        const auto shifted = [](const std::array<bool, 256>& babyz, int v) {
            return (v & 3) == 0 && babyz[ShiftWidened(static_cast<std::uint8_t>(v))];
        };
        for (int v = 0; v < 256; ++v) {
            if (lastNear[v] >= redFirstByte_[v] * 8 + 64)
                throw std::logic_error("more palette colours within reach of one red than a word holds");
            redNear_[v] = Word(redBits[v], redFirstByte_[v]);
            const std::uint8_t windows = windowsValues[v] ? kMayBeWindows : 0;
            const int greenBefore = GreenBeforeSixBits(v);
            redFaults_[v] = static_cast<std::uint8_t>((shifted(reds, v) ? kMayBeShifted : 0) |
                                                      (reds[v] ? kMayBeSixBitGreen : 0) | windows);
            greenFaults_[v] =
                static_cast<std::uint8_t>((shifted(greens, v) ? kMayBeShifted : 0) |
                                          (greenBefore >= 0 && greens[greenBefore] ? kMayBeSixBitGreen : 0) | windows);
            blueFaults_[v] = static_cast<std::uint8_t>((shifted(blues, v) ? kMayBeShifted : 0) |
                                                       (blues[v] ? kMayBeSixBitGreen : 0) | windows);
        }
    }

    // None where the colour has no fault of its own; else the faults its
    // channels allow, which it may still not have.
    std::uint8_t FaultsAllowed(const Colour& colour) const {
        const auto [red, green, blue] = ChannelsOf(colour);
        return redFaults_[red] & greenFaults_[green] & blueFaults_[blue];
    }

    // The same as NearCells::AnyNear.
    bool AnyNear(const Colour& colour) const {
        const auto [red, green, blue] = ChannelsOf(colour);
        const std::uint8_t firstByte = redFirstByte_[red];
        return (redNear_[red] & Word(greenNear_[green], firstByte) & Word(blueNear_[blue], firstByte)) != 0;
    }

private:
    // A colour's channels read as its bytes lie in memory, red first on a
    // little-endian machine: three loads, where taking them out of the word
    // costs six instructions.
    static std::array<std::uint8_t, 3> ChannelsOf(const Colour& colour) {
        if constexpr (std::endian::native == std::endian::little) {
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(&colour);
            return {bytes[0], bytes[1], bytes[2]};
        } else {
            return {colour.Red(), colour.Green(), colour.Blue()};
        }
    }

    // A bit for each distinct palette colour, and room to read a word from
    // any of those bytes (a row of five words).
    using Bits = std::array<std::uint8_t, 256 / 8 + 8>;

    static constexpr void Set(Bits& bits, int i) {
        bits[static_cast<std::size_t>(i / 8)] |= static_cast<std::uint8_t>(1u << (i % 8));
    }
    // The same eight bytes read the same way from every row, whatever the
    // machine's byte order.
    static constexpr std::uint64_t Word(const Bits& bits, std::uint8_t firstByte) {
        if (std::is_constant_evaluated()) {
            std::array<std::uint8_t, 8> bytes{};
            std::copy_n(bits.begin() + firstByte, bytes.size(), bytes.begin());
            return std::bit_cast<std::uint64_t>(bytes);
        }
        std::uint64_t word;
        std::memcpy(&word, bits.data() + firstByte, sizeof word);
        return word;
    }

    // The palette colours within reach of one red value stand together in
    // red's order: 64 of them from the byte of the first hold them all.
    std::array<std::uint64_t, 256> redNear_{};  // the bits from redFirstByte_ on
    std::array<std::uint8_t, 256> redFirstByte_{};
    std::array<Bits, 256> greenNear_{};
    std::array<Bits, 256> blueNear_{};
    std::array<std::uint8_t, 256> redFaults_{};
    std::array<std::uint8_t, 256> greenFaults_{};
    std::array<std::uint8_t, 256> blueFaults_{};
};

constexpr ChannelLooks kLooks;

// The curve a profile or gamma moved the colours by, and how many colours it
// explains. Each colour within kProfileReachPerChannel per channel of its
// nearest Babyz colour says what became of that colour's three channel
// values. A curve moves every value the same way, lighter or darker, as most
// of those colours say; a colour that says otherwise was taken for the wrong
// Babyz colour (the curve moved it nearer another one) and has no say. The
// curve takes each value to what most of the others say, and a colour is
// explained when the curve takes its nearest to it exactly. The curve must
// rise with the value, move three values at least and explain three colours
// at least: random colours near the palette seldom do all that.
std::pair<ProfileCurve, std::uint64_t> OneCurve(const std::vector<Colour>& nearColours) {
    std::vector<std::pair<Colour, Colour>> pairs;  // a colour and its nearest
    pairs.reserve(nearColours.size());             // no copy made as it grows, for a million of them
    long long lighter = 0;
    for (const Colour colour : nearColours) {
        const Colour nearest = Cells().Nearest(colour);
        if (!NearCells::WithinPerChannel(colour, nearest, kProfileReachPerChannel)) continue;
        pairs.emplace_back(colour, nearest);
        lighter += colour.Red() - nearest.Red() + colour.Green() - nearest.Green() + colour.Blue() - nearest.Blue();
    }
    const auto withTheCurve = [lighter](Colour colour, Colour babyz) {
        const int moves[3] = {colour.Red() - babyz.Red(), colour.Green() - babyz.Green(), colour.Blue() - babyz.Blue()};
        return std::all_of(std::begin(moves), std::end(moves),
                           [lighter](int m) { return lighter > 0 ? m >= 0 : m <= 0; });
    };
    std::erase_if(pairs, [&](const auto& pair) { return !withTheCurve(pair.first, pair.second); });
    // Each colour is within kProfileReachPerChannel of its nearest, so each
    // vote is for a value that far from the Babyz value at most: a table of
    // those offsets (25 KiB), where one of every pair of values would be
    // zeroed for each picture (256 KiB).
    constexpr int kOffsets = 2 * kProfileReachPerChannel + 1;
    std::vector<std::uint32_t> votes(256 * kOffsets, 0);
    ProfileCurve curve;
    const auto vote = [&](int babyz, int value) {
        ++votes[babyz * kOffsets + value - babyz + kProfileReachPerChannel];
        curve.used[babyz] = true;
    };
    for (const auto& [colour, babyz] : pairs) {
        vote(babyz.Red(), colour.Red());
        vote(babyz.Green(), colour.Green());
        vote(babyz.Blue(), colour.Blue());
    }
    // Each value goes where most of its votes say; of equal counts, to the lowest.
    for (int p = 0; p < 256; ++p) {
        if (!curve.used[p]) continue;  // looked up by no colour
        const auto first = votes.begin() + p * kOffsets;
        curve.to[p] = p - kProfileReachPerChannel + static_cast<int>(std::max_element(first, first + kOffsets) - first);
    }
    std::uint64_t explained = 0;
    for (const auto& [colour, babyz] : pairs)
        explained += curve.to[babyz.Red()] == colour.Red() && curve.to[babyz.Green()] == colour.Green() &&
                     curve.to[babyz.Blue()] == colour.Blue();
    int previous = -1;
    int moved = 0;
    for (int p = 0; p < 256; ++p) {
        if (!curve.used[p]) continue;
        if (curve.to[p] < previous) return {curve, 0};
        previous = curve.to[p];
        moved += curve.to[p] != p;
    }
    return {curve, moved >= 3 && explained >= 3 ? explained : 0};
}

// Beyond this many colours near the palette, which a picture of noise can
// have, the curve is not looked for: memory stays bounded.
constexpr std::size_t kMaxNearColours = std::size_t{1} << 20;

}  // namespace

namespace {

constexpr CauseWords kCauseWords[] = {
    {Fault::WidenedByShifting, "16-bit colour widened by shifting",
     "The picture went through a 16-bit format, and the program that read it back widened each channel by "
     "shifting: F8 where the Babyz colour has FF, 78 where it has 7B.",
     "Save as 24-bit, not 16-bit. The colours are all near their Babyz ones, so fix puts them back."},
    {Fault::GreenInSixBits, "16-bit 5-6-5: green stored in 6 bits",
     "The picture was saved as a 16-bit bitmap of the 5-6-5 layout, which keeps green in 6 bits: the Babyz "
     "greens, made of 5 bits, come back one or two steps off.",
     "Save as 24-bit, or as 16-bit 5-5-5 (X1 R5 G5 B5), which keeps every Babyz colour; not as 16-bit 5-6-5."},
    {Fault::WindowsPalette, "the standard 16-colour Windows palette",
     "These are colours of the standard 16-colour Windows palette (800000, 808080, C0C0C0 and so on), near the "
     "Babyz colours but not the same: the Babyz palette has 7B and BD there.",
     "Load the Babyz palette into the paint program (tintwell-cli palette gpl, or jasc, act, aco) and draw with "
     "its colours only."},
    {Fault::Transparency, "transparency: wrong colours at pixels that are not fully opaque",
     "The wrong colours are at pixels that are not fully opaque: an edge blended into a transparent background, "
     "or colours kept under transparent pixels. The game shows no transparency: it shows these colours as they "
     "are.",
     "Paint the background in a Babyz colour, or export without alpha (no transparency)."},
    {Fault::LossyCompression, "lossy compression: it was saved as a JPEG at some point",
     "It was saved as a JPEG at some point: JPEG changes colours, in blocks of 8 x 8 pixels and in ripples "
     "beside edges, and saving it again in another format does not bring them back.",
     "Draw in a lossless format (bitmap or PNG) from the start, or go back to a copy from before the JPEG; fix "
     "can only take the nearest colour of each."},
    {Fault::SmoothedEdges, "smoothed edges",
     "Edges were smoothed: anti-aliasing, feathering, a soft brush or resizing blended neighbouring Babyz "
     "colours into colours between them.",
     "Turn off anti-aliasing (brushes, selections, text) and feathering, use a hard pencil, and resize with "
     "\u201cnearest neighbour\u201d; or let fix make each blended pixel the nearer of the two colours it lies "
     "between, which keeps the edge hard."},
    {Fault::ColourProfile, "a colour profile or gamma applied",
     "A colour profile or gamma was applied: every colour moved a little the same way, lighter or darker.",
     "Export without a colour profile (turn off \u201cembed colour profile\u201d and colour management, no gamma "
     "correction); fix undoes the curve where it can."},
};

static_assert(std::size(kCauseWords) == static_cast<std::size_t>(Fault::ColourProfile) + 1);
static_assert(
    [] {
        for (std::size_t i = 0; i < std::size(kCauseWords); ++i)
            if (static_cast<std::size_t>(kCauseWords[i].fault) != i) return false;
        return true;
    }(),
    "the words stand in the order of Fault");

}  // namespace

std::span<const CauseWords> AllCauseWords() { return kCauseWords; }

namespace {

struct MakerWords {
    Maker maker;
    const char* name;
    const char* namedAs[3];  // case-insensitive parts of a Software text that name it
};

constexpr MakerWords kMakers[] = {
    {Maker::Gimp, "GIMP", {"gimp"}},
    {Maker::Krita, "Krita", {"krita"}},
    {Maker::Photoshop, "Photoshop", {"photoshop"}},
    {Maker::PaintNet, "paint.net", {"paint.net"}},
    {Maker::Aseprite, "Aseprite", {"aseprite"}},
    {Maker::ProMotion, "Pro Motion", {"pro motion", "cosmigo"}},
    {Maker::GraphicsGale, "GraphicsGale", {"graphicsgale"}},
    {Maker::MsPaint, "Paint", {"microsoft paint", "mspaint", "ms paint"}},
    {Maker::ImageMagick, "ImageMagick", {"imagemagick"}},
};

// Each program's own steps, in the words of its menus and dialogs:
// - GIMP 2.10: the dialogs of its PNG and BMP export plug-ins and the words of
//   its tool options, as GIMP 2.10.34 on Debian shows them (file-png's
//   plug-in-file-png.ui: "Save color profile", "Save gamma", "Save color
//   values from transparent pixels"; file-bmp: "Advanced Options", "24 bits",
//   "R5 G6 B5", "X1 R5 G5 B5", "Do not write color space information";
//   "Antialiasing", "Feather edges", "Hard edge", Scale Image's "None").
// - Krita: its PNG export dialog ("Store alpha channel (transparency)",
//   "Embed sRGB profile", "Force convert to sRGB") and "Anti-aliasing",
//   "Scale To New Size", "Nearest Neighbor", as Krita 5.1 on Debian shows them.
// - ImageMagick: its manual page, convert(1) (-strip, -sample, +antialias,
//   -alpha, -type TrueColor, the BMP3: prefix).
// - Photoshop: Adobe's help for Export As ("Convert to sRGB", "Embed Color
//   Profile"), Save for Web's "Embed Color Profile", Image Size's resampling
//   "Nearest Neighbor (hard edges)", the BMP Options' depth and Advanced Modes.
// - paint.net: its help on the toolbar (the Antialiasing toggle) and on Image
//   > Resize, whose resampling offers "Nearest Neighbor"; its BMP bit depth.
// - Aseprite: its documentation on color profiles (the sprite's Color Profile
//   in Sprite > Properties, Color Management in the preferences) and on
//   exporting (File > Export's Resize field), Sprite Size's method.
// - Pro Motion NG: its help on the project settings ("Save BMP, PNG, ICO, GIF
//   with minimal Color Depth") and its palette-based projects.
// - GraphicsGale: its help on file formats (16 bits keep red 32, green 64 and
//   blue 32 values: 5-6-5; 15 bits keep 32 of each).
// - Paint (Windows): its Save as types, "24-bit Bitmap", "256 Color Bitmap",
//   "16 Color Bitmap", "Monochrome Bitmap".
struct Advice {
    Maker maker;
    Fault fault;
    const char* words;
};

constexpr Advice kAdvice[] = {
    {Maker::Gimp, Fault::WidenedByShifting,
     "In File > Export As, bitmap: under Advanced Options choose \u201c24 bits\u201d (R8 G8 B8)."},
    {Maker::Gimp, Fault::GreenInSixBits,
     "In File > Export As, bitmap: under Advanced Options choose \u201c24 bits\u201d, or \u201cX1 R5 G5 B5\u201d, not "
     "\u201cR5 G6 B5\u201d."},
    {Maker::Gimp, Fault::Transparency,
     "Fill the background with a Babyz colour and use Image > Flatten Image before File > Export As; in the PNG "
     "export untick \u201cSave color values from transparent pixels\u201d."},
    {Maker::Gimp, Fault::LossyCompression,
     "Keep the picture as .xcf and use File > Export As with a .png or .bmp name, never .jpg."},
    {Maker::Gimp, Fault::SmoothedEdges,
     "Untick \u201cAntialiasing\u201d and \u201cFeather edges\u201d in the tool options of the selection and text "
     "tools, draw with the Pencil or tick \u201cHard edge\u201d, and in Image > Scale Image set Interpolation to "
     "\u201cNone\u201d."},
    {Maker::Gimp, Fault::ColourProfile,
     "In File > Export As, PNG: untick \u201cSave color profile\u201d and \u201cSave gamma\u201d; bitmap: under "
     "Compatibility Options tick \u201cDo not write color space information\u201d."},
    {Maker::Krita, Fault::Transparency,
     "Fill the background layer with a Babyz colour and untick \u201cStore alpha channel (transparency)\u201d in the "
     "PNG export options."},
    {Maker::Krita, Fault::LossyCompression, "Use File > Export with a .png or .bmp name, never .jpg."},
    {Maker::Krita, Fault::SmoothedEdges,
     "Untick \u201cAnti-aliasing\u201d in the selection tools' options, draw with a pixel-art brush preset, and in "
     "Image > Scale To New Size choose the filter \u201cNearest Neighbor\u201d."},
    {Maker::Krita, Fault::ColourProfile,
     "Keep the image in 8-bit sRGB, and in the PNG export options untick \u201cEmbed sRGB profile\u201d and "
     "\u201cForce convert to sRGB\u201d."},
    {Maker::Photoshop, Fault::WidenedByShifting, "In the BMP Options choose 24 Bit, not 16 Bit."},
    {Maker::Photoshop, Fault::GreenInSixBits,
     "In the BMP Options choose 24 Bit; under Advanced Modes do not choose R5 G6 B5."},
    {Maker::Photoshop, Fault::Transparency,
     "Flatten the image (Layer > Flatten Image) over a background in a Babyz colour, or untick Transparency when "
     "exporting."},
    {Maker::Photoshop, Fault::LossyCompression, "Save as PNG or BMP, never JPEG."},
    {Maker::Photoshop, Fault::SmoothedEdges,
     "Untick Anti-alias in the options bar of the selection and type tools, draw with the Pencil, and resample with "
     "\u201cNearest Neighbor (hard edges)\u201d in Image > Image Size."},
    {Maker::Photoshop, Fault::ColourProfile,
     "In File > Export > Export As untick \u201cConvert to sRGB\u201d and \u201cEmbed Color Profile\u201d (in Save for "
     "Web, \u201cEmbed Color Profile\u201d and \u201cConvert to sRGB\u201d)."},
    {Maker::PaintNet, Fault::WidenedByShifting, "Save as BMP with the Bit Depth 24-bit."},
    {Maker::PaintNet, Fault::GreenInSixBits, "Save as BMP with the Bit Depth 24-bit."},
    {Maker::PaintNet, Fault::Transparency,
     "Fill the background with a Babyz colour and use Image > Flatten, or save as a 24-bit BMP."},
    {Maker::PaintNet, Fault::LossyCompression, "Save as PNG or BMP, never JPEG."},
    {Maker::PaintNet, Fault::SmoothedEdges,
     "Turn Antialiasing off in the toolbar, and in Image > Resize choose the resampling \u201cNearest "
     "Neighbor\u201d."},
    {Maker::Aseprite, Fault::Transparency,
     "Make the bottom layer a background in a Babyz colour (Layer > Background from Layer) before File > Export."},
    {Maker::Aseprite, Fault::LossyCompression, "Export as PNG or BMP, never JPG."},
    {Maker::Aseprite, Fault::SmoothedEdges,
     "Keep File > Export's Resize at 100 %, resize with Sprite > Sprite Size using the nearest-neighbour method, "
     "and draw in Indexed color mode with the Babyz palette loaded."},
    {Maker::Aseprite, Fault::ColourProfile,
     "Set the sprite's Color Profile to None in Sprite > Properties, and turn Color Management off in the "
     "preferences."},
    {Maker::ProMotion, Fault::WindowsPalette,
     "Load the Babyz palette into the project (tintwell-cli palette act or jasc) and draw with its colours only."},
    {Maker::ProMotion, Fault::SmoothedEdges,
     "Draw in a 256-colour project with the Babyz palette loaded: a palette project has no colours between "
     "two."},
    {Maker::ProMotion, Fault::LossyCompression, "Save as BMP or PNG, never JPG."},
    {Maker::GraphicsGale, Fault::WidenedByShifting,
     "Save the bitmap at 24 bits per pixel: 15 and 16 bits keep only 32 values of a channel."},
    {Maker::GraphicsGale, Fault::GreenInSixBits,
     "Save the bitmap at 24 bits per pixel, or at 15: its 16 bits keep green in 64 values and the Babyz greens "
     "come back off."},
    {Maker::GraphicsGale, Fault::LossyCompression, "Save as BMP or PNG, never JPEG."},
    {Maker::MsPaint, Fault::WindowsPalette,
     "In Save as, choose \u201c24-bit Bitmap\u201d: \u201c16 Color Bitmap\u201d and \u201c256 Color Bitmap\u201d "
     "swap the colours for Windows' own."},
    {Maker::MsPaint, Fault::LossyCompression, "In Save as, choose \u201c24-bit Bitmap\u201d or PNG, never JPEG."},
    {Maker::ImageMagick, Fault::WidenedByShifting,
     "Write 24 bits: add -type TrueColor and name the output BMP3:out.bmp."},
    {Maker::ImageMagick, Fault::GreenInSixBits, "Write 24 bits: add -type TrueColor and name the output BMP3:out.bmp."},
    {Maker::ImageMagick, Fault::Transparency,
     "Add -background '#ADD6F7' -alpha remove -alpha off (any Babyz colour) before the output."},
    {Maker::ImageMagick, Fault::LossyCompression, "Never pass the picture through a .jpg: write .png or .bmp."},
    {Maker::ImageMagick, Fault::SmoothedEdges,
     "Resize with -sample (or -filter point -resize), and draw with +antialias."},
    {Maker::ImageMagick, Fault::ColourProfile,
     "Add -strip, which drops the profile and gamma, and no -colorspace or -gamma."},
};

bool ContainsWithoutCase(std::string_view text, std::string_view part) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [&](char a, char b) { return lower(a) == lower(b); }) != text.end();
}

}  // namespace

std::optional<Maker> MakerNamed(std::string_view software) {
    for (const MakerWords& words : kMakers)
        for (const char* part : words.namedAs)
            if (part && ContainsWithoutCase(software, part)) return words.maker;
    return std::nullopt;
}

std::optional<MakerGuess> MakerOf(const FileTraits& traits) {
    if (const auto named = MakerNamed(traits.software)) return MakerGuess{*named, false};
    // GIMP 2.10 writes a version 5 header with its colour space unless told
    // not to; other programs write the 40-byte header.
    if (traits.format == PictureFormat::Bitmap && traits.headerBytes == 124) return MakerGuess{Maker::Gimp, true};
    if (traits.format == PictureFormat::Png) {
        // Krita's PNG export embeds its built-in profile by this name.
        if (traits.profile &&
            (traits.profile->name == "sRGB built-in" || traits.profile->description == "sRGB built-in"))
            return MakerGuess{Maker::Krita, true};
        // ImageMagick writes the file's dates as texts of these keywords.
        for (const std::string& keyword : traits.textKeywords)
            if (keyword == "date:create" || keyword == "date:modify") return MakerGuess{Maker::ImageMagick, true};
    }
    return std::nullopt;
}

const char* MakerName(Maker maker) {
    for (const MakerWords& words : kMakers)
        if (words.maker == maker) return words.name;
    return "";
}

std::string_view AdviceFor(Maker maker, Fault fault) {
    for (const Advice& advice : kAdvice)
        if (advice.maker == maker && advice.fault == fault) return advice.words;
    return {};
}

const CauseWords& WordsOf(Fault fault) { return kCauseWords[static_cast<std::size_t>(fault)]; }

std::optional<Fault> FaultOfColourAlone(Colour colour) {
    if (WidenedByShifting(colour)) return Fault::WidenedByShifting;
    if (GreenInSixBits(colour)) return Fault::GreenInSixBits;
    if (FromWindowsPalette(colour)) return Fault::WindowsPalette;
    return std::nullopt;
}

bool NearThePalette(Colour colour) { return Cells().AnyNear(colour); }

namespace detail {
bool ChannelsAllowFaultOfColourAlone(Colour colour) { return kLooks.FaultsAllowed(colour) != 0; }
bool ChannelsNearThePalette(Colour colour) { return kLooks.AnyNear(colour); }
}  // namespace detail

std::optional<ProfileCurve> FindProfileCurve(const std::vector<Colour>& nearColours, std::uint64_t wrongColours) {
    auto [curve, explained] = OneCurve(nearColours);
    if (explained == 0 || 2 * explained < wrongColours) return std::nullopt;
    return curve;
}

std::optional<Colour> ProfileCurve::Undo(Colour colour) const {
    // The value the curve takes each p to: as found, or between the two found
    // values around p, as a smooth curve runs; none (-1) outside them. Worked
    // out for all 256 at once, in two passes, rather than by a search from
    // each p for every channel of every colour.
    std::array<int, 256> through;
    std::array<int, 256> nextUsed;
    for (int p = 255, next = 256; p >= 0; --p) {
        if (used[p]) next = p;
        nextUsed[p] = next;
    }
    for (int p = 0, below = -1; p < 256; ++p) {
        if (used[p]) {
            below = p;
            through[p] = to[p];
            continue;
        }
        const int above = nextUsed[p];
        through[p] = below < 0 || above > 255
                         ? -1
                         : static_cast<int>(
                               std::lround(to[below] + (to[above] - to[below]) * double(p - below) / (above - below)));
    }
    const auto back = [&](int value) {
        for (int p = 0; p < 256; ++p)  // a value found wins over one between
            if (used[p] && to[p] == value) return p;
        for (int p = 0; p < 256; ++p)
            if (through[p] == value) return p;
        return -1;
    };
    const int red = back(colour.Red()), green = back(colour.Green()), blue = back(colour.Blue());
    if (red < 0 || green < 0 || blue < 0) return std::nullopt;
    const Colour babyz =
        MakeColour(static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue));
    if (FindPaletteIndex(babyz) < 0) return std::nullopt;
    return babyz;
}

void CauseFinder::FirstSight(Colour colour) { FirstSights({&colour, 1}); }

// A picture of noise hands over millions of colours, nearly all with no mark:
// one loop, whose only branch is taken by the few colours whose channels
// allow a fault of their own.
void CauseFinder::FirstSights(std::span<const Colour> colours) {
    const ChannelLooks& looks = kLooks;
    wrongColours_ += colours.size();
    // Near colours are gathered in a small batch, each written down and kept
    // only by moving past it when near.
    constexpr std::size_t kBatch = 256;
    std::array<Colour, kBatch + 1> near;
    for (std::size_t first = 0; first < colours.size(); first += kBatch) {
        const auto batch = colours.subspan(first, std::min(kBatch, colours.size() - first));
        // Once there are too many, nearness is no longer looked for.
        if (nearColours_.size() > kMaxNearColours) {
            for (const Colour& colour : batch)
                if (looks.FaultsAllowed(colour)) [[unlikely]]
                    CountFaultOfItsOwn(colour);
            continue;
        }
        std::size_t nearCount = 0;
        for (const Colour& colour : batch) {
            if (looks.FaultsAllowed(colour)) [[unlikely]]
                if (CountFaultOfItsOwn(colour)) continue;
            near[nearCount] = colour;
            nearCount += looks.AnyNear(colour);
        }
        // One too many tells that there were too many.
        const std::size_t room = kMaxNearColours + 1 - std::min(nearColours_.size(), kMaxNearColours + 1);
        nearColours_.insert(nearColours_.end(), near.begin(), near.begin() + std::min(nearCount, room));
    }
}

bool CauseFinder::CountFaultOfItsOwn(Colour colour) {
    const std::optional<Fault> fault = FaultOfColourAlone(colour);
    if (!fault) return false;
    switch (*fault) {
        case Fault::WidenedByShifting: ++shiftedColours_; break;
        case Fault::GreenInSixBits: ++sixBitGreenColours_; break;
        default: ++windowsPaletteColours_; break;
    }
    Settle(colour);
    return true;
}

void CauseFinder::Row(std::vector<Colour> colours, std::vector<std::int16_t> slots, WrongColumns wrongColumns,
                      std::span<const std::uint8_t> opacity) {
    Rows row{std::move(colours), std::move(slots), std::move(wrongColumns)};
    if (!opacity.empty()) NoteTranslucent(row, opacity);
    CountBlockBorders(row);
    ++rowsSeen_;
    recentRows_.push_back(std::move(row));
    // The row kSmoothingReachPixels above the newest now has every neighbour
    // it will get.
    const auto held = static_cast<int>(recentRows_.size());
    if (held > kSmoothingReachPixels) LookForSmoothingInRow(held - 1 - kSmoothingReachPixels);
    if (held > 2 * kSmoothingReachPixels) {
        spare_ = std::move(recentRows_.front());
        recentRows_.pop_front();
    }
}

void CauseFinder::GiveBack(std::vector<Colour>& colours, std::vector<std::int16_t>& slots, WrongColumns& wrongColumns) {
    if (!spare_) return;
    colours.swap(spare_->colours);
    slots.swap(spare_->slots);
    wrongColumns.swap(spare_->wrongColumns);
    spare_.reset();
}

void CauseFinder::NoteTranslucent(const Rows& row, std::span<const std::uint8_t> opacity) {
    for (const std::uint32_t x : row.wrongColumns) {
        if (opacity[x] == 255) continue;
        if (!translucent_) translucent_ = std::make_unique<ColourSet>();
        const Colour colour = row.colours[x];
        if (!translucent_->Insert(colour)) continue;
        ++translucentColours_;
        // Counted as explained by its own fault already.
        if (!FaultOfColourAlone(colour)) ++translucentAlone_;
        Settle(colour);
    }
}

void CauseFinder::CountBlockBorders(const Rows& row) {
    const int y = rowsSeen_;
    // Blocks tell the same everywhere: a row in four (a block's first row
    // and its middle one) and the first million pairs are enough, and a
    // picture all wrong costs no more than that.
    constexpr std::uint64_t kMostPairsLooked = std::uint64_t{1} << 20;
    if (y % 4 != 0 || pairsLooked_ >= kMostPairsLooked) return;
    pairsLooked_ += 3 * row.wrongColumns.size();
    const Rows* above = recentRows_.empty() ? nullptr : &recentRows_.back();
    // Each pair of neighbours with a wrong pixel in it, once.
    const auto pair = [this](Colour a, Colour b, bool onBorder) {
        if (std::abs(a.Red() - b.Red()) > 6 || std::abs(a.Green() - b.Green()) > 6 || std::abs(a.Blue() - b.Blue()) > 6)
            return;
        ++nearPairs_[onBorder];
        samePairs_[onBorder] += a == b;
    };
    for (const std::uint32_t column : row.wrongColumns) {
        const int x = static_cast<int>(column);
        if (x > 0) pair(row.colours[x - 1], row.colours[x], x % 8 == 0);
        if (x + 1 < width_ && row.slots[x + 1] >= 0) pair(row.colours[x], row.colours[x + 1], (x + 1) % 8 == 0);
        if (above) pair(above->colours[x], row.colours[x], y % 8 == 0);
    }
    if (!above) return;
    for (const std::uint32_t x : above->wrongColumns)
        if (row.slots[x] >= 0) pair(above->colours[x], row.colours[x], y % 8 == 0);
}

std::vector<LikelyCause> CauseFinder::Finish() {
    // The last rows, which have no rows below them.
    const auto held = static_cast<int>(recentRows_.size());
    for (int row = std::max(0, held - kSmoothingReachPixels); row < held; ++row) LookForSmoothingInRow(row);
    recentRows_.clear();
    std::vector<LikelyCause> causes;
    if (wrongColours_ == 0) return causes;
    const auto tell = [&](Fault fault, std::uint64_t explained) {
        if (explained == wrongColours_ || (explained > 0 && 2 * explained >= wrongColours_))
            causes.push_back({fault, explained, explained == wrongColours_});
    };
    tell(Fault::WidenedByShifting, shiftedColours_);
    tell(Fault::GreenInSixBits, sixBitGreenColours_);
    tell(Fault::WindowsPalette, windowsPaletteColours_);
    tell(Fault::Transparency, translucentColours_);
    // JPEG moves each 8 x 8 block of a flat area by a little of its own:
    // neighbours of nearly the same colour are of the very same colour more
    // often inside a block than across its border. Resampling and noise know
    // no blocks, and a curve keeps flat areas flat on both. Many colours and
    // many pairs, so that a few pixels tell nothing.
    constexpr std::uint64_t kLossyColours = 32;
    constexpr std::uint64_t kLossyBorderPairs = 32;
    const std::uint64_t inside = nearPairs_[0], across = nearPairs_[1];
    const bool lossy = wrongColours_ >= kLossyColours && across >= kLossyBorderPairs &&
                       samePairs_[0] >= kLossyBorderPairs && 10 * samePairs_[0] * across >= 13 * samePairs_[1] * inside;
    if (lossy) {
        tell(Fault::LossyCompression,
             wrongColours_ - shiftedColours_ - sixBitGreenColours_ - windowsPaletteColours_ - translucentAlone_);
        return causes;
    }
    tell(Fault::SmoothedEdges, smoothedColours_);
    tell(Fault::ColourProfile, nearColours_.size() <= kMaxNearColours ? OneCurve(nearColours_).second : 0);
    return causes;
}

// Looks for smoothing at the wrong pixels of recentRows_[centre], at most
// smoothingLooks_ pixels of each colour with two Babyz colours around them.
void CauseFinder::LookForSmoothingInRow(int centre) {
    // Every colour of these rows has been seen: once each is settled, as in a
    // picture of a few colours soon after its top, there is nothing to look for.
    if (settledColours_ == wrongColours_) return;
    const Rows& row = recentRows_[centre];
    if (row.wrongColumns.empty()) return;
    // A blend needs two Babyz pixels around it: a picture all wrong, or
    // nearly, costs no more than this count.
    const int firstRow = std::max(0, centre - kSmoothingReachPixels);
    const int lastRow = std::min<int>(static_cast<int>(recentRows_.size()) - 1, centre + kSmoothingReachPixels);
    std::size_t babyzAround = 0;
    for (int j = firstRow; j <= lastRow; ++j)
        babyzAround += static_cast<std::size_t>(width_) - recentRows_[j].wrongColumns.size();
    if (babyzAround < 2) return;
    // Where the rows around hold few Babyz pixels, as in a picture of noise,
    // only a wrong pixel with two of them within reach can be a blend: each
    // column counts the Babyz pixels within reach of it first, so that the
    // others cost no look.
    constexpr int kWindowColumns = 2 * kSmoothingReachPixels + 1;
    const bool fewBabyz = babyzAround * kWindowColumns < row.wrongColumns.size();
    if (fewBabyz) {
        babyzNear_.assign(static_cast<std::size_t>(width_), 0);
        for (int j = firstRow; j <= lastRow; ++j) {
            const std::int16_t* slots = recentRows_[j].slots.data();
            for (int x = 0; x < width_; ++x) {
                if (slots[x] < 0) continue;
                for (int nx = std::max(0, x - kSmoothingReachPixels);
                     nx <= std::min(width_ - 1, x + kSmoothingReachPixels); ++nx)
                    ++babyzNear_[nx];
            }
        }
    }
    views_.clear();
    for (const Rows& r : recentRows_) views_.push_back({r.colours.data(), r.slots.data()});
    for (const std::uint32_t column : row.wrongColumns) {
        const int x = static_cast<int>(column);
        if (fewBabyz && babyzNear_[x] < 2) continue;
        const Colour colour = row.colours[x];
        if (settled_.Contains(colour)) continue;
        if (SmoothedBetween(views_, centre, width_, x, slotsAroundPixel_)) {
            Settle(colour);
            ++smoothedColours_;
        } else if (slotsAroundPixel_.size() >= 2 && smoothingLooks_ > 0 && looks_.Add(colour) >= smoothingLooks_) {
            // One colour repeated around it is no look: there is no line to lie on.
            Settle(colour);
        }
    }
}

void CauseFinder::Settle(Colour colour) {
    if (settled_.Insert(colour)) ++settledColours_;
}

std::vector<LikelyCause> LikelyCauses(Picture& picture, const CancelCheck& cancel, int pieceWidth) {
    CauseFinder finder(picture.Width());
    SurveyOptions options;
    options.limit = 0;
    options.pieceWidth = pieceWidth;
    SurveyOffPalette(picture, options, cancel, &finder);
    return finder.Finish();
}

}  // namespace tintwell
