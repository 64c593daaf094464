#include "files/input_file.h"

namespace tintwell {

InputFile::InputFile(const std::string& path) : file_(files::os::OpenForReading(path)) {
    try {
        size_ = files::os::FactsOf(file_).size;
    } catch (...) {
        files::os::CloseQuietly(file_);
        throw;
    }
}

InputFile::~InputFile() { files::os::CloseQuietly(file_); }

std::size_t InputFile::ReadSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    return files::os::ReadAt(file_, offset, bytes);
}

}  // namespace tintwell
