#pragma once

#include <stdexcept>

namespace tintwell::cli {

// Raised in a worker once Ctrl-C (or SIGTERM) has arrived, so that the
// conversion run or the bitmap writer deletes its unfinished file on the way out.
class Interrupted : public std::runtime_error {
public:
    Interrupted() : std::runtime_error("Interrupted") {}
};

// From here on SIGINT, SIGTERM and SIGHUP only set a flag that work polls.
void CatchInterrupts();
void ThrowIfInterrupted();
bool WasInterrupted();
// Ends the process by the signal that interrupted it, as the shell expects.
[[noreturn]] void DieOfInterrupt();

}  // namespace tintwell::cli
