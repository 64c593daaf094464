#include "cli/streams.h"

#include <atomic>
#include <cerrno>
#include <cstdio>

#include "cli/interrupt.h"
#include "cli/system.h"

namespace tintwell::cli {

namespace {

struct Failure {
    Stream stream;
    int error;  // errno
};

// Set once, by the first failure; the printer writes under its own lock.
std::atomic<bool> failed{false};
Failure failure{};

bool NoteFailure(Stream stream) {
    const int error = errno;
    if (!failed.exchange(true)) failure = {stream, error};
    StopWork();
    return false;
}

std::FILE* FileOf(Stream stream) { return stream == Stream::Output ? stdout : stderr; }

std::string Reason(int error) {
    switch (error) {
        case EPIPE: return "Closed by the program reading it";
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
        case EFBIG: return "Disk full";
        case 0: return "Write failed";
        default: return "I/O error " + std::to_string(error);
    }
}

}  // namespace

bool WriteText(Stream stream, const std::string& text) {
    if (failed) return false;
    // Standard output goes first, so that the two keep in step on a terminal.
    if (stream == Stream::Error && std::fflush(stdout) != 0) return NoteFailure(Stream::Output);
    errno = 0;
    if (!WriteToStream(FileOf(stream), text)) return NoteFailure(stream);
    return true;
}

bool WriteLine(Stream stream, const std::string& text) { return WriteText(stream, text + '\n'); }

bool FlushOutput() {
    if (failed) return false;
    errno = 0;
    if (std::fflush(stdout) != 0) return NoteFailure(Stream::Output);
    return true;
}

bool FinishStandardStreams() {
    if (!failed) {
        errno = 0;
        // Whatever wrote past WriteText (CLI11's help, through std::cout) is seen here too.
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) NoteFailure(Stream::Output);
        else if (std::ferror(stderr)) NoteFailure(Stream::Error);
    }
    if (!failed) return true;
    if (failure.stream == Stream::Output) {
        const std::string line = "tintwell-cli: standard output: " + Reason(failure.error) + "\n";
        std::fputs(line.c_str(), stderr);
    }
    return false;
}

}  // namespace tintwell::cli
