#include "cli/interrupt.h"

#include <atomic>

namespace tintwell::cli {

namespace {

// Lock-free, so a signal handler may set it and worker threads read it.
std::atomic<int> cause{0};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void ThrowIfInterrupted() {
    if (cause != 0) throw Interrupted();
}

bool WasInterrupted() { return cause != 0; }

void NoteInterrupt(int what) noexcept { cause = what; }

int InterruptCause() noexcept { return cause; }

}  // namespace tintwell::cli
