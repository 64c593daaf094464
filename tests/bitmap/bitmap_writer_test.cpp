// The bitmap writer asks for rows once each from the top, the order a picture
// streamed from its file gives them cheaply, and stores them bottom up.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap/bitmap_reader.h"
#include "bitmap/bitmap_writer.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

Colour ColourAt(int x, int y) { return MakeColour(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7); }

// Widths whose rows fill a block exactly, leave part of the last block empty,
// or each take a block of their own.
TEST(BitmapWriter, AsksForEachRowOnceFromTheTopAndStoresThemWhereTheyBelong) {
    for (const int width : {1, 5000, 300001}) {  // the widest in pieces, its rows padded
        for (const bool colour : {false, true}) {
            SCOPED_TRACE(std::to_string(width) + (colour ? " colour" : " indexed"));
            testing::TempDir dir;
            const std::string path = dir.File("out.bmp");
            const int height = width > 100000 ? 7 : 300;
            std::vector<int> asked;
            ColourTable table{};
            for (int i = 0; i < 256; ++i) table[i] = MakeColour(static_cast<std::uint8_t>(i), 0, 1);
            if (colour) {
                WriteColourBitmap(path, width, height, [&](int y, int first, std::span<Colour> piece) {
                    if (first == 0) asked.push_back(y);
                    for (int x = 0; x < static_cast<int>(piece.size()); ++x) piece[x] = ColourAt(first + x, y);
                });
            } else {
                WriteIndexedBitmap(path, width, height, table, [&](int y, int first, std::span<std::uint8_t> piece) {
                    if (first == 0) asked.push_back(y);
                    for (auto& index : piece) index = static_cast<std::uint8_t>(y);
                });
            }
            std::vector<int> expected(height);
            for (int y = 0; y < height; ++y) expected[y] = y;
            EXPECT_EQ(asked, expected);
            const PixelBuffer read = ReadBitmapFile(path);
            ASSERT_EQ(read.Width(), width);
            ASSERT_EQ(read.Height(), height);
            for (int y = 0; y < height; ++y)
                for (const int x : {0, width / 2, width - 1}) {
                    const Colour want = colour ? ColourAt(x, y) : table[static_cast<std::size_t>(y % 256)];
                    ASSERT_EQ(read.Row(y)[x], want) << x << ", " << y;
                }
        }
    }
}

}  // namespace
}  // namespace tintwell
