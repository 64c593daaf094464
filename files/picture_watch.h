#pragma once

// Watching folders for pictures saved into them, and telling when a saved
// picture has settled: its writer is done, and nothing more has happened to it
// for a short while, so that it is never read half-way.

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/system.h"

namespace tintwell {

namespace files::os {
class FolderEvents;
}

// Whether a file of this name is a picture to watch: its extension is one of
// `extensions` (".bmp", any letter case), and it is none of the program's own
// outputs (.baf, .unfinished-, .map.bmp, .fixed.bmp).
bool IsWatchedName(std::string_view name, std::span<const std::string> extensions);

// The pictures in `folder` (not in folders inside it) that IsWatchedName
// takes, sorted by name. Raises an IoError when the folder cannot be read.
std::vector<std::string> WatchedPicturesIn(const std::string& folder, std::span<const std::string> extensions);

// When saved files settle, apart from the system, so that it can be tested
// with a clock of its own. A file settles `quiet` after the last event for it
// once its writer has closed it (or renamed it into place); one still being
// written waits for that.
class SettleQueue {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit SettleQueue(std::chrono::milliseconds quiet) : quiet_(quiet) {}

    void Saw(const std::string& path, bool finished, TimePoint now);
    // The files settled by `now`, each once, in name order; they leave the queue.
    std::vector<std::string> TakeSettled(TimePoint now);
    // When the next file settles if nothing more happens.
    std::optional<TimePoint> NextSettling() const;
    std::size_t Size() const { return pending_.size(); }

private:
    struct Pending {
        TimePoint last;
        bool finished = false;
    };
    std::chrono::milliseconds quiet_;
    std::map<std::string, Pending> pending_;
};

// Folders watched for pictures created, rewritten or renamed into them.
// Deleted pictures are no concern of it.
class PictureWatch {
public:
    // Raises an IoError for a folder that cannot be watched.
    PictureWatch(const std::vector<std::string>& folders, std::vector<std::string> extensions,
                 std::chrono::milliseconds quiet);
    ~PictureWatch();
    PictureWatch(const PictureWatch&) = delete;
    PictureWatch& operator=(const PictureWatch&) = delete;

    // Folders on a file system that sends no events: nothing saved there is seen.
    const std::vector<std::string>& SilentFolders() const;

    // Waits up to `timeout` (less on a signal) for pictures to settle; the
    // settled ones, each version once. A picture gone by then is left out.
    std::vector<std::string> Wait(std::chrono::milliseconds timeout);

    // This version of the picture is being dealt with (converted by a look
    // at the whole folder, say): an event for it is no reason to hand it out.
    // False when it was dealt with already.
    bool Seen(const std::string& path);
    // The picture changed while it was being read: it is handed out again
    // once it settles anew.
    void TryAgain(const std::string& path);
    // True once after events were lost: every picture needs a fresh look.
    bool TakeLostEvents();

private:
    std::unique_ptr<files::os::FolderEvents> events_;
    std::vector<std::string> extensions_;
    SettleQueue queue_;
    // What each picture was like when last handed out or seen: a version is
    // handed out once. One entry per picture, however often it is saved.
    std::map<std::string, files::os::FileFacts> handedOut_;
    bool lost_ = false;
};

}  // namespace tintwell
