#pragma once

#include <windows.h>

#include <string>

namespace tintwell::win32 {

// The system's open-file dialog for one existing file, with the window
// programs' title, filters and default extension. It keeps the path last
// accepted and the filter then chosen, and starts from both at the next
// opening (so in that file's folder); a cancelled dialog changes neither.
class OpenDialog {
public:
    const std::wstring& FileName() const { return fileName_; }
    void SetFileName(const std::wstring& fileName) { fileName_ = fileName; }

    // Shows the dialog modally over `owner`. True once the user accepted a file.
    bool Execute(HWND owner);

private:
    std::wstring fileName_;
    DWORD filterIndex_ = 1;
};

}  // namespace tintwell::win32
