#include "win32/About.h"

#include "win32/platform.h"
#include "win32/resource_ids.h"
#include "window_rules/captions.h"

namespace tintwell::win32 {

namespace {

// A fixed dialog border with the system menu and its close box.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;

}  // namespace

TAboutBox::TAboutBox(HINSTANCE instance, HWND owner) : owner_(owner), picture_(instance, kAboutBitmapId) {
    RegisterDialogClass(instance, L"TAboutBox");
    window_ = CreateDialogForm(instance, L"TAboutBox", AboutForm(), kStyle, owner, DialogProc,
                               reinterpret_cast<LPARAM>(this));
}

void TAboutBox::ShowModal() {
    ::SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(controls_.Control(kOKButton)), TRUE);
    win32::ShowModal(window_, owner_);
}

void TAboutBox::OKButtonClick() { ::ShowWindow(window_, SW_HIDE); }

INT_PTR CALLBACK TAboutBox::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* form = reinterpret_cast<TAboutBox*>(lParam);
        form->window_ = window;
        ::SetWindowLongPtrW(window, DWLP_USER, lParam);
    }
    auto* form = reinterpret_cast<TAboutBox*>(::GetWindowLongPtrW(window, DWLP_USER));
    return form != nullptr ? form->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR TAboutBox::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        controls_.Build(window_, AboutForm());
        controls_.SetText(kVersion, Wide(window_rules::VersionCaption()));
        SetImageContent(controls_.Control(kProgramIcon), &picture_);
        ::SendMessageW(window_, DM_SETDEFID, kOKButton, 0);
        return FALSE;
    case WM_COMMAND:
        // OK, Enter (the default button) and Esc.
        if (LOWORD(wParam) == kOKButton || LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) OKButtonClick();
        return TRUE;
    case WM_CLOSE:
        OKButtonClick();
        return TRUE;
    case WM_DPICHANGED:
        controls_.MoveToDpi(*reinterpret_cast<const RECT*>(lParam));
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace tintwell::win32
