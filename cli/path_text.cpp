#include "cli/path_text.h"

#include <cstdio>

namespace tintwell::cli {

std::string ShownPath(const std::string& path) {
    std::string shown;
    shown.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
#ifndef _WIN32
            // Printed as it is on Windows, where it separates folders and no
            // name can hold one.
            case '\\': shown += "\\\\"; break;
#endif
            case '\n': shown += "\\n"; break;
            case '\t': shown += "\\t"; break;
            case '\r': shown += "\\r"; break;
            default:
                if (byte < 0x20 || byte == 0x7F) {
                    char escape[5];
                    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                    shown += escape;
                } else {
                    shown += c;
                }
        }
    }
    return shown;
}

}  // namespace tintwell::cli
