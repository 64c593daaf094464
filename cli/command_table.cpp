#include "cli/command_table.h"

#include <algorithm>
#include <limits>

#include "analysis/fix_plan.h"
#include "bitmap/palette_files.h"
#include "cli/commands.h"
#include "cli/help_text.h"
#include "cli/number_options.h"
#include "cli/palette_command.h"
#include "cli/report_option.h"
#include "cli/watch_command.h"

namespace tintwell::cli {

std::string Listed(const std::vector<std::string>& names, const std::string& last) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " " + last + " " : ", ";
        text += names[i];
    }
    return text;
}

namespace {

// Windows has no manual pages; its README is installed beside the program.
#ifdef _WIN32
const std::string kMoreHelp = "More, with examples: README.txt beside tintwell-cli.exe";
#else
const std::string kMoreHelp = "More, with examples: man tintwell-cli";
#endif

// A number option: its value may start with "-" (see WithNegativeNumbersJoined).
CLI::Option* AddNumber(CommandLine& line, CLI::Option* option) {
    line.numberOptions.push_back(option);
    return option;
}

// "--large", shared by every command that writes what a picture or .baf makes.
void AddLargeFlag(CLI::App& command, bool& allowLarge) {
    command.add_flag("--large", allowLarge,
                     "Write an output even when it is over 64 MiB and more than 100 times the size of its file");
}

CLI::Option* AddJobs(CommandLine& line, CLI::App& command, int& jobs) {
    return AddNumber(line,
                     command
                         .add_option("--jobs,-j", jobs,
                                     "Pictures converted at a time (default: two for each output folder, more for "
                                     "large pictures, at most the number of cores)")
                         ->transform(WholeNumber(1, 1024)));
}

// Each command's arguments live as long as its entry, which owns them
// through its run function.

struct ConvertArguments {
    std::vector<std::string> pictures;
    int jobs = 0;  // chosen for the pictures (AutomaticJobs)
    bool quiet = false;
    bool allowLarge = false;
    bool changedOnly = false;
    std::string reportPage;
};

void AddConvert(CommandLine& line) {
    auto args = std::make_shared<ConvertArguments>();
    CLI::App* command = line.app.add_subcommand(
        "convert", "Write PICTURE.baf beside each picture; a picture with a colour outside the palette gets none");
    AddJobs(line, *command, args->jobs);
    command->add_flag("--quiet,-q", args->quiet, "Print nothing but errors");
    AddLargeFlag(*command, args->allowLarge);
    command->add_flag("--changed", args->changedOnly,
                      "Only pictures whose .baf is missing or out of date; says how many were skipped");
    const CLI::Option* report =
        command->add_option("--report", args->reportPage, kConvertReportHelp)->option_text("PAGE");
    command->add_option("PICTURE", args->pictures, "Pictures to convert (.bmp, .png), or folders of them")->required();
    line.commands.push_back({command, &args->pictures, true, nullptr,
                             [args] {
                                 return ConvertPictures(args->pictures, args->jobs, args->quiet, args->allowLarge,
                                                        args->changedOnly, args->reportPage);
                             },
                             report, &args->reportPage});
}

struct CheckArguments {
    std::vector<std::string> pictures;
    std::size_t limit = 100;
    bool withMaps = false;
    bool allowLarge = false;
    std::string reportPage;
};

void AddCheck(CommandLine& line) {
    auto args = std::make_shared<CheckArguments>();
    CLI::App* command = line.app.add_subcommand(
        "check", "List the colours of each picture that are not in the palette, with their nearest palette colours");
    AddNumber(line, command
                        ->add_option("--limit,-l", args->limit,
                                     "Colours listed at most per picture; the rest are summed up in one line")
                        ->transform(WholeNumber(0, 1 << 24)));
    command->add_flag("--map", args->withMaps,
                      "Beside each picture with wrong colours, write PICTURE.map.bmp: its wrong pixels magenta, the "
                      "rest grey");
    AddLargeFlag(*command, args->allowLarge);
    const CLI::Option* report =
        command->add_option("--report", args->reportPage, kCheckReportHelp)->option_text("PAGE");
    command->add_option("PICTURE", args->pictures, "Pictures to check (.bmp, .png), or folders of them")->required();
    line.commands.push_back({command, &args->pictures, true, nullptr,
                             [args] {
                                 return CheckPictures(args->pictures, args->limit, args->withMaps, args->allowLarge,
                                                      args->reportPage);
                             },
                             report, &args->reportPage});
}

struct FixArguments {
    std::vector<std::string> pictures;
    std::string out;
    FixOptions options;
    bool allowLarge = false;
};

void AddFix(CommandLine& line) {
    auto args = std::make_shared<FixArguments>();
    CLI::App* command = line.app.add_subcommand(
        "fix",
        "Write a copy of each picture in which each colour outside the palette is a palette colour: a smoothed "
        "edge's blend the nearer of the two it lies between, a colour a profile moved the one drawn, any other "
        "its nearest");
    // No two colours are farther apart than 441.7.
    AddNumber(line, command
                        ->add_option("--max-distance,-d", args->options.maxDistance,
                                     "Replace no colour farther than this from every palette colour, in red, "
                                     "green and blue (default 24)")
                        ->transform(Number(0, 442, "0 to 442")));
    const CLI::Option* output =
        command->add_option("--output,-o", args->out,
                            "The 8-bit bitmap to write, for one picture (default: PICTURE followed by .fixed.bmp)");
    command->add_flag("--nearest", args->options.nearestOnly,
                      "Make every colour outside the palette its nearest palette colour, edges and curves alike");
    AddLargeFlag(*command, args->allowLarge);
    command->add_option("PICTURE", args->pictures, "Pictures to repair (.bmp, .png), or folders of them")->required();
    line.commands.push_back({command, &args->pictures, true, output, [args] {
                                 return FixPictures(args->pictures, args->out, args->options, args->allowLarge);
                             }});
}

struct RenderArguments {
    std::vector<std::string> bafs;
    std::string out;
    int width = 0;
};

void AddRender(CommandLine& line) {
    auto args = std::make_shared<RenderArguments>();
    CLI::App* command =
        line.app.add_subcommand("render", "Turn each .baf back into an 8-bit bitmap of the Babyz colours");
    AddNumber(line, command->add_option("--width,-w", args->width, "Pixels per row")
                        ->required()
                        ->transform(WholeNumber(1, std::numeric_limits<int>::max())));
    const CLI::Option* output = command->add_option(
        "--output,-o", args->out, "The bitmap to write, for one .baf (default: BAF followed by .bmp)");
    command->add_option("BAF", args->bafs, ".baf files")->required();
    line.commands.push_back(
        {command, &args->bafs, false, output, [args] { return RenderBafs(args->width, args->bafs, args->out); }});
}

struct PaletteArguments {
    std::string format;
    std::string out;
    bool force = false;
};

void AddPalette(CommandLine& line) {
    auto args = std::make_shared<PaletteArguments>();
    std::vector<std::string> formatNames;
    std::string formatList;
    std::size_t longest = 0;
    for (const auto& info : PaletteFormats()) longest = std::max(longest, std::string(info.name).size());
    for (const auto& info : PaletteFormats()) {
        const std::string name = info.name;
        formatNames.push_back(name);
        // A format written in several files shows its first and last.
        const std::string defaultName = DefaultPaletteFileName(info.format);
        const int count = PaletteFileCount(info.format);
        const std::string files = count < 2 ? defaultName
                                            : PalettePartPath(info.format, defaultName, 0) + " to " +
                                                  PalettePartPath(info.format, defaultName, count - 1);
        formatList += "\n  " + name + std::string(longest + 2 - name.size(), ' ') + info.what + " (" + files + ")";
    }
    CLI::App* command = line.app.add_subcommand(
        "palette", "Write the 256 Babyz colours in slot order as a palette file for paint programs");
    const std::string formats = Listed(formatNames, "or");
    command->add_option("FORMAT", args->format, formats)
        ->required()
        ->check(CLI::Validator(
            [formats](const std::string& text) -> std::string {
                return PaletteFormatNamed(text) ? "" : text + " is not a palette format (" + formats + ")";
            },
            "", ""));
    command->add_option("OUT", args->out,
                        "The file to write (default: the format's name below, here; - for standard output)");
    command->add_flag("--force", args->force,
                      "Replace an existing file of that name even when it is not this palette file");
    command->footer("Formats:" + formatList +
                    "\nThe palette holds fifteen colours more than once (black in six slots): a pixel of such a "
                    "colour converts to its lowest slot, so the higher slots of a repeat never appear in a .baf. "
                    "Their names say so: \"Slot 50 (repeats slot 0)\".\n" +
                    kMoreHelp);
    line.commands.push_back(
        {command, nullptr, false, nullptr, [args] {
             const PaletteFormat format = *PaletteFormatNamed(args->format);
             return WritePalette(format, args->out.empty() ? DefaultPaletteFileName(format) : args->out, args->force);
         }});
}

struct WatchArguments {
    std::vector<std::string> folders;
    int jobs = 0;  // chosen for the pictures (AutomaticJobs)
    bool allowLarge = false;
};

void AddWatch(CommandLine& line) {
    auto args = std::make_shared<WatchArguments>();
    CLI::App* command = line.app.add_subcommand(
        "watch",
        "Convert the pictures in each folder whose .baf is missing or older, then each picture saved there "
        "once it is complete, until Ctrl-C");
    AddJobs(line, *command, args->jobs);
    AddLargeFlag(*command, args->allowLarge);
    command->add_option("FOLDER", args->folders, "Folders to watch (not the folders inside them)")->required();
    line.commands.push_back({command, nullptr, false, nullptr,
                             [args] { return WatchFolders(args->folders, args->jobs, args->allowLarge); }});
}

}  // namespace

