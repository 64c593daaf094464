#include "qt/ui/Main.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <string>

#include "conversion/conversion_run.h"
#include "qt/platform/application.h"
#include "qt/platform/long_run.h"
#include "qt/platform/message_dialog.h"
#include "qt/platform/picture_loader.h"
#include "qt/platform/qt_colour.h"
#include "qt/platform/window_position.h"
#include "qt/ui/About.h"
#include "qt/ui/ColourError.h"
#include "qt/ui/program_forms.h"
#include "ui_Main.h"

namespace tintwell {

namespace {

// Turns a control back on however the scope is left, an error included.
class EnableOnExit {
public:
    explicit EnableOnExit(QWidget& widget) : widget_(widget) {}
    ~EnableOnExit() { widget_.setEnabled(true); }
    EnableOnExit(const EnableOnExit&) = delete;
    EnableOnExit& operator=(const EnableOnExit&) = delete;

private:
    QWidget& widget_;
};

}  // namespace

TfmMain::TfmMain(ProgramForms& forms) : forms_(forms) {
    Ui::TfmMain form;
    form.setupUi(this);
    MainMenu1 = form.MainMenu1;
    File1 = form.File1;
    Open1 = form.Open1;
    Exit1 = form.Exit1;
    btConvert = form.btConvert;
    gbStats = form.gbStats;
    Label1 = form.Label1;
    Label2 = form.Label2;
    lblWidth = form.lblWidth;
    lblHeight = form.lblHeight;
    gbImage = form.gbImage;
    imgInput = form.imgInput;
    Help1 = form.Help1;
    About1 = form.About1;
    gbConvProgress = form.gbConvProgress;
    ProgressBar = form.ProgressBar;
    // The controls were placed in a client area of this size; the menu bar
    // above it is as tall as its font makes it.
    const QSize clientArea(241, 273);
    resize(clientArea.width(), clientArea.height() + MainMenu1->sizeHint().height());
    // A file dialog is a window of its own, which a Designer form cannot hold
    // as a part; it is made here with the settings the form would carry.
    OpenDialog1 = new OpenDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setWindowTitle(QStringLiteral("Select Bitmap"));
    OpenDialog1->setNameFilters({QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("All files (*.*)")});
    OpenDialog1->setDefaultSuffix(QStringLiteral("bmp"));
    FormCreate();
    CentreAtNextShowing(*this);
}

void TfmMain::FormCreate() { OpenDialog1->SetFileName(QString()); }

void TfmMain::Exit1Click() { QCoreApplication::quit(); }

void TfmMain::Open1Click() {
    if (!OpenDialog1->Execute()) return;
    bool loaded = false;
    try {
        loadedFileName = OpenDialog1->FileName();
        // Into a picture of its own first: a file that fails to load leaves
        // the one held before as it was.
        imgInput->SetPicture(LoadPicture(loadedFileName), QFileInfo(loadedFileName).fileName());
        lastRow = imgInput->Picture().Height() - 1;
        lastColumn = imgInput->Picture().Width() - 1;
        lblHeight->setText(QString::number(lastRow + 1));
        lblWidth->setText(QString::number(lastColumn + 1));
        imgInput->setVisible(true);
        loaded = true;
    } catch (...) {
        // Whatever went wrong, the user is told the same; the dialog is shown
        // once the error is let go of.
    }
    if (loaded) return;
    imgInput->setVisible(false);
    ShowErrorMessage(QFileInfo(loadedFileName).fileName() + QStringLiteral(" doesn't appear to be a valid bitmap"));
    loadedFileName.clear();
}

void TfmMain::About1Click() {
    // Centred again at every showing, wherever the user left it last time.
    TAboutBox& about = forms_.AboutBox();
    CentreAtNextShowing(about);
    about.exec();
}

void TfmMain::btConvertClick() {
    // A failed run is reported here: an exception must not unwind through the
    // button's signal, which Qt delivers without exception support.
    ReportingErrors([this] { Convert(); });
}

void TfmMain::Convert() {
    HeldPicture& picture = imgInput->Picture();
    // After a failed Open the box may still hold the earlier picture, but the
    // name is gone: both must be there.
    if ((picture.Width() == 0 && picture.Height() == 0) || loadedFileName.isEmpty()) {
        ShowErrorMessage(QStringLiteral("No Bitmap Loaded"));
        return;
    }
    const std::string sourcePath = QFile::encodeName(OpenDialog1->FileName()).toStdString();
    btConvert->setEnabled(false);
    ConversionOutcome outcome;
    {
        // An error leaves through here to the standard error report, with
        // the button back on; the run itself has set the bar to 0.
        const EnableOnExit enableConvert(*btConvert);
        LongRun run;
        outcome = RunConversion(picture, sourcePath, lastRow, lastColumn, [this, &run](int position) {
            // Every row reports, but the bar has only 101 places, and each
            // paint is a round trip to the display.
            if (position == ProgressBar->value()) return;
            ProgressBar->setValue(position);
            run.KeepPainted();
        });
    }
    if (outcome.kind == ConversionOutcome::Kind::InvalidColour) {
        TfmColourError& colourError = forms_.fmColourError();
        colourError.lblErrorXPos->setText(QStringLiteral("X Position : %1").arg(outcome.x));
        colourError.lblErrorYPos->setText(QStringLiteral("Y Position : %1").arg(outcome.y));
        SetBackgroundColour(*colourError.pnlSampleColour, outcome.colour);
        // The caption stays; a screen reader hears the colour itself.
        colourError.pnlSampleColour->setAccessibleDescription(RrggbbText(outcome.colour));
        colourError.exec();
    }
}

}  // namespace tintwell
