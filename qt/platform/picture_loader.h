#pragma once

#include <QString>

#include "qt/platform/held_picture.h"

namespace tintwell {

// Reads the picture a file holds, of the kind its name's extension says (see
// PictureKindOf): a bitmap through the program's own reader, so that what is
// shown is what converts; an icon through Qt, shown only. Metafiles cannot be
// read here and fail like an unreadable file. Throws on any failure, before
// anything the caller holds is touched.
HeldPicture LoadPicture(const QString& path);

}  // namespace tintwell
