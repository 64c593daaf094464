#include "files/output_file.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "files/io_error.h"

namespace tintwell {

namespace {

// Writes are gathered up to this size, or the output's own when smaller.
constexpr std::size_t kBufferSize = PendingOutput::kLargeOutput;
constexpr std::size_t kSmallestBuffer = 4096;

// Runs one step of writing `path`, naming it in whatever IoError the step raises.
template <typename Step>
void AboutOutput(const std::string& path, Step step) {
    try {
        step();
    } catch (const OutputError&) {
        throw;
    } catch (const IoError& error) {
        throw OutputError(path, error);
    }
}

// The final name with a tail that says what the file is and whose it is: the
// process number keeps runs from taking each other's files. A name near the
// longest allowed loses its end instead, so that any name that can be
// replaced can be written beside.
std::string TemporaryName(const std::string& path, int attempt) {
    std::string tail(kUnfinishedMarker);
    tail += std::to_string(files::os::ProcessNumber());
    if (attempt > 0) {
        tail += '-';
        tail += std::to_string(attempt);
    }
    const std::size_t nameStart = files::os::NameStart(path);
    std::size_t keep = path.size() - nameStart;
    if (keep + tail.size() > files::os::kMaxNameBytes) {
        keep = files::os::kMaxNameBytes - tail.size();
        // Never cut through a UTF-8 character: back off its continuation bytes.
        while (keep > 0 && (static_cast<unsigned char>(path[nameStart + keep]) & 0xC0) == 0x80) --keep;
    }
    return path.substr(0, nameStart + keep) + tail;
}

}  // namespace

PendingOutput::PendingOutput(const std::string& path, std::uint64_t expectedBytes) : finalPath_(path) {
    files::os::EarlierAccess earlier;
    AboutOutput(path, [&] {
        earlier = files::os::CheckReplaceable(path);
        for (int attempt = 0; !file_.IsOpen(); ++attempt) {
            // Taken only by a file a killed run left behind, or by a link.
            if (attempt == 100) throw IoErrorFromCode(kAccessDeniedCode);
            writtenPath_ = TemporaryName(path, attempt);
            file_ = files::os::CreateNew(writtenPath_);
        }
    });
    try {
        AboutOutput(path, [&] { files::os::KeepAccessOf(earlier, file_); });
        capacity_ = static_cast<std::size_t>(std::clamp<std::uint64_t>(expectedBytes, kSmallestBuffer, kBufferSize));
        buffer_.reset(new std::uint8_t[capacity_]);
    } catch (...) {
        CloseAndErase();
        throw;
    }
}

PendingOutput::~PendingOutput() {
    if (!done_) CloseAndErase();
}

void PendingOutput::Append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (used_ == capacity_) Flush();
        const std::size_t room = std::min(capacity_ - used_, bytes.size());
        std::memcpy(buffer_.get() + used_, bytes.data(), room);
        used_ += room;
        bytes = bytes.subspan(room);
    }
}

void PendingOutput::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    Flush();
    AboutOutput(finalPath_, [&] {
        if (files::os::WriteSomeAt(file_, offset, bytes) < bytes.size()) throw IoErrorFromCode(kDiskFullCode);
    });
}

void PendingOutput::Flush() {
    AboutOutput(finalPath_, [&] {
        // A write that stores less than asked means the device is full.
        if (files::os::WriteSome(file_, {buffer_.get(), used_}) < used_) throw IoErrorFromCode(kDiskFullCode);
    });
    used_ = 0;
}

void PendingOutput::Commit() {
    Flush();
    AboutOutput(finalPath_, [&] {
        const files::os::FileHandle file = file_;
        file_ = {};
        files::os::Close(file);
        files::os::Rename(writtenPath_, finalPath_);
    });
    done_ = true;
}

void PendingOutput::Discard() {
    done_ = true;
    AboutOutput(finalPath_, [&] {
        std::exception_ptr closeError;
        if (file_.IsOpen()) {
            const files::os::FileHandle file = file_;
            file_ = {};
            try {
                files::os::Close(file);
            } catch (...) {
                closeError = std::current_exception();
            }
        }
        // Erased even when closing failed; a failure to erase is the one reported.
        files::os::Erase(writtenPath_);
        if (closeError) std::rethrow_exception(closeError);
    });
}

void PendingOutput::DiscardWithEarlier() {
    if (!done_) Discard();
    AboutOutput(finalPath_, [&] {
        try {
            files::os::Erase(finalPath_);
        } catch (const IoError& error) {
            if (error.Code() != kFileNotFoundCode) throw;  // there was none
        }
    });
}

void PendingOutput::CloseAndErase() noexcept {
    if (file_.IsOpen()) files::os::CloseQuietly(file_);
    file_ = {};
    try {
        files::os::Erase(writtenPath_);
    } catch (...) {
        // The error that stopped the writer is the one worth reporting.
    }
}

}  // namespace tintwell
