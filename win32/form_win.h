#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "win32/form_data.h"

namespace tintwell::win32 {

// The window classes of the controls the system has none of: an image box
// and a panel. Registered once, before any form is made.
inline constexpr const wchar_t* kImageClass = L"TImage";
inline constexpr const wchar_t* kPanelClass = L"TPanel";
void RegisterControlClasses(HINSTANCE instance);

// Sets a panel's background colour (wParam: a COLORREF).
inline constexpr UINT kPanelSetColour = WM_APP + 1;

// What an image box shows; it draws nothing while it has none.
class ImageContent {
public:
    virtual ~ImageContent() = default;
    // Draws into `box` (the image box's client area).
    virtual void Draw(HDC dc, const RECT& box) const = 0;
};
// The content is the caller's, and must outlive its showing.
void SetImageContent(HWND imageBox, const ImageContent* content);

// The form's font at a resolution: "MS Sans Serif", 11 pixels high at 96 dpi.
HFONT MakeFormFont(UINT dpi, bool bold);

// A length in pixels at 96 dpi, at another resolution.
inline int Scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), 96); }

// The resolution of the monitor a window is on (96 where the system cannot tell).
UINT DpiOf(HWND window);

// The controls of one form, made from its table in a window.
class FormControls {
public:
    FormControls() = default;
    FormControls(const FormControls&) = delete;
    FormControls& operator=(const FormControls&) = delete;
    ~FormControls();

    // Makes every control of `layout` in `form`, in the table's order.
    void Build(HWND form, const FormLayout& layout);
    // Places and sizes every control, and the form's client area, for the
    // form's present resolution; again whenever it changes.
    void Place();
    // On a move to a monitor of another resolution: the form goes where the
    // system suggests, and is placed again.
    void MoveToDpi(const RECT& suggested);

    HWND Control(int id) const;
    const FormLayout& Layout() const { return *layout_; }
    // Sets a control's caption; a label takes the size of its text.
    void SetText(int id, const std::wstring& text);

private:
    void FitLabel(std::size_t index);

    HWND form_ = nullptr;
    const FormLayout* layout_ = nullptr;
    std::vector<HWND> windows_;
    UINT dpi_ = 0;
    HFONT font_ = nullptr;
    HFONT boldFont_ = nullptr;
};

// The outer size of a window of the given style whose client area is that of
// `layout`, at `dpi`.
SIZE OuterSize(const FormLayout& layout, DWORD style, DWORD exStyle, bool hasMenu, UINT dpi);

// The menu bar of a form's menu table.
HMENU MakeMenu(const FormLayout& layout);

// A dialog form: a window of its own class (named after the form's class, as
// `className`) run by the system's dialog manager, so that Tab, Enter, Esc
// and the access keys work as in any dialog; its controls come from its
// table, not from a dialog template. Made hidden; `procedure` gets `param`
// with WM_INITDIALOG.
void RegisterDialogClass(HINSTANCE instance, const wchar_t* className);
HWND CreateDialogForm(HINSTANCE instance, const wchar_t* className, const FormLayout& layout, DWORD style, HWND owner,
                      DLGPROC procedure, LPARAM param);

// Moves a window to the middle of the work area of its monitor.
void CentreOnScreen(HWND window);

}  // namespace tintwell::win32
