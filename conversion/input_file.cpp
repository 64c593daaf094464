/*
 * Opens a regular file, takes its size once, and reads at given offsets without moving a file
 * position. Folders and special files are refused before any read. System failures are raised as
 * the IoError that IoErrorFromErrno makes of them.
 */
#include "conversion/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "conversion/io_error.h"

namespace tintwell {

InputFile::InputFile(const std::string& path) {
    // Non-blocking so that a named pipe cannot stall the open before it is refused.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw IoErrorFromErrno(errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) Fail(errno);
    if (S_ISDIR(status.st_mode)) Fail(EISDIR);
    if (!S_ISREG(status.st_mode)) Fail(EACCES);
    size_ = static_cast<std::uint64_t>(status.st_size);
}

InputFile::~InputFile() { ::close(fd_); }

// The destructor does not run when the constructor throws, so the descriptor is closed here. The
// errno value comes in as a copy, which close() cannot overwrite.
void InputFile::Fail(int errnoValue) {
    ::close(fd_);
    throw IoErrorFromErrno(errnoValue);
}

std::size_t InputFile::ReadSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got =
            ::pread(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno);
        }
        // End of file: the count returned is then short, which is how callers notice a file that
        // shrank.
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

}  // namespace tintwell
