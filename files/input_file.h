#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "files/system.h"

namespace tintwell {

namespace files {
// Called after every read of an InputFile, before its bytes are used. The
// program's own, in after_read.cpp, does nothing. It is a file of its own so
// that a test program can link a definition of its own in its place (the
// linker then never takes the one in the library), and change a file at the
// moment another program could: between two reads of one picture.
void AfterRead();
}  // namespace files

// A file that changed while it was being read (it was rewritten, or it shrank
// so that bytes found there before are gone): what was read may mix two
// versions of it, so nothing made from it can be trusted.
class FileChangedError : public std::runtime_error {
public:
    FileChangedError() : std::runtime_error("The file changed while it was being read") {}
};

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
    std::uint64_t Size() const { return opened_.size; }

    // Up to bytes.size() bytes from offset; fewer only at the end of the file.
    std::size_t ReadSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const;

    // Raises FileChangedError if the file's size or modification time is no
    // longer what it was when opened: called once everything is read, before
    // anything made from it is kept.
    void ConfirmUnchanged() const;

    // Whether `path` leads to this very file, by the same name, another, or a link.
    bool SameFileAs(const std::string& path) const;

private:
    // In this order: opening the file fills in its facts.
    files::os::FileFacts opened_;
    files::os::FileHandle file_;
};

}  // namespace tintwell
