#include "window_rules/window_picture.h"

#include <utility>

#include "bitmap/picture_kind.h"
#include "files/input_file.h"

namespace tintwell::window_rules {

WindowPicture WindowPicture::Bitmap(PixelBuffer pixels) {
    WindowPicture held;
    held.width_ = pixels.Width();
    held.height_ = pixels.Height();
    held.pixels_ = std::move(pixels);
    return held;
}

WindowPicture WindowPicture::ShownOnly(int width, int height) {
    WindowPicture held;
    held.shownOnly_ = true;
    held.width_ = width;
    held.height_ = height;
    return held;
}

int WindowPicture::Width() const { return width_; }
int WindowPicture::Height() const { return height_; }

void WindowPicture::ReadRow(int y, int firstColumn, std::span<Colour> piece) {
    if (shownOnly_) throw PictureError(kNotABitmapMessage);
    pixels_.ReadRow(y, firstColumn, piece);
}

Colour WindowPicture::Pixel(int x, int y) {
    if (shownOnly_) throw PictureError(kNotABitmapMessage);
    return pixels_.Pixel(x, y);
}

std::vector<std::uint8_t> ReadShownOnlyFile(const std::string& path, const char* kind) {
    const InputFile file(path);
    if (file.Size() > kMaxShownOnlyFileBytes)
        throw PictureError(std::string("Invalid ") + kind + ": the file is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    // Shorter than when it was opened, or rewritten since: no one picture.
    if (file.ReadSome(0, bytes) != bytes.size()) throw FileChangedError();
    file.ConfirmUnchanged();
    return bytes;
}

}  // namespace tintwell::window_rules
