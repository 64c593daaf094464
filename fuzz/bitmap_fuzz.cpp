// The bitmap reader, three ways: decoded whole from memory, read whole from a
// file, and streamed from the file. All must refuse the same input with the
// same message, or agree on every pixel, whichever order the rows are read
// in: from the top (the conversion run and check), in pieces from the left (a
// row wider than a piece), from the bottom, and pixel by pixel (the
// off-palette report). What each says of the file (its traits) must agree,
// and the streamed reader's opacity must be the same for a whole row as for
// its pieces.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bitmap/bitmap_reader.h"
#include "fuzz/scratch_file.h"

namespace {

using tintwell::Colour;
using tintwell::fuzz::Finding;

// Every row's opacity as ReadOpacity gives it, each row's (or piece's) right
// after its colours; kept tells, row by row, whether it did.
struct Opacity {
    std::vector<std::uint8_t> values;
    std::vector<bool> kept;
    bool operator==(const Opacity&) const = default;
};

std::vector<Colour> TopDown(tintwell::Picture& picture, Opacity* opacity = nullptr) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> pixels(width * picture.Height());
    if (opacity) *opacity = {std::vector<std::uint8_t>(pixels.size()), std::vector<bool>(picture.Height())};
    for (int y = 0; y < picture.Height(); ++y) {
        picture.ReadRow(y, {pixels.data() + y * width, width});
        if (opacity) opacity->kept[y] = picture.ReadOpacity(y, 0, {opacity->values.data() + y * width, width});
    }
    return pixels;
}

std::vector<Colour> InPieces(tintwell::Picture& picture, int pieceWidth, Opacity& opacity) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> pixels(width * picture.Height());
    opacity = {std::vector<std::uint8_t>(pixels.size()), std::vector<bool>(picture.Height())};
    for (int y = 0; y < picture.Height(); ++y)
        for (std::size_t x = 0; x < width; x += static_cast<std::size_t>(pieceWidth)) {
            const std::size_t count = std::min<std::size_t>(pieceWidth, width - x);
            picture.ReadRow(y, static_cast<int>(x), {pixels.data() + y * width + x, count});
            const bool kept =
                picture.ReadOpacity(y, static_cast<int>(x), {opacity.values.data() + y * width + x, count});
            if (x == 0)
                opacity.kept[y] = kept;
            else if (kept != opacity.kept[y])
                Finding("row " + std::to_string(y) + " keeps opacity for some pieces only");
        }
    return pixels;
}

bool SameProfile(const std::optional<tintwell::ColourProfileTraits>& a,
                 const std::optional<tintwell::ColourProfileTraits>& b) {
    if (!a || !b) return a.has_value() == b.has_value();
    return a->name == b->name && a->description == b->description && a->bytes == b->bytes;
}

void CheckTraits(const char* way, const tintwell::FileTraits& traits, const tintwell::FileTraits& memory) {
    if (traits.translucent != memory.translucent) Finding(std::string(way) + " differs in translucency");
    if (traits.colourSpace != memory.colourSpace) Finding(std::string(way) + " differs in colour space");
    if (!SameProfile(traits.profile, memory.profile)) Finding(std::string(way) + " differs in colour profile");
}

// A pixel less than fully opaque is one the traits must call translucent.
void CheckOpacityAgainstTraits(const Opacity& opacity, const tintwell::FileTraits& traits, std::size_t width) {
    for (std::size_t y = 0; y < opacity.kept.size(); ++y) {
        if (!opacity.kept[y]) continue;
        const auto row = opacity.values.begin() + static_cast<std::ptrdiff_t>(y * width);
        if (!traits.translucent &&
            std::any_of(row, row + static_cast<std::ptrdiff_t>(width), [](std::uint8_t value) { return value < 255; }))
            Finding("row " + std::to_string(y) + " is not opaque, yet the traits say none is translucent");
    }
}

void CheckBottomUp(tintwell::Picture& picture, const std::vector<Colour>& expected) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> row(width);
    for (int y = picture.Height() - 1; y >= 0; --y) {
        picture.ReadRow(y, row);
        if (!std::equal(row.begin(), row.end(), expected.begin() + static_cast<std::ptrdiff_t>(y * width)))
            Finding("streamed row " + std::to_string(y) + " read bottom-up differs");
    }
}

void CheckPixels(tintwell::Picture& picture, const std::vector<Colour>& expected, std::uint32_t seed) {
    const int width = picture.Width();
    const int height = picture.Height();
    // A few dozen pixels, scattered, the corners first: each can cost an RLE
    // picture a band's decoding.
    for (int i = 0; i < 48; ++i) {
        seed = seed * 1664525u + 1013904223u;
        int x = static_cast<int>(seed % static_cast<std::uint32_t>(width));
        int y = static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(height));
        if (i < 2) x = i * (width - 1), y = i * (height - 1);
        if (picture.Pixel(x, y) != expected[static_cast<std::size_t>(y) * width + x])
            Finding("streamed pixel " + std::to_string(x) + ", " + std::to_string(y) + " differs");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    std::string refusal;
    std::vector<Colour> expected;
    int width = 0;
    int height = 0;
    tintwell::FileTraits memoryTraits;
    try {
        tintwell::PixelBuffer picture = tintwell::DecodeBitmap(bytes, &memoryTraits);
        width = picture.Width();
        height = picture.Height();
        expected = TopDown(picture);
    } catch (const tintwell::BitmapError& error) {
        refusal = error.what();
    }

    const std::string path = tintwell::fuzz::ScratchFolder() + "/picture.bmp";
    tintwell::fuzz::WriteWhole(path, bytes);
    const auto sameRefusal = [&](const char* way, const std::string& message) {
        if (message != refusal) Finding(std::string(way) + " says \"" + message + "\", memory \"" + refusal + "\"");
    };
    try {
        tintwell::FileTraits fileTraits;
        tintwell::PixelBuffer whole = tintwell::ReadBitmapFile(path, &fileTraits);
        sameRefusal("whole file", "");
        if (whole.Width() != width || whole.Height() != height || TopDown(whole) != expected)
            Finding("whole file differs from memory");
        CheckTraits("whole file", fileTraits, memoryTraits);
    } catch (const tintwell::BitmapError& error) {
        sameRefusal("whole file", error.what());
    }
    try {
        tintwell::StreamedBitmap streamed(path);
        sameRefusal("streamed", "");
        if (streamed.Width() != width || streamed.Height() != height) Finding("streamed size differs");
        Opacity opacity;
        if (TopDown(streamed, &opacity) != expected) Finding("streamed rows read from the top differ");
        CheckTraits("streamed", streamed.Traits(), memoryTraits);  // every row read: its translucency is whole
        CheckOpacityAgainstTraits(opacity, streamed.Traits(), static_cast<std::size_t>(width));
        Opacity pieceOpacity;
        if (InPieces(streamed, 1 + static_cast<int>(size % 61), pieceOpacity) != expected)
            Finding("streamed pieces differ");
        if (pieceOpacity != opacity) Finding("streamed opacity read in pieces differs from whole rows'");
        CheckBottomUp(streamed, expected);
        CheckPixels(streamed, expected, static_cast<std::uint32_t>(size));
        tintwell::StreamedBitmap fresh(path);  // pixels asked for before any row
        CheckPixels(fresh, expected, static_cast<std::uint32_t>(size) * 7u);
    } catch (const tintwell::BitmapError& error) {
        sameRefusal("streamed", error.what());
    }
    return 0;
}
