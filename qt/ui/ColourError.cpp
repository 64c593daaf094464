#include "qt/ui/ColourError.h"

#include <QCloseEvent>
#include <QKeyEvent>

#include "qt/platform/own_title_bar.h"
#include "qt/platform/window_position.h"
#include "ui_ColourError.h"

namespace tintwell {

TfmColourError::TfmColourError() {
    Ui::TfmColourError form;
    form.setupUi(this);
    btErrorOK = form.btErrorOK;
    lblErrorMessage = form.lblErrorMessage;
    lblErrorXPos = form.lblErrorXPos;
    lblErrorYPos = form.lblErrorYPos;
    pnlSampleColour = form.pnlSampleColour;
    // A title bar to move it by, and no close box or system menu.
    OwnTitleBar::Give(*this, OwnTitleBar::Buttons::None);
    // Centred at its first showing only: later ones keep the place the user
    // left it at.
    CentreAtNextShowing(*this);
}

void TfmColourError::keyPressEvent(QKeyEvent* event) {
    // Esc would reject the dialog; here only OK closes it.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfmColourError::closeEvent(QCloseEvent* event) {
    // The window manager's Alt+F4 or window menu: only OK closes it.
    event->ignore();
}

void TfmColourError::btErrorOKClick() {
    hide();
    setResult(QDialog::Accepted);
}

}  // namespace tintwell
