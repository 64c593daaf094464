#include "files/picture_watch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "files/folder_events.h"
#include "files/io_error.h"
#include "files/utf8_path.h"

namespace tintwell {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail) {
    return text.size() >= tail.size() &&
           std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

bool SameVersion(const files::os::FileFacts& a, const files::os::FileFacts& b) {
    return a.SameFileAs(b) && a.size == b.size && a.modified == b.modified;
}


}  // namespace

bool IsWatchedName(std::string_view name, std::span<const std::string> extensions) {
    // Written beside pictures by this program: never pictures to convert.
    if (name.find(".unfinished-") != std::string_view::npos) return false;
    for (const std::string_view own : {".map.bmp", ".fixed.bmp"})
        if (EndsWithIgnoringCase(name, own)) return false;
    return std::any_of(extensions.begin(), extensions.end(),
                       [name](const std::string& extension) { return EndsWithIgnoringCase(name, extension); });
}

std::vector<std::string> WatchedPicturesIn(const std::string& folder, std::span<const std::string> extensions) {
    std::vector<std::string> pictures;
    std::error_code error;
    std::filesystem::directory_iterator entries(files::PathFromUtf8(folder), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::string name = files::Utf8FromPath(entries->path().filename());
        std::error_code typeError;
        if (IsWatchedName(name, extensions) && !entries->is_directory(typeError))
            pictures.push_back(files::os::JoinPath(folder, name));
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

PictureWatch::PictureWatch(const std::vector<std::string>& folders, std::vector<std::string> extensions,
                           std::chrono::milliseconds quiet)
    : events_(std::make_unique<files::os::FolderEvents>(folders)), extensions_(std::move(extensions)),
      queue_(quiet) {}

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
    for (const auto& event : events) {
        const std::string_view name = std::string_view(event.path).substr(files::os::NameStart(event.path));
        if (IsWatchedName(name, extensions_))
            queue_.Saw(event.path, event.kind == files::os::FolderEvent::Kind::Written, now);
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
            if (SameVersion(entry->second, *facts)) continue;  // this version was dealt with already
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
    if (SameVersion(entry->second, *facts)) return false;
    entry->second = *facts;
    return true;
}

void PictureWatch::TryAgain(const std::string& path) {
    handedOut_.erase(path);
    queue_.Saw(path, true, std::chrono::steady_clock::now());
}

bool PictureWatch::TakeLostEvents() { return std::exchange(lost_, false); }

}  // namespace tintwell
