// tintwell-cli: converts whole folders of bitmaps, lists every wrong colour at
// once, repairs near misses, renders a .baf back into a picture, writes the
// palette for paint programs, and watches folders to convert what is saved.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "analysis/fix_plan.h"
#include "cli/interrupt.h"
#include "cli/palette_command.h"
#include "cli/path_text.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "cli/watch_command.h"
#include "conversion/output_names.h"
#include "files/system.h"

namespace {

constexpr int kUsageError = 2;

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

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

// The first argument before "--" that starts with "-" but is no option of the
// program or of any command, and looks like a file's name: one dash, or a dot
// or slash in it ("--bogus" is more likely a mistyped option).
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

// Numbers as a user may write them ("1e3" is 1000), each told, when it is
// refused, as out of range for its option: CLI11's own checks let "nan"
// through and spell out the range of a double in 309 digits.
std::optional<double> NumberIn(const std::string& text) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);  // the "C" locale: a point, never a comma
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;  // beyond a double's range, infinite: out of any range below
}

// A whole number from least to most, passed on in plain digits.
CLI::Validator WholeNumber(long long least, long long most) {
    const std::string range = " is out of range (" + std::to_string(least) + " to " + std::to_string(most) + ")";
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            const auto value = NumberIn(text);
            if (!value) return text + " is not a number";
            // NaN fails both comparisons.
            if (!(*value >= static_cast<double>(least) && *value <= static_cast<double>(most))) return text + range;
            if (*value != std::floor(*value)) return text + " is not a whole number";
            text = std::to_string(static_cast<long long>(*value));
            return {};
        },
        "", "");
}

// Any number from least to most.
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

// The program's commands and options, and where parsing puts their values.
struct CommandLine {
    CLI::App app{"Converts Windows bitmaps (.bmp) and PNG pictures (.png) into Babyz .baf files, one palette slot "
                 "per pixel.\nPNG: 16-bit channels are rounded to 8 bits; alpha, transparency, gamma, significant "
                 "bits and colour profiles are ignored.",
                 "tintwell-cli"};
    CLI::App* convert = nullptr;
    CLI::App* check = nullptr;
    CLI::App* fix = nullptr;
    CLI::App* render = nullptr;
    CLI::App* palette = nullptr;
    CLI::App* watch = nullptr;
    // The options that take a number, which may be negative.
    std::vector<const CLI::Option*> numeric;
    // "--output": one name, for one input only.
    std::vector<std::pair<const CLI::Option*, const std::vector<std::string>*>> singleOutputs;

    std::vector<std::string> pictures;
    int jobs = DefaultJobs();
    bool quiet = false;
    bool large = false;
    bool changedOnly = false;

    std::vector<std::string> checked;
    std::size_t limit = 100;
    bool withMaps = false;

    std::vector<std::string> fixed;
    std::string fixedOut;
    double maxDistance = tintwell::kDefaultMaxDistance;

    int width = 0;
    std::vector<std::string> bafs;
    std::string out;

    std::string paletteFormat;
    std::string paletteOut;

    std::vector<std::string> watched;
    int watchJobs = DefaultJobs();

    std::string reportPage;  // check's and convert's --report
};

constexpr const char* kLargeHelp =
    "Write an output even when it is over 64 MiB and more than 100 times the size of its file";

