#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "qt/platform/auto_size_label.h"
#include "window_rules/dialogs.h"

namespace tintwell {

// Shows the first pixel whose colour is not a Babyz colour: its column, row
// and colour. It can only be closed by its OK button. Its parts and their
// binding come from ColourError.ui.
class TfmColourError : public QDialog {
    Q_OBJECT
public:
    TfmColourError();

    // The form's parts, in the order the form declares them.
    QPushButton* btErrorOK = nullptr;
    AutoSizeLabel* lblErrorMessage = nullptr;
    AutoSizeLabel* lblErrorXPos = nullptr;
    AutoSizeLabel* lblErrorYPos = nullptr;
    QLabel* pnlSampleColour = nullptr;

    // Placed by the dialog's rule (kColourErrorShowing) as it shows.
    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private slots:
    // Bound by name in ColourError.ui.
    void btErrorOKClick();

private:
    window_rules::DialogCentring centring_{window_rules::kColourErrorShowing};
};

}  // namespace tintwell
