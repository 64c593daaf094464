#pragma once

// The picture the main window's image box holds, whatever the toolkit: a
// bitmap whose pixels the conversion reads, or a picture the platform can
// only draw (an icon, a metafile), whose pixels are refused as the classic
// desktop refused them.

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/picture.h"

namespace tintwell::window_rules {

class WindowPicture final : public Picture {
public:
    // Nothing held: 0 x 0.
    WindowPicture() = default;
    static WindowPicture Bitmap(PixelBuffer pixels);
    // Drawn by the platform only; width and height are the picture's own.
    static WindowPicture ShownOnly(int width, int height);

    int Width() const override;
    int Height() const override;
    using Picture::ReadRow;
    // Both raise PictureError(kNotABitmapMessage) for a picture shown only.
    void ReadRow(int y, int firstColumn, std::span<Colour> piece) override;
    Colour Pixel(int x, int y) override;

    // A bitmap's pixels, which the screen shows; empty for one shown only.
    const PixelBuffer& Pixels() const { return pixels_; }

private:
    PixelBuffer pixels_;
    bool shownOnly_ = false;
    int width_ = 0;
    int height_ = 0;
};

// Icons and metafiles are small: a file larger than this is refused unread.
inline constexpr std::uint64_t kMaxShownOnlyFileBytes = std::uint64_t{64} << 20;

// The whole of an icon or metafile file, for the platform's loader; `kind`
// ("icon", "metafile") names it in the error for a file over the limit
// ("Invalid icon: the file is too large"). Opened by the file layer, which
// refuses whatever is not a regular file without waiting on it. A file that
// comes out shorter than it was when opened, or changed by the end of the
// read, raises FileChangedError: another program is saving it.
std::vector<std::uint8_t> ReadShownOnlyFile(const std::string& path, const char* kind);

}  // namespace tintwell::window_rules
