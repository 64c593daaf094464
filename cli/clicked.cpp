#include "cli/clicked.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "analysis/causes.h"
#include "analysis/off_palette.h"
#include "bitmap/picture_kind.h"
#include "cli/interrupt.h"
#include "cli/messages.h"
#include "cli/path_text.h"
#include "cli/picture_source.h"
#include "cli/pictures_given.h"
#include "cli/report_option.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "conversion/error_text.h"
#include "conversion/output_names.h"
#include "files/io_error.h"
#include "files/system.h"
#include "files/utf8_path.h"

namespace tintwell::cli {

namespace {

using files::PathFromUtf8;
using files::Utf8FromPath;

// The page's folder made when missing, as only this user's. Empty, with the
// reason said, when it cannot be.
std::string PreparedReportPage() {
    const std::string page = ReportPagePath();
    if (page.empty()) {
        WriteLine(Stream::Error, "No report page: this system names no folder for this user's files");
        return {};
    }
    std::error_code error;
    const auto folder = PathFromUtf8(page).parent_path();
    if (std::filesystem::create_directories(folder, error); error) {
        WriteLine(Stream::Error, "No report page: " + ShownPath(Utf8FromPath(folder)) + ": " + error.message());
        return {};
    }
    // Only this program writes there: a file that --report would not take
    // (a page of a much older version) goes; anything else stays, told, and
    // the pictures are converted all the same.
    std::string refusal = ReportPageRefusal(page);
    if (!refusal.empty() && std::filesystem::is_regular_file(PathFromUtf8(page), error)) {
        std::filesystem::remove(PathFromUtf8(page), error);
        refusal = ReportPageRefusal(page);
    }
    if (!refusal.empty()) {
        WriteLine(Stream::Error, "No report page: " + refusal);
        return {};
    }
    return page;
}

void HoldWindowUntilAKey() {
    WriteText(Stream::Output, "Press any key to close this window.");
    FlushOutput();
    WaitForKey();
    WriteLine(Stream::Output, "");
}

// Whether `path` is a file other than the one `before` was (or none was):
// an output reaches its name by a rename, so a file written anew is another.
bool WrittenSince(const std::string& path, const std::optional<files::os::FileFacts>& before) {
    const auto now = files::os::FactsOfNamed(path);
    return now && (!before || now->volume != before->volume || now->number != before->number ||
                   now->modified != before->modified || now->size != before->size);
}

// The report page of a repairing run: each picture as check's page shows it,
// with its repair beside it.
bool WriteRepairPage(const std::string& page, const std::vector<std::string>& pictures) {
    PageNotes notes(page, report::PageKind::Check, pictures);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        try {
            auto picture = OpenStreamedPicture(pictures[i]);
            CauseFinder causes(picture->Width());
            SurveyOptions options;
            options.limit = report::kSurveyedColours;
            const OffPaletteSurvey survey = SurveyOffPalette(*picture, options, ThrowIfInterrupted, &causes);
            if (survey.Clean())
                notes.Clean(i);
            else
                notes.WrongColours(i, *picture, survey, causes.Finish());
        } catch (...) {
            notes.Unreadable(i, CurrentErrorText());
        }
    }
    return notes.Finish();
}

// fix's own run on the pictures, each copy it wrote named, then the page.
int RunRepair(const std::vector<std::string>& pictures, const std::string& page,
              const std::function<int(const std::vector<std::string>&)>& runCommand, std::size_t& repaired) {
    std::vector<std::optional<files::os::FileFacts>> before;
    for (const std::string& picture : pictures) before.push_back(files::os::FactsOfNamed(FixedPathFor(picture)));
    std::vector<std::string> arguments{"fix", "--"};
    arguments.insert(arguments.end(), pictures.begin(), pictures.end());
    int status = runCommand(arguments);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (!WrittenSince(FixedPathFor(pictures[i]), before[i])) continue;
        WriteLine(Stream::Output, ShownPath(FixedPathFor(pictures[i])) + " written");
        ++repaired;
    }
    if (!page.empty() && !WriteRepairPage(page, pictures)) status = std::max(status, 1);
    return status;
}

}  // namespace

bool IsClickedLaunch(const std::vector<std::string>& arguments, std::span<const std::string> commands) {
    if (arguments.empty()) return false;
    // "/?" is Windows' way of asking for the help: an option, not a path.
    if (std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string& a) { return a.rfind('-', 0) == 0 || a == "/?"; }))
        return false;
    const std::string& first = arguments[0];
    if (std::find(commands.begin(), commands.end(), first) != commands.end()) return false;
    if (PictureKindOf(first) != PictureKind::Unknown || files::os::NameStart(first) > 0) return true;
    std::error_code error;
    return std::filesystem::exists(PathFromUtf8(first), error);
}

