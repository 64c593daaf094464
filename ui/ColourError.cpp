#include "ui/ColourError.h"

#include <QKeyEvent>

#include "platform/window_position.h"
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
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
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

void TfmColourError::btErrorOKClick() {
    hide();
    setResult(QDialog::Accepted);
}

}  // namespace tintwell
