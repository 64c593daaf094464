#pragma once

#include <stdexcept>

namespace tintwell::cli {

// Raised in a worker once Ctrl-C (or SIGTERM) has arrived, so that the
// conversion run or the bitmap writer deletes its unfinished file on the way out.
class Interrupted : public std::runtime_error {
public:
    Interrupted() : std::runtime_error("Interrupted") {}
};

// From here on Ctrl-C and its kin only set a flag that work polls: SIGINT,
// SIGTERM and SIGHUP on POSIX systems; Ctrl-C, Ctrl-Break and the console's
// closing on Windows.
void CatchInterrupts();
// Throws Interrupted once Ctrl-C has come, or work was stopped.
void ThrowIfInterrupted();
// Whether Ctrl-C or its kin came.
bool WasInterrupted();
// Stops the work without any signal (the output went away): every picture
// in hand throws Interrupted, cleaning up, and no other starts.
void StopWork() noexcept;
// Whether work is to stop, for either reason.
bool ShouldStop();
// Ends the process the way the interruption would have, as the shell expects:
// by the signal, or on Windows with the status Ctrl-C gives.
[[noreturn]] void DieOfInterrupt();

// For the system's side: records what interrupted (never 0), and reads it back.
void NoteInterrupt(int cause) noexcept;
int InterruptCause() noexcept;

}  // namespace tintwell::cli
