#include "ui/About.h"

namespace tintwell {

TAboutBox::TAboutBox() {
    setupUi(this);
    // The caption in About.ui is for the designer; the version comes from the build.
    Version->setText(QStringLiteral("Version : " TINTWELL_VERSION));
    // A fixed dialog with a system menu and a close box, nothing more.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void TAboutBox::OKButtonClick() { hide(); }

}  // namespace tintwell
