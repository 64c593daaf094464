// tintwell-cli: converts whole folders of bitmaps, lists every wrong colour at
// once, repairs near misses, renders a .baf back into a picture, writes the
// palette for paint programs, and watches folders to convert what is saved.
// This file parses and dispatches; the commands are in command_table.cpp.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/command_table.h"
#include "cli/interrupt.h"
#include "cli/parser_workarounds.h"
#include "cli/path_text.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "files/system.h"

namespace {

using namespace tintwell::cli;

constexpr int kUsageError = 2;

// "a, b and c", with `last` ("and", "or") before the last.
std::string Listed(const std::vector<std::string>& names, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " " + last + " " : ", ";
        text += names[i];
    }
    return text;
}

// What a usage error prints, every argument in it escaped.
int UsageError(const std::string& message) {
    WriteLine(Stream::Error, ShownPath(message));
    WriteLine(Stream::Error, "Run with --help for more information.");
    return kUsageError;
}

// Says why parsing refused the arguments; returns the exit status.
int ParseFailure(const CommandLine& line, const std::vector<std::string>& arguments, const CLI::ParseError& e) {
    // CLI11 would only say that a picture is missing, or not expected.
    const std::string dashed = DashedName(line.app, arguments);
    if (!dashed.empty()) {
        WriteLine(Stream::Error,
                  ShownPath(dashed) + ": to name a picture that starts with \"-\", put \"--\" before it");
        return kUsageError;
    }
    const std::vector<std::string> names = line.Names();
    // CLI11 would only say that "a subcommand" is required.
    if (arguments.empty()) return UsageError("A command is required: " + Listed(names, "or"));
    const std::string& first = arguments[0];
    const auto subcommands = line.app.get_subcommands({});
    const auto isCommand = [&first](const CLI::App* command) { return command->check_name(first); };
    if (first.rfind('-', 0) != 0 && std::none_of(subcommands.begin(), subcommands.end(), isCommand))
        return UsageError(first + ": unknown command; the commands are " + Listed(names, "and"));
    return UsageError(e.what());
}

// Parses the arguments and runs the command; returns the exit status.
int Run(CommandLine& line, const std::vector<std::string>& given) {
    const std::vector<std::string> arguments = WithNegativeNumbersJoined(line.numberOptions, given);
    try {
        // CLI11 takes a list of arguments last first.
        line.app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::ParseError& e) {
        // Help and version are "errors" that end well.
        if (e.get_exit_code() == 0) return line.app.exit(e);
        return ParseFailure(line, arguments, e);
    }
    const Command* command = line.Chosen();
    if (command == nullptr) return 0;
    // "*.bmp" typed in cmd or PowerShell arrives as it is.
    std::vector<std::string> unmatched;
    if (command->inputs) *command->inputs = ExpandWildcards(*command->inputs, unmatched);
    for (const std::string& pattern : unmatched)
        WriteLine(Stream::Error, ShownPath(pattern) + ": No file matches this name");

    if (command->singleOutput && command->singleOutput->count() > 0 && command->inputs->size() > 1)
        return UsageError("--output names one file, so it takes one input, not " +
                          std::to_string(command->inputs->size()) + "; without it each is written beside its input");

    CatchInterrupts();
    tintwell::files::os::ReportFileSizeLimitAsWriteErrors();
    // A pattern that matched nothing may leave no input at all.
    const bool nothingLeft = command->inputs && command->inputs->empty();
    int status = nothingLeft ? 0 : command->run();
    if (!unmatched.empty()) status = std::max(status, 1);
    if (WasInterrupted()) DieOfInterrupt();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::unique_ptr<CommandLine> line = BuildCommandLine();
    PrepareStandardStreams();
    const int status = Run(*line, ArgumentsInUtf8(argc, argv));
    // A report that could not be written is a failure like any other.
    return FinishStandardStreams() ? status : std::max(status, 1);
}
