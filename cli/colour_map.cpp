#include "cli/colour_map.h"

#include "bitmap/bitmap_writer.h"
#include "cli/interrupt.h"
#include "conversion/palette.h"

namespace tintwell::cli {

namespace {

constexpr Colour kWrong = MakeColour(0xFF, 0x00, 0xFF);

// Luminance by the television weights, then halfway to white, so that no
// grey is darker than 808080 and the magenta stands out on black too.
Colour FadedGrey(Colour colour) {
    const unsigned luminance = (299u * colour.Red() + 587u * colour.Green() + 114u * colour.Blue() + 500u) / 1000u;
    const auto grey = static_cast<std::uint8_t>(255u - (255u - luminance) / 2u);
    return MakeColour(grey, grey, grey);
}

}  // namespace

std::string MapPathFor(const std::string& picturePath) { return picturePath + ".map.bmp"; }

void WriteColourMap(Picture& picture, const std::string& mapPath) {
    WriteColourBitmap(mapPath, picture.Width(), picture.Height(), [&picture](int y, std::span<Colour> row) {
        ThrowIfInterrupted();
        picture.ReadRow(y, row);
        for (Colour& colour : row) colour = FindPaletteIndex(colour) >= 0 ? FadedGrey(colour) : kWrong;
        if (y == 0) picture.ConfirmUnchanged();  // rows go bottom up: the top one is the last
    });
}

}  // namespace tintwell::cli
