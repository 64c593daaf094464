#pragma once

#include <algorithm>
#include <cctype>
#include <string>

#include "bitmap/bitmap_reader.h"

namespace tintwell {

// What a file holds, told by its name alone, as the window's loader tells it.
enum class PictureKind { Bitmap, Icon, Metafile };

// The extension decides, without regard to letter case: "bmp" is a bitmap,
// "ico" an icon, "wmf" and "emf" metafiles. Anything else raises BitmapError.
inline PictureKind PictureKindOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    std::string extension;
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) extension = path.substr(dot + 1);
    std::string lower = extension;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "bmp") return PictureKind::Bitmap;
    if (lower == "ico") return PictureKind::Icon;
    if (lower == "wmf" || lower == "emf") return PictureKind::Metafile;
    throw BitmapError("Unknown picture file extension (." + extension + ")");
}

}  // namespace tintwell
