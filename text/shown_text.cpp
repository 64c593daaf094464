#include "text/shown_text.h"

#include <cstdio>

#include "text/utf8.h"

namespace tintwell::text {

namespace {

void AppendEscape(const char* format, unsigned code, std::string& out) {
    char escape[8];
    std::snprintf(escape, sizeof escape, format, code);
    out += escape;
}

// Line and paragraph separators, which split a line as a newline does, and
// the marks that turn the order of the text after them, which can make the
// rest of a line read as something else ("...: ok").
bool Reorders(char32_t code) {
    return code == 0x061C || code == 0x200E || code == 0x200F || code == 0x2028 || code == 0x2029 ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

std::string ShownText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const Utf8Character character = Utf8At(text, at);
            if (character.length == 0) {
                AppendEscape("\\x%02x", byte, shown);
                ++at;
                continue;
            }
            if (character.code <= 0x9F || Reorders(character.code)) {
                // C1 controls: U+009B starts a terminal's control sequence as ESC [ does.
                AppendEscape("\\u%04x", static_cast<unsigned>(character.code), shown);
            } else {
                shown.append(text, at, character.length);
            }
            at += character.length;
            continue;
        }
        switch (byte) {
#ifndef _WIN32
            case '\\': shown += "\\\\"; break;
#endif
            case '\n': shown += "\\n"; break;
            case '\t': shown += "\\t"; break;
            case '\r': shown += "\\r"; break;
            default:
                if (byte < 0x20 || byte == 0x7F)
                    AppendEscape("\\x%02x", byte, shown);
                else
                    shown += static_cast<char>(byte);
        }
        ++at;
    }
    return shown;
}

}  // namespace tintwell::text
