#include "platform/image_box.h"

#include <QPainter>

namespace tintwell {

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

void ImageBox::SetPicture(HeldPicture picture) {
    picture_ = std::move(picture);
    update();
}

void ImageBox::paintEvent(QPaintEvent*) {
    const QImage& image = picture_.Image();
    if (image.isNull()) return;
    // Integer halves towards zero: a picture wider than the box loses as many
    // columns on the left as on the right, one more on the right when odd.
    const QPoint topLeft((width() - image.width()) / 2, (height() - image.height()) / 2);
    QPainter painter(this);
    painter.drawImage(topLeft, image);
}

}  // namespace tintwell
