/*
 * Turns a launch that carries only paths into one run of the convert command. IsClickedLaunch
 * tells such a launch from a typed command line; RunClicked then has PicturesMeant expand the
 * folders, builds an argument vector and hands it to the caller's runCommand. Problems met while
 * expanding are collected, printed after the conversion, and count towards the exit status even
 * when every picture found converts.
 */
#include "cli/clicked.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "cli/path_text.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "conversion/output_names.h"
#include "files/io_error.h"
#include "files/picture_watch.h"
#include "files/utf8_path.h"

namespace tintwell::cli {

namespace {

using files::PathFromUtf8;
using files::Utf8FromPath;

// The error_code overload does not throw on a failed lookup: a missing path is simply no folder,
// and PicturesMeant passes it on as a picture.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(PathFromUtf8(path), error);
}

std::string Count(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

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
    // The error is tested, not the result: create_directories returns false when the folder is
    // already there, which is no failure.
    if (std::filesystem::create_directories(folder, error); error) {
        WriteLine(Stream::Error, "No report page: " + ShownPath(Utf8FromPath(folder)) + ": " + error.message());
        return {};
    }
    return page;
}

}  // namespace

bool IsClickedLaunch(const std::vector<std::string>& arguments, std::span<const std::string> commands) {
    if (arguments.empty()) return false;
    // rfind with position 0 matches at the start only, so "a-b.bmp" passes and "-b.bmp" does not.
    if (std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return a.rfind('-', 0) == 0; }))
        return false;
    if (std::find(commands.begin(), commands.end(), arguments[0]) != commands.end()) return false;
    std::error_code error;
    return std::filesystem::exists(PathFromUtf8(arguments[0]), error);
}

// Keeps the order of the arguments and drops no duplicates: a picture given by name and again
// through its folder is listed twice. GroupsByOutput in commands.cpp then converts the two one
// after the other.
std::vector<std::string> PicturesMeant(const std::vector<std::string>& paths, std::vector<std::string>& problems) {
    std::vector<std::string> pictures;
    for (const std::string& path : paths) {
        if (!IsFolder(path)) {
            pictures.push_back(path);
            continue;
        }
        // Caught per folder, so one that cannot be read does not lose the pictures of the others.
        try {
            const auto inside = WatchedFilesIn(path, IsPictureToWatch);
            if (inside.empty()) problems.push_back(ShownPath(path) + ": No .bmp or .png picture in this folder");
            pictures.insert(pictures.end(), inside.begin(), inside.end());
        } catch (const IoError& e) {
            problems.push_back(ShownPath(path) + ": " + e.what());
        }
    }
    return pictures;
}

std::string ReportPagePath() {
    const std::string folder = OwnStateFolder();
    return folder.empty() ? std::string() : Utf8FromPath(PathFromUtf8(folder) / "report.html");
}

int RunClicked(const std::vector<std::string>& paths,
               const std::function<int(const std::vector<std::string>&)>& runCommand) {
    std::vector<std::string> problems;
    const std::vector<std::string> pictures = PicturesMeant(paths, problems);
    int status = problems.empty() ? 0 : 1;
    std::string page;
    if (!pictures.empty()) {
        WriteLine(Stream::Output, "Tintwell: converting " + Count(pictures.size(), "picture", "pictures") +
                                      " into .baf files beside them");
        page = PreparedReportPage();
        std::vector<std::string> arguments{"convert"};
        // Without a page the option is left out and the pictures are still converted.
        if (!page.empty()) arguments.insert(arguments.end(), {"--report", page});
        // Names that start with "-" stay names.
        arguments.push_back("--");
        arguments.insert(arguments.end(), pictures.begin(), pictures.end());
        // The larger status wins: a folder problem (1) outlasts a convert that returns 0, and a 2
        // from convert is kept.
        status = std::max(status, runCommand(arguments));
    }
    for (const std::string& problem : problems) WriteLine(Stream::Error, problem);

    if (status == 0) {
        WriteLine(Stream::Output, "Done: every picture converted.");
    } else if (!page.empty()) {
        WriteLine(Stream::Output, "Not every picture converted. The report page tells why: " + ShownPath(page));
        if (!OpenInBrowser(page)) WriteLine(Stream::Output, "Open it in a web browser to see it.");
    } else {
        WriteLine(Stream::Output, "Not every picture converted; the lines above tell why.");
    }
    if (ConsoleIsOwn()) {
        WriteText(Stream::Output, "Press any key to close this window.");
        // The prompt has no line end, so it is flushed before the wait.
        FlushOutput();
        WaitForKey();
        WriteLine(Stream::Output, "");
    }
    return status;
}

}  // namespace tintwell::cli
