#pragma once

// Everything Tintwell asks of the operating system, in one small interface:
// the rest of the program never calls it directly. Each function raises an
// IoError (see io_error.h) when the system refuses.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tintwell::files::os {

// A file the system holds open for us; what the number means is the system's
// business.
struct FileHandle {
    std::intptr_t value = -1;
    bool IsOpen() const { return value != -1; }
};

struct FileFacts {
    std::uint64_t size = 0;
};

// Opens an existing regular file for reading. Anything else (a folder, a pipe,
// a device) is refused without waiting on it.
FileHandle OpenForReading(const std::string& path);
FileFacts FactsOf(FileHandle file);
// Up to bytes.size() bytes from offset; fewer only at the end of the file.
std::size_t ReadAt(FileHandle file, std::uint64_t offset, std::span<std::uint8_t> bytes);

// Creates the file for writing, or empties the one of that name.
FileHandle CreateOrReplace(const std::string& path);
// Creates the file for writing only if no file of that name exists; a closed
// handle (IsOpen false) when the name is taken.
FileHandle CreateNew(const std::string& path);
// Writes from the start of bytes; returns how many the system took, which is
// fewer than asked only when it could store no more.
std::size_t WriteSome(FileHandle file, std::span<const std::uint8_t> bytes);

void Close(FileHandle file);
void CloseQuietly(FileHandle file) noexcept;

void Erase(const std::string& path);
// Gives `from` the name `to`, replacing whatever had that name.
void Rename(const std::string& from, const std::string& to);

// A number that no other running process shares.
unsigned ProcessNumber();
bool StandardErrorIsTerminal();

// Asks for large memory pages over a region about to be filled front to back;
// only a hint, which the system may ignore.
void AdviseLargePages(void* start, std::size_t bytes) noexcept;

}  // namespace tintwell::files::os
