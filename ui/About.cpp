#include "ui/About.h"

namespace tintwell {

TAboutBox::TAboutBox() {
    setupUi(this);
    // A fixed dialog with a system menu and a close box, nothing more.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
}

void TAboutBox::OKButtonClick() { hide(); }

}  // namespace tintwell
