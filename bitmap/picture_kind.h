#pragma once

#include <string>

namespace tintwell {

// What a file holds, told by its name alone, as the desktop's picture loader
// tells it: the extension decides, without regard to letter case.
enum class PictureKind {
    Bitmap,    // .bmp: read and converted
    Png,       // .png: read and converted by the command line only
    Icon,      // .ico: the window shows it, but it holds no bitmap to convert
    Metafile,  // .wmf, .emf: not read at all
    Unknown,
};

PictureKind PictureKindOf(const std::string& path);

// What the classic desktop said when a picture without a bitmap was asked for
// its pixels; the window's Convert still says it for an icon.
inline constexpr const char* kNotABitmapMessage = "Can only modify an image if it contains a bitmap";
inline constexpr const char* kMetafileMessage = "Metafiles cannot be read here; only bitmaps convert";

// Raises the PictureError for a kind that cannot be read or converted: the
// two messages above, or "Unknown picture file extension (.xyz)".
[[noreturn]] void RefuseUnconvertible(const std::string& path, PictureKind kind);

}  // namespace tintwell
