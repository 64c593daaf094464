#include "win32/form_data.h"

#include <cwchar>

namespace tintwell::win32 {

namespace {

using K = ControlKind;

// The parent of a control placed on the form itself.
constexpr const wchar_t* kForm = nullptr;

const ControlLayout kMainControls[] = {
    {L"btConvert", K::Button, kBtConvert, kForm, 8, 240, 75, 25, L"&Convert"},
    {L"gbStats", K::GroupBox, kGbStats, kForm, 8, 176, 89, 57, L"Image Statistics"},
    {L"Label1", K::Label, kLabel1, L"gbStats", 8, 16, 34, 13, L"Width", true},
    {L"Label2", K::Label, kLabel2, L"gbStats", 8, 32, 38, 13, L"Height", true},
    {L"lblWidth", K::Label, kLblWidth, L"gbStats", 56, 16, 6, 13, L"0"},
    {L"lblHeight", K::Label, kLblHeight, L"gbStats", 56, 32, 6, 13, L"0"},
    {L"gbImage", K::GroupBox, kGbImage, kForm, 8, 8, 225, 161, L"Image"},
    {L"imgInput", K::Image, kImgInput, L"gbImage", 8, 16, 209, 137, L""},
    {L"gbConvProgress", K::GroupBox, kGbConvProgress, kForm, 104, 176, 129, 57, L"Conversion Progress"},
    {L"ProgressBar", K::ProgressBar, kProgressBar, L"gbConvProgress", 16, 24, 97, 16, L""},
};

const ControlLayout kColourErrorControls[] = {
    {L"btErrorOK", K::Button, kBtErrorOK, kForm, 104, 72, 75, 25, L"OK"},
    {L"lblErrorMessage", K::Label, kLblErrorMessage, kForm, 8, 8, 143, 13, L"Invalid Babyz colour found at :"},
    {L"lblErrorXPos", K::Label, kLblErrorXPos, kForm, 32, 24, 53, 13, L"X Position :"},
    {L"lblErrorYPos", K::Label, kLblErrorYPos, kForm, 32, 40, 53, 13, L"Y Position :"},
    {L"pnlSampleColour", K::Panel, kPnlSampleColour, kForm, 176, 16, 89, 33, L"Sample Colour", false, false, false,
     Bevel::Raised, Bevel::None},
};

const ControlLayout kAboutControls[] = {
    {L"Panel1", K::Panel, kPanel1, kForm, 8, 10, 281, 105, L"", false, false, false, Bevel::Lowered, Bevel::Raised},
    {L"ProgramIcon", K::Image, kProgramIcon, L"Panel1", 8, 8, 90, 90, L""},
    {L"ProductName", K::Label, kProductName, L"Panel1", 120, 16, 134, 13, L"Product Name : Tintwell"},
    // The version comes from the build: the About box fills it in.
    {L"Version", K::Label, kVersion, L"Panel1", 120, 32, 59, 13, L"Version :"},
    {L"Copyright", K::Label, kCopyright, L"Panel1", 120, 48, 80, 13, L"\u00A9 The Tintwell authors"},
    {L"Comments", K::Label, kComments, L"Panel1", 120, 64, 141, 13, L"Comments : Bitmaps to Babyz .baf files", false,
     true},
    {L"OKButton", K::Button, kOKButton, kForm, 111, 126, 75, 25, L"OK", false, false, true},
};

// An item on the menu bar itself.
constexpr const wchar_t* kMenuBar = nullptr;

// No shortcut keys and no separators; the ampersands mark the access letters.
const MenuItem kMainMenu[] = {
    {L"File1", L"&File", kMenuBar, 0},
    {L"Open1", L"&Open", L"File1", kOpen1},
    {L"Exit1", L"E&xit", L"File1", kExit1},
    {L"Help1", L"&Help", kMenuBar, 0},
    {L"About1", L"&About...", L"Help1", kAbout1},
};

// The main window's controls were placed in a client area of this size, under
// its menu bar; its outer size follows from the system's frame.
const FormLayout kMain{L"fmMain", L"Tintwell", 241, 273, kMainControls, kMainMenu};
const FormLayout kColourError{L"fmColourError", L"Error", 281, 105, kColourErrorControls};
const FormLayout kAbout{L"AboutBox", L"Tintwell About", 297, 161, kAboutControls};

}  // namespace

const FormLayout& MainForm() { return kMain; }
const FormLayout& ColourErrorForm() { return kColourError; }
const FormLayout& AboutForm() { return kAbout; }

const ControlLayout* FindControl(const FormLayout& form, const wchar_t* name) {
    for (const ControlLayout& control : form.controls)
        if (std::wcscmp(control.name, name) == 0) return &control;
    return nullptr;
}

}  // namespace tintwell::win32
