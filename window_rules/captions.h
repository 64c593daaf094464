#pragma once

// Fixed texts of the window programs' dialogs that are not in a form file.

#include <string>

namespace tintwell::window_rules {

// The open dialog: its title, its filter entries in order (the first is
// selected at the first Open), and the extension added to a typed name that
// has none.
inline constexpr const char* kOpenDialogTitle = "Select Bitmap";

struct FileFilter {
    const char* name;     // what the entry shows
    const char* pattern;  // the names it shows, as a wildcard
};

inline constexpr FileFilter kOpenDialogFilters[] = {
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"All files (*.*)", "*.*"},
};

inline constexpr const char* kOpenDialogDefaultExtension = "bmp";

// The About box's Version label: "Version : " and the project's version.
std::string VersionCaption();

}  // namespace tintwell::window_rules
