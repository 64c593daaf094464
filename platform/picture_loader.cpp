#include "platform/picture_loader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <string>

#include "bitmap/bitmap_reader.h"
#include "bitmap/picture_kind.h"

namespace tintwell {

namespace {

HeldPicture LoadIcon(const QString& path) {
    // Opened here rather than by the reader, which tells a missing file only
    // as unreadable image data.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw PictureError(file.errorString().toStdString());
    // Read as an icon whatever the content: an icon's name on some other
    // kind of picture is no icon.
    QImageReader reader(&file, "ico");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) throw PictureError("Invalid icon: " + reader.errorString().toStdString());
    return HeldPicture::ShowOnly(std::move(image));
}

}  // namespace

HeldPicture LoadPicture(const QString& path) {
    const std::string localPath = QFile::encodeName(path).toStdString();
    const PictureKind kind = PictureKindOf(localPath);
    if (kind == PictureKind::Bitmap) return HeldPicture::FromBitmap(ReadBitmapFile(localPath));
    if (kind == PictureKind::Icon) return LoadIcon(path);
    // PNG is the command line's alone: here it is an unknown extension.
    RefuseUnconvertible(localPath, kind);
}

}  // namespace tintwell
