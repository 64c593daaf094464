#include "files/input_file.h"

namespace tintwell {

InputFile::InputFile(const std::string& path) : file_(files::os::OpenForReading(path, opened_)) {}

InputFile::~InputFile() { files::os::CloseQuietly(file_); }

std::size_t InputFile::ReadSome(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    const std::size_t got = files::os::ReadAt(file_, offset, bytes);
    files::AfterRead();
    return got;
}

void InputFile::ConfirmUnchanged() const {
    const files::os::FileFacts now = files::os::FactsOf(file_);
    if (now.size != opened_.size || now.modified != opened_.modified) throw FileChangedError();
}

bool InputFile::SameFileAs(const std::string& path) const {
    const auto other = files::os::FactsOfNamed(path);
    return other && other->SameFileAs(opened_);
}

}  // namespace tintwell