std::string ReportPagePath() {
    const std::string folder = OwnStateFolder();
    return folder.empty() ? std::string() : Utf8FromPath(PathFromUtf8(folder) / "report.html");
}

int RunClicked(std::vector<std::string> paths, ClickedAction action,
               const std::function<int(const std::vector<std::string>&)>& runCommand) {
    const bool repair = action == ClickedAction::Repair;
    // The others' items are now this run's; such a run ends without a word.
    if (ConsoleIsOwn() && !GatherRunsStartedTogether(paths, repair ? "repair" : "convert")) return 0;
    const PicturesGiven given = PicturesMeant(paths, true);
    const std::vector<std::string>& pictures = given.pictures;
    int status = given.problems.empty() && !pictures.empty() ? 0 : 1;
    std::string page;
    std::size_t repaired = 0;
    if (!pictures.empty()) {
        WriteLine(Stream::Output,
                  repair ? "Tintwell: repairing " + Counted(pictures.size(), "picture", "pictures") +
                               ", each copy beside it as <picture>.fixed.bmp"
                         : "Tintwell: converting " +
                               (pictures.size() == 1
                                    ? std::string("1 picture into a .baf file beside it")
                                    : std::to_string(pictures.size()) + " pictures into .baf files beside them"));
        page = PreparedReportPage();
        if (repair) {
            status = std::max(status, RunRepair(pictures, page, runCommand, repaired));
        } else {
            std::vector<std::string> arguments{"convert"};
            if (!page.empty()) arguments.insert(arguments.end(), {"--report", page});
            // Names that start with "-" stay names.
            arguments.push_back("--");
            arguments.insert(arguments.end(), pictures.begin(), pictures.end());
            status = std::max(status, runCommand(arguments));
        }
    }
    for (const std::string& problem : given.problems) WriteLine(Stream::Error, problem);
    for (const std::string& note : given.notes) WriteLine(Stream::Error, note);

    const std::string notEvery = repair ? "Not every picture could be repaired" : "Not every picture converted";
    bool showPage = false;
    if (pictures.empty() && given.problems.empty()) {
        WriteLine(Stream::Output, repair ? "Nothing repaired: no .bmp or .png picture was given."
                                         : "Nothing converted: no .bmp or .png picture was given.");
    } else if (status != 0 && !page.empty()) {
        WriteLine(Stream::Output, notEvery + ". The report page tells why: " + ShownPath(page));
        showPage = true;
    } else if (status != 0) {
        WriteLine(Stream::Output, notEvery + "; the lines above tell why.");
    } else if (!repair) {
        WriteLine(Stream::Output, "Done: every picture converted.");
    } else if (repaired == 0) {
        WriteLine(Stream::Output, "Done: every picture is in Babyz colours already; nothing written.");
    } else {
        WriteLine(Stream::Output, "Done: " + Counted(repaired, "picture", "pictures") + " repaired." +
                                      (page.empty() ? "" : " The report page shows them: " + ShownPath(page)));
        showPage = !page.empty();
    }
    if (showPage && !OpenInBrowser(page)) WriteLine(Stream::Output, "Open it in a web browser to see it.");
    if (ConsoleIsOwn()) HoldWindowUntilAKey();
    return status;
}

int ShowHowToUse() {
    // Lines within the 80 columns of a console window as it opens.
    WriteText(Stream::Output,
              "tintwell-cli turns pictures (.bmp, .png) into .baf files for the Babyz game.\n"
              "It works in a console. To use it without typing:\n"
#ifdef _WIN32
              "  - drop pictures or folders on tintwell-cli.exe in Explorer;\n"
              "  - choose them in Explorer, then Send to, \"Tintwell (convert to .baf)\";\n"
              "  - right-click them: \"Convert to .baf with Tintwell\", or\n"
              "    \"Repair colours with Tintwell\" for repaired copies.\n"
              "To see a picture before converting it, start tintwell.exe, the window program.\n"
              "In a console (cmd or PowerShell), tintwell-cli --help lists every command.\n");
#else
              "  - right-click pictures or folders in your file manager:\n"
              "    \"Convert to .baf with Tintwell\", or \"Repair colours with Tintwell\";\n"
              "  - or start tintwell, the window program, to see a picture first.\n"
              "In a terminal, tintwell-cli --help lists every command.\n");
#endif
    HoldWindowUntilAKey();
    return 0;
}

}  // namespace tintwell::cli
