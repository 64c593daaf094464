#pragma once

// The operating system's side of watching folders: inotify on Linux
// (folder_events_linux.cpp), ReadDirectoryChangesW on Windows
// (folder_events_windows.cpp). Only picture_watch.cpp uses it.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tintwell::files::os {

struct FolderEvent {
    enum class Kind {
        Writing,     // written to, and perhaps still open for more
        Written,     // closed after writing, renamed or linked into the folder
        FolderGone,  // the watched folder itself moved or went: no longer watched
    };
    std::string path;  // the folder as given, then the file's name; the folder alone when it went
    Kind kind;
};

class FolderEvents {
public:
    // Starts watching each folder (not those inside it). Raises an IoError
    // for a folder that cannot be watched.
    explicit FolderEvents(const std::vector<std::string>& folders);
    ~FolderEvents();
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    // Those of the folders on a file system that sends no events (some
    // network shares, virtual file systems): what changes there goes unseen.
    const std::vector<std::string>& Silent() const { return silent_; }

    // Waits up to `timeout` for events and adds them to `events`; returns
    // early on a signal. Sets `lost` when the system dropped events (too many
    // at once): every file needs a fresh look.
    void Wait(std::chrono::milliseconds timeout, std::vector<FolderEvent>& events, bool& lost);

    // Adds a FolderGone event for each watched folder whose name no longer
    // leads to it: one moved with the folder holding it sends nothing itself.
    void CheckNames(std::vector<FolderEvent>& events);
    // Watches a folder again under the name it went from; false while no
    // folder of that name can be watched.
    bool WatchAgain(const std::string& folder);

    // Whether another program may still be writing the file (holds it open
    // for writing), where the system can tell: on Windows by the sharing it
    // allows, on Linux by whether a read lease is refused. False where it
    // cannot tell (a Linux file of another user's, when not root).
    static bool MayStillBeWritten(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> state_;
    std::vector<std::string> silent_;
};

// `folder` and a name in it, joined by the system's separator unless the
// folder already ends in one.
std::string JoinPath(const std::string& folder, const std::string& name);

}  // namespace tintwell::files::os
