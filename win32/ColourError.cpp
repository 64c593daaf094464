#include "win32/ColourError.h"

#include "win32/platform.h"

namespace tintwell::win32 {

namespace {

// A title bar to move it by, and no system menu or close box.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | DS_MODALFRAME;

}  // namespace

TfmColourError::TfmColourError(HINSTANCE instance, HWND owner) : owner_(owner) {
    RegisterDialogClass(instance, L"TfmColourError");
    window_ = CreateDialogForm(instance, L"TfmColourError", ColourErrorForm(), kStyle, owner, DialogProc,
                               reinterpret_cast<LPARAM>(this));
}

void TfmColourError::Show(const window_rules::ColourErrorTexts& error) {
    controls_.SetText(kLblErrorXPos, Wide(error.xPosition));
    controls_.SetText(kLblErrorYPos, Wide(error.yPosition));
    ::SendMessageW(controls_.Control(kPnlSampleColour), kPanelSetColour, error.sample.RedLowWord(), 0);
    if (!shownBefore_) CentreOnScreen(window_);
    shownBefore_ = true;
    // OK has the focus whenever the dialog opens.
    ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(controls_.Control(kBtErrorOK)), TRUE);
    ShowModal(window_, owner_);
}

void TfmColourError::btErrorOKClick() { ::ShowWindow(window_, SW_HIDE); }

INT_PTR CALLBACK TfmColourError::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* form = reinterpret_cast<TfmColourError*>(lParam);
        form->window_ = window;
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* form = reinterpret_cast<TfmColourError*>(::GetWindowLongPtrW(window, DWLP_USER));
    return form != nullptr ? form->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR TfmColourError::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        controls_.Build(window_, ColourErrorForm());
        return FALSE;
    case WM_COMMAND:
        // Enter comes as IDOK when the dialog manager finds no default
        // button: it presses OK only if OK has the focus. Esc (IDCANCEL)
        // does nothing.
        if (LOWORD(wParam) == kBtErrorOK ||
            (LOWORD(wParam) == IDOK && ::GetFocus() == controls_.Control(kBtErrorOK)))
            btErrorOKClick();
        return TRUE;
    case WM_SYSCOMMAND:
        // Alt+F4 and the window menu's Close.
        if ((wParam & 0xFFF0) == SC_CLOSE) return TRUE;
        return FALSE;
    case WM_CLOSE:
        return TRUE;
    case WM_DPICHANGED:
        controls_.MoveToDpi(*reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace tintwell::win32
