// tintwell-cli started with paths alone, as a file manager's "Open with" and
// a desktop entry's %F start it: what it converts, where its report page goes,
// when the page is opened, and when the window is held open.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cli/clicked.h"
#include "tests/cli/cli_runner.h"
#include "tests/support/bmp_builder.h"
#include "tests/support/palette_colours.h"
#include "tests/support/temp_dir.h"

namespace tintwell::testing {
namespace {

using namespace std::chrono_literals;

// Sets an environment variable (or unsets it, for nothing) for one test's
// span, for this process and the programs it starts.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvironmentVariable() { Set(old_); }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> old_;
};

void HoldsItsWindow(bool withPicture);

void WriteGood(const std::string& path) { WriteBytes(path, Bmp24(2, 1, {kBlack, kWhite})); }
void WriteWrong(const std::string& path) { WriteBytes(path, Bmp24(2, 1, {kBlack, kOffPalette})); }
bool Exists(const std::string& path) { return std::filesystem::exists(PathOf(path)); }

// A browser that only notes what it was asked to open, put first on PATH,
// and a state folder of the test's own.
class Desktop {
public:
    Desktop()
        : path_("PATH", dir_.File("bin") + ":" + std::getenv("PATH")), state_("XDG_STATE_HOME", dir_.File("state")) {
        std::filesystem::create_directory(dir_.Path() / "bin");
        WriteBytes(dir_.File("bin/xdg-open"),
                   Bytes("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + dir_.File("opened") + ".new' && mv '" +
                         dir_.File("opened") + ".new' '" + dir_.File("opened") + "'\n"));
        std::filesystem::permissions(dir_.Path() / "bin/xdg-open", std::filesystem::perms::owner_all);
    }
    std::string Page() const { return dir_.File("state/tintwell/report.html"); }
    // What the browser was asked to open, waiting a while for it: it is
    // started, not waited for.
    std::string Opened(std::chrono::milliseconds patience) const {
        for (auto waited = 0ms; waited < patience && !Exists(dir_.File("opened")); waited += 20ms)
            std::this_thread::sleep_for(20ms);
        return Exists(dir_.File("opened")) ? ReadText(dir_.File("opened")) : "";
    }

private:
    static std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    TempDir dir_;
    EnvironmentVariable path_;
    EnvironmentVariable state_;
};

TEST(ClickedLaunch, TellsPathsAloneFromTypedCommandLines) {
    TempDir dir;
    WriteGood(dir.File("a.bmp"));
    std::filesystem::create_directory(dir.Path() / "folder");
    const std::vector<std::string> commands{"convert", "check"};
    struct Case {
        std::vector<std::string> arguments;
        bool clicked;
    };
    const Case cases[] = {
        {{dir.File("a.bmp")}, true},
        {{dir.File("folder"), dir.File("a.bmp")}, true},
        {{dir.File("a.bmp"), dir.File("missing.bmp")}, true},  // convert tells of the missing one
        {{}, false},
        {{"convert", dir.File("a.bmp")}, false},
        {{dir.File("a.bmp"), "-q"}, false},       // an option: a typed line, for the parser
        {{"convrt", dir.File("a.bmp")}, false},   // a mistyped command is no file
        {{dir.File("missing.bmp")}, true},        // gone since it was chosen: named as missing
        {{"gone.bmp", dir.File("a.bmp")}, true},  // a picture by its extension
        {{"folder/gone"}, true},                  // a path by its separator
        {{"notes"}, false},
        {{"/?"}, false},  // Windows' way of asking for the help, though it holds a separator
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& argument : c.arguments) shown += " " + argument;
        EXPECT_EQ(cli::IsClickedLaunch(c.arguments, commands), c.clicked) << shown;
    }
}

TEST(ClickedLaunch, ReportPageGoesToTheUsersStateFolder) {
    struct Case {
        std::optional<std::string> state, home, page;
    };
    const Case cases[] = {
        {"/s", "/h", "/s/tintwell/report.html"},
        {std::nullopt, "/h", "/h/.local/state/tintwell/report.html"},
        {"relative", "/h", "/h/.local/state/tintwell/report.html"},  // relative names are ignored
        {std::nullopt, std::nullopt, ""},
        {"", "relative", ""},
    };
    for (const Case& c : cases) {
        EnvironmentVariable state("XDG_STATE_HOME", c.state);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(cli::ReportPagePath(), *c.page) << c.state.value_or("(unset)") << " " << c.home.value_or("(unset)");
    }
}

