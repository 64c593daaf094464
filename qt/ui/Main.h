#pragma once

#include <QAction>
#include <QGroupBox>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <cstdint>

#include "qt/platform/auto_size_label.h"
#include "qt/platform/image_box.h"
#include "qt/platform/open_dialog.h"

namespace tintwell {

class ProgramForms;

// The main window: the picture, its size, the conversion's progress, and the
// commands Open, Convert, About and Exit. Its parts and their bindings come
// from Main.ui.
class TfmMain : public QMainWindow {
    Q_OBJECT
public:
    // The forms it shows. They are made after this one, so it reaches them
    // only from its handlers, never while it is being built.
    explicit TfmMain(ProgramForms& forms);

    // The form's parts, in the order the form declares them.
    QMenuBar* MainMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Exit1 = nullptr;
    OpenDialog* OpenDialog1 = nullptr;
    QPushButton* btConvert = nullptr;
    QGroupBox* gbStats = nullptr;
    AutoSizeLabel* Label1 = nullptr;
    AutoSizeLabel* Label2 = nullptr;
    AutoSizeLabel* lblWidth = nullptr;
    AutoSizeLabel* lblHeight = nullptr;
    QGroupBox* gbImage = nullptr;
    ImageBox* imgInput = nullptr;
    QMenu* Help1 = nullptr;
    QAction* About1 = nullptr;
    QGroupBox* gbConvProgress = nullptr;
    QProgressBar* ProgressBar = nullptr;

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
