// tintwell-cli's side of the system on Windows.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "cli/interrupt.h"
#include "cli/system.h"
#include "files/utf16.h"

namespace tintwell::cli {

namespace {

// The console is the user's and outlives us: what we change goes back at the end.
UINT originalOutputPage = 0;  // 0: untouched
DWORD originalErrorMode = 0;
bool errorModeChanged = false;

void RestoreConsole() {
    if (originalOutputPage != 0) ::SetConsoleOutputCP(originalOutputPage);
    if (errorModeChanged) ::SetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), originalErrorMode);
}

BOOL WINAPI NoteConsoleEvent(DWORD event) {
    // Runs on a thread of its own, which the system starts for the event.
    NoteInterrupt(static_cast<int>(event) + 1);
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
    // Closing the console, logging off, shutting down: the system ends the
    // process as soon as this returns, so it waits for the clean-up, which
    // ends the process first (or the system's own deadline does).
    ::Sleep(INFINITE);
    return TRUE;
}

}  // namespace

std::vector<std::string> ArgumentsInUtf8(int, char**) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (wide == nullptr) return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(files::os::Utf8FromUtf16(wide[i]));
    ::LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams() {
    const HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    const bool errorOnConsole = ::GetConsoleMode(error, &mode) != 0;
    // The progress line is erased with the same escape sequence as elsewhere.
    if (errorOnConsole && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0 &&
        ::SetConsoleMode(error, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        originalErrorMode = mode;
        errorModeChanged = true;
    }
    const bool outputOnConsole = ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    if ((errorOnConsole || outputOnConsole) && ::GetConsoleOutputCP() != CP_UTF8) {
        const UINT page = ::GetConsoleOutputCP();
        if (::SetConsoleOutputCP(CP_UTF8)) originalOutputPage = page;
    }
    if (originalOutputPage != 0 || errorModeChanged) std::atexit(RestoreConsole);
}

void StandardOutputInBinary() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

void CatchInterrupts() { ::SetConsoleCtrlHandler(NoteConsoleEvent, TRUE); }

void DieOfInterrupt() {
    std::fflush(stdout);
    std::fflush(stderr);
    RestoreConsole();
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace tintwell::cli
