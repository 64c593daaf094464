#pragma once

#include <QWidget>

#include "qt/platform/held_picture.h"

namespace tintwell {

// An image box that draws its picture at the picture's own size, centred in
// the box and clipped to it, never stretched. It starts out holding nothing.
class ImageBox : public QWidget {
    Q_OBJECT
public:
    explicit ImageBox(QWidget* parent = nullptr);

    HeldPicture& Picture() { return picture_; }
    const HeldPicture& Picture() const { return picture_; }
    // Replaces the picture held before and repaints. `name`, the file's
    // name, is what a screen reader calls the picture, with its size.
    void SetPicture(HeldPicture picture, const QString& name = QString());

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HeldPicture picture_;
};

}  // namespace tintwell
