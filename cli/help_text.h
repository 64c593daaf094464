#pragma once

// Help that fits an 80-column terminal or Windows console: a line of exactly
// 80 would make a console wrap it and add an empty line, so 79 at most, each
// line broken between words and carried on under where its text began.

#include <cstddef>
#include <string>

#include <CLI/CLI.hpp>

namespace tintwell::cli {

inline constexpr std::size_t kHelpWidth = 79;

// Each line of `text` longer than `width` broken between words; its next
// lines start under the text after its first gap of two spaces or more (an
// option's description), or else under its own first letter.
std::string WrappedToWidth(const std::string& text, std::size_t width = kHelpWidth);

// CLI11's help, wrapped.
class WrappingFormatter : public CLI::Formatter {
public:
    std::string make_help(const CLI::App* app, std::string name, CLI::AppFormatMode mode) const override;
};

}  // namespace tintwell::cli
