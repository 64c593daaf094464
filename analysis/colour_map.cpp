#include "analysis/colour_map.h"

#include "bitmap/bitmap_writer.h"
#include "conversion/palette.h"

namespace tintwell {

namespace {

// Luminance by the television weights, then halfway to white, so that no
// grey is darker than 808080 and the magenta stands out on black too.
Colour FadedGrey(Colour colour) {
    const unsigned luminance = (299u * colour.Red() + 587u * colour.Green() + 114u * colour.Blue() + 500u) / 1000u;
    const auto grey = static_cast<std::uint8_t>(255u - (255u - luminance) / 2u);
    return Colour::FromChannels(grey, grey, grey);
}

}  // namespace

void WriteColourMap(Picture& picture, const std::string& mapPath, const CancelCheck& cancel, int pieceWidth) {
    WriteColourBitmap(
        mapPath, picture.Width(), picture.Height(),
        [&](int y, int firstColumn, std::span<Colour> piece) {
            if (cancel) cancel();
            picture.ReadRow(y, firstColumn, piece);
            for (Colour& colour : piece) colour = FindPaletteIndex(colour) >= 0 ? FadedGrey(colour) : kMapWrong;
        },
        [&picture] { picture.ConfirmUnchanged(); }, pieceWidth);
}

}  // namespace tintwell
