#include "cli/picture_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "bitmap/bitmap_reader.h"
#include "bitmap/picture_kind.h"
#include "conversion/io_error.h"

namespace tintwell::cli {

namespace {

// A missing icon is better told as missing than as not a bitmap.
void RequireReadable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw IoErrorFromErrno(errno);
    ::close(fd);
}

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
