// check's likely causes end to end, each from a picture made the way that
// fault makes it.
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/cause_lines.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/temp_dir.h"

namespace tintwell {
namespace {

using testing::Bmp24;
using testing::BmpFile;
using testing::CliResult;
using testing::ExpectCheckEndsWith;
using testing::PackRows;
using testing::RunCli;
using testing::TempDir;
using testing::WriteBytes;

struct Drawing {
    int width;
    int height;
    std::vector<Colour> pixels;
};

Colour Rgb(std::uint32_t rrggbb) { return Colour::FromRrggbb(rrggbb); }

// Squares of 3 x 3 pixels, four to a row, one per colour.
Drawing Squares(const std::vector<std::uint32_t>& colours) {
    const int rows = (static_cast<int>(colours.size()) + 3) / 4;
    Drawing d{12, rows * 3, std::vector<Colour>(static_cast<std::size_t>(12 * rows * 3), Rgb(0xFFFFFF))};
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x) d.pixels[(i / 4 * 3 + y) * 12 + i % 4 * 3 + x] = Rgb(colours[i]);
    return d;
}

Drawing EachChannel(Drawing d, const std::function<std::uint8_t(std::uint8_t)>& change) {
    for (Colour& c : d.pixels) c = MakeColour(change(c.Red()), change(c.Green()), change(c.Blue()));
    return d;
}

// Babyz colours, each of whose channels is a 5-bit value widened by
// repeating its top bits.
const std::vector<std::uint32_t> kDrawn = {0x7B0000, 0x007B00, 0x00007B, 0xBDBDBD, 0x7B7B7B, 0xAD6B10,
                                           0xE7E78C, 0xFFC600, 0x219431, 0xCE0808, 0x000000, 0xFFFFFF};

// Saved as 16 bits a pixel (5 bits a channel), then widened by a plain shift.
Drawing ShiftWidened() {
    return EachChannel(Squares(kDrawn), [](std::uint8_t c) { return static_cast<std::uint8_t>(c >> 3 << 3); });
}

// Drawn in the Windows palette, whose dark colours are 80 and light grey C0.
Drawing WindowsPalette() {
    return Squares({0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080, 0xC0C0C0, 0x000000, 0xFFFFFF,
                    0xFF0000, 0x0000FF});
}

// A pink disc and a cyan one on green, their edges anti-aliased by 4 x 4
// samples a pixel.
Drawing SmoothedDiscs() {
    Drawing d{28, 20, {}};
    const Colour green = Rgb(0x219431);
    struct Disc {
        double cx, cy, r;
        Colour colour;
    };
    const Disc discs[] = {{7.3, 8.1, 5.6, Rgb(0xF7BDF7)}, {20.5, 11.5, 5.2, Rgb(0x00FFFF)}};
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            double r = 0, g = 0, b = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx) {
                    const double px = x + (sx + 0.5) / 4;
                    const double py = y + (sy + 0.5) / 4;
                    Colour c = green;
                    for (const Disc& disc : discs)
                        if (std::hypot(px - disc.cx, py - disc.cy) < disc.r) c = disc.colour;
                    r += c.Red() / 16.0;
                    g += c.Green() / 16.0;
                    b += c.Blue() / 16.0;
                }
            const auto level = [](double v) { return static_cast<std::uint8_t>(std::lround(v)); };
            d.pixels.push_back(MakeColour(level(r), level(g), level(b)));
        }
    return d;
}

// Babyz colours through a gamma of 1.1, as a colour-managed export makes;
// colours far enough apart in the palette that each stays nearest its own.
Drawing GammaApplied() {
    return EachChannel(
        Squares({0x7B0000, 0x007B00, 0x00007B, 0xBDBDBD, 0xAD6B10, 0xE7E78C, 0x219431, 0x5A6B7B, 0xB552DE, 0x52A5F7,
                 0x9C9C9C}),
        [](std::uint8_t c) { return static_cast<std::uint8_t>(std::lround(255 * std::pow(c / 255.0, 1 / 1.1))); });
}

// Babyz squares with a dozen random colours sprinkled over them.
Drawing RandomColours() {
    Drawing d = Squares(kDrawn);
    std::mt19937 random(15);
    for (int i = 0; i < 12; ++i)
        d.pixels[random() % d.pixels.size()] = Rgb(static_cast<std::uint32_t>(random() & 0xFFFFFF));
    return d;
}

