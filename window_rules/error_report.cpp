#include "window_rules/error_report.h"

#include "conversion/error_text.h"
#include "files/io_error.h"
#include "window_rules/main_window.h"

namespace tintwell::window_rules {

namespace {

// The length of the UTF-8 sequence starting at `at`, or 0 if none does (a
// stray byte, which is then kept as it is).
std::size_t SequenceLength(const std::string& text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5                  ? 4
                                                                            : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

char32_t Decode(const std::string& text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) return byte(0);
    char32_t code = byte(0) & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code = code << 6 | (byte(i) & 0x3F);
    return code;
}

void Encode(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Lower case for the scripts a program's name is likely to be written in;
// without a toolkit there is no full Unicode table to ask.
char32_t ToLower(char32_t c) {
    if (c >= U'A' && c <= U'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;                          // Latin-1: À-Þ but ×
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c % 2 == 0 ? c + 1 : c;                                                // Latin Extended-A pairs
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c == 0x178) return 0xFF;                                                      // Ÿ
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;                        // Greek
    if (c == 0x386) return 0x3AC;
    if (c >= 0x388 && c <= 0x38A) return c + 37;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 63;
    if (c >= 0x400 && c <= 0x40F) return c + 80;                                      // Cyrillic
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    return c;
}

}  // namespace

std::string ApplicationTitle(const std::string& programPath) {
    std::string name = FileNamePart(programPath);
    if (const std::size_t dot = name.find('.'); dot != std::string::npos) name.resize(dot);
    if (name.empty()) return name;
    const std::size_t firstLength = SequenceLength(name, 0);
    std::size_t at = firstLength == 0 ? 1 : firstLength;
    std::string title = name.substr(0, at);
    while (at < name.size()) {
        const std::size_t length = SequenceLength(name, at);
        if (length == 0) {
            title += name[at++];
            continue;
        }
        Encode(ToLower(Decode(name, at, length)), title);
        at += length;
    }
    return title;
}

std::string ErrorReportText(const std::string& message) {
    // A byte of a longer UTF-8 sequence is above 0x7F, as its character is.
    if (message.empty() || static_cast<unsigned char>(message.back()) <= '.') return message;
    return message + '.';
}

std::string WindowErrorText(const std::exception_ptr& error) {
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const IoError& e) {
            // The file layer may word a number the table leaves open; the
            // window keeps to the table.
            return IoErrorFromCode(e.Code()).what();
        } catch (...) {
        }
    }
    return ErrorText(error);
}

ErrorReport ErrorReportFor(const std::string& programPath, const std::exception_ptr& error) {
    return {ApplicationTitle(programPath), ErrorReportText(WindowErrorText(error))};
}

}  // namespace tintwell::window_rules
