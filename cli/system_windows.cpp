// tintwell-cli's side of the system on Windows.
#include <windows.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <fcntl.h>
#include <io.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <optional>
#include <cwchar>
#include <string_view>

#include "cli/interrupt.h"
#include "cli/streams.h"
#include "cli/system.h"
#include "files/system.h"
#include "files/utf16.h"

namespace tintwell::cli {

namespace {

// The console is the user's and outlives us: what we change goes back at the end.
UINT originalOutputPage = 0;  // 0: untouched

void RestoreConsole() {
    if (originalOutputPage != 0) ::SetConsoleOutputCP(originalOutputPage);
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

bool SameLetter(wchar_t a, wchar_t b) { return ::CompareStringOrdinal(&a, 1, &b, 1, TRUE) == CSTR_EQUAL; }

// "*" any run of characters, "?" any one, the rest without regard to case.
bool Matches(std::wstring_view pattern, std::wstring_view name) {
    std::size_t p = 0, n = 0, star = std::wstring_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == L'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == L'?' || SameLetter(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (star != std::wstring_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == L'*') ++p;
    return p == pattern.size();
}

bool IsModifierKey(WORD key) {
    switch (key) {
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_MENU:
        case VK_LSHIFT:
        case VK_RSHIFT:
        case VK_LCONTROL:
        case VK_RCONTROL:
        case VK_LMENU:
        case VK_RMENU:
        case VK_LWIN:
        case VK_RWIN:
        case VK_APPS:
        case VK_CAPITAL:
        case VK_NUMLOCK:
        case VK_SCROLL: return true;
        default: return false;
    }
}

bool NameBefore(const std::wstring& a, const std::wstring& b) {
    return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_LESS_THAN;
}

// The length of the prefix of an extended-length or device path ("\\?\C:\...",
// "\\?\UNC\server\...", "\\.\"): its "?" is part of the name's form, never a wildcard.
std::size_t PrefixLength(const std::string& path) {
    const bool prefixed =
        path.size() >= 4 && path[0] == '\\' && path[1] == '\\' && (path[2] == '?' || path[2] == '.') && path[3] == '\\';
    return prefixed ? 4 : 0;
}

// The files (never folders) in the folder of `pattern` whose names match its last part.
std::vector<std::string> FilesMatching(const std::string& pattern) {
    const std::string folder = pattern.substr(0, files::os::NameStart(pattern));
    const auto wide = files::os::Utf16FromUtf8(pattern);
    const auto last = files::os::Utf16FromUtf8(pattern.substr(folder.size()));
    if (!wide || !last || folder.find_first_of("*?", PrefixLength(folder)) != std::string::npos) return {};
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileExW(wide->c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return {};
    std::vector<std::wstring> names;
    do {
        // The system also matches the short 8.3 names ("*.bmp" would find
        // "a.bmpx" through "A~1.BMP"): only the name shown counts.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && Matches(*last, found.cFileName))
            names.emplace_back(found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    std::sort(names.begin(), names.end(), NameBefore);
    std::vector<std::string> paths;
    for (const auto& name : names) paths.push_back(folder + files::os::Utf8FromUtf16(name));
    return paths;
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::vector<std::string>& arguments,
                                         std::vector<std::string>& unmatched) {
    std::vector<std::string> expanded;
    for (const std::string& argument : arguments) {
        // No Windows name holds "*" or "?", so an argument with one is always a pattern.
        if (argument.find_first_of("*?", PrefixLength(argument)) == std::string::npos) {
            expanded.push_back(argument);
            continue;
        }
        const auto paths = FilesMatching(argument);
        if (paths.empty()) unmatched.push_back(argument);
        expanded.insert(expanded.end(), paths.begin(), paths.end());
    }
    return expanded;
}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

bool EitherStreamIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0 || StandardErrorIsTerminal();
}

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
    // Unbuffered, as everywhere: each line reaches a file or pipe as it is
    // written, not at the end (the C run-time buffers it when not a console).
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // The progress line is erased with spaces, not with an escape sequence:
    // consoles before Windows 10 refuse those, and Wine's takes the mode but
    // shows them as text.
    DWORD mode = 0;
    const bool onConsole = ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) ||
                           ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode);
    // For what CLI11 writes through the C run-time (help, usage errors); ours
    // goes as UTF-16.
    if (onConsole && ::GetConsoleOutputCP() != CP_UTF8) {
        const UINT page = ::GetConsoleOutputCP();
        if (::SetConsoleOutputCP(CP_UTF8)) {
            originalOutputPage = page;
            std::atexit(RestoreConsole);
        }
    }
}

bool WriteToStream(std::FILE* stream, std::string_view text) {
    const HANDLE handle = ::GetStdHandle(stream == stdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    DWORD mode = 0;
    const auto wide = ::GetConsoleMode(handle, &mode) ? files::os::Utf16FromUtf8(std::string(text)) : std::nullopt;
    if (!wide) return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // What went through the C run-time before must come first.
    if (std::fflush(stream) != 0) return false;
    for (std::size_t done = 0; done < wide->size();) {
        DWORD written = 0;
        const auto piece = static_cast<DWORD>(std::min<std::size_t>(wide->size() - done, 8192));
        if (!::WriteConsoleW(handle, wide->data() + done, piece, &written, nullptr) || written == 0) return false;
        done += written;
    }
    return true;
}

bool ErrorTakesEscapes() { return false; }

void StandardOutputInBinary() {
    std::fflush(stdout);
    _setmode(_fileno(stdout), _O_BINARY);
}

void CatchInterrupts() { ::SetConsoleCtrlHandler(NoteConsoleEvent, TRUE); }

void DieOfInterrupt() {
    FlushBeforeDying();
    RestoreConsole();
    // Not ExitProcess: the C run-time would flush the streams on the way,
    // waiting for a write that was given up.
    ::TerminateProcess(::GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
    ::ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace tintwell::cli

// What a clicked run asks of the system.
namespace tintwell::cli {

std::string OwnStateFolder() {
    const wchar_t* local = ::_wgetenv(L"LOCALAPPDATA");
    // Only a full path such as C:\Users\a\AppData\Local: a relative one would
    // put the page wherever the run happened to start.
    if (local == nullptr || std::wcslen(local) < 3 || local[1] != L':' || (local[2] != L'\\' && local[2] != L'/'))
        return {};
    return files::os::Utf8FromUtf16(std::wstring(local) + L"\\Tintwell");
}

bool OpenInBrowser(const std::string& path) {
    const auto wide = files::os::Utf16FromUtf8(path);
    if (!wide) return false;
    // The file's own verb, whichever browser the user chose for .html.
    const auto result =
        reinterpret_cast<INT_PTR>(::ShellExecuteW(nullptr, L"open", wide->c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

bool ConsoleIsOwn() {
    // A key can be waited for only where input comes from the console.
    DWORD mode = 0;
    if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode)) return false;
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

void WaitForKey() {
    const HANDLE input = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    if (input == INVALID_HANDLE_VALUE) return;
    // Keys pressed during the run are not taken for the answer.
    ::FlushConsoleInputBuffer(input);
    for (;;) {
        INPUT_RECORD record;
        DWORD read = 0;
        if (!::ReadConsoleInputW(input, &record, 1, &read) || read == 0) break;
        if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
            !IsModifierKey(record.Event.KeyEvent.wVirtualKeyCode))
            break;
    }
    ::CloseHandle(input);
}

namespace {

// How long the first run waits for the others at first (a loaded machine
// starts programs slowly), for more after the last that came, and at most.
constexpr DWORD kFirstMilliseconds = 2000;
constexpr DWORD kQuietMilliseconds = 1000;
constexpr DWORD kLongestMilliseconds = 10000;
// How long a later run waits for a pipe busy with another's paths, and how
// long it keeps trying to hand over: as long as the first may collect, and a
// margin for one such wait.
constexpr DWORD kBusyPipeMilliseconds = 2000;
constexpr DWORD kHandOverMilliseconds = kLongestMilliseconds + kBusyPipeMilliseconds + 1000;
// What one run hands over at most: its paths, each at most 32,767 UTF-16 units.
constexpr std::uint32_t kLargestHandOver = 1 << 20;
constexpr char kTaken = 'k';

// This user's SID as text, so that runs of another user in the same session never meet ours.
std::wstring UserSidText() {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    std::wstring text;
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<std::uint8_t> user(size);
    wchar_t* sid = nullptr;
    if (size > 0 && ::GetTokenInformation(token, TokenUser, user.data(), size, &size) &&
        ::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid, &sid)) {
        text = sid;
        ::LocalFree(sid);
    }
    ::CloseHandle(token);
    return text;
}

// Waits for an overlapped operation on `handle` until `deadline` (a GetTickCount64 time); cancels it when late.
bool Finished(HANDLE handle, OVERLAPPED& overlapped, ULONGLONG deadline, DWORD* bytes = nullptr) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    DWORD done = 0;
    if (::WaitForSingleObject(overlapped.hEvent, wait) != WAIT_OBJECT_0) {
        ::CancelIo(handle);
        ::GetOverlappedResult(handle, &overlapped, &done, TRUE);
        return false;
    }
    const bool ok = ::GetOverlappedResult(handle, &overlapped, &done, FALSE) != 0;
    if (bytes) *bytes = done;
    return ok;
}

bool ReadAll(HANDLE pipe, OVERLAPPED& overlapped, void* into, DWORD size, ULONGLONG deadline) {
    auto* bytes = static_cast<std::uint8_t*>(into);
    for (DWORD got = 0; got < size;) {
        ::ResetEvent(overlapped.hEvent);
        DWORD now = 0;
        if (!::ReadFile(pipe, bytes + got, size - got, nullptr, &overlapped) && ::GetLastError() != ERROR_IO_PENDING)
            return false;
        if (!Finished(pipe, overlapped, deadline, &now) || now == 0) return false;
        got += now;
    }
    return true;
}

// One later run connected to `pipe`: its paths read and appended, then told
// they are taken, and left once it has read that.
void TakeHandedOver(HANDLE pipe, OVERLAPPED& overlapped, std::vector<std::string>& paths) {
    const ULONGLONG deadline = ::GetTickCount64() + 5000;
    std::uint32_t size = 0;
    if (!ReadAll(pipe, overlapped, &size, sizeof size, deadline) || size > kLargestHandOver) return;
    std::string text(size, '\0');
    if (!ReadAll(pipe, overlapped, text.data(), size, deadline)) return;
    ::ResetEvent(overlapped.hEvent);
    if (!::WriteFile(pipe, &kTaken, 1, nullptr, &overlapped) && ::GetLastError() != ERROR_IO_PENDING) return;
    if (!Finished(pipe, overlapped, deadline)) return;
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\0', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) paths.push_back(text.substr(start, end - start));
    }
    // Its end of the pipe closes once it has read the answer (a read then fails).
    char ignored;
    ::ResetEvent(overlapped.hEvent);
    if (::ReadFile(pipe, &ignored, 1, nullptr, &overlapped) || ::GetLastError() == ERROR_IO_PENDING)
        Finished(pipe, overlapped, deadline);
}

// The first run: takes what later ones hand over through a pipe of its own
// until none has come for a while.
void CollectHandedOver(const std::wstring& pipeName, std::vector<std::string>& paths) {
    // The first instance, or none: a pipe of that name made by anyone else is not ours to read.
    const HANDLE pipe = ::CreateNamedPipeW(
        pipeName.c_str(), PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
        PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 65536, 0, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) return;
    OVERLAPPED overlapped{};
    overlapped.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const ULONGLONG last = ::GetTickCount64() + kLongestMilliseconds;
    for (ULONGLONG quiet = ::GetTickCount64() + kFirstMilliseconds; overlapped.hEvent;) {
        ::ResetEvent(overlapped.hEvent);
        bool connected = ::ConnectNamedPipe(pipe, &overlapped) != 0 || ::GetLastError() == ERROR_PIPE_CONNECTED;
        if (!connected && ::GetLastError() == ERROR_IO_PENDING)
            connected = Finished(pipe, overlapped, std::min(quiet, last));
        if (!connected) break;
        TakeHandedOver(pipe, overlapped, paths);
        ::DisconnectNamedPipe(pipe);
        quiet = ::GetTickCount64() + kQuietMilliseconds;
    }
    if (overlapped.hEvent) ::CloseHandle(overlapped.hEvent);
    ::CloseHandle(pipe);
}

// A later run: its paths to the first; true once the first has taken them.
bool HandOver(const std::wstring& pipeName, const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths) text += path + '\0';
    if (text.size() > kLargestHandOver) return false;
    const auto open = [&] {
        return ::CreateFileW(pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    };
    HANDLE pipe = open();
    // Busy with another run's paths: its turn comes. (Not waited for when
    // there is no pipe yet: Wine would wait out the whole time.)
    if (pipe == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_PIPE_BUSY &&
        ::WaitNamedPipeW(pipeName.c_str(), kBusyPipeMilliseconds))
        pipe = open();
    if (pipe == INVALID_HANDLE_VALUE) return false;
    const auto size = static_cast<std::uint32_t>(text.size());
    DWORD written = 0, read = 0;
    char answer = 0;
    const bool taken = ::WriteFile(pipe, &size, sizeof size, &written, nullptr) && written == sizeof size &&
                       ::WriteFile(pipe, text.data(), size, &written, nullptr) && written == size &&
                       ::ReadFile(pipe, &answer, 1, &read, nullptr) && read == 1 && answer == kTaken;
    ::CloseHandle(pipe);
    return taken;
}

}  // namespace

bool GatherRunsStartedTogether(std::vector<std::string>& paths, const std::string& kind) {
    DWORD session = 0;
    ::ProcessIdToSessionId(::GetCurrentProcessId(), &session);
    const std::wstring sid = UserSidText();
    const auto wideKind = files::os::Utf16FromUtf8(kind);
    if (sid.empty() || !wideKind) return true;
    const std::wstring name = L"Tintwell-clicked-" + *wideKind + L"-" + sid + L"-" + std::to_wstring(session);
    const HANDLE collecting = ::CreateMutexW(nullptr, FALSE, (L"Local\\" + name).c_str());
    if (collecting == nullptr) return true;
    const std::wstring pipeName = L"\\\\.\\pipe\\" + name;
    const HWND window = ::GetConsoleWindow();
    bool hidden = false;
    bool collector = true;
    // Tried again when the first stops collecting just as this one comes: it may then collect itself.
    const ULONGLONG giveUp = ::GetTickCount64() + kHandOverMilliseconds;
    do {
        const DWORD owned = ::WaitForSingleObject(collecting, 0);
        if (owned == WAIT_OBJECT_0 || owned == WAIT_ABANDONED) {
            CollectHandedOver(pipeName, paths);
            ::ReleaseMutex(collecting);
            break;
        }
        // Another collects: this console is not the one to read.
        if (window && !hidden) {
            ::ShowWindowAsync(window, SW_HIDE);
            hidden = true;
        }
        if (HandOver(pipeName, paths)) {
            collector = false;
            break;
        }
        ::Sleep(20);
    } while (::GetTickCount64() < giveUp);
    ::CloseHandle(collecting);
    if (!collector) return false;
    if (hidden) ::ShowWindowAsync(window, SW_SHOW);
    // In order of name, as Explorer's selection is: the runs came in any order.
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        const auto wa = files::os::Utf16FromUtf8(a), wb = files::os::Utf16FromUtf8(b);
        return wa && wb ? NameBefore(*wa, *wb) : a < b;
    });
    return true;
}

}  // namespace tintwell::cli
