#include "qt/platform/picture_loader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <span>
#include <string>

#include "bitmap/bitmap_reader.h"
#include "bitmap/picture_kind.h"
#include "files/input_file.h"

namespace tintwell {

namespace {

// Icons are small; a file far larger than any icon is refused unread.
constexpr std::uint64_t kMaxIconBytes = std::uint64_t{64} << 20;

HeldPicture LoadIcon(const std::string& path) {
    // Opened here rather than by Qt, which tells a missing file only as
    // unreadable image data, and would wait for ever on a pipe: InputFile
    // refuses whatever is not a regular file without waiting.
    const InputFile file(path);
    if (file.Size() > kMaxIconBytes) throw PictureError("Invalid icon: the file is too large");
    QByteArray bytes(static_cast<qsizetype>(file.Size()), Qt::Uninitialized);
    const std::size_t got = file.ReadSome(
        0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())));
    // Shorter than when it was opened, or rewritten since: no one picture.
    if (got != file.Size()) throw FileChangedError();
    file.ConfirmUnchanged();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // Read as an icon whatever the content: an icon's name on some other
    // kind of picture is no icon.
    QImageReader reader(&buffer, "ico");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) throw PictureError("Invalid icon: " + reader.errorString().toStdString());
    return HeldPicture::ShowOnly(std::move(image));
}

}  // namespace

HeldPicture LoadPicture(const std::string& path, window_rules::PictureLoader loader) {
    switch (loader) {
        case window_rules::PictureLoader::BitmapReader: return HeldPicture::FromBitmap(ReadBitmapFile(path));
        case window_rules::PictureLoader::PlatformIcon: return LoadIcon(path);
        case window_rules::PictureLoader::PlatformMetafile: break;
    }
    throw PictureError(kMetafileMessage);
}

}  // namespace tintwell
