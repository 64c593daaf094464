/*
 * Both validators read their text through NumberIn and answer with a message when they refuse it,
 * or with an empty string when it passes.
 */
#include "cli/number_options.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tintwell::cli {

std::optional<double> NumberIn(const std::string& text) {
    // strtod would skip leading blanks, and for an empty text its end would equal the text's end,
    // so both would pass the check below.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);  // the "C" locale: a point, never a comma
    // "5px" stops at the p, short of the end, so it is no number.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

CLI::Validator WholeNumber(long long least, long long most) {
    const std::string range = " is out of range (" + std::to_string(least) + " to " + std::to_string(most) + ")";
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const auto value = NumberIn(text);
            if (!value) return text + " is not a number";
            // NaN fails both comparisons.
            if (!(*value >= static_cast<double>(least) && *value <= static_cast<double>(most))) return text + range;
            if (*value != std::floor(*value)) return text + " is not a whole number";
            // The range check has already turned infinity away, so the cast gets a finite value;
            // "1e3" leaves as "1000".
            text = std::to_string(static_cast<long long>(*value));
            return {};
        },
        "", "");
}

// Unlike WholeNumber, this leaves the text as it was typed.
CLI::Validator Number(double least, double most, const std::string& rangeText) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const auto value = NumberIn(text);
            if (!value) return text + " is not a number";
            if (!(*value >= least && *value <= most)) return text + " is out of range (" + rangeText + ")";
            return {};
        },
        "", "");
}

}  // namespace tintwell::cli
