// tintwell-cli: converts whole folders of bitmaps, lists every wrong colour at
// once, repairs near misses, renders a .baf back into a picture, writes the
// palette for paint programs, and watches folders to convert what is saved.
#include <algorithm>
#include <memory>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "analysis/fix_plan.h"
#include "cli/interrupt.h"
#include "cli/palette_command.h"
#include "cli/path_text.h"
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

    std::vector<std::string> pictures;
    int jobs = DefaultJobs();
    bool quiet = false;
    bool changedOnly = false;

    std::vector<std::string> checked;
    std::size_t limit = 100;
    bool withMaps = false;

    std::string fixed;
    std::string fixedOut;
    double maxDistance = tintwell::kDefaultMaxDistance;

    int width = 0;
    std::string baf;
    std::string out;

    std::string paletteFormat;
    std::string paletteOut;

    std::vector<std::string> watched;
    int watchJobs = DefaultJobs();
};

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
        "1 when any did not, 2 for a usage error.\n"
        "More, with examples: man tintwell-cli");

    auto* convert = line->convert = app.add_subcommand(
        "convert", "Write PICTURE.baf beside each picture; a picture with a colour outside the palette gets none");
    convert->add_option("--jobs,-j", line->jobs, "Pictures converted at a time (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    convert->add_flag("--quiet,-q", line->quiet, "Print nothing but errors");
    convert->add_flag("--changed", line->changedOnly,
                      "Only pictures whose .baf is missing or older than the picture; says how many were skipped");
    convert->add_option("PICTURE", line->pictures, "Pictures to convert (.bmp, .png)")->required();

    auto* check = line->check = app.add_subcommand(
        "check", "List the colours of each picture that are not in the palette, with their nearest palette colours");
    check->add_option("--limit,-l", line->limit, "Colours listed at most per picture; the rest are summed up in one line")
        ->check(CLI::Range(0, 1 << 24));
    check->add_flag("--map", line->withMaps,
                    "Beside each picture with wrong colours, write PICTURE.map.bmp: its wrong pixels magenta, the "
                    "rest grey");
    check->add_option("PICTURE", line->checked, "Pictures to check (.bmp, .png)")->required();

    auto* fix = line->fix = app.add_subcommand(
        "fix", "Write a copy of the picture in which each colour outside the palette is its nearest palette colour");
    fix->add_option("--max-distance,-d", line->maxDistance,
                    "Replace no colour farther than this from every palette colour, in red, green and blue "
                    "(default 24)")
        ->check(CLI::NonNegativeNumber);
    fix->add_option("PICTURE", line->fixed, "The picture to repair (.bmp, .png)")->required();
    fix->add_option("OUT", line->fixedOut, "The 8-bit bitmap to write (default: PICTURE followed by .fixed.bmp)");

    auto* render = line->render =
        app.add_subcommand("render", "Turn a .baf back into an 8-bit bitmap of the Babyz colours");
    render->add_option("--width,-w", line->width, "Pixels per row")->required();
    render->add_option("BAF", line->baf, "The .baf file")->required();
    render->add_option("OUT", line->out, "The bitmap to write (default: BAF followed by .bmp)");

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
    watch->add_option("--jobs,-j", line->watchJobs, "Pictures converted at a time (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    watch->add_option("FOLDER", line->watched, "Folders to watch (not the folders inside them)")->required();
    return line;
}

// Runs the command that was parsed; returns the process's exit status.
int RunCommand(const CommandLine& line) {
    using namespace tintwell;
    if (line.convert->parsed()) return cli::ConvertPictures(line.pictures, line.jobs, line.quiet, line.changedOnly);
    if (line.check->parsed()) return cli::CheckPictures(line.checked, line.limit, line.withMaps);
    if (line.fix->parsed())
        return cli::FixPicture(line.fixed, line.fixedOut.empty() ? FixedPathFor(line.fixed) : line.fixedOut,
                               line.maxDistance);
    if (line.render->parsed())
        return cli::RenderBaf(line.width, line.baf, line.out.empty() ? RenderedPathFor(line.baf) : line.out);
    if (line.palette->parsed()) {
        const auto format = *PaletteFormatNamed(line.paletteFormat);
        return cli::WritePalette(format, line.paletteOut.empty() ? DefaultPaletteFileName(format) : line.paletteOut);
    }
    if (line.watch->parsed()) return cli::WatchFolders(line.watched, line.watchJobs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tintwell::cli;

    const std::unique_ptr<CommandLine> line = BuildCommandLine();
    PrepareStandardStreams();
    const std::vector<std::string> arguments = ArgumentsInUtf8(argc, argv);
    try {
        // CLI11 takes a list of arguments last first.
        line->app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::ParseError& e) {
        // CLI11 would only say that a picture is missing, or not expected.
        const std::string dashed = e.get_exit_code() != 0 ? DashedName(line->app, arguments) : "";
        if (!dashed.empty()) {
            WriteText(stderr, ShownPath(dashed) + ": to name a picture that starts with \"-\", put \"--\" before it\n");
            return kUsageError;
        }
        // Help and version are "errors" that end well.
        return line->app.exit(e) == 0 ? 0 : kUsageError;
    }

    // "*.bmp" typed in cmd or PowerShell arrives as it is.
    std::vector<std::string> unmatched;
    line->pictures = ExpandWildcards(line->pictures, unmatched);
    line->checked = ExpandWildcards(line->checked, unmatched);
    for (const std::string& pattern : unmatched)
        WriteText(stderr, ShownPath(pattern) + ": No file matches this name\n");

    CatchInterrupts();
    tintwell::files::os::ReportFileSizeLimitAsWriteErrors();
    // A pattern that matched nothing may leave no picture at all.
    const bool nothingLeft = (line->convert->parsed() && line->pictures.empty()) ||
                             (line->check->parsed() && line->checked.empty());
    int status = nothingLeft ? 0 : RunCommand(*line);
    if (!unmatched.empty()) status = std::max(status, 1);
    if (WasInterrupted()) DieOfInterrupt();
    return status;
}
