#pragma once

// Windows names files and arguments in UTF-16; the program speaks UTF-8, and
// these translate at the edge. Windows only.
#ifdef _WIN32

#include <optional>
#include <string>

namespace tintwell::files::os {

// Nothing when `text` is not valid UTF-8.
std::optional<std::wstring> Utf16FromUtf8(const std::string& text);
// Unpaired surrogates, which Windows allows in names, become U+FFFD.
std::string Utf8FromUtf16(const std::wstring& text);
// A path as Windows' calls take it; one that is not UTF-8 cannot name any
// file, and raises IoError "Invalid filename".
std::wstring NameForSystem(const std::string& path);

}  // namespace tintwell::files::os

#endif