TEST(ClickedLaunch, ConvertsPicturesAndFoldersAndOpensThePageWhenAnyIsWrong) {
    Desktop desktop;
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "folder/inner");
    std::filesystem::create_directory(dir.Path() / "empty");
    WriteGood(dir.File("folder/a.bmp"));
    WriteWrong(dir.File("folder/b.bmp"));
    WriteGood(dir.File("folder/a.bmp.map.bmp"));  // an output of check, not a picture of the folder
    WriteGood(dir.File("folder/inner/c.bmp"));    // folders inside are not gone into
    WriteGood(dir.File("lone.bmp"));

    const CliResult result = RunCli({dir.File("folder"), dir.File("lone.bmp"), dir.File("empty")});

    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_TRUE(Exists(dir.File("folder/a.bmp.baf")));
    EXPECT_TRUE(Exists(dir.File("lone.bmp.baf")));
    EXPECT_FALSE(Exists(dir.File("folder/b.bmp.baf")));
    EXPECT_FALSE(Exists(dir.File("folder/a.bmp.map.bmp.baf")));
    EXPECT_FALSE(Exists(dir.File("folder/inner/c.bmp.baf")));
    EXPECT_NE(result.out.find("converting 3 pictures"), std::string::npos) << result.out;
    // One line per problem.
    EXPECT_NE(result.err.find(dir.File("folder/b.bmp") + ": Invalid Babyz colour found at X 1, Y 0"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find(dir.File("empty") + ": No .bmp or .png picture in this folder"), std::string::npos)
        << result.err;
    // Not started in a window of its own: nothing to hold open.
    EXPECT_EQ(result.out.find("Press any key"), std::string::npos);
    EXPECT_TRUE(Exists(desktop.Page()));
    EXPECT_NE(result.out.find(desktop.Page()), std::string::npos) << result.out;
    EXPECT_EQ(desktop.Opened(5s), desktop.Page() + "\n");
}

TEST(ClickedLaunch, OpensNothingWhenEveryPictureConverts) {
    Desktop desktop;
    TempDir dir;
    WriteGood(dir.File("a.bmp"));
    const CliResult result = RunCli({dir.File("a.bmp")});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(Exists(dir.File("a.bmp.baf")));
    EXPECT_NE(result.out.find("every picture converted"), std::string::npos) << result.out;
    EXPECT_EQ(desktop.Opened(300ms), "");
}

// The menus' "Repair colours": fix's own copies beside the pictures, never
// a .baf, each copy named, the page shown when anything had wrong colours.
TEST(ClickedLaunch, RepairWritesFixsCopiesAndShowsThePage) {
    const Colour kFar = MakeColour(0x33, 0x80, 0x40);  // 24.9 from the nearest Babyz colour
    struct Case {
        std::vector<std::pair<std::string, Colour>> pictures;  // name, its second pixel
        int status;
        std::vector<std::string> fixed;
        bool opened;
    };
    const Case cases[] = {
        {{{"good.bmp", kWhite}, {"near.bmp", kOffPalette}, {"far.bmp", kFar}}, 1, {"near.bmp"}, true},
        {{{"near.bmp", kOffPalette}}, 0, {"near.bmp"}, true},
        {{{"good.bmp", kWhite}}, 0, {}, false},
    };
    for (const Case& c : cases) {
        Desktop desktop;
        TempDir dir, expected;
        for (const auto& [name, colour] : c.pictures) WriteBytes(dir.File(name), Bmp24(2, 1, {kBlack, colour}));
        const auto before = dir.Listing();

        const CliResult result = RunCli({"--repair", Utf8Of(dir.Path())});

        const std::string shown = c.pictures.back().first;
        EXPECT_EQ(result.status, c.status) << shown << result.err;
        auto listing = before;
        for (const std::string& name : c.fixed) {
            listing.push_back(name + ".fixed.bmp");
            EXPECT_NE(result.out.find(dir.File(name + ".fixed.bmp") + " written"), std::string::npos) << result.out;
            // Byte for byte what fix writes.
            ASSERT_EQ(RunCli({"fix", "-o", expected.File(name), dir.File(name)}).status, 0);
            EXPECT_EQ(ReadBytes(dir.File(name + ".fixed.bmp")), ReadBytes(expected.File(name))) << name;
        }
        std::sort(listing.begin(), listing.end());
        EXPECT_EQ(dir.Listing(), listing) << shown;  // nothing else: no .baf, no picture replaced
        EXPECT_TRUE(Exists(desktop.Page())) << shown;
        EXPECT_EQ(desktop.Opened(c.opened ? 5s : 300ms), c.opened ? desktop.Page() + "\n" : "") << shown;
    }
    EXPECT_EQ(RunCli({"--repair"}).status, 2);
}

