#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "files/system.h"

namespace tintwell {

// A regular file opened for reading at any offset. Anything else (a folder, a
// pipe, a device) is refused as IoError "File access denied", and every
// failure of the system raises an IoError.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // The size when opened.
    std::uint64_t Size() const { return size_; }

    // Up to bytes.size() bytes from offset; fewer only at the end of the file.
    std::size_t ReadSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const;

private:
    files::os::FileHandle file_;
    std::uint64_t size_ = 0;
};

}  // namespace tintwell
