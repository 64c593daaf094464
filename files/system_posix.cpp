// The operating system's side of the file layer on POSIX systems.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/io_error.h"
#include "files/system.h"

namespace tintwell {

IoError IoErrorFromSystem(int systemError) {
    switch (systemError) {
        case ENOENT: return IoErrorFromCode(kFileNotFoundCode);
        case ENOTDIR:
        case ENAMETOOLONG: return IoErrorFromCode(kInvalidFilenameCode);
        case EMFILE:
        case ENFILE: return IoErrorFromCode(kTooManyFilesCode);
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return IoErrorFromCode(kAccessDeniedCode);
        case ENOSPC:
        case EDQUOT: return IoErrorFromCode(kDiskFullCode);
        default: return {systemError, "I/O error " + std::to_string(systemError)};
    }
}

namespace files::os {

namespace {

int Fd(FileHandle file) { return static_cast<int>(file.value); }

[[noreturn]] void Fail() { throw IoErrorFromSystem(errno); }

[[noreturn]] void CloseAndFail(int fd, int error) {
    ::close(fd);
    throw IoErrorFromSystem(error);
}

int OpenRetrying(const std::string& path, int flags) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

FileHandle OpenForReading(const std::string& path) {
    // Non-blocking so that a named pipe cannot stall the open before it is refused.
    const int fd = OpenRetrying(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) Fail();
    struct stat status {};
    if (::fstat(fd, &status) != 0) CloseAndFail(fd, errno);
    if (S_ISDIR(status.st_mode)) CloseAndFail(fd, EISDIR);
    if (!S_ISREG(status.st_mode)) CloseAndFail(fd, EACCES);
    return {fd};
}

FileFacts FactsOf(FileHandle file) {
    struct stat status {};
    if (::fstat(Fd(file), &status) != 0) Fail();
    return {static_cast<std::uint64_t>(status.st_size)};
}

std::size_t ReadAt(FileHandle file, std::uint64_t offset, std::span<std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(Fd(file), bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

FileHandle CreateOrReplace(const std::string& path) {
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0) Fail();
    return {fd};
}

FileHandle CreateNew(const std::string& path) {
    const int fd = OpenRetrying(path, O_WRONLY | O_CREAT | O_EXCL);
    if (fd < 0 && errno == EEXIST) return {};
    if (fd < 0) Fail();
    return {fd};
}

std::size_t WriteSome(FileHandle file, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(Fd(file), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            Fail();
        }
        done += static_cast<std::size_t>(written);
        // A short write means the system could store no more.
        if (done < bytes.size()) break;
    }
    return done;
}

void Close(FileHandle file) {
    // close() must not be retried on EINTR on Linux: the descriptor is gone.
    if (::close(Fd(file)) != 0 && errno != EINTR) Fail();
}

void CloseQuietly(FileHandle file) noexcept { ::close(Fd(file)); }

void Erase(const std::string& path) {
    if (::unlink(path.c_str()) != 0) Fail();
}

void Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) Fail();
}

unsigned ProcessNumber() { return static_cast<unsigned>(::getpid()); }

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void AdviseLargePages(void* start, std::size_t bytes) noexcept {
#ifdef MADV_HUGEPAGE
    // Only whole 2 MB pages inside the region can be backed by large pages.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t alignedStart = (first + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t alignedEnd = (first + bytes) & ~(kLargePage - 1);
    if (alignedEnd > alignedStart)
        ::madvise(reinterpret_cast<void*>(alignedStart), alignedEnd - alignedStart, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

}  // namespace files::os
}  // namespace tintwell
