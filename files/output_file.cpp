#include "files/output_file.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>

#include "files/io_error.h"

namespace tintwell {

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;

}  // namespace

PendingOutput::PendingOutput(files::os::FileHandle file, std::string writtenPath, std::string finalPath)
    : file_(file), writtenPath_(std::move(writtenPath)), finalPath_(std::move(finalPath)) {
    try {
        buffer_.reset(new std::uint8_t[kBufferSize]);
    } catch (...) {
        CloseAndErase();
        throw;
    }
}

PendingOutput PendingOutput::AtName(const std::string& path) {
    return PendingOutput(files::os::CreateOrReplace(path), path, path);
}

PendingOutput PendingOutput::Beside(const std::string& path) {
    // The process number and a counter make a name no other writer uses;
    // CreateNew never takes over a file that is there already.
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0;; ++attempt) {
        const std::string candidate = path + ".part-" + std::to_string(files::os::ProcessNumber()) + "-" +
                                      std::to_string(counter.fetch_add(1));
        const files::os::FileHandle file = files::os::CreateNew(candidate);
        if (file.IsOpen()) return PendingOutput(file, candidate, path);
        if (attempt == 100) throw IoErrorFromCode(kAccessDeniedCode);
    }
}

PendingOutput::~PendingOutput() {
    if (!done_) CloseAndErase();
}

void PendingOutput::Append(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        if (used_ == kBufferSize) Flush();
        const std::size_t room = std::min(kBufferSize - used_, bytes.size());
        std::memcpy(buffer_.get() + used_, bytes.data(), room);
        used_ += room;
        bytes = bytes.subspan(room);
    }
}

void PendingOutput::Flush() {
    // A write that stores less than asked means the device is full.
    if (files::os::WriteSome(file_, {buffer_.get(), used_}) < used_) throw IoErrorFromCode(kDiskFullCode);
    used_ = 0;
}

void PendingOutput::Commit() {
    Flush();
    const files::os::FileHandle file = file_;
    file_ = {};
    files::os::Close(file);
    if (writtenPath_ != finalPath_) files::os::Rename(writtenPath_, finalPath_);
    done_ = true;
}

void PendingOutput::Discard() {
    done_ = true;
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
