#pragma once

#include <QDialog>

#include "ui_About.h"

namespace tintwell {

// The program's name, version and rights holder. Its controls come from
// About.ui; OK is the default button and accepts the box.
class TAboutBox : public QDialog, public Ui::TAboutBox {
    Q_OBJECT
public:
    TAboutBox();

private slots:
    // Bound by name in About.ui, after the binding that accepts the box.
    void OKButtonClick();
};

}  // namespace tintwell
