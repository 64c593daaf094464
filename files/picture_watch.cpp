#include "files/picture_watch.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/folder_events.h"
#include "files/io_error.h"
#include "files/utf8_path.h"

namespace tintwell {

namespace {

using namespace std::chrono_literals;

// How often the names of the watched folders are looked at: often enough that
// a folder back is watched soon, seldom enough to cost nothing.
constexpr auto kFolderLook = 1s;

}  // namespace

std::vector<std::string> WatchedFilesIn(const std::string& folder, const WatchedName& watched, std::size_t* folders) {
    std::vector<std::string> pictures;
    if (folders) *folders = 0;
    std::error_code error;
    std::filesystem::directory_iterator entries(files::PathFromUtf8(folder), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = files::Utf8FromPath(entries->path().filename());
        const bool taken = watched(name);
        if (!taken && !folders) continue;
        std::error_code typeError;
        const bool folderInside = entries->is_directory(typeError);
        if (folders && folderInside) ++*folders;
        if (taken && !folderInside) pictures.push_back(files::os::JoinPath(folder, name));
    }
    if (error) throw IoErrorFromSystem(error.value());
    std::sort(pictures.begin(), pictures.end());
    return pictures;
}

void SettleQueue::Saw(const std::string& path, bool finished, TimePoint now) {
    Pending& pending = pending_[path];
    pending.last = now;
    // Written to again after a close: the writer is back, and must close again.
    pending.finished = finished;
}

std::vector<std::string> SettleQueue::TakeSettled(TimePoint now) {
    std::vector<std::string> settled;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->second.finished && now - it->second.last >= quiet_) {
            settled.push_back(it->first);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    return settled;
}

std::optional<SettleQueue::TimePoint> SettleQueue::NextSettling() const {
    std::optional<TimePoint> next;
    for (const auto& [path, pending] : pending_)
        if (pending.finished && (!next || pending.last + quiet_ < *next)) next = pending.last + quiet_;
    return next;
}

PictureWatch::PictureWatch(const std::vector<std::string>& folders, WatchedName watched,
                           std::chrono::milliseconds quiet)
    : events_(std::make_unique<files::os::FolderEvents>(folders)),
      watched_(std::move(watched)),
      queue_(quiet),
      folders_(folders.size()),
      lastLook_(std::chrono::steady_clock::now()) {}

PictureWatch::~PictureWatch() = default;

const std::vector<std::string>& PictureWatch::SilentFolders() const { return events_->Silent(); }

std::vector<std::string> PictureWatch::Wait(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    auto wait = timeout;
    if (const auto next = queue_.NextSettling()) {
        const auto untilNext = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
        wait = std::clamp(untilNext, std::chrono::milliseconds(0), timeout);
    }
    std::vector<files::os::FolderEvent> events;
    events_->Wait(wait, events, lost_);
    const auto now = Clock::now();
    if (now - lastLook_ >= kFolderLook) {
        lastLook_ = now;
        events_->CheckNames(events);
        WatchReturnedFolders();
    }
    for (const auto& event : events) {
        if (event.kind == files::os::FolderEvent::Kind::FolderGone) {
            if (away_.insert(event.path).second) gone_.push_back(event.path);
            continue;
        }
        const std::string_view name = std::string_view(event.path).substr(files::os::NameStart(event.path));
        if (watched_(name)) queue_.Saw(event.path, event.kind == files::os::FolderEvent::Kind::Written, now);
    }

    std::vector<std::string> ready;
    for (std::string& path : queue_.TakeSettled(now)) {
        const auto facts = files::os::FactsOfNamed(path);
        if (!facts) {
            handedOut_.erase(path);  // deleted or renamed away: its .baf stays as it is
            continue;
        }
        if (files::os::FolderEvents::MayStillBeWritten(path)) {
            queue_.Saw(path, true, now);
            continue;
        }
        const auto [entry, added] = handedOut_.try_emplace(path, *facts);
        if (!added) {
            if (entry->second.SameVersionAs(*facts)) continue;  // this version was dealt with already
            entry->second = *facts;
        }
        ready.push_back(std::move(path));
    }
    return ready;
}

bool PictureWatch::Seen(const std::string& path) {
    const auto facts = files::os::FactsOfNamed(path);
    if (!facts) return true;  // gone: whoever looks says so
    const auto [entry, added] = handedOut_.try_emplace(path, *facts);
    if (added) return true;
    if (entry->second.SameVersionAs(*facts)) return false;
    entry->second = *facts;
    return true;
}

void PictureWatch::TryAgain(const std::string& path) {
    handedOut_.erase(path);
    queue_.Saw(path, true, std::chrono::steady_clock::now());
}

bool PictureWatch::TakeLostEvents() { return std::exchange(lost_, false); }

bool PictureWatch::WaitIfStillWritten(const std::string& path) {
    if (!files::os::FolderEvents::MayStillBeWritten(path)) return false;
    TryAgain(path);
    return true;
}

void PictureWatch::WatchReturnedFolders() {
    for (auto it = away_.begin(); it != away_.end();) {
        std::error_code error;
        if (std::filesystem::is_directory(files::PathFromUtf8(*it), error) && events_->WatchAgain(*it)) {
            returned_.push_back(*it);
            it = away_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> PictureWatch::TakeGoneFolders() { return std::exchange(gone_, {}); }
std::vector<std::string> PictureWatch::TakeReturnedFolders() { return std::exchange(returned_, {}); }

}  // namespace tintwell
