#pragma once

#include <QDialog>

#include "ui_ColourError.h"

namespace tintwell {

// Shows the first pixel whose colour is not a Babyz colour: its column, row
// and colour. It can only be closed by its OK button. Its controls come from
// ColourError.ui.
class TfmColourError : public QDialog, public Ui::TfmColourError {
    Q_OBJECT
public:
    TfmColourError();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    // Bound by name in ColourError.ui.
    void btErrorOKClick();
};

}  // namespace tintwell
