// tintwell-cli: converts whole folders of bitmaps, lists every wrong colour at
// once, repairs near misses, and renders a .baf back into a picture.
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/fix.h"
#include "cli/interrupt.h"
#include "cli/path_text.h"
#include "cli/system.h"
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

}  // namespace

int main(int argc, char** argv) {
    using namespace tintwell::cli;

    CLI::App app{"Converts Windows bitmaps (.bmp) and PNG pictures (.png) into Babyz .baf files, one palette slot "
                 "per pixel.\nPNG: 16-bit channels are rounded to 8 bits; alpha, transparency, gamma, significant "
                 "bits and colour profiles are ignored.",
                 "tintwell-cli"};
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

    std::vector<std::string> pictures;
    int jobs = DefaultJobs();
    bool quiet = false;
    auto* convert = app.add_subcommand(
        "convert", "Write PICTURE.baf beside each picture; a picture with a colour outside the palette gets none");
    convert->add_option("--jobs,-j", jobs, "Pictures converted at a time (default: the number of cores)")
        ->check(CLI::Range(1, 1024));
    convert->add_flag("--quiet,-q", quiet, "Print nothing but errors");
    convert->add_option("PICTURE", pictures, "Pictures to convert (.bmp, .png)")->required();

    std::vector<std::string> checked;
    std::size_t limit = 100;
    auto* check = app.add_subcommand(
        "check", "List the colours of each picture that are not in the palette, with their nearest palette colours");
    check->add_option("--limit,-l", limit, "Colours listed at most per picture; the rest are summed up in one line")
        ->check(CLI::Range(0, 1 << 24));
    bool withMaps = false;
    check->add_flag("--map", withMaps,
                    "Beside each picture with wrong colours, write PICTURE.map.bmp: its wrong pixels magenta, the "
                    "rest grey");
    check->add_option("PICTURE", checked, "Pictures to check (.bmp, .png)")->required();

    std::string fixed;
    std::string fixedOut;
    double maxDistance = kDefaultMaxDistance;
    auto* fix = app.add_subcommand(
        "fix", "Write a copy of the picture in which each colour outside the palette is its nearest palette colour");
    fix->add_option("--max-distance,-d", maxDistance,
                    "Replace no colour farther than this from every palette colour, in red, green and blue "
                    "(default 24)")
        ->check(CLI::NonNegativeNumber);
    fix->add_option("PICTURE", fixed, "The picture to repair (.bmp, .png)")->required();
    fix->add_option("OUT", fixedOut, "The 8-bit bitmap to write (default: PICTURE followed by .fixed.bmp)");

    int width = 0;
    std::string baf;
    std::string out;
    auto* render =
        app.add_subcommand("render", "Turn a .baf back into an 8-bit bitmap of the Babyz colours");
    render->add_option("--width,-w", width, "Pixels per row")->required();
    render->add_option("BAF", baf, "The .baf file")->required();
    render->add_option("OUT", out, "The bitmap to write (default: BAF followed by .bmp)");

    PrepareStandardStreams();
    const std::vector<std::string> arguments = ArgumentsInUtf8(argc, argv);
    try {
        // CLI11 takes a list of arguments last first.
        app.parse(std::vector<std::string>(arguments.rbegin(), arguments.rend()));
    } catch (const CLI::ParseError& e) {
        // CLI11 would only say that a picture is missing, or not expected.
        const std::string dashed = e.get_exit_code() != 0 ? DashedName(app, arguments) : "";
        if (!dashed.empty()) {
            WriteText(stderr, ShownPath(dashed) + ": to name a picture that starts with \"-\", put \"--\" before it\n");
            return kUsageError;
        }
        // Help and version are "errors" that end well.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }

    // "*.bmp" typed in cmd or PowerShell arrives as it is.
    std::vector<std::string> unmatched;
    pictures = ExpandWildcards(pictures, unmatched);
    checked = ExpandWildcards(checked, unmatched);
    for (const std::string& pattern : unmatched)
        WriteText(stderr, ShownPath(pattern) + ": No file matches this name\n");

    CatchInterrupts();
    tintwell::files::os::ReportFileSizeLimitAsWriteErrors();
    int status = unmatched.empty() ? 0 : 1;
    // A pattern that matched nothing may leave no picture at all.
    if (convert->parsed()) {
        if (!pictures.empty()) status = std::max(status, ConvertPictures(pictures, jobs, quiet));
    } else if (check->parsed()) {
        if (!checked.empty()) status = std::max(status, CheckPictures(checked, limit, withMaps));
    } else if (fix->parsed()) {
        status = FixPicture(fixed, fixedOut.empty() ? FixedPathFor(fixed) : fixedOut, maxDistance);
    } else if (render->parsed()) {
        status = RenderBaf(width, baf, out.empty() ? baf + ".bmp" : out);
    }
    if (WasInterrupted()) DieOfInterrupt();
    return status;
}
