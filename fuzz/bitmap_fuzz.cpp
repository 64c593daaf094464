// The bitmap reader, three ways: decoded whole from memory, read whole from a
// file, and streamed from the file. All must refuse the same input with the
// same message, or agree on every pixel, whichever order the rows are read
// in: from the top (the conversion run and check), in pieces from the left (a
// row wider than a piece), from the bottom, and pixel by pixel (the
// off-palette report).
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap_reader.h"
#include "fuzz/scratch_file.h"

namespace {

using tintwell::Colour;
using tintwell::fuzz::Finding;

std::vector<Colour> TopDown(tintwell::Picture& picture) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> pixels(width * picture.Height());
    for (int y = 0; y < picture.Height(); ++y) picture.ReadRow(y, {pixels.data() + y * width, width});
    return pixels;
}

std::vector<Colour> InPieces(tintwell::Picture& picture, int pieceWidth) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> pixels(width * picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (std::size_t x = 0; x < width; x += static_cast<std::size_t>(pieceWidth))
            picture.ReadRow(y, static_cast<int>(x),
                            {pixels.data() + y * width + x, std::min<std::size_t>(pieceWidth, width - x)});
    return pixels;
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
    try {
        tintwell::PixelBuffer picture = tintwell::DecodeBitmap(bytes);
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
        tintwell::PixelBuffer whole = tintwell::ReadBitmapFile(path);
        sameRefusal("whole file", "");
        if (whole.Width() != width || whole.Height() != height || TopDown(whole) != expected)
            Finding("whole file differs from memory");
    } catch (const tintwell::BitmapError& error) {
        sameRefusal("whole file", error.what());
    }
    try {
        tintwell::StreamedBitmap streamed(path);
        sameRefusal("streamed", "");
        if (streamed.Width() != width || streamed.Height() != height) Finding("streamed size differs");
        if (TopDown(streamed) != expected) Finding("streamed rows read from the top differ");
        if (InPieces(streamed, 1 + static_cast<int>(size % 61)) != expected) Finding("streamed pieces differ");
        CheckBottomUp(streamed, expected);
        CheckPixels(streamed, expected, static_cast<std::uint32_t>(size));
        tintwell::StreamedBitmap fresh(path);  // pixels asked for before any row
        CheckPixels(fresh, expected, static_cast<std::uint32_t>(size) * 7u);
    } catch (const tintwell::BitmapError& error) {
        sameRefusal("streamed", error.what());
    }
    return 0;
}
