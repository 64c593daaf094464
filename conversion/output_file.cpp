/*
 * Gathers appended bytes in a buffer and writes them when it is full or on Close. Close flushes
 * first and reports failures, while CloseUnflushed and the destructor write nothing more. An fd_
 * of -1 marks the file as closed, and the closing paths share that mark.
 */
#include "conversion/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "conversion/io_error.h"

namespace tintwell {

namespace {
constexpr std::size_t kBufferSize = std::size_t{1} << 20;
}

OutputFile::OutputFile(const std::string& path) : buffer_(new std::uint8_t[kBufferSize]) {
    do {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ < 0) throw IoErrorFromErrno(errno);
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
}

void OutputFile::Append(std::span<const std::uint8_t> bytes) {
    // Appending 1.5 MiB to an empty buffer fills it, flushes once and leaves 0.5 MiB gathered. An
    // append that just fills the buffer leaves the writing to the next Append or Close.
    while (!bytes.empty()) {
        if (used_ == kBufferSize) Flush();
        const std::size_t room = std::min(kBufferSize - used_, bytes.size());
        std::memcpy(buffer_.get() + used_, bytes.data(), room);
        used_ += room;
        bytes = bytes.subspan(room);
    }
}

void OutputFile::Flush() {
    std::size_t done = 0;
    while (done < used_) {
        const ssize_t written = ::write(fd_, buffer_.get() + done, used_ - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            throw IoErrorFromErrno(errno);
        }
        // A write that stores less than asked means the device is full.
        if (static_cast<std::size_t>(written) < used_ - done) throw IoErrorFromCode(kDiskFullCode);
        done += static_cast<std::size_t>(written);
    }
    used_ = 0;
}

void OutputFile::Close() {
    // If this throws, the descriptor stays open and is left to CloseUnflushed or the destructor.
    Flush();
    CloseDescriptor();
}

void OutputFile::CloseUnflushed() {
    used_ = 0;
    CloseDescriptor();
}

void OutputFile::CloseDescriptor() {
    const int fd = fd_;
    // Cleared before closing, so that an error raised below cannot make the destructor close the
    // same number again, when it may already belong to another file.
    fd_ = -1;
    // close() must not be retried on EINTR on Linux: the descriptor is gone.
    if (::close(fd) != 0 && errno != EINTR) throw IoErrorFromErrno(errno);
}

void EraseFile(const std::string& path) {
    if (::unlink(path.c_str()) != 0) throw IoErrorFromErrno(errno);
}

}  // namespace tintwell
