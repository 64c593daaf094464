#include "cli/path_text.h"

#include <cstddef>
#include <cstdio>

namespace tintwell::cli {

namespace {

// The length of the valid UTF-8 sequence of two or more bytes at text[at]
// and the character it encodes; 0 if none starts there.
std::size_t Utf8Sequence(const std::string& text, std::size_t at, char32_t& character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t least;  // the smallest character of that length: shorter forms are invalid
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, least = 0x80, character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, least = 0x800, character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, least = 0x10000, character = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        character = (character << 6) | (byte(i) & 0x3F);
    }
    if (character < least || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::string ShownPath(const std::string& path) {
    std::string shown;
    shown.reserve(path.size());
    char escape[8];
    for (std::size_t at = 0; at < path.size();) {
        const char c = path[at];
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) {
            char32_t character = 0;
            const std::size_t length = Utf8Sequence(path, at, character);
            if (length == 0) {
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                shown += escape;
                ++at;
            } else if (character <= 0x9F) {
                // C1 controls: U+009B starts a terminal's control sequence as ESC [ does.
                std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(character));
                shown += escape;
                at += length;
            } else {
                shown.append(path, at, length);
                at += length;
            }
            continue;
        }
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
                    std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                    shown += escape;
                } else {
                    shown += c;
                }
        }
        ++at;
    }
    return shown;
}

}  // namespace tintwell::cli
