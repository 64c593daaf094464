#include "cli/parser_workarounds.h"

#include <algorithm>

#include "cli/number_options.h"

namespace tintwell::cli {

namespace {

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
        const bool takesNumber = std::any_of(numberOptions.begin(), numberOptions.end(),
                                             [&](const CLI::Option* option) { return option->check_name(arg); });
        if (takesNumber && i + 1 < arguments.size() && arguments[i + 1].rfind('-', 0) == 0 &&
            NumberIn(arguments[i + 1])) {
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
        for (const CLI::App* command : app.get_subcommands({})) known = known || IsOptionOf(*command, arg);
        if (!known) return arg;
    }
    return {};
}

std::vector<std::string> WithWindowsHelpAsked(std::vector<std::string> arguments) {
#ifdef _WIN32
    for (std::string& arg : arguments) {
        if (arg == "--") break;
        if (arg == "/?") arg = "--help";
    }
#endif
    return arguments;
}

std::string InOurWords(const CLI::ParseError& error, const std::string& command) {
    const std::string what = error.what();
    const std::string name = what.substr(0, what.find(": "));
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // "--width: At Most 1 required but received 2", "--jobs: 1 required INT missing"
        if (what.find("At Most") != std::string::npos) return name + ": given more than once";
        return name + ": a value must follow it";
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        // "The following argument(s) was (were) not expected: a b": the first is told.
        const std::size_t listed = what.find(": ");
        if (listed == std::string::npos) return what;
        const std::string list = what.substr(listed + 2);
        const std::string first = list.substr(0, list.find(' '));
        const std::string of = command.empty() ? "" : " of " + command;
        if (first.rfind('-', 0) == 0) return first + ": no such option" + of;
        return first + ": one argument more than " + (command.empty() ? "tintwell-cli" : command) + " takes";
    }
    return what;
}

}  // namespace tintwell::cli
