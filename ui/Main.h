#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>

#include "platform/open_dialog.h"
#include "ui_Main.h"

namespace tintwell {

class ProgramForms;

// The main window: the picture, its size, the conversion's progress, and the
// commands Open, Convert, About and Exit. Its controls come from Main.ui.
class TfmMain : public QMainWindow, public Ui::TfmMain {
    Q_OBJECT
public:
    // The forms it shows; they are made after this one, so it only keeps the
    // reference while it is being built.
    explicit TfmMain(ProgramForms& forms);

    OpenDialog* OpenDialog1 = nullptr;

private slots:
    // Bound by name in Main.ui.
    void Exit1Click();
    void Open1Click();
    void btConvertClick();
    void About1Click();

private:
    void FormCreate();
    void Convert();

    ProgramForms& forms_;

    QString loadedFileName;
    std::int32_t lastRow = 0;
    std::int32_t lastColumn = 0;
};

}  // namespace tintwell
