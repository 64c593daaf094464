#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap/bitmap_reader.h"
#include "tests/support/temp_dir.h"

namespace tintwell::testing {

inline std::vector<Colour> AllPixels(Picture& picture) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> pixels(width * picture.Height());
    for (int y = 0; y < picture.Height(); ++y) picture.ReadRow(y, {pixels.data() + y * width, width});
    return pixels;
}

// Every pixel, each row read in pieces of pieceWidth from the left, rows from the top.
inline std::vector<Colour> AllPixelsInPieces(Picture& picture, int pieceWidth) {
    const auto width = static_cast<std::size_t>(picture.Width());
    std::vector<Colour> pixels(width * picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        for (std::size_t x = 0; x < width; x += pieceWidth)
            picture.ReadRow(y, static_cast<int>(x),
                            {pixels.data() + y * width + x, std::min<std::size_t>(pieceWidth, width - x)});
    return pixels;
}

// Decodes the bytes from memory, from a file whole and from a file streamed.
// All three must agree, and so must the streamed picture read in pieces and
// its pixel access read from the bottom up, before the result counts.
inline std::vector<Colour> DecodeAllWays(const std::vector<std::uint8_t>& bytes) {
    PixelBuffer fromMemory = DecodeBitmap(bytes);
    const std::vector<Colour> expected = AllPixels(fromMemory);
    TempDir dir;
    const std::string path = dir.File("picture.bmp");
    WriteBytes(path, bytes);
    PixelBuffer whole = ReadBitmapFile(path);
    StreamedBitmap streamed(path);
    EXPECT_EQ(whole.Width(), fromMemory.Width());
    EXPECT_EQ(whole.Height(), fromMemory.Height());
    EXPECT_EQ(streamed.Width(), fromMemory.Width());
    EXPECT_EQ(streamed.Height(), fromMemory.Height());
    EXPECT_EQ(AllPixels(whole), expected);
    EXPECT_EQ(AllPixels(streamed), expected);
    // Pieces that split bytes of packed pixels, and pieces as the command line
    // reads them; a wide picture is spared pieces of a few pixels.
    for (const int piece : {3, 4099, kRowPiecePixels}) {
        if (piece < streamed.Width() && (piece > 3 || expected.size() <= 100'000)) {
            EXPECT_EQ(AllPixelsInPieces(streamed, piece), expected) << "in pieces of " << piece;
        }
    }
    for (int y = fromMemory.Height() - 1; y >= 0; --y)
        for (int x = 0; x < fromMemory.Width(); ++x) {
            const Colour pixel = streamed.Pixel(x, y);
            if (pixel != fromMemory.Pixel(x, y)) {
                ADD_FAILURE() << "streamed pixel " << x << ", " << y << " differs";
                return expected;
            }
        }
    return expected;
}

// The message every way of reading refuses the bytes with, or "decodes".
inline std::string RefusalOf(const std::vector<std::uint8_t>& bytes) {
    std::string message = "decodes";
    try {
        DecodeBitmap(bytes);
    } catch (const BitmapError& error) {
        message = error.what();
    }
    TempDir dir;
    const std::string path = dir.File("picture.bmp");
    WriteBytes(path, bytes);
    try {
        ReadBitmapFile(path);
        EXPECT_EQ(message, "decodes") << "read from a file";
    } catch (const BitmapError& error) {
        EXPECT_EQ(error.what(), message) << "read from a file";
    }
    try {
        StreamedBitmap streamed(path);
        AllPixels(streamed);
        EXPECT_EQ(message, "decodes") << "streamed";
    } catch (const BitmapError& error) {
        EXPECT_EQ(error.what(), message) << "streamed";
    }
    return message;
}

}  // namespace tintwell::testing
