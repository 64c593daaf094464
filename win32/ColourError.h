#pragma once

#include <windows.h>

#include "win32/dialog_form.h"
#include "window_rules/main_window.h"

namespace tintwell::win32 {

// The colour error dialog: where the first pixel not in the palette is, and
// its colour. Only its OK button closes it, and it is centred at its first
// showing only (window_rules::kColourErrorShowing).
class TfmColourError final : public DialogForm {
public:
    // Made hidden, owned by `owner`, and kept for the program's life.
    TfmColourError(HINSTANCE instance, HWND owner);

    // Fills the dialog and shows it modally; returns once OK closed it.
    void Show(const window_rules::ColourErrorTexts& error);
};

}  // namespace tintwell::win32