// CLI::App can be neither copied nor moved, and its options point into the
// values: the whole is made in place.
std::unique_ptr<CommandLine> BuildCommandLine() {
    auto line = std::make_unique<CommandLine>();
    CLI::App& app = line->app;
    app.set_version_flag("--version", std::string("tintwell-cli ") + TINTWELL_VERSION);
    // Options start with "-" everywhere: on Windows "/pics/cot.bmp" is a
    // path, and "/quiet" a file's name. Set first, for the commands to take over.
    app.allow_windows_style_options(false);
    app.require_subcommand(1);
    // Set before the subcommands, which take it over.
    app.footer(
        "Exit status: 0 when every picture converted (or was clean, or the bitmap was written),\n"
        "1 when any did not, or the output could not be written, 2 for a usage error.\n"
        "More, with examples: man tintwell-cli");

    auto* convert = line->convert = app.add_subcommand(
        "convert", "Write PICTURE.baf beside each picture; a picture with a colour outside the palette gets none");
    line->numeric.push_back(
        convert->add_option("--jobs,-j", line->jobs, "Pictures converted at a time (default: the number of cores)")
            ->transform(WholeNumber(1, 1024)));
    convert->add_flag("--quiet,-q", line->quiet, "Print nothing but errors");
    convert->add_flag("--large", line->large, kLargeHelp);
    convert->add_flag("--changed", line->changedOnly,
                      "Only pictures whose .baf is missing or older than the picture; says how many were skipped");
    convert->add_option("--report", line->reportPage,
                        "Write an HTML page about the pictures that did not convert, and why");
    convert->add_option("PICTURE", line->pictures, "Pictures to convert (.bmp, .png)")->required();

    auto* check = line->check = app.add_subcommand(
        "check", "List the colours of each picture that are not in the palette, with their nearest palette colours");
    line->numeric.push_back(
        check->add_option("--limit,-l", line->limit,
                          "Colours listed at most per picture; the rest are summed up in one line")
            ->transform(WholeNumber(0, 1 << 24)));
    check->add_flag("--map", line->withMaps,
                    "Beside each picture with wrong colours, write PICTURE.map.bmp: its wrong pixels magenta, the "
                    "rest grey");
    check->add_flag("--large", line->large, kLargeHelp);
    check->add_option("--report", line->reportPage,
                      "Write an HTML page showing every picture's wrong pixels, colours and likely cause");
    check->add_option("PICTURE", line->checked, "Pictures to check (.bmp, .png)")->required();

    auto* fix = line->fix = app.add_subcommand(
        "fix", "Write a copy of each picture in which each colour outside the palette is its nearest palette colour");
    // No two colours are farther apart than 441.7.
    line->numeric.push_back(
        fix->add_option("--max-distance,-d", line->maxDistance,
                        "Replace no colour farther than this from every palette colour, in red, green and blue "
                        "(default 24)")
            ->transform(Number(0, 442, "0 to 442")));
    line->singleOutputs.emplace_back(
        fix->add_option("--output,-o", line->fixedOut,
                        "The 8-bit bitmap to write, for one picture (default: PICTURE followed by .fixed.bmp)"),
        &line->fixed);
    fix->add_flag("--large", line->large, kLargeHelp);
    fix->add_option("PICTURE", line->fixed, "Pictures to repair (.bmp, .png)")->required();

    auto* render = line->render =
        app.add_subcommand("render", "Turn each .baf back into an 8-bit bitmap of the Babyz colours");
    line->numeric.push_back(render->add_option("--width,-w", line->width, "Pixels per row")
                                ->required()
                                ->transform(WholeNumber(1, std::numeric_limits<int>::max())));
    line->singleOutputs.emplace_back(
        render->add_option("--output,-o", line->out,
                           "The bitmap to write, for one .baf (default: BAF followed by .bmp)"),
        &line->bafs);
    render->add_option("BAF", line->bafs, ".baf files")->required();

    std::vector<std::string> formatNames;
    std::string formatList;
    for (const auto& info : tintwell::PaletteFormats()) {
        const std::string name = info.name;
        formatNames.push_back(name);
        formatList += "\n  " + name + std::string(6 - name.size(), ' ') + info.what + " (babyz." + info.extension + ")";
    }
    auto* palette = line->palette = app.add_subcommand(
        "palette", "Write the 256 Babyz colours in slot order as a palette file for paint programs");
    palette->add_option("FORMAT", line->paletteFormat, "gpl, jasc, riff, act, aco, bmp or png")
        ->required()
        ->check(CLI::IsMember(formatNames, CLI::ignore_case));
    palette->add_option("OUT", line->paletteOut,
                        "The file to write (default: babyz.<extension> here; - for standard output)");
    palette->footer("Formats:" + formatList +
                    "\nThe palette holds fifteen colours more than once (black in six slots): a pixel of such a "
                    "colour\nconverts to its lowest slot, so the higher slots of a repeat never appear in a .baf. "
                    "Their names\nsay so: \"Slot 50 (repeats slot 0)\".\nMore, with examples: man tintwell-cli");

    auto* watch = line->watch = app.add_subcommand(
        "watch", "Convert the pictures in each folder whose .baf is missing or older, then each picture saved there "
                 "once it is complete, until Ctrl-C");
    line->numeric.push_back(
        watch->add_option("--jobs,-j", line->watchJobs, "Pictures converted at a time (default: the number of cores)")
            ->transform(WholeNumber(1, 1024)));
    watch->add_flag("--large", line->large, kLargeHelp);
    watch->add_option("FOLDER", line->watched, "Folders to watch (not the folders inside them)")->required();
    return line;
}

