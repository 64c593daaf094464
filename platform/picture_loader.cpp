#include "platform/picture_loader.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <string>

#include "bitmap/bitmap_reader.h"
#include "bitmap/picture_kind.h"
#include "conversion/io_error.h"

namespace tintwell {

namespace {

constexpr int kFileNotFoundCode = 2;

HeldPicture LoadIcon(const QString& path) {
    QImageReader reader(path, "ico");
    // An icon's name on some other kind of file is no icon.
    
    QImage image = reader.read();
    if (image.isNull()) {
        if (reader.error() == QImageReader::FileNotFoundError) throw IoErrorFromCode(kFileNotFoundCode);
        throw PictureError("Invalid icon: " + reader.errorString().toStdString());
    }
    return HeldPicture::ShowOnly(std::move(image));
}

}  // namespace

HeldPicture LoadPicture(const QString& path) {
    const std::string localPath = QFile::encodeName(path).toStdString();
    switch (PictureKindOf(localPath)) {
        case PictureKind::Bitmap: return HeldPicture::FromBitmap(ReadBitmapFile(localPath));
        case PictureKind::Icon: return LoadIcon(path);
        case PictureKind::Metafile: break;
    }
    throw PictureError("Metafiles cannot be read here");
}

}  // namespace tintwell
