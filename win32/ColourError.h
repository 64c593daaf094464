#pragma once

#include <windows.h>

#include "win32/form_win.h"
#include "window_rules/main_window.h"

namespace tintwell::win32 {

// The colour error dialog: where the first pixel not in the palette is, and
// its colour. Only its OK button closes it (Enter and Space press it, having
// the focus); Esc, Alt+F4 and the system menu do nothing, and it has no close
// box. Centred at its first showing; later showings keep the place the user
// left it at.
class TfmColourError {
public:
    // Made hidden, owned by `owner`, and kept for the program's life.
    TfmColourError(HINSTANCE instance, HWND owner);
    TfmColourError(const TfmColourError&) = delete;
    TfmColourError& operator=(const TfmColourError&) = delete;

    HWND Handle() const { return window_; }

    // Fills the dialog and shows it modally; returns once OK closed it.
    void Show(const window_rules::ColourErrorTexts& error);

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void btErrorOKClick();

    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    FormControls controls_;
    bool shownBefore_ = false;
};

}  // namespace tintwell::win32
