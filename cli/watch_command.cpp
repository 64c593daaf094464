#include "cli/watch_command.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>

#include "cli/batch.h"
#include "cli/commands.h"
#include "cli/interrupt.h"
#include "cli/path_text.h"
#include "conversion/baf_freshness.h"
#include "files/io_error.h"
#include "files/picture_watch.h"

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

std::filesystem::path PathOf(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// What convert takes; a build that cannot read PNG says so for each, as convert does.
std::vector<std::string> Extensions() { return {".bmp", ".png"}; }

// Converts `paths` as convert does, saying "converted" for each; those that
// changed while they were read are handed back to the watch, unprinted.
void ConvertNow(const std::vector<std::string>& paths, int jobs, PictureWatch& watch) {
    if (paths.empty()) return;
    std::mutex mutex;
    std::vector<std::string> changed;
    BatchOptions options;
    options.jobs = jobs;
    std::vector<std::vector<std::size_t>> groups(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) groups[i] = {i};
    RunBatch(paths.size(), groups, options, [&](std::size_t i) {
        bool changedWhileRead = false;
        Report report = ConvertOnePicture(paths[i], true, &changedWhileRead);
        if (changedWhileRead) {
            std::lock_guard lock(mutex);
            changed.push_back(paths[i]);
        }
        return report;
    });
    std::fflush(stdout);
    for (const auto& path : changed) watch.TryAgain(path);
}

// What convert --changed does, over whole folders: the pictures whose .baf
// is missing or out of date are converted; every picture is noted as seen,
// so that events for the versions looked at now are not acted on again.
void LookAtEveryPicture(const std::vector<std::string>& folders, int jobs, PictureWatch& watch) {
    std::vector<std::string> toConvert;
    std::size_t skipped = 0;
    for (const auto& folder : folders) {
        std::vector<std::string> pictures;
        try {
            pictures = WatchedPicturesIn(folder, Extensions());
        } catch (const IoError& e) {
            std::fprintf(stderr, "%s: %s\n", ShownPath(folder).c_str(), e.what());
            continue;
        }
        for (const auto& picture : pictures) {
            // After lost events, a version converted already (one with a
            // colour error has no .baf) is not converted again.
            if (!watch.Seen(picture)) continue;
            if (BafIsUpToDate(picture))
                ++skipped;
            else
                toConvert.push_back(picture);
        }
    }
    ConvertNow(toConvert, jobs, watch);
    if (skipped > 0) std::printf("%s\n", SkippedLine(skipped).c_str());
    std::fflush(stdout);
}

}  // namespace

int WatchFolders(const std::vector<std::string>& given, int jobs) {
    // Each folder once, however it is named.
    std::vector<std::string> folders;
    std::set<std::filesystem::path> seen;
    for (const auto& folder : given) {
        std::error_code error;
        const auto status = std::filesystem::status(PathOf(folder), error);
        if (!std::filesystem::exists(status)) {
            std::fprintf(stderr, "%s: Folder not found\n", ShownPath(folder).c_str());
            continue;
        }
        if (!std::filesystem::is_directory(status)) {
            std::fprintf(stderr, "%s: Not a folder\n", ShownPath(folder).c_str());
            continue;
        }
        const auto canonical = std::filesystem::weakly_canonical(PathOf(folder), error);
        if (seen.insert(error ? PathOf(folder) : canonical).second) folders.push_back(folder);
    }
    if (folders.empty()) return 1;

    std::unique_ptr<PictureWatch> watch;
    try {
        watch = std::make_unique<PictureWatch>(folders, Extensions(), kQuiet);
    } catch (const IoError& e) {
        std::fprintf(stderr, "Cannot watch the folders: %s\n", e.what());
        return 1;
    }
    for (const auto& folder : watch->SilentFolders())
        std::fprintf(stderr,
                     "%s: its file system sends no change events (a network share?): pictures saved there are not "
                     "seen until the watch starts again\n",
                     ShownPath(folder).c_str());

    // Watching already, so that nothing saved during the first look is missed.
    LookAtEveryPicture(folders, jobs, *watch);
    for (const auto& folder : folders) std::printf("%s: watching\n", ShownPath(folder).c_str());
    std::fflush(stdout);

    while (!WasInterrupted()) {
        const auto settled = watch->Wait(kLongestWait);
        if (watch->TakeLostEvents()) LookAtEveryPicture(folders, jobs, *watch);
        ConvertNow(settled, jobs, *watch);
    }
    return 0;
}

}  // namespace tintwell::cli
