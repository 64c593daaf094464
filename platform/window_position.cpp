#include "platform/window_position.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

namespace tintwell {

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame is known only once the window has been shown; before that the
    // frame geometry is the window's own.
    const QRect frame = window.frameGeometry();
    window.move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
}

}  // namespace tintwell
