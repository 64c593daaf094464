// Watching folders through Linux's inotify.
#include <poll.h>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "files/folder_events.h"
#include "files/io_error.h"

namespace tintwell::files::os {

namespace {

// File systems whose changes inotify does not see: those made elsewhere
// (network file systems, FUSE, whose changes need not pass through this
// kernel) and the kernel's own virtual ones.
bool SendsNoEvents(long type) {
    switch (static_cast<unsigned long>(type)) {
        case 0x6969:      // NFS
        case 0x517B:      // SMB
        case 0xFF534D42:  // CIFS
        case 0xFE534D42:  // SMB2
        case 0x65735546:  // FUSE
        case 0x01021997:  // 9P
        case 0x00C36400:  // Ceph
        case 0x5346414F:  // AFS
        case 0x73757245:  // Coda
        case 0x564C:      // NCP
        case 0x9FA0:      // proc
        case 0x62656572:  // sysfs
            return true;
        default: return false;
    }
}

}  // namespace

struct FolderEvents::State {
    int fd = -1;
    std::map<int, std::string> folderOf;  // watch descriptor: folder as given
};

FolderEvents::FolderEvents(const std::vector<std::string>& folders) : state_(std::make_unique<State>()) {
    state_->fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (state_->fd < 0) throw IoErrorFromSystem(errno);
    for (const std::string& folder : folders) {
        // Closed after writing, or renamed in, it is complete; written to, it
        // may still be open. A deleted picture is no concern of ours.
        const int watch = ::inotify_add_watch(state_->fd, folder.c_str(),
                                              IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_ONLYDIR | IN_EXCL_UNLINK);
        if (watch < 0) {
            const int error = errno;
            ::close(state_->fd);
            throw IoErrorFromSystem(error);
        }
        state_->folderOf.emplace(watch, folder);
        struct statfs facts {};
        if (::statfs(folder.c_str(), &facts) == 0 && SendsNoEvents(static_cast<long>(facts.f_type)))
            silent_.push_back(folder);
    }
}

FolderEvents::~FolderEvents() { ::close(state_->fd); }

void FolderEvents::Wait(std::chrono::milliseconds timeout, std::vector<FolderEvent>& events, bool& lost) {
    pollfd ready{state_->fd, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(timeout.count())) <= 0) return;  // nothing, or a signal
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(state_->fd, buffer, sizeof buffer);
        if (got <= 0) return;  // EAGAIN: all read
        for (ssize_t at = 0; at < got;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char* name = buffer + at + sizeof event;
            at += static_cast<ssize_t>(sizeof event + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                lost = true;
                continue;
            }
            if (event.mask & IN_IGNORED) {
                lost = true;  // the folder went away
                continue;
            }
            if (event.len == 0 || (event.mask & IN_ISDIR)) continue;
            const auto folder = state_->folderOf.find(event.wd);
            if (folder == state_->folderOf.end()) continue;
            const bool done = (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0;
            events.push_back({JoinPath(folder->second, name), done ? FolderEvent::Kind::Written : FolderEvent::Kind::Writing});
        }
    }
}

bool FolderEvents::MayStillBeWritten(const std::string&) { return false; }

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + '/' + name;
}

}  // namespace tintwell::files::os
