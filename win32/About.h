#pragma once

#include <windows.h>

#include "win32/form_win.h"
#include "win32/shown_picture.h"

namespace tintwell::win32 {

// The About box: the program's icon, name, version and a comment. OK, Enter,
// Esc and the close box close it.
class TAboutBox {
public:
    // Made hidden, owned by `owner`, and kept for the program's life.
    TAboutBox(HINSTANCE instance, HWND owner);
    TAboutBox(const TAboutBox&) = delete;
    TAboutBox& operator=(const TAboutBox&) = delete;

    HWND Handle() const { return window_; }

    // Shows the box modally where it is; returns once it is closed.
    void ShowModal();

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
    void OKButtonClick();

    HWND window_ = nullptr;
    HWND owner_ = nullptr;
    FormControls controls_;
    ResourceBitmap picture_;
};

}  // namespace tintwell::win32
