#include "cli/watch_command.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/jobs.h"
#include "cli/messages.h"
#include "cli/path_text.h"
#include "cli/streams.h"
#include "conversion/baf_freshness.h"
#include "conversion/output_names.h"
#include "files/io_error.h"
#include "files/picture_watch.h"
#include "files/utf8_path.h"

namespace tintwell::cli {

namespace {

using namespace std::chrono_literals;

// How long a saved picture must be left alone before it is read: long
// enough to take in a save's several writes at once, short enough to feel
// immediate.
constexpr auto kQuiet = 100ms;
// How long a wait for events lasts at most, so that Ctrl-C is noticed soon
// on systems where it does not cut the wait short.
constexpr auto kLongestWait = 250ms;

// Converts `paths` as convert does, saying "converted" for each; those that
// changed while they were read are handed back to the watch, unprinted.
void ConvertNow(const std::vector<std::string>& paths, int jobs, bool allowLarge, PictureWatch& watch) {
    if (paths.empty()) return;
    std::mutex mutex;
    std::vector<std::string> changed;
    BatchOptions options;
    options.jobs = jobs > 0 ? jobs : AutomaticJobs(paths);
    RunBatch(paths.size(), OneGroupEach(paths.size()), options, [&](std::size_t i) {
        bool changedWhileRead = false;
        Report report = ConvertAndReport(paths[i], true, allowLarge, &changedWhileRead);
        if (changedWhileRead) {
            std::lock_guard lock(mutex);
            changed.push_back(paths[i]);
        }
        return report;
    });
    for (const auto& path : changed) watch.TryAgain(path);
}

// What convert --changed does, over whole folders: the pictures whose .baf
// is missing or out of date are converted; every picture is noted as seen,
// so that events for the versions looked at now are not acted on again. One
// that another program still holds open for writing waits, as a saved one
// does, so that it is never read half-written.
void LookAtEveryPicture(const std::vector<std::string>& folders, int jobs, bool allowLarge, PictureWatch& watch) {
    std::vector<std::string> toConvert;
    std::size_t skipped = 0;
    for (const auto& folder : folders) {
        std::vector<std::string> pictures;
        try {
            pictures = WatchedFilesIn(folder, IsPictureToWatch);
        } catch (const IoError& e) {
            WriteLine(Stream::Error, ShownPath(folder) + ": " + ShownPath(e.Reason()));
            continue;
        }
        for (const auto& picture : pictures) {
            // After lost events, a version converted already (one with a
            // colour error has no .baf) is not converted again.
            if (watch.WaitIfStillWritten(picture) || !watch.Seen(picture)) continue;
            if (FreshnessOfBafFor(picture) == BafFreshness::UpToDate)
                ++skipped;
            else
                toConvert.push_back(picture);
        }
    }
    ConvertNow(toConvert, jobs, allowLarge, watch);
    if (skipped > 0) WriteLine(Stream::Output, SkippedLine(skipped));
}

}  // namespace

int WatchFolders(const std::vector<std::string>& given, int jobs, bool allowLarge) {
    // Each folder once, however it is named.
    std::vector<std::string> folders;
    std::set<std::filesystem::path> seen;
    for (const auto& folder : given) {
        std::error_code error;
        const auto status = std::filesystem::status(files::PathFromUtf8(folder), error);
        if (!std::filesystem::exists(status)) {
            WriteLine(Stream::Error, ShownPath(folder) + ": " + kFolderNotFoundText);
            continue;
        }
        if (!std::filesystem::is_directory(status)) {
            WriteLine(Stream::Error, ShownPath(folder) + ": " + kNotAFolderText);
            continue;
        }
        const auto canonical = std::filesystem::weakly_canonical(files::PathFromUtf8(folder), error);
        if (seen.insert(error ? files::PathFromUtf8(folder) : canonical).second) folders.push_back(folder);
    }
    if (folders.empty()) return 1;

    std::unique_ptr<PictureWatch> watch;
    try {
        watch = std::make_unique<PictureWatch>(folders, IsPictureToWatch, kQuiet);
    } catch (const IoError& e) {
        WriteLine(Stream::Error, "Cannot watch the folders: " + ShownPath(e.Reason()));
        return 1;
    }
    for (const auto& folder : watch->SilentFolders())
        WriteLine(Stream::Error, ShownPath(folder) +
                                     ": its file system sends no change events (a network share?): pictures saved "
                                     "there are not seen until the watch starts again");

    // Watching already, so that nothing saved during the first look is missed.
    LookAtEveryPicture(folders, jobs, allowLarge, *watch);
    // Stopped during the first look: it never watched.
    if (!ShouldStop())
        for (const auto& folder : folders) WriteLine(Stream::Output, ShownPath(folder) + ": watching");
    // Each line reaches a reader as it happens; output no one reads any more
    // ends the watch, as Ctrl-C does.
    while (FlushOutput() && !ShouldStop()) {
        const auto settled = watch->Wait(kLongestWait);
        // A folder that goes is waited for under its name while another is
        // still watched; with none left, nothing could ever be converted.
        const bool noneLeft = watch->WatchedFolders() == 0;
        for (const auto& folder : watch->TakeGoneFolders())
            WriteLine(Stream::Error, ShownPath(folder) + (noneLeft ? ": folder moved or deleted"
                                                                   : ": folder moved or deleted, waiting for it to "
                                                                     "come back"));
        if (noneLeft) {
            WriteLine(Stream::Error, "No folder left to watch");
            return 1;
        }
        const auto returned = watch->TakeReturnedFolders();
        if (!returned.empty()) {
            LookAtEveryPicture(returned, jobs, allowLarge, *watch);
            if (ShouldStop()) break;
            for (const auto& folder : returned) WriteLine(Stream::Output, ShownPath(folder) + ": watching");
        }
        if (watch->TakeLostEvents()) {
            std::vector<std::string> watched;
            for (const auto& folder : folders)
                if (watch->IsWatched(folder)) watched.push_back(folder);
            LookAtEveryPicture(watched, jobs, allowLarge, *watch);
        }
        ConvertNow(settled, jobs, allowLarge, *watch);
    }
    return WasInterrupted() ? 0 : 1;
}

}  // namespace tintwell::cli
