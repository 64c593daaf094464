// The public BMP Suite: good files all decode, bad ones are refused or read
// safely, and decoded pixels match what each file was made from. Most files
// hold the same 127 x 64 picture: four columns 32 pixels wide, red, green,
// blue and grey, each fading from its pure colour at the top left, with
// "BMP" written across them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bitmap/bitmap_reader.h"
#include "tests/bitmap/decode_all_ways.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

// The suite is shared test data kept beside the project, not in it.
const std::string kSuite = std::string(TINTWELL_BMPSUITE_DIR) + "/";

class BmpSuite : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::is_directory(kSuite)) GTEST_SKIP() << "the BMP Suite is not at " << kSuite;
    }
};

std::vector<std::uint8_t> SuiteFile(const std::string& name) {
    const std::string path = kSuite + name;
    if (!std::filesystem::exists(path)) throw std::runtime_error("missing test file " + path);
    return testing::ReadBytes(path);
}

std::vector<Colour> Decoded(const std::string& name) {
    PixelBuffer picture = DecodeBitmap(SuiteFile(name));
    return testing::AllPixels(picture);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite + folder))
        names.push_back(folder + "/" + entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(BmpSuite, DecodesEveryGoodFileAlikeEveryWay) {
    const auto names = FilesIn("g");
    ASSERT_EQ(names.size(), 23u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(testing::DecodeAllWays(SuiteFile(name)).empty());
    }
}

TEST_F(BmpSuite, RefusesBadFilesOrReadsThemSafely) {
    // Files whose faults lie in fields the pixels do not depend on decode.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"b/badbitcount.bmp", "unsupported bit depth 30000"},
        {"b/badbitssize.bmp", "decodes"},
        {"b/baddens1.bmp", "decodes"},
        {"b/baddens2.bmp", "decodes"},
        {"b/badfilesize.bmp", "decodes"},
        {"b/badheadersize.bmp", "unknown header size 66"},
        {"b/badpalettesize.bmp", "decodes"},
        {"b/badplanes.bmp", "invalid number of colour planes 30000"},
        {"b/badrle.bmp", "RLE data runs past the picture"},
        {"b/badwidth.bmp", "invalid width -127"},
        {"b/pal8badindex.bmp", "colour index 103 beyond the colour table of 101 entries"},
        {"b/reallybig.bmp", "picture too large (3000000 x 2000000 pixels, more than 268,435,456)"},
        {"b/rletopdown.bmp", "top-down RLE bitmap"},
        {"b/shortfile.bmp", "truncated pixel data"},
    };
    ASSERT_EQ(FilesIn("b").size(), expected.size());
    for (const auto& [name, message] : expected) {
        SCOPED_TRACE(name);
        const auto bytes = SuiteFile(name);
        EXPECT_EQ(testing::RefusalOf(bytes), message);
        if (message == "decodes") testing::DecodeAllWays(bytes);
    }
}

TEST_F(BmpSuite, ReadsQuestionableFilesOrRefusesWhatItDoesNotSupport) {
    const std::vector<std::pair<std::string, std::string>> refused{
        {"q/rgb24jpeg.bmp", "unsupported compression 4"},
        {"q/rgb24png.bmp", "unsupported compression 5"},
    };
    for (const std::string& name : FilesIn("q")) {
        SCOPED_TRACE(name);
        const auto found = std::find_if(refused.begin(), refused.end(), [&](const auto& r) { return r.first == name; });
        const auto bytes = SuiteFile(name);
        if (found != refused.end()) {
            EXPECT_EQ(testing::RefusalOf(bytes), found->second);
        } else {
            testing::DecodeAllWays(bytes);
        }
    }
}

// The same picture stored every way decodes to the same pixels.
TEST_F(BmpSuite, DecodesEveryStorageOfAPictureAlike) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> families{
        {"g/pal8.bmp",
         {"g/pal8-0.bmp", "g/pal8os2.bmp", "g/pal8rle.bmp", "g/pal8topdown.bmp", "g/pal8v4.bmp", "g/pal8v5.bmp",
          "q/pal8offs.bmp", "q/pal8os2v2.bmp", "q/pal8os2v2-16.bmp", "q/pal8os2sp.bmp", "q/pal8oversizepal.bmp"}},
        {"g/rgb24.bmp",
         {"g/rgb24pal.bmp", "g/rgb32.bmp", "g/rgb32bf.bmp", "q/rgb24largepal.bmp", "q/rgb24lprof.bmp",
          "q/rgb24prof.bmp", "q/rgb32bf-xbgr.bmp", "q/rgb32fakealpha.bmp", "q/rgb32h52.bmp"}},
        {"g/pal4.bmp", {"g/pal4rle.bmp"}},
        {"g/pal1.bmp", {"g/pal1wb.bmp"}},
        {"g/rgb16-565.bmp", {"g/rgb16-565pal.bmp"}},
    };
    for (const auto& [reference, members] : families) {
        const std::vector<Colour> expected = Decoded(reference);
        for (const std::string& member : members) {
            SCOPED_TRACE(member);
            EXPECT_EQ(Decoded(member), expected);
        }
    }
}

