// The PNG reader on its own: rows asked for in any order come out right,
// including upwards across more rows than it holds at once.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap/png_reader.h"
#include "tests/support/palette_colours.h"
#include "tests/support/png_builder.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::PngFile;
using testing::TempDir;
using testing::WriteBytes;

// Different at every pixel of a picture up to 1024 wide and 16384 high.
Colour RowPattern(int x, int y) {
    return MakeColour(static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                      static_cast<std::uint8_t>((y >> 8) * 4 + (x >> 8)));
}

TEST(PngReader, ReadsRowsDownwardsUpwardsAndSkippingAboutAcrossManyBands) {
    // Its rows take 18 MB as colours, more than two bands.
    constexpr int kWidth = 1024;
    constexpr int kHeight = 4500;
    PngFile png;
    png.width = kWidth;
    png.height = kHeight;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const Colour colour = RowPattern(x, y);
            png.samples.insert(png.samples.end(), {colour.Red(), colour.Green(), colour.Blue()});
        }
    TempDir dir;
    WriteBytes(dir.File("p.png"), png.Bytes());

    StreamedPng picture(dir.File("p.png"));
    ASSERT_EQ(picture.Width(), kWidth);
    ASSERT_EQ(picture.Height(), kHeight);
    std::vector<int> order;
    for (int y = kHeight - 1; y >= 0; --y) order.push_back(y);
    for (int y = 0; y < kHeight; ++y) order.push_back(y);
    order.insert(order.end(), {4000, 17, 2500, 2499, 4499, 0});
    std::vector<Colour> row(kWidth);
    for (const int y : order) {
        picture.ReadRow(y, row);
        int x = 0;
        while (x < kWidth && row[x] == RowPattern(x, y)) ++x;
        ASSERT_EQ(x, kWidth) << "the first wrong pixel of row " << y;
    }
    EXPECT_EQ(picture.Pixel(1023, 4499), RowPattern(1023, 4499));
}

}  // namespace
}  // namespace tintwell
