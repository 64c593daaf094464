// Draws the program's windows as they look on this desktop into PNG files, to
// be looked at: form_pictures <folder>. Not a test. The main window is drawn
// empty and holding a picture, the colour error dialog as a colour error
// leaves it, and the two message boxes as Convert shows them.
#include <QApplication>
#include <QDir>
#include <QTimer>
#include <functional>

#include "conversion/colour.h"
#include "conversion/picture.h"
#include "platform/application.h"
#include "platform/held_picture.h"
#include "platform/message_dialog.h"
#include "platform/qt_colour.h"
#include "ui/About.h"
#include "ui/ColourError.h"
#include "ui/Main.h"
#include "ui/program_forms.h"

namespace {

// Grabs the modal window that `show` opens, then closes it.
void GrabModal(const QString& file, const std::function<void()>& show) {
    QTimer::singleShot(200, [file] {
        if (QWidget* window = QApplication::activeModalWidget()) {
            window->grab().save(file);
            window->close();
        }
    });
    show();
}

}  // namespace

int main(int argc, char* argv[]) {
    tintwell::Application application(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    tintwell::ProgramForms forms;
    tintwell::TfmMain& main = forms.fmMain();
    main.show();
    main.grab().save(folder.filePath(QStringLiteral("main-empty.png")));
    GrabModal(folder.filePath(QStringLiteral("no-bitmap.png")),
              [] { tintwell::ShowErrorMessage(QStringLiteral("No Bitmap Loaded")); });
    GrabModal(folder.filePath(QStringLiteral("error-report.png")),
              [] { tintwell::ShowErrorReport(QString::fromUtf8(tintwell::kNotABitmapMessage)); });

    tintwell::PixelBuffer pixels(120, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            pixels.Row(y)[x] = tintwell::MakeColour(static_cast<std::uint8_t>(x * 2), static_cast<std::uint8_t>(y * 3),
                                                    static_cast<std::uint8_t>(255 - x));
    main.AcceptOpenedPicture(tintwell::HeldPicture::FromBitmap(std::move(pixels)), QStringLiteral("/tmp/sample.bmp"));
    main.ProgressBar->setValue(40);
    main.grab().save(folder.filePath(QStringLiteral("main-picture.png")));

    tintwell::TfmColourError& colourError = forms.fmColourError();
    colourError.lblErrorXPos->setText(QStringLiteral("X Position : 5"));
    colourError.lblErrorYPos->setText(QStringLiteral("Y Position : 2"));
    tintwell::SetBackgroundColour(*colourError.pnlSampleColour, tintwell::MakeColour(0xA5, 0, 0xA5));
    colourError.grab().save(folder.filePath(QStringLiteral("colour-error.png")));
    forms.AboutBox().grab().save(folder.filePath(QStringLiteral("about.png")));
    return 0;
}
