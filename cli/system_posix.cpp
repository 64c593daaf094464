// tintwell-cli's side of the system on POSIX systems.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/interrupt.h"
#include "cli/streams.h"
#include "cli/system.h"

namespace tintwell::cli {

namespace {

extern "C" void NoteSignal(int signal) { NoteInterrupt(signal); }

}  // namespace

std::vector<std::string> ArgumentsInUtf8(int argc, char** argv) {
    // The bytes of a name are the name here, whatever its encoding.
    return {argv + (argc > 0 ? 1 : 0), argv + argc};
}

void PrepareStandardStreams() {
    // A reader that goes away (| head) makes the next write fail, as a full
    // disk does, instead of killing the run with its temporary files in place.
    std::signal(SIGPIPE, SIG_IGN);
}

bool WriteToStream(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool ErrorTakesEscapes() { return true; }

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments, std::vector<std::string>&) {
    return arguments;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void StandardOutputInBinary() {}

void CatchInterrupts() {
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

void DieOfInterrupt() {
    const int signal = InterruptCause();
    FlushBeforeDying();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace tintwell::cli
