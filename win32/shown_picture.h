#pragma once

#include <windows.h>

#include <string>

#include "conversion/picture.h"
#include "win32/form_win.h"
#include "window_rules/main_window.h"
#include "window_rules/window_picture.h"

namespace tintwell::win32 {

// The picture the main window's image box holds: nothing yet (0 x 0), a
// bitmap whose pixels the conversion reads, or a picture the system can only
// draw (an icon, a metafile), whose pixels are refused
// (window_rules::WindowPicture). Drawn at
// its own size in the middle of the box, clipped by it, never stretched.
class ShownPicture final : public Picture, public ImageContent {
public:
    ShownPicture() = default;
    ~ShownPicture() override;
    ShownPicture(ShownPicture&& other) noexcept;
    ShownPicture& operator=(ShownPicture&& other) noexcept;

    static ShownPicture FromBitmap(PixelBuffer pixels);
    // Takes the handles over; width and height are the picture's own.
    static ShownPicture FromIcon(HICON icon, int width, int height);
    static ShownPicture FromMetafile(HENHMETAFILE metafile, int width, int height);

    int Width() const override;
    int Height() const override;
    using Picture::ReadRow;
    void ReadRow(int y, int firstColumn, std::span<Colour> piece) override;
    Colour Pixel(int x, int y) override;

    void Draw(HDC dc, const RECT& box) const override;

private:
    void Release() noexcept;

    window_rules::WindowPicture picture_;
    HICON icon_ = nullptr;
    HENHMETAFILE metafile_ = nullptr;
};

// Reads the picture a file holds with the loader the window rules chose: a
// bitmap through the program's own reader, so that what is shown is what
// converts; an icon or a metafile through the system, shown only. Throws on
// any failure, before anything the caller holds is touched.
ShownPicture ReadShownPicture(const std::string& path, window_rules::PictureLoader loader);

// The About box's picture: a bitmap resource, stretched to its box.
class ResourceBitmap final : public ImageContent {
public:
    ResourceBitmap(HINSTANCE instance, int id);
    ~ResourceBitmap() override;
    ResourceBitmap(const ResourceBitmap&) = delete;
    ResourceBitmap& operator=(const ResourceBitmap&) = delete;

    void Draw(HDC dc, const RECT& box) const override;

private:
    HBITMAP bitmap_ = nullptr;
};

}  // namespace tintwell::win32
