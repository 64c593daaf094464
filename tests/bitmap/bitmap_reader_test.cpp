#include "bitmap/bitmap_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "conversion/io_error.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::BmpFile;
using testing::PackRows;

std::vector<Colour> Pixels(Picture& picture) {
    std::vector<Colour> pixels(static_cast<std::size_t>(picture.Width()) * picture.Height());
    for (int y = 0; y < picture.Height(); ++y)
        picture.ReadRow(y, {pixels.data() + static_cast<std::size_t>(y) * picture.Width(),
                            static_cast<std::size_t>(picture.Width())});
    return pixels;
}

// Decodes the bytes from memory, from a file whole and from a file streamed;
// all three must agree, and so must pixel access, before the result counts.
std::vector<Colour> DecodeAllWays(const std::vector<std::uint8_t>& bytes) {
    PixelBuffer fromMemory = DecodeBitmap(bytes);
    testing::TempDir dir;
    const std::string path = dir.File("picture.bmp");
    testing::WriteBytes(path, bytes);
    PixelBuffer whole = ReadBitmapFile(path);
    StreamedBitmap streamed(path);
    const std::vector<Colour> expected = Pixels(fromMemory);
    EXPECT_EQ(whole.Width(), fromMemory.Width());
    EXPECT_EQ(streamed.Width(), fromMemory.Width());
    EXPECT_EQ(streamed.Height(), fromMemory.Height());
    EXPECT_EQ(Pixels(whole), expected);
    EXPECT_EQ(Pixels(streamed), expected);
    for (int y = fromMemory.Height() - 1; y >= 0; --y)
        for (int x = 0; x < fromMemory.Width(); ++x)
            EXPECT_EQ(streamed.Pixel(x, y), fromMemory.Pixel(x, y)) << x << ", " << y;
    return expected;
}

constexpr Colour kRed = MakeColour(255, 0, 0);
constexpr Colour kGreen = MakeColour(0, 255, 0);
constexpr Colour kBlue = MakeColour(0, 0, 255);
constexpr Colour kOdd = MakeColour(0x12, 0x34, 0x56);

TEST(BitmapReader, Reads24BitRowsFromTheBottom) {
    const std::vector<Colour> pixels{kRed, kGreen, kBlue, kOdd, 0, 0xFFFFFF};
    EXPECT_EQ(DecodeAllWays(testing::Bmp24(3, 2, pixels)), pixels);
}

TEST(BitmapReader, Reads8BitThroughTheColourTableBothWays) {
    const std::vector<Colour> table{kRed, kGreen, kBlue, kOdd};
    const std::vector<std::uint8_t> indices{3, 2, 1, 0, 0, 1, 2, 3, 3, 3};
    const std::vector<Colour> expected{kOdd, kBlue, kGreen, kRed, kRed, kGreen, kBlue, kOdd, kOdd, kOdd};
    EXPECT_EQ(DecodeAllWays(testing::Bmp8(5, 2, table, indices)), expected);
    EXPECT_EQ(DecodeAllWays(testing::Bmp8(5, 2, table, indices, true)), expected);
}

}  // namespace
}  // namespace tintwell
