#pragma once

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "qt/platform/auto_size_label.h"

namespace tintwell {

// The program's name, version and rights holder. Its parts and their
// bindings come from About.ui; OK is the default button and accepts the box.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox();

    // The form's parts, in the order the form declares them.
    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    AutoSizeLabel* ProductName = nullptr;
    AutoSizeLabel* Version = nullptr;
    AutoSizeLabel* Copyright = nullptr;
    AutoSizeLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;

private slots:
    // Bound by name in About.ui, after the binding that accepts the box.
    void OKButtonClick();
};

}  // namespace tintwell
