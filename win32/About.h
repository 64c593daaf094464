#pragma once

#include <windows.h>

#include "win32/dialog_form.h"
#include "win32/shown_picture.h"

namespace tintwell::win32 {

// The About box: the program's icon, name, version and a comment. OK, Enter,
// Esc and the close box close it; it is centred at every showing
// (window_rules::kAboutBoxShowing).
class TAboutBox final : public DialogForm {
public:
    // Made hidden, owned by `owner`, and kept for the program's life.
    TAboutBox(HINSTANCE instance, HWND owner);

private:
    ResourceBitmap picture_;
};

}  // namespace tintwell::win32
