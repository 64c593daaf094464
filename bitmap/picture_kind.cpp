/*
 * Sorts files into picture kinds by extension, without opening them, and raises the error for
 * kinds that cannot be converted.
 */
#include "bitmap/picture_kind.h"

#include <algorithm>
#include <cctype>

#include "conversion/picture.h"
#include "files/system.h"

namespace tintwell {

namespace {

// What follows the last dot of the file's own name, which the file layer
// tells from its folder as the system does.
std::string ExtensionOf(const std::string& path) {
    const std::size_t start = files::os::NameStart(path);
    const std::size_t dot = path.find_last_of('.');
    // A dot in a folder's name does not count: "old.d/photo" has no extension. A dot that opens
    // the name does, so ".bmp" gives "bmp".
    if (dot == std::string::npos || dot < start) return {};
    return path.substr(dot + 1);
}

}  // namespace

PictureKind PictureKindOf(const std::string& path) {
    std::string extension = ExtensionOf(path);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char beyond ASCII can have.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "bmp") return PictureKind::Bitmap;
    if (extension == "png") return PictureKind::Png;
    if (extension == "ico") return PictureKind::Icon;
    if (extension == "wmf" || extension == "emf") return PictureKind::Metafile;
    return PictureKind::Unknown;
}

void RefuseUnconvertible(const std::string& path, PictureKind kind) {
    switch (kind) {
        case PictureKind::Icon: throw PictureError(kNotABitmapMessage);
        case PictureKind::Metafile: throw PictureError(kMetafileMessage);
        // The extension is quoted in its original letter case; a name without one gives "(.)".
        default: throw PictureError("Unknown picture file extension (." + ExtensionOf(path) + ")");
    }
}

}  // namespace tintwell
