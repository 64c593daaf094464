#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "files/system.h"

namespace tintwell {

// An output being written, which is removed again unless it is committed:
// whichever way its writer gives up (an error, an early return), no part-written
// file is left behind. Appends are gathered and written in large blocks; every
// system call is checked and a failure raises an IoError.
class PendingOutput {
public:
    // Written straight under `path`, replacing any file of that name.
    static PendingOutput AtName(const std::string& path);
    // Written under a fresh temporary name beside `path` and renamed over it
    // by Commit, so that a file already there stays as it was until then.
    static PendingOutput Beside(const std::string& path);

    ~PendingOutput();  // not committed: closes without checking and removes the file
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    void Append(std::span<const std::uint8_t> bytes);

    // Writes what is gathered, closes, and gives the file its final name.
    void Commit();
    // Closes and removes the file now, raising an IoError if that fails.
    void Discard();

private:
    PendingOutput(files::os::FileHandle file, std::string writtenPath, std::string finalPath);
    void Flush();
    void CloseAndErase() noexcept;

    files::os::FileHandle file_;
    std::string writtenPath_;
    std::string finalPath_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
    bool done_ = false;  // committed or discarded: nothing left to clean up
};

}  // namespace tintwell
