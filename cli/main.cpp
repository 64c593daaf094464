// tintwell-cli: converts whole folders of bitmaps, lists every wrong colour at
// once, repairs near misses, and renders a .baf back into a picture.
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
#include "cli/path_text.h"
#include "cli/system.h"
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

    std::vector<std::string> pictures;
    int jobs = DefaultJobs();
    bool quiet = false;

    std::vector<std::string> checked;
    std::size_t limit = 100;
    bool withMaps = false;

    std::string fixed;
    std::string fixedOut;
    double maxDistance = tintwell::kDefaultMaxDistance;

    int width = 0;
    std::string baf;
    std::string out;
};

// CLI::App can be neither copied nor moved, and its options point into the
// values: the whole is made in place.
std::unique_ptr<CommandLine> BuildCommandLine() {
    auto line = std::make_unique<CommandLine>();
    CLI::App& app = line->app;
    app.set_version_flag("--version", std::string("tintwell-cli ") + TINTWELL_VERSION);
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
    return line;
}

// Runs the command that was parsed; returns the process's exit status.
int RunCommand(const CommandLine& line) {
    using namespace tintwell;
    if (line.convert->parsed()) return cli::ConvertPictures(line.pictures, line.jobs, line.quiet);
    if (line.check->parsed()) return cli::CheckPictures(line.checked, line.limit, line.withMaps);
    if (line.fix->parsed())
        return cli::FixPicture(line.fixed, line.fixedOut.empty() ? FixedPathFor(line.fixed) : line.fixedOut,
                               line.maxDistance);
    if (line.render->parsed())
        return cli::RenderBaf(line.width, line.baf, line.out.empty() ? RenderedPathFor(line.baf) : line.out);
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
            std::fprintf(stderr, "%s: to name a picture that starts with \"-\", put \"--\" before it\n",
                         ShownPath(dashed).c_str());
            return kUsageError;
        }
        // Help and version are "errors" that end well.
        return line->app.exit(e) == 0 ? 0 : kUsageError;
    }

    CatchInterrupts();
    tintwell::files::os::ReportFileSizeLimitAsWriteErrors();
    const int status = RunCommand(*line);
    if (WasInterrupted()) DieOfInterrupt();
    return status;
}
