#include "cli/picture_source.h"

#include "bitmap/bitmap_reader.h"
#include "bitmap/picture_kind.h"
#include "conversion/input_file.h"

namespace tintwell::cli {

namespace {

// A missing icon is better told as missing than as not a bitmap. Opened as
// every input is, so that a pipe or a device is refused without waiting on it.
void RequireReadable(const std::string& path) { InputFile file(path); }

}  // namespace

std::unique_ptr<Picture> OpenStreamedPicture(const std::string& path) {
    switch (PictureKindOf(path)) {
        case PictureKind::Bitmap: return std::make_unique<StreamedBitmap>(path);
        case PictureKind::Icon: RequireReadable(path); throw PictureError(kNotABitmapMessage);
        case PictureKind::Metafile:
            RequireReadable(path);
            throw PictureError("Metafiles cannot be read here; only bitmaps convert");
    }
    throw PictureError(kNotABitmapMessage);
}

}  // namespace tintwell::cli
