#pragma once

// What the file layer asks of the operating system about files, names and
// its own process, one file per system behind this interface; the rest of the
// program reaches files only through the file layer. Other questions are
// asked elsewhere: a folder's changes in folder_events.h, the command line's
// streams, arguments and interrupts in cli/system.h, and the window programs'
// in their own front ends. Each function raises an IoError (see io_error.h)
// when the system refuses.

#include <cstddef>
#include <cstdint>
#include <optional>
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
    // Two names lead to the same file when both numbers are equal.
    std::uint64_t volume = 0;
    std::uint64_t number = 0;
    // When the content last changed, in the system's own units (see TimeNow).
    std::int64_t modified = 0;
    // A file of data: not a folder, a pipe or a device.
    bool regular = false;

    bool SameFileAs(const FileFacts& other) const { return volume == other.volume && number == other.number; }
    // The same file, not changed between the two looks as far as the system
    // tells.
    bool SameVersionAs(const FileFacts& other) const {
        return SameFileAs(other) && size == other.size && modified == other.modified;
    }
};

// The longest name of one file or folder in a path, in bytes, that every
// system Tintwell runs on takes.
inline constexpr std::size_t kMaxNameBytes = 255;

// Opens an existing regular file for reading, and gives its facts as found on
// opening. Anything else (a folder, a pipe, a device) is refused without
// waiting on it.
FileHandle OpenForReading(const std::string& path, FileFacts& facts);
FileFacts FactsOf(FileHandle file);
// The facts of the file that `path` leads to, following links; nothing when
// no file can be found under that name.
std::optional<FileFacts> FactsOfNamed(const std::string& path);
// Up to bytes.size() bytes from offset; fewer only at the end of the file.
std::size_t ReadAt(FileHandle file, std::uint64_t offset, std::span<std::uint8_t> bytes);

// What KeepAccessOf passes from a file about to be replaced on to the new one.
// Found by CheckReplaceable, so that a file is looked up once; on Windows
// never known.
struct EarlierAccess {
    bool known = false;  // `path` was a regular file, not a link
    std::uint32_t permissions = 0;
    std::uint64_t group = 0;
};

// Raises the IoError that replacing `path` with a new file would meet, and
// creates nothing: a folder of that name ("Is a folder"), a file the
// user may not write ("File access denied"), a bad or over-long name ("Invalid
// filename", "File not found"). A symbolic link of that name is replaceable
// (the link goes, not what it leads to) unless it leads to something other
// than a regular file; anything else that is not a regular file (a pipe, a
// device) is refused ("Not a regular file"). Whether the folder takes a new
// file is not checked here: creating the file tells. Otherwise gives what
// the new file is to keep.
EarlierAccess CheckReplaceable(const std::string& path);
// Where the last name in `path` (the file's own, without its folder) begins:
// after the last "/", and on Windows also "\" or a drive's ":".
std::size_t NameStart(const std::string& path);
// What tells two names of files apart as this system does: on Windows case
// does not count, and "/" is "\". The name should be absolute.
std::string ComparableName(const std::string& absolute);
// Creates the file for writing only if no file of that name exists; a closed
// handle (IsOpen false) when the name is taken.
FileHandle CreateNew(const std::string& path);
// Gives the new file every permission bit (read, write, run, set-user,
// set-group and sticky) and the group of the earlier regular file, as
// an editor saving through a rename does, so that replacing a file never
// opens it to more people, nor shuts out its group. Where that group cannot be
// given (the user is not a member), its rights become those of everyone else,
// and the set-group bit, which would stand for another group, goes.
// Nothing when it was missing or a link, which the new file replaces as
// a file of its own: it keeps the default the system gave it (on POSIX
// systems, the umask's). On Windows, nothing: a file's rights come from its
// folder, as they do for a new one, and a read-only file is refused earlier.
void KeepAccessOf(const EarlierAccess& earlier, FileHandle file);
// Writes from the start of bytes; returns how many the system took, which is
// fewer than asked only when it could store no more.
std::size_t WriteSome(FileHandle file, std::span<const std::uint8_t> bytes);
// The same at `offset`, leaving the file's position where it was.
std::size_t WriteSomeAt(FileHandle file, std::uint64_t offset, std::span<const std::uint8_t> bytes);

void Close(FileHandle file);
void CloseQuietly(FileHandle file) noexcept;

void Erase(const std::string& path);
// Gives `from` the name `to`, replacing whatever had that name; a symbolic
// link named `to` is replaced itself, never written through.
void Rename(const std::string& from, const std::string& to);

// A number that no other running process shares (but a child forked from this one).
unsigned ProcessNumber();
// Whether a process of that number is running (or may be: when the system
// will not tell, it counts as running).
bool ProcessIsRunning(unsigned number);
// The time now, in the units of FileFacts::modified.
std::int64_t TimeNow();
// How many of those units make a second.
std::int64_t TimeUnitsPerSecond();
// From here on, a write beyond the process's file-size limit fails like any
// other write (IoError "Disk full") instead of ending the process, so that
// the writer can clean up and say what went wrong.
void ReportFileSizeLimitAsWriteErrors();

// Asks for large memory pages over a region about to be filled front to back;
// only a hint, which the system may ignore.
void AdviseLargePages(void* start, std::size_t bytes) noexcept;

}  // namespace tintwell::files::os
