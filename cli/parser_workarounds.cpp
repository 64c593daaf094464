/*
 * Works on both sides of parsing: negative numbers are joined to their options before it, and
 * DashedName looks for a likely file name once parsing has refused the arguments. Both stop at
 * "--", since nothing after it is an option.
 */
#include "cli/parser_workarounds.h"

#include <algorithm>

#include "cli/number_options.h"

namespace tintwell::cli {

namespace {

// Names are compared without their dashes: "--limit=5" gives "limit" and "-j4" gives "j". With no
// "=" the length comes out so large that substr takes the rest.
bool IsOptionOf(const CLI::App& app, const std::string& arg) {
    // "--name=value" and "-jVALUE" name their option in their first part.
    const std::string name = arg.rfind("--", 0) == 0 ? arg.substr(2, arg.find('=') - 2) : arg.substr(1, 1);
    const bool isLong = arg.rfind("--", 0) == 0;
    for (const CLI::Option* option : app.get_options()) {
        const auto& names = isLong ? option->get_lnames() : option->get_snames();
        if (std::find(names.begin(), names.end(), name) != names.end()) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> WithNegativeNumbersJoined(const std::vector<const CLI::Option*>& numberOptions,
                                                   const std::vector<std::string>& arguments) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--") {
            joined.insert(joined.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        // Only a bare option name matches, so "--limit=-1" passes through unchanged.
        const bool takesNumber = std::any_of(numberOptions.begin(), numberOptions.end(),
                                             [&](const CLI::Option* option) { return option->check_name(arg); });
        if (takesNumber && i + 1 < arguments.size() && arguments[i + 1].rfind('-', 0) == 0 &&
            NumberIn(arguments[i + 1])) {
            // "--limit" and "-1" become "--limit=-1", while "-j" and "-1" become "-j-1"; the extra
            // step past the number keeps it from being added twice.
            joined.push_back(arg + (arg.rfind("--", 0) == 0 ? "=" : "") + arguments[i + 1]);
            ++i;
        } else {
            joined.push_back(arg);
        }
    }
    return joined;
}

std::string DashedName(const CLI::App& app, const std::vector<std::string>& arguments) {
    for (const std::string& arg : arguments) {
        if (arg == "--") break;
        if (arg.size() < 2 || arg[0] != '-') continue;
        if (arg[1] == '-' && arg.find_first_of("./") == std::string::npos) continue;
        bool known = IsOptionOf(app, arg);
        // An option of any command counts as known, whichever command was typed.
        for (const CLI::App* command : app.get_subcommands({})) known = known || IsOptionOf(*command, arg);
        if (!known) return arg;
    }
    return {};
}

}  // namespace tintwell::cli
