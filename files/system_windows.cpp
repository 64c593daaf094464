// The operating system's side of the file layer on Windows. Paths are UTF-8
// everywhere else in the program and become UTF-16 only here, at the calls.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <climits>

#include "files/io_error.h"
#include "files/system.h"
#include "files/utf16.h"

namespace tintwell {

IoError IoErrorFromSystem(int systemError) {
    // The table's numbers are Windows' own, so most conditions keep theirs.
    switch (systemError) {
        case ERROR_FILE_NOT_FOUND: return IoErrorFromCode(kFileNotFoundCode);
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_DRIVE: return IoErrorFromCode(kInvalidFilenameCode);
        case ERROR_TOO_MANY_OPEN_FILES: return IoErrorFromCode(kTooManyFilesCode);
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return IoErrorFromCode(kAccessDeniedCode);
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return IoErrorFromCode(kDiskFullCode);
        default: return {systemError, "I/O error " + std::to_string(systemError)};
    }
}

namespace files::os {

namespace {

HANDLE Handle(FileHandle file) { return reinterpret_cast<HANDLE>(file.value); }
FileHandle FromHandle(HANDLE handle) { return {reinterpret_cast<std::intptr_t>(handle)}; }

[[noreturn]] void Fail() { throw IoErrorFromSystem(static_cast<int>(::GetLastError())); }

[[noreturn]] void CloseAndFail(HANDLE handle, DWORD error) {
    ::CloseHandle(handle);
    throw IoErrorFromSystem(static_cast<int>(error));
}

std::wstring Wide(const std::string& path) {
    // A name that is not UTF-8 cannot name any file.
    const auto wide = Utf16FromUtf8(path);
    if (!wide) throw IoErrorFromCode(kInvalidFilenameCode);
    return *wide;
}

// Others may read, change and delete the file while we hold it, as on POSIX
// systems; the picture's reader notices a change itself.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The largest piece one ReadFile or WriteFile takes.
constexpr std::size_t kLargestPiece = std::size_t{1} << 30;

}  // namespace

std::optional<std::wstring> Utf16FromUtf8(const std::string& text) {
    if (text.empty()) return std::wstring();
    if (text.size() > INT_MAX) return std::nullopt;
    const int length = static_cast<int>(text.size());
    const int needed = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (needed <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), needed);
    return wide;
}

std::string Utf8FromUtf16(const std::wstring& text) {
    if (text.empty() || text.size() > INT_MAX) return {};
    const int length = static_cast<int>(text.size());
    const int needed = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(std::max(needed, 0)), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), needed, nullptr, nullptr);
    return narrow;
}

FileHandle OpenForReading(const std::string& path) {
    const HANDLE handle =
        ::CreateFileW(Wide(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail();
    // A folder fails to open above; a device or a pipe (CON, NUL, \\.\pipe\…) opens, and is refused here.
    if (::GetFileType(handle) != FILE_TYPE_DISK) CloseAndFail(handle, ERROR_ACCESS_DENIED);
    return FromHandle(handle);
}

FileFacts FactsOf(FileHandle file) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(Handle(file), &size)) Fail();
    return {static_cast<std::uint64_t>(size.QuadPart)};
}

std::size_t ReadAt(FileHandle file, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::uint64_t at = offset + done;
        OVERLAPPED where{};
        where.Offset = static_cast<DWORD>(at);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, kLargestPiece));
        DWORD got = 0;
        if (!::ReadFile(Handle(file), bytes.data() + done, wanted, &got, &where)) {
            if (::GetLastError() == ERROR_HANDLE_EOF) break;
            Fail();
        }
        if (got == 0) break;
        done += got;
    }
    return done;
}

FileHandle CreateOrReplace(const std::string& path) {
    // A read-only file of that name refuses here with "access denied".
    const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) Fail();
    return FromHandle(handle);
}

FileHandle CreateNew(const std::string& path) {
    const HANDLE handle = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return {};
        throw IoErrorFromSystem(static_cast<int>(error));
    }
    return FromHandle(handle);
}

std::size_t WriteSome(FileHandle file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto wanted = static_cast<DWORD>(std::min(bytes.size() - done, kLargestPiece));
        DWORD written = 0;
        if (!::WriteFile(Handle(file), bytes.data() + done, wanted, &written, nullptr)) Fail();
        done += written;
        // A short write means the system could store no more.
        if (written < wanted) break;
    }
    return done;
}

void Close(FileHandle file) {
    if (!::CloseHandle(Handle(file))) Fail();
}

void CloseQuietly(FileHandle file) noexcept { ::CloseHandle(Handle(file)); }

void Erase(const std::string& path) {
    if (!::DeleteFileW(Wide(path).c_str())) Fail();
}

void Rename(const std::string& from, const std::string& to) {
    // Replaces a file of that name, or a link itself, never what a link points to.
    if (!::MoveFileExW(Wide(from).c_str(), Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING)) Fail();
}

unsigned ProcessNumber() { return static_cast<unsigned>(::GetCurrentProcessId()); }

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void AdviseLargePages(void*, std::size_t) noexcept {
    // Large pages on Windows need a privilege that ordinary users lack.
}

}  // namespace files::os
}  // namespace tintwell
