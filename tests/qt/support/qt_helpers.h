#pragma once

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <ostream>

// Failed comparisons of Qt's strings show their text, not their bytes.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace tintwell::testing {

// Runs `action`, which shows modal dialogs one after the other and waits in
// each one's exec(), and hands every dialog in turn to `answer` while it is
// up. `answer` should close it; if it does not (a failed assertion, say), the
// dialog is hidden so that the test goes on. Returns how many came up.
inline int AnswerModals(const std::function<void()>& action, const std::function<void(QWidget&)>& answer) {
    int answered = 0;
    QTimer poll;
    // Polled rather than fired once: a dialog appears only after the action's
    // own work, which can take a while.
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QPointer<QWidget> dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible()) return;
        ++answered;
        answer(*dialog);
        if (dialog && dialog->isVisible()) dialog->hide();
    });
    poll.start();
    action();
    poll.stop();
    return answered;
}

// The same for an action that shows one modal dialog: whether it came up.
inline bool AnswerModal(const std::function<void()>& action, const std::function<void(QWidget&)>& answer) {
    return AnswerModals(action, answer) > 0;
}

// A key pressed where the keyboard would send it: to the window's focus widget.
inline void PressKey(QWidget& window, Qt::Key key) {
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QTest::keyClick(target, key);
}

// Whether the window's frame sits in the middle of its screen's working area,
// to the pixel that an odd difference leaves over.
inline bool IsCentredOnScreen(const QWidget& window) {
    const QRect area = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    const int dx = (frame.left() - area.left()) - (area.right() - frame.right());
    const int dy = (frame.top() - area.top()) - (area.bottom() - frame.bottom());
    return std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

// The colour a widget shows at a point, as drawn on screen.
inline QRgb ShownColour(QWidget& widget, QPoint point) { return widget.grab().toImage().pixel(point) & 0xFFFFFF; }

}  // namespace tintwell::testing
