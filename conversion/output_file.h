#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace tintwell {

// A file written from the start, created or replaced on opening. Appends are
// gathered and written in large blocks; every system call is checked and a
// failure raises an IoError.
class OutputFile {
public:
    explicit OutputFile(const std::string& path);
    ~OutputFile();  // closes without checking; call Close to know it worked

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Append(std::span<const std::uint8_t> bytes);
    void Append(std::uint8_t byte) { Append(std::span<const std::uint8_t>(&byte, 1)); }

    // Writes what is gathered, then closes.
    void Close();
    // Closes, dropping what is gathered: for a file about to be erased.
    void CloseUnflushed();

    bool IsOpen() const { return fd_ >= 0; }

private:
    void Flush();
    void CloseDescriptor();

    int fd_ = -1;
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t used_ = 0;
};

// Deletes a closed file by name.
void EraseFile(const std::string& path);

}  // namespace tintwell
