#include "cli/interrupt.h"

#include <atomic>

namespace tintwell::cli {

namespace {

// Lock-free, so a signal handler may set it and worker threads read it.
std::atomic<int> cause{0};
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<bool> stopped{false};

}  // namespace

void ThrowIfInterrupted() {
    if (ShouldStop()) throw Interrupted();
}

bool WasInterrupted() { return cause != 0; }

void StopWork() noexcept { stopped = true; }

bool ShouldStop() { return cause != 0 || stopped; }

void NoteInterrupt(int what) noexcept { cause = what; }

int InterruptCause() noexcept { return cause; }

}  // namespace tintwell::cli
