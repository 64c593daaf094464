#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tintwell::testing {

// What one run of the real executable did.
struct CliResult {
    int status = -1;  // the exit status; 128 + the signal if it died of one
    std::string out;
    std::string err;
    long peakKiB = 0;  // the child's peak resident memory
};

inline std::string ReadText(const std::string& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

inline std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv{const_cast<char*>(TINTWELL_CLI_PATH)};
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs tintwell-cli with `args`, standard input empty and both outputs
// captured in files (pipes could fill up and stall a chatty run), in the
// folder `cwd` if one is given.
inline CliResult RunCli(std::vector<std::string> args, const std::string& cwd = "") {
    TempDir capture;
    const std::string outPath = capture.File("out");
    const std::string errPath = capture.File("err");
    auto argv = Argv(args);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) ::_exit(125);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(125);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    int waitStatus = 0;
    struct rusage usage {};
    ::wait4(child, &waitStatus, 0, &usage);
    return {StatusOf(waitStatus), ReadText(outPath), ReadText(errPath), usage.ru_maxrss};
}

// The same with standard error on a terminal (a pseudo-terminal whose other
// end we read); standard output still goes to a file.
inline CliResult RunCliOnTerminal(std::vector<std::string> args) {
    TempDir capture;
    const std::string outPath = capture.File("out");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    // Opened before the fork, so the terminal has a reader and a writer from
    // the start.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) return {};
    auto argv = Argv(args);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(master);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = slave;
        if (in < 0 || out < 0) ::_exit(125);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    ::close(slave);
    // Read while it runs so that a full terminal buffer never blocks it; the
    // read fails with EIO once the child has closed its end.
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) err.append(buffer, got);
    int waitStatus = 0;
    ::waitpid(child, &waitStatus, 0);
    ::close(master);
    return {StatusOf(waitStatus), ReadText(outPath), err};
}

}  // namespace tintwell::testing