TEST_F(BmpSuite, GivesTheColoursThePictureWasDrawnIn) {
    const Colour white = MakeColour(255, 255, 255);
    const Colour black = MakeColour(0, 0, 0);
    struct Case {
        const char* name;
        int x, y;
        Colour colour;
    };
    const std::vector<Case> cases{
        {"g/rgb24.bmp", 0, 0, MakeColour(255, 0, 0)},
        {"g/rgb24.bmp", 32, 0, MakeColour(0, 255, 0)},
        {"g/rgb24.bmp", 64, 0, MakeColour(0, 0, 255)},
        {"g/rgb24.bmp", 31, 0, white},
        {"g/rgb24.bmp", 0, 63, black},
        {"g/pal8.bmp", 0, 0, MakeColour(255, 0, 0)},
        {"g/pal8.bmp", 126, 63, MakeColour(0x66, 0x55, 0x66)},
        {"g/pal4.bmp", 64, 0, MakeColour(0, 0, 255)},
        {"g/pal1.bmp", 0, 0, white},
        {"g/pal1.bmp", 126, 63, black},
        // Its two colours are its own: green where pal1.bmp is white, blue where black.
        {"g/pal1bg.bmp", 0, 0, MakeColour(0x40, 0xFF, 0x40)},
        {"g/pal1bg.bmp", 126, 63, MakeColour(0x40, 0x40, 0xFF)},
        // 5-bit 31 is 255, not 248; 5-bit 12 is 0x63 and 15 is 0x7B.
        {"g/rgb16.bmp", 0, 0, MakeColour(255, 0, 0)},
        {"g/rgb16.bmp", 126, 63, MakeColour(0x63, 0x63, 0x7B)},
        {"g/rgb16-565.bmp", 32, 0, MakeColour(0, 255, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        PixelBuffer picture = DecodeBitmap(SuiteFile(c.name));
        EXPECT_EQ(picture.Pixel(c.x, c.y), c.colour);
    }
}

// The 16-bit files' colour columns were made from the 24-bit picture's top 5
// (green: 6) bits, so widening them must give those bits repeated.
TEST_F(BmpSuite, WidensSixteenBitColumnsToTheTwentyFourBitPicture) {
    const auto widen = [](std::uint32_t value, int bits) {
        const std::uint32_t top = value >> (8 - bits);
        return (top << (8 - bits)) | (top >> (2 * bits - 8));
    };
    const std::vector<Colour> full = Decoded("g/rgb24.bmp");
    const std::vector<Colour> rgb555 = Decoded("g/rgb16.bmp");
    const std::vector<Colour> rgb565 = Decoded("g/rgb16-565.bmp");
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 96; ++x) {
            const Colour c = full[y * 127 + x];
            ASSERT_EQ(rgb555[y * 127 + x], MakeColour(widen(c.Red(), 5), widen(c.Green(), 5), widen(c.Blue(), 5)))
                << x << ", " << y;
            ASSERT_EQ(rgb565[y * 127 + x], MakeColour(widen(c.Red(), 5), widen(c.Green(), 6), widen(c.Blue(), 5)))
                << x << ", " << y;
        }
}

// These RLE files skip some pixels with deltas; the skipped ones take colour
// table entry 0, the rest are the picture's own.
TEST_F(BmpSuite, FillsPixelsAnRleDeltaSkipsWithTheFirstTableColour) {
    for (const auto& [name, reference] : std::vector<std::pair<std::string, std::string>>{
             {"q/pal8rletrns.bmp", "g/pal8.bmp"}, {"q/pal4rletrns.bmp", "g/pal4.bmp"}}) {
        SCOPED_TRACE(name);
        const auto bytes = SuiteFile(name);
        ASSERT_EQ(bytes[14], 40);  // the colour table follows a 40-byte header
        const Colour entry0 = MakeColour(bytes[56], bytes[55], bytes[54]);
        const std::vector<Colour> expected = Decoded(reference);
        const std::vector<Colour> pixels = Decoded(name);
        ASSERT_EQ(pixels.size(), expected.size());
        std::size_t skipped = 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            if (pixels[i] == expected[i]) continue;
            ASSERT_EQ(pixels[i], entry0) << i;
            ++skipped;
        }
        EXPECT_GT(skipped, 100u);
    }
}

}  // namespace
}  // namespace tintwell
