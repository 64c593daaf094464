#include "qt/platform/held_picture.h"

#include <bit>
#include <utility>

#include "bitmap/picture_kind.h"

namespace tintwell {

// Format_RGBX8888 stores red, green, blue, unused in that byte order, which is
// a Colour's layout in memory on a little-endian machine only.
static_assert(std::endian::native == std::endian::little, "the shown image assumes Colour's little-endian layout");

HeldPicture HeldPicture::FromBitmap(PixelBuffer pixels) {
    HeldPicture held;
    held.pixels_ = std::move(pixels);
    const int width = held.pixels_.Width();
    const int height = held.pixels_.Height();
    if (width > 0 && height > 0) {
        held.image_ = QImage(reinterpret_cast<const uchar*>(held.pixels_.Data()), width, height,
                             static_cast<qsizetype>(width) * sizeof(Colour), QImage::Format_RGBX8888);
    }
    return held;
}

HeldPicture HeldPicture::ShowOnly(QImage image) {
    HeldPicture held;
    held.image_ = std::move(image);
    held.isBitmap_ = false;
    return held;
}

int HeldPicture::Width() const { return isBitmap_ ? pixels_.Width() : image_.width(); }
int HeldPicture::Height() const { return isBitmap_ ? pixels_.Height() : image_.height(); }

void HeldPicture::ReadRow(int y, int firstColumn, std::span<Colour> piece) {
    if (!isBitmap_) throw PictureError(kNotABitmapMessage);
    pixels_.ReadRow(y, firstColumn, piece);
}

Colour HeldPicture::Pixel(int x, int y) {
    if (!isBitmap_) throw PictureError(kNotABitmapMessage);
    return pixels_.Pixel(x, y);
}

}  // namespace tintwell