// Three colours widened by shifting and two from the Windows palette.
Drawing Mixed() {
    Drawing d = EachChannel(Squares({0x7B0000, 0x007B00, 0x00007B, 0x000000}),
                            [](std::uint8_t c) { return static_cast<std::uint8_t>(c >> 3 << 3); });
    d.pixels[0] = Rgb(0x808080);
    d.pixels[1] = Rgb(0xC0C0C0);
    return d;
}

// The drawing saved as a 16-bit 5-6-5 bitmap, as GIMP saves it: each channel
// rounded to its bits.
std::vector<std::uint8_t> Bmp565(const Drawing& d) {
    std::vector<std::uint32_t> values;
    const auto bits = [](std::uint8_t c, int most) {
        return static_cast<std::uint32_t>(std::lround(c * most / 255.0));
    };
    for (const Colour c : d.pixels)
        values.push_back(bits(c.Red(), 31) << 11 | bits(c.Green(), 63) << 5 | bits(c.Blue(), 31));
    BmpFile file;
    file.width = d.width;
    file.height = d.height;
    file.bitsPerPixel = 16;
    file.compression = 3;  // bit fields
    file.masks = {0xF800, 0x07E0, 0x001F};
    file.pixelData = PackRows(16, d.width, values);
    return file.Bytes();
}

TEST(CliCauses, EachFaultIsToldFromAPictureItMadeAndNoneFromRandomColours) {
    struct Case {
        const char* name;
        Drawing drawing;
        std::vector<std::string> causes;
        bool saved565 = false;  // else 24-bit
    };
    const Case cases[] = {
        {"shifted", ShiftWidened(), {"likely cause: 16-bit colour widened by shifting"}},
        {"565", Squares(kDrawn), {"likely cause: 16-bit 5-6-5: green stored in 6 bits"}, true},
        {"windows", WindowsPalette(), {"likely cause: the standard 16-colour Windows palette"}},
        {"smoothed", SmoothedDiscs(), {"likely cause: smoothed edges"}},
        {"gamma", GammaApplied(), {"likely cause: a colour profile or gamma applied"}},
        {"random", RandomColours(), {}},
        {"mixed", Mixed(), {"likely cause of 3 colours: 16-bit colour widened by shifting"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string picture = dir.File("p.bmp");
        WriteBytes(picture,
                   c.saved565 ? Bmp565(c.drawing) : Bmp24(c.drawing.width, c.drawing.height, c.drawing.pixels));

        const CliResult result = RunCli({"check", picture});

        std::string expected;
        for (const auto& cause : c.causes) expected += picture + ": " + cause + "\n";
        ExpectCheckEndsWith(result, expected, true, c.name);
    }
}

// The line of what the file says, for pictures saved by the real programs.
TEST(CliCauses, CheckSaysWhatThePicturesFileTellsOfItsMakerAndColours) {
    const std::pair<const char*, const char*> cases[] = {
        {"gimp.png", "saved by GIMP 2.10.34, with the colour profile \"GIMP built-in sRGB\" (672 bytes), 8-bit RGB"},
        {"gimp-translucent.png",
         "saved by GIMP 2.10.34, with the colour profile \"GIMP built-in sRGB\" (672 bytes), 8-bit RGB with alpha, "
         "some pixels not fully opaque"},
        {"krita.png", "with the colour profile \"sRGB built-in\" (588 bytes), 8-bit RGB with alpha"},
        {"imagemagick.png", "gamma 0.45455, chromaticities, 8-bit RGB"},
        {"gimp.bmp", "24-bit bitmap, version 5 header, colour space sRGB"},
        {"gimp-565.bmp", "16-bit bitmap, bit masks 5-6-5, 56-byte header"},
        {"gimp-translucent.bmp", "32-bit bitmap, bit masks 8-8-8-8, 56-byte header, some pixels not fully opaque"},
    };
    for (const auto& [name, line] : cases) {
        const std::string picture = std::string(TINTWELL_TEST_DATA_DIR) + "/" + name;
        const CliResult result = RunCli({"check", picture});
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_NE(result.out.find("\n" + picture + ": " + line + "\n"), std::string::npos) << result.out;
    }
    // A plain bitmap has nothing to tell but its colours.
    const std::string plain = std::string(TINTWELL_TEST_DATA_DIR) + "/krita.bmp";
    EXPECT_EQ(RunCli({"check", plain}).out, plain + ": ACD6F7 1 pixel, first at X 2, Y 1, nearest ADD6F7 (slot 99)\n");
}

}  // namespace
}  // namespace tintwell
