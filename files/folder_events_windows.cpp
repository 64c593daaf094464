// Watching folders through Windows' ReadDirectoryChangesW, one overlapped
// read per folder.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "files/folder_events.h"
#include "files/io_error.h"
#include "files/utf16.h"

namespace tintwell::files::os {

namespace {

constexpr DWORD kBufferBytes = 64 * 1024;  // the most a network share takes
constexpr DWORD kChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

struct Folder {
    std::string path;
    HANDLE handle = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped{};
    std::unique_ptr<DWORD[]> buffer{new DWORD[kBufferBytes / sizeof(DWORD)]};
    bool reading = false;

    // Asks for the next changes; false when the file system sends none.
    bool StartRead() {
        ::ResetEvent(overlapped.hEvent);
        reading = ::ReadDirectoryChangesW(handle, buffer.get(), kBufferBytes, FALSE, kChanges, nullptr, &overlapped,
                                          nullptr) != 0;
        return reading;
    }
};

}  // namespace

struct FolderEvents::State {
    std::vector<std::unique_ptr<Folder>> folders;

    ~State() {
        for (const auto& folder : folders) {
            if (folder->reading) {
                ::CancelIoEx(folder->handle, &folder->overlapped);
                DWORD ignored = 0;
                ::GetOverlappedResult(folder->handle, &folder->overlapped, &ignored, TRUE);
            }
            if (folder->handle != INVALID_HANDLE_VALUE) ::CloseHandle(folder->handle);
            if (folder->overlapped.hEvent) ::CloseHandle(folder->overlapped.hEvent);
        }
    }
};

FolderEvents::FolderEvents(const std::vector<std::string>& paths) : state_(std::make_unique<State>()) {
    for (const std::string& path : paths) {
        const std::wstring wide = NameForSystem(path);
        auto folder = std::make_unique<Folder>();
        folder->path = path;
        folder->overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (!folder->overlapped.hEvent) throw IoErrorFromSystem(static_cast<int>(::GetLastError()));
        folder->handle = ::CreateFileW(wide.c_str(), FILE_LIST_DIRECTORY,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                       FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
        if (folder->handle == INVALID_HANDLE_VALUE) {
            const DWORD error = ::GetLastError();
            ::CloseHandle(folder->overlapped.hEvent);
            throw IoErrorFromSystem(static_cast<int>(error));
        }
        Folder& added = *folder;
        state_->folders.push_back(std::move(folder));
        // Some network shares refuse to report changes at all.
        if (!added.StartRead()) silent_.push_back(path);
    }
}

FolderEvents::~FolderEvents() = default;

void FolderEvents::Wait(std::chrono::milliseconds timeout, std::vector<FolderEvent>& events, bool& lost) {
    std::vector<HANDLE> waits;
    for (const auto& folder : state_->folders)
        if (folder->reading && waits.size() < MAXIMUM_WAIT_OBJECTS) waits.push_back(folder->overlapped.hEvent);
    if (waits.empty()) {
        ::Sleep(static_cast<DWORD>(timeout.count()));
        return;
    }
    if (::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE,
                                 static_cast<DWORD>(timeout.count())) == WAIT_TIMEOUT)
        return;
    // Every folder that has something, not only the one that woke us.
    for (const auto& folder : state_->folders) {
        if (!folder->reading) continue;
        DWORD got = 0;
        if (!::GetOverlappedResult(folder->handle, &folder->overlapped, &got, FALSE)) {
            if (::GetLastError() == ERROR_IO_INCOMPLETE) continue;
            lost = true;  // the folder went away, or the system gave up on it
            folder->reading = false;
            continue;
        }
        if (got == 0) lost = true;  // more changes than the buffer held
        const auto* bytes = reinterpret_cast<const unsigned char*>(folder->buffer.get());
        for (DWORD at = 0; got != 0 && at + sizeof(FILE_NOTIFY_INFORMATION) <= got;) {
            FILE_NOTIFY_INFORMATION info;
            std::memcpy(&info, bytes + at, sizeof info);
            const auto* name = reinterpret_cast<const wchar_t*>(bytes + at + offsetof(FILE_NOTIFY_INFORMATION, FileName));
            // No event tells that a writer closed a file: every change may be
            // the last, and the quiet wait and MayStillBeWritten tell.
            if (info.Action == FILE_ACTION_ADDED || info.Action == FILE_ACTION_MODIFIED ||
                info.Action == FILE_ACTION_RENAMED_NEW_NAME)
                events.push_back({JoinPath(folder->path, Utf8FromUtf16(std::wstring(name, info.FileNameLength / sizeof(wchar_t)))),
                                  FolderEvent::Kind::Written});
            if (info.NextEntryOffset == 0) break;
            at += info.NextEntryOffset;
        }
        if (!folder->StartRead()) lost = true;
    }
}

bool FolderEvents::MayStillBeWritten(const std::string& path) {
    const auto wide = Utf16FromUtf8(path);
    if (!wide) return false;
    // Refusing others the right to write fails while anyone holds it open for writing.
    const HANDLE handle = ::CreateFileW(wide->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
    ::CloseHandle(handle);
    return false;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    if (last == '\\' || last == '/' || last == ':') return folder + name;
    // The separator the folder was given with.
    const bool forward = folder.find('/') != std::string::npos && folder.find('\\') == std::string::npos;
    return folder + (forward ? '/' : '\\') + name;
}

}  // namespace tintwell::files::os
