#include "cli/help_text.h"

namespace tintwell::cli {

namespace {

// Where the next lines of a long line start.
std::size_t HangingIndent(const std::string& line, std::size_t width) {
    const std::size_t text = line.find_first_not_of(' ');
    if (text == std::string::npos) return 0;
    const std::size_t gap = line.find("  ", text);
    if (gap != std::string::npos) {
        const std::size_t after = line.find_first_not_of(' ', gap);
        if (after != std::string::npos && after <= width / 2) return after;
    }
    return text;
}

void AppendWrapped(std::string& out, const std::string& line, std::size_t width) {
    const std::size_t indent = HangingIndent(line, width);
    std::string rest = line;
    while (rest.size() > width) {
        // The last space that fits, past the indent; a word longer than a
        // line stays whole, broken after it.
        std::size_t cut = rest.rfind(' ', width);
        if (cut == std::string::npos || cut < indent) cut = rest.find(' ', width);
        if (cut == std::string::npos) break;
        const std::size_t end = rest.find_last_not_of(' ', cut);
        const std::size_t next = rest.find_first_not_of(' ', cut);
        out += rest.substr(0, end + 1) + '\n';
        if (next == std::string::npos) return;
        rest = std::string(indent, ' ') + rest.substr(next);
    }
    out += rest + '\n';
}

}  // namespace

std::string WrappedToWidth(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        AppendWrapped(out, text.substr(start, end - start), width);
    if (start < text.size()) {
        AppendWrapped(out, text.substr(start), width);
        out.pop_back();  // it had no line end of its own
    }
    return out;
}

std::string WrappingFormatter::make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const {
    return WrappedToWidth(CLI::Formatter::make_help(app, std::move(name), mode));
}

}  // namespace tintwell::cli
