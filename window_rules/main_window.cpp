#include "window_rules/main_window.h"

#include "bitmap/picture_kind.h"
#include "conversion/colour_text.h"

namespace tintwell::window_rules {

namespace {

// Tells the view the run is over however the scope is left, an error included.
class ConversionEndsOnExit {
public:
    explicit ConversionEndsOnExit(MainWindowView& view) : view_(view) {}
    ~ConversionEndsOnExit() { view_.ConversionEnds(); }
    ConversionEndsOnExit(const ConversionEndsOnExit&) = delete;
    ConversionEndsOnExit& operator=(const ConversionEndsOnExit&) = delete;

private:
    MainWindowView& view_;
};

}  // namespace

PictureLoader PictureLoaderFor(const std::string& path) {
    const PictureKind kind = PictureKindOf(path);
    switch (kind) {
        case PictureKind::Bitmap: return PictureLoader::BitmapReader;
        case PictureKind::Icon: return PictureLoader::PlatformIcon;
        case PictureKind::Metafile: return PictureLoader::PlatformMetafile;
        default: break;
    }
    // PNG is the command line's alone: here it is an unknown extension.
    RefuseUnconvertible(path, PictureKind::Unknown);
}

std::string FileNamePart(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string NotAValidBitmapMessage(const std::string& path) { return FileNamePart(path) + kNotAValidBitmap; }

ColourErrorTexts ColourErrorTextsFor(int x, int y, Colour colour) {
    return {"X Position : " + std::to_string(x), "Y Position : " + std::to_string(y), colour, HexOf(colour)};
}

void MainWindowCommands::Open(const std::string& path) {
    bool loaded = false;
    try {
        loadedFileName = path;
        // The view loads into a picture of its own first: a file that fails
        // to load leaves the one held before as it was.
        view_.LoadPicture(loadedFileName, PictureLoaderFor(loadedFileName));
        Picture& picture = view_.HeldPicture();
        lastRow = picture.Height() - 1;
        lastColumn = picture.Width() - 1;
        view_.ShowPictureSize(lastColumn + 1, lastRow + 1);
        view_.SetPictureVisible(true);
        loaded = true;
    } catch (...) {
        // Whatever went wrong, the user is told the same; the dialog is shown
        // once the error is let go of.
    }
    if (loaded) return;
    view_.SetPictureVisible(false);
    view_.ShowErrorMessage(NotAValidBitmapMessage(loadedFileName));
    loadedFileName.clear();
}

void MainWindowCommands::Convert(const std::string& dialogFileName) {
    Picture& picture = view_.HeldPicture();
    // After a failed Open the image control may still hold the earlier
    // picture, but the name is gone: both must be there.
    if ((picture.Width() == 0 && picture.Height() == 0) || loadedFileName.empty()) {
        view_.ShowErrorMessage(kNoBitmapLoaded);
        return;
    }
    view_.ConversionStarts();
    ConversionOutcome outcome;
    {
        // An error leaves through here with the button back on; the run
        // itself has set the bar to 0.
        const ConversionEndsOnExit ends(view_);
        outcome = RunConversion(picture, dialogFileName, lastRow, lastColumn,
                                [this](int position) { view_.ShowProgress(position); });
    }
    if (outcome.kind == ConversionOutcome::Kind::InvalidColour)
        view_.ShowColourError(ColourErrorTextsFor(outcome.x, outcome.y, outcome.colour));
}

}  // namespace tintwell::window_rules
