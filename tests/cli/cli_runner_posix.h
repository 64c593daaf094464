#pragma once

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/resource.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_dir.h"

// Runs the real tintwell-cli on POSIX systems; included by cli_runner.h.

namespace tintwell::testing {

// Ctrl-C and its kin, as the shell sends them; a process that dies of one
// exits with 128 + the signal.
struct Interruption {
    const char* name;
    int signal;
    int status;
};
inline const Interruption kInterruptions[] = {{"SIGINT", SIGINT, 128 + SIGINT}};

inline void PrepareToInterrupt() {}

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

// How the child that runs tintwell-cli differs from this process.
struct ChildSetup {
    std::string folder;  // the current folder, if not this one's
    // Run as "nobody" when this process is root, which file rights do not stop.
    bool unprivileged = false;
    std::uint64_t fileSizeLimit = 0;  // bytes; 0 for none
    // Standard output or error a pipe whose reader has gone, as after "| head -1".
    bool outputClosed = false;
    bool errorClosed = false;
};

// In the child: the stream `fd` becomes a pipe that nobody reads.
inline bool CloseReader(int fd) {
    int ends[2];
    if (::pipe(ends) != 0) return false;
    ::close(ends[0]);
    const bool done = ::dup2(ends[1], fd) == fd;
    ::close(ends[1]);
    return done;
}

// In the child, before it becomes tintwell-cli.
inline bool PrepareChild(const ChildSetup& setup) {
    if (!setup.folder.empty() && ::chdir(setup.folder.c_str()) != 0) return false;
    if (setup.fileSizeLimit != 0) {
        const rlimit limit{setup.fileSizeLimit, setup.fileSizeLimit};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    }
    if ((setup.outputClosed && !CloseReader(1)) || (setup.errorClosed && !CloseReader(2))) return false;
    // As a shell would leave them: a write past the limit, or into a pipe
    // nobody reads, kills unless the program itself says otherwise.
    std::signal(SIGXFSZ, SIG_DFL);
    std::signal(SIGPIPE, SIG_DFL);
    if (setup.unprivileged && ::getuid() == 0 &&
        !(::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0))
        return false;
#ifdef __linux__
    // Ends with the test, even one killed at its deadline (set after the
    // change of user, which clears it).
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    return true;
}

// Starts tintwell-cli with `args`: standard input empty, standard output
// into the file outPath (or, when it is empty, where standard error goes),
// standard error into errFd (a file or a terminal).
inline pid_t StartCli(std::vector<std::string> args, const std::string& outPath, int errFd,
                      const ChildSetup& setup = {}) {
    auto argv = Argv(args);
    const pid_t child = ::fork();
    if (child == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = outPath.empty() ? errFd : ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Opened while still privileged: the build folder may be closed to "nobody".
        const int program = ::open(argv[0], O_RDONLY | O_CLOEXEC);
        if (in < 0 || out < 0 || program < 0) ::_exit(125);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(errFd, 2);
        if (!PrepareChild(setup)) ::_exit(124);
        ::fexecve(program, argv.data(), environ);
        ::_exit(126);
    }
    return child;
}

inline int WaitForCli(pid_t child, long* peakKiB = nullptr) {
    int waitStatus = 0;
    struct rusage usage {};
    ::wait4(child, &waitStatus, 0, &usage);
    if (peakKiB) *peakKiB = usage.ru_maxrss;
    return StatusOf(waitStatus);
}

// A run in the making: started at once, its result collected by Finish.
class CliRun {
public:
    explicit CliRun(std::vector<std::string> args, const ChildSetup& setup = {}) {
        // Files rather than pipes, which a chatty run could fill up and stall on.
        const int err = ::open(capture_.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        child_ = StartCli(std::move(args), capture_.File("out"), err, setup);
        ::close(err);
    }
    // A run not finished (a failed assertion returned early) is ended here,
    // so that no test leaves a program running.
    ~CliRun() {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
    }
    CliRun(const CliRun&) = delete;
    CliRun& operator=(const CliRun&) = delete;

    pid_t Pid() const { return child_; }
    // Holds the run still, so that what is sent next reaches it where it is.
    void Pause() { ::kill(child_, SIGSTOP); }
    void Resume() { ::kill(child_, SIGCONT); }
    // False when the signal could not be sent.
    bool Interrupt(const Interruption& how) { return ::kill(child_, how.signal) == 0; }
    // What it has written on standard output so far, while it runs.
    std::string OutSoFar() const { return ReadText(capture_.File("out")); }
    // And on standard error.
    std::string ErrSoFar() const { return ReadText(capture_.File("err")); }
    // Whether it ends by itself within `limit`; Finish then gives its result at once.
    bool EndsWithin(std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (int waitStatus = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            struct rusage usage {};
            const pid_t got = ::wait4(child_, &waitStatus, WNOHANG, &usage);
            if (got == child_) {
                child_ = -1;
                ended_ = {StatusOf(waitStatus), usage.ru_maxrss};
                return true;
            }
            if (got < 0 || std::chrono::steady_clock::now() > end) return false;
        }
    }
    CliResult Finish() {
        long peakKiB = ended_.second;
        const int status = child_ > 0 ? WaitForCli(std::exchange(child_, -1), &peakKiB) : ended_.first;
        return {status, ReadText(capture_.File("out")), ReadText(capture_.File("err")), peakKiB};
    }

private:
    TempDir capture_;
    pid_t child_ = -1;
    std::pair<int, long> ended_{-1, 0};  // status and peak, when EndsWithin saw it end
};

// Runs tintwell-cli with `args` to its end.
inline CliResult RunCli(std::vector<std::string> args, const ChildSetup& setup = {}) {
    return CliRun(std::move(args), setup).Finish();
}

// The same with standard error on a terminal (a pseudo-terminal whose other
// end we read); standard output still goes to a file, unless outputToo: then
// both are on the terminal, and what they wrote is all in `err`.
inline CliResult RunCliOnTerminal(std::vector<std::string> args, bool outputToo = false) {
    TempDir capture;
    const std::string outPath = capture.File("out");
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return {};
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    // Opened before the fork, so the terminal has a reader and a writer from
    // the start.
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return {};
    const pid_t child = StartCli(std::move(args), outputToo ? "" : outPath, slave);
    ::close(slave);
    // Read while it runs so that a full terminal buffer never blocks it; the
    // read fails with EIO once the child has closed its end.
    std::string err;
    char buffer[4096];
    for (ssize_t got; (got = ::read(master, buffer, sizeof buffer)) > 0;) err.append(buffer, got);
    const int status = WaitForCli(child);
    ::close(master);
    return {status, ReadText(outPath), err};
}

}  // namespace tintwell::testing
