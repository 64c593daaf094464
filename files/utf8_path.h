#pragma once

// Paths are UTF-8 throughout the program; the standard library's paths take
// them only as char8_t text (a plain string would be read in the system's
// code page on Windows). These two cross between them.

#include <filesystem>
#include <string>

namespace tintwell::files {

inline std::filesystem::path PathFromUtf8(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

}  // namespace tintwell::files
