#include <new>
#include <stdexcept>

#include <gtest/gtest.h>

#include "conversion/colour_text.h"
#include "conversion/error_text.h"
#include "conversion/picture.h"
#include "files/io_error.h"

namespace tintwell {
namespace {

TEST(HexOf, WritesRedGreenBlueInUpperCaseHex) {
    EXPECT_EQ(HexOf(Colour::FromRrggbb(0xA500A5)), "A500A5");
    EXPECT_EQ(HexOf(Colour::FromRrggbb(0x00000F)), "00000F");
    EXPECT_EQ(HexOf(Colour::FromChannels(0xFF, 0x12, 0xCD)), "FF12CD");
    EXPECT_EQ(HexOf(Colour::FromRedLowWord(0xFF123456)), "563412");  // the top byte is no colour
}

TEST(ErrorText, IsOurOwnWordsForEveryKindOfError) {
    const struct {
        std::exception_ptr error;
        const char* text;
    } cases[] = {
        {std::make_exception_ptr(IoError(101, "Disk full")), "Disk full"},
        {std::make_exception_ptr(PictureError("Invalid bitmap: truncated file")), "Invalid bitmap: truncated file"},
        {std::make_exception_ptr(std::bad_alloc()), "Not enough memory"},
        {std::make_exception_ptr(42), "An unexpected error stopped the command"},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorText(c.error), c.text);
}

}  // namespace
}  // namespace tintwell
