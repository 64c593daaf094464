#pragma once

#include <string>

#include "tests/support/temp_dir.h"

namespace tintwell::testing {

// What one run of the real executable did.
struct CliResult {
    int status = -1;  // the exit status, or how Ctrl-C ended it (kInterruptions)
    std::string out;
    std::string err;
    long peakKiB = 0;  // the child's peak resident memory, where measured
};

inline std::string ReadText(const std::string& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

}  // namespace tintwell::testing

// Each gives CliRun (start now, Finish later), RunCli, RunCliOnTerminal and
// kInterruptions for its system.
#ifdef _WIN32
#include "tests/cli/cli_runner_windows.h"
#else
#include "tests/cli/cli_runner_posix.h"
#endif
