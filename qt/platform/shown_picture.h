#pragma once

#include <QImage>

#include "conversion/picture.h"

namespace tintwell {

// The picture an image box holds: nothing yet (0 x 0), a bitmap whose pixels
// the conversion reads, or a picture that can only be shown, such as an icon.
// Pixel access on the last fails like the platform's: PictureError with
// kNotABitmapMessage.
class HeldPicture final : public Picture {
public:
    HeldPicture() = default;

    // The image drawn on screen reads the very memory the conversion reads, so
    // the box shows exactly the colours that will be converted.
    static HeldPicture FromBitmap(PixelBuffer pixels);
    static HeldPicture ShowOnly(QImage image);

    HeldPicture(HeldPicture&&) noexcept = default;
    HeldPicture& operator=(HeldPicture&&) noexcept = default;

    int Width() const override;
    int Height() const override;
    using Picture::ReadRow;
    void ReadRow(int y, int firstColumn, std::span<Colour> piece) override;
    Colour Pixel(int x, int y) override;

    // What the image box draws; a null image while nothing is held.
    const QImage& Image() const { return image_; }

private:
    // Declared before the pixels it may point into, so that a replaced image
    // is let go of before its memory is.
    QImage image_;
    PixelBuffer pixels_;
    bool isBitmap_ = true;
};

}  // namespace tintwell