CommandLine::CommandLine()
    : app("Converts Windows bitmaps (.bmp) and PNG pictures (.png) into Babyz .baf files, one palette slot "
          "per pixel.\nPNG: 16-bit channels are rounded to 8 bits; alpha, transparency, gamma, significant "
          "bits and colour profiles are ignored.",
          "tintwell-cli") {}

const Command* CommandLine::Chosen() const {
    for (const Command& command : commands)
        if (command.parser != &app && command.parser->parsed()) return &command;
    for (const Command& command : commands)
        if (command.parser == &app) return &command;
    return nullptr;
}

std::vector<std::string> CommandLine::Names() const {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    return names;
}

std::unique_ptr<CommandLine> BuildCommandLine() {
    auto line = std::make_unique<CommandLine>();
    CLI::App& app = line->app;
    app.set_version_flag("--version", std::string("tintwell-cli ") + TINTWELL_VERSION);
    // Options start with "-" everywhere: on Windows "/pics/cot.bmp" is a
    // path, and "/quiet" a file's name. Set first, for the commands to take over.
    app.allow_windows_style_options(false);
    // Taken over by the commands, as the footer is.
    app.formatter(std::make_shared<WrappingFormatter>());
    app.require_subcommand(1);
    // Taken before parsing (see main.cpp); here for the help.
    app.add_option("--repair",
                   "Repair as fix does: PICTURE.fixed.bmp beside each picture with wrong colours (a folder: "
                   "the pictures in it), then the report page; what the menus' \"Repair colours\" runs")
        ->option_text("PATH...");
    // Set before the subcommands, which take it over.
    app.footer(
        "Exit status: 0 when every picture converted (or was clean, or the bitmap was written), "
        "1 when any did not, or the output could not be written, 2 for a usage error.\n" +
        kMoreHelp);
    AddConvert(*line);
    AddCheck(*line);
    AddFix(*line);
    AddRender(*line);
    AddPalette(*line);
    AddWatch(*line);
    return line;
}

}  // namespace tintwell::cli