// Started in a terminal of its own, as a desktop entry with Terminal=true
// starts it: the window stays until a key is pressed, without Enter; with no
// arguments it tells how to use the program first.
TEST(ClickedLaunch, HoldsAWindowOfItsOwnOpenUntilAKey) {
    for (const bool withPicture : {true, false}) {
        SCOPED_TRACE(withPicture ? "a picture" : "no arguments");
        HoldsItsWindow(withPicture);
    }
}

// A child on a terminal of its own, killed and reaped (unless it was already)
// and its terminal closed on every way out of the test, an ASSERT's too.
struct TerminalChild {
    pid_t pid = -1;
    int terminal = -1;
    TerminalChild() = default;
    TerminalChild(const TerminalChild&) = delete;
    TerminalChild& operator=(const TerminalChild&) = delete;
    ~TerminalChild() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (terminal >= 0) ::close(terminal);
    }
};

void HoldsItsWindow(bool withPicture) {
    Desktop desktop;
    TempDir dir;
    WriteGood(dir.File("a.bmp"));
    std::string program = TINTWELL_CLI_PATH, picture = dir.File("a.bmp");
    TerminalChild child;
    // The child leads a new session on the terminal, as a terminal's program does.
    child.pid = ::forkpty(&child.terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
#ifdef __linux__
        // Ends with the test, even one killed at its deadline.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
        char* argv[] = {program.data(), withPicture ? picture.data() : nullptr, nullptr};
        ::execv(argv[0], argv);
        ::_exit(126);
    }
    std::string shown;
    const auto readFor = [&](std::chrono::milliseconds span) {
        pollfd ready{child.terminal, POLLIN, 0};
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end && shown.find("Press any key") == std::string::npos)
            if (::poll(&ready, 1, 50) > 0) {
                char buffer[512];
                const ssize_t got = ::read(child.terminal, buffer, sizeof buffer);
                if (got <= 0) break;
                shown.append(buffer, static_cast<std::size_t>(got));
            }
    };
    readFor(10s);
    EXPECT_NE(shown.find("Press any key to close this window."), std::string::npos) << shown;
    EXPECT_EQ(Exists(dir.File("a.bmp.baf")), withPicture);
    if (!withPicture) {
        EXPECT_NE(shown.find("tintwell-cli --help lists every command"), std::string::npos) << shown;
    }
    // Still there a while later, waiting.
    std::this_thread::sleep_for(300ms);
    int waitStatus = 0;
    const pid_t early = ::waitpid(child.pid, &waitStatus, WNOHANG);
    if (early == child.pid) child.pid = -1;
    EXPECT_EQ(early, 0);
    ASSERT_EQ(::write(child.terminal, "x", 1), 1);
    pid_t ended = 0;
    for (int i = 0; i < 500 && ended == 0; ++i) {
        ended = ::waitpid(child.pid, &waitStatus, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(20ms);
    }
    if (ended == 0) {
        ADD_FAILURE() << "a key did not close it";
    } else {
        child.pid = -1;
        EXPECT_TRUE(WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) << waitStatus;
    }
}

}  // namespace
}  // namespace tintwell::testing
