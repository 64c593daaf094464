#include "window_rules/window_picture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap/picture_kind.h"
#include "files/input_file.h"
#include "tests/support/change_between_reads.h"
#include "tests/support/temp_dir.h"

namespace tintwell::window_rules {
namespace {

std::string ErrorOf(const std::function<void()>& act) {
    try {
        act();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "no error";
}

TEST(WindowPicture, AShownOnlyPictureHasItsSizeButRefusesItsPixels) {
    WindowPicture empty;
    EXPECT_EQ(empty.Width(), 0);
    EXPECT_EQ(empty.Height(), 0);

    PixelBuffer pixels(3, 2);
    pixels.Row(1)[2] = Colour::FromRrggbb(0x7B0000);
    WindowPicture bitmap = WindowPicture::Bitmap(std::move(pixels));
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Pixel(2, 1), Colour::FromRrggbb(0x7B0000));

    WindowPicture icon = WindowPicture::ShownOnly(32, 16);
    EXPECT_EQ(icon.Width(), 32);
    EXPECT_EQ(icon.Height(), 16);
    std::vector<Colour> row(32);
    EXPECT_EQ(ErrorOf([&] { icon.ReadRow(0, row); }), kNotABitmapMessage);
    EXPECT_EQ(ErrorOf([&] { icon.Pixel(0, 0); }), kNotABitmapMessage);
}

TEST(ReadShownOnlyFile, ReadsTheWholeFileAndRefusesOneOverTheLimitUnread) {
    testing::TempDir dir;
    const std::string small = dir.File("dot.ico");
    testing::WriteBytes(small, {0, 0, 1, 0, 9});
    EXPECT_EQ(ReadShownOnlyFile(small, "icon"), (std::vector<std::uint8_t>{0, 0, 1, 0, 9}));

    // Sparse: no disk is spent on it, and none of it is read.
    const std::string large = dir.File("large.emf");
    testing::WriteBytes(large, {1});
    std::filesystem::resize_file(testing::PathOf(large), kMaxShownOnlyFileBytes + 1);
    EXPECT_EQ(ErrorOf([&] { ReadShownOnlyFile(large, "metafile"); }), "Invalid metafile: the file is too large");
}

// Another program saving the file meanwhile is told, not shown half old:
// a file cut short as much as one grown or saved again.
TEST(ReadShownOnlyFile, TellsAFileChangedWhileItWasReadAsChanged) {
    for (const testing::FileChange& change : testing::FileChanges()) {
        SCOPED_TRACE(change.name);
        testing::TempDir dir;
        const std::string path = dir.File("dot.ico");
        testing::WriteBytes(path, std::vector<std::uint8_t>(4096, 7));
        const testing::ChangeBetweenReads changing(1, [&] { change.apply(path); });
        EXPECT_THROW(ReadShownOnlyFile(path, "icon"), FileChangedError);
        EXPECT_TRUE(changing.Happened());
    }
}

}  // namespace
}  // namespace tintwell::window_rules
