#pragma once

#include <string>

namespace tintwell::cli {

// Standard output and error as tintwell-cli writes them: every write is
// checked, since a report that never arrives is a failure like any other (a
// full disk, a reader that went away: SIGPIPE is ignored, so the write fails
// instead of killing the run mid-file).
enum class Stream { Output, Error };

// Writes text to the stream. After the first failed write to either stream
// nothing more is written, work is stopped (StopWork) and false is returned.
// A write that cannot go out (a pipe nobody reads) does not hold up a stop:
// once Ctrl-C or its kin has come, it is given up and false returned, and
// nothing more is written.
bool WriteText(Stream stream, const std::string& text);
bool WriteLine(Stream stream, const std::string& text);

// Flushes standard output, so that what was written reaches a reader now;
// a failure counts as WriteText's do.
bool FlushOutput();

// Before the process ends of an interruption: flushes both streams, unless a
// write is already given up, or this one would have to be.
void FlushBeforeDying();

// Flushes standard output. True when every write to both streams went
// through; otherwise says which stream failed and why on standard error,
// when that is not the one that failed, and returns false.
bool FinishStandardStreams();

}  // namespace tintwell::cli