// CLI11 takes "-1" after an option for an option of its own: a number that
// starts with "-" is joined to the option before it ("--limit=-1"), so that it
// is told as out of range for that option.
std::vector<std::string> WithNegativeNumbersJoined(const CommandLine& line, const std::vector<std::string>& arguments) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--") {
            joined.insert(joined.end(), arguments.begin() + static_cast<std::ptrdiff_t>(i), arguments.end());
            break;
        }
        const bool takesNumber = std::any_of(line.numeric.begin(), line.numeric.end(),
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

// What a usage error prints, every argument in it escaped.
int UsageError(const std::string& message) {
    using namespace tintwell::cli;
    WriteLine(Stream::Error, ShownPath(message));
    WriteLine(Stream::Error, "Run with --help for more information.");
    return kUsageError;
}

// Runs the command that was parsed; returns the process's exit status.
int RunCommand(const CommandLine& line) {
    using namespace tintwell;
    if (line.convert->parsed())
        return cli::ConvertPictures(line.pictures, line.jobs, line.quiet, line.large, line.changedOnly,
                                    line.reportPage);
    if (line.check->parsed())
        return cli::CheckPictures(line.checked, line.limit, line.withMaps, line.large, line.reportPage);
    if (line.fix->parsed()) return cli::FixPictures(line.fixed, line.fixedOut, line.maxDistance, line.large);
    if (line.render->parsed()) return cli::RenderBafs(line.width, line.bafs, line.out);
    if (line.palette->parsed()) {
        const auto format = *PaletteFormatNamed(line.paletteFormat);
        return cli::WritePalette(format, line.paletteOut.empty() ? DefaultPaletteFileName(format) : line.paletteOut);
    }
    if (line.watch->parsed()) return cli::WatchFolders(line.watched, line.watchJobs, line.large);
    return 0;
}

// Parses the arguments and runs the command; returns the exit status.
int Run(CommandLine& line, const std::vector<std::string>& given) {
    using namespace tintwell::cli;
    const std::vector<std::string> arguments = WithNegativeNumbersJoined(line, given);
    try {
        // CLI11 takes a list of arguments last first.
        line.app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::ParseError& e) {
        // Help and version are "errors" that end well.
        if (e.get_exit_code() == 0) return line.app.exit(e);
        // CLI11 would only say that a picture is missing, or not expected.
        const std::string dashed = DashedName(line.app, arguments);
        if (!dashed.empty()) {
            WriteLine(Stream::Error,
                      ShownPath(dashed) + ": to name a picture that starts with \"-\", put \"--\" before it");
            return kUsageError;
        }
        // CLI11 would only say that "a subcommand" is required.
        if (arguments.empty())
            return UsageError("A command is required: convert, check, fix, render, palette or watch");
        const auto& first = arguments[0];
        const auto isCommand = [&first](const CLI::App* command) { return command->check_name(first); };
        const CLI::App* commands[] = {line.convert, line.check, line.fix, line.render, line.palette, line.watch};
        if (first.rfind('-', 0) != 0 && std::none_of(std::begin(commands), std::end(commands), isCommand))
            return UsageError(first +
                              ": unknown command; the commands are convert, check, fix, render, palette and watch");
        return UsageError(e.what());
    }
    // "*.bmp" typed in cmd or PowerShell arrives as it is.
    std::vector<std::string> unmatched;
    for (auto* inputs : {&line.pictures, &line.checked, &line.fixed, &line.bafs})
        *inputs = ExpandWildcards(*inputs, unmatched);
    for (const std::string& pattern : unmatched)
        WriteLine(Stream::Error, ShownPath(pattern) + ": No file matches this name");

    for (const auto& [option, inputs] : line.singleOutputs)
        if (option->count() > 0 && inputs->size() > 1)
            return UsageError("--output names one file, so it takes one input, not " +
                              std::to_string(inputs->size()) + "; without it each is written beside its input");

    CatchInterrupts();
    tintwell::files::os::ReportFileSizeLimitAsWriteErrors();
    // A pattern that matched nothing may leave no input at all.
    const bool nothingLeft = (line.convert->parsed() && line.pictures.empty()) ||
                             (line.check->parsed() && line.checked.empty()) ||
                             (line.fix->parsed() && line.fixed.empty()) ||
                             (line.render->parsed() && line.bafs.empty());
    int status = nothingLeft ? 0 : RunCommand(line);
    if (!unmatched.empty()) status = std::max(status, 1);
    if (WasInterrupted()) DieOfInterrupt();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tintwell::cli;

    const std::unique_ptr<CommandLine> line = BuildCommandLine();
    PrepareStandardStreams();
    const int status = Run(*line, ArgumentsInUtf8(argc, argv));
    // A report that could not be written is a failure like any other.
    return FinishStandardStreams() ? status : std::max(status, 1);
}
