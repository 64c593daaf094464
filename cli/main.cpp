// tintwell-cli: converts whole folders of bitmaps, lists every wrong colour at
// once, repairs near misses, and renders a .baf back into a picture.
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/fix.h"
#include "cli/interrupt.h"
#include "cli/system.h"
#include "files/system.h"

namespace {

constexpr int kUsageError = 2;

int DefaultJobs() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

}  // namespace

int main(int argc, char** argv) {
    using namespace tintwell::cli;

    CLI::App app{"Converts Windows bitmaps (.bmp) and PNG pictures (.png) into Babyz .baf files, one palette slot "
                 "per pixel.\nPNG: 16-bit channels are rounded to 8 bits; alpha, transparency, gamma, significant "
                 "bits and colour profiles are ignored.",
                 "tintwell-cli"};
    app.set_version_flag("--version", std::string("tintwell-cli ") + TINTWELL_VERSION);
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
    auto* check = app.add_subcommand(
        "check", "List every colour of each picture that is not in the palette, with its nearest palette colour");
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
    // CLI11 takes a list of arguments last first.
    std::vector<std::string> arguments = ArgumentsInUtf8(argc, argv);
    std::reverse(arguments.begin(), arguments.end());
    try {
        app.parse(arguments);
    } catch (const CLI::ParseError& e) {
        // Help and version are "errors" that end well.
        return app.exit(e) == 0 ? 0 : kUsageError;
    }

    CatchInterrupts();
    tintwell::files::os::ReportFileSizeLimitAsWriteErrors();
    int status = 0;
    if (convert->parsed())
        status = ConvertPictures(pictures, jobs, quiet);
    else if (check->parsed())
        status = CheckPictures(checked, withMaps);
    else if (fix->parsed())
        status = FixPicture(fixed, fixedOut.empty() ? FixedPathFor(fixed) : fixedOut, maxDistance);
    else if (render->parsed())
        status = RenderBaf(width, baf, out.empty() ? baf + ".bmp" : out);
    if (WasInterrupted()) DieOfInterrupt();
    return status;
}
