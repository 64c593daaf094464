#include "conversion/conversion_run.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#include <algorithm>
#include <filesystem>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "files/input_file.h"
#include "files/io_error.h"
#include "conversion/output_names.h"
#include "conversion/palette.h"
#include "tests/support/temp_dir.h"
#include "tests/support/palette_colours.h"

namespace tintwell {
namespace {

using testing::kBlack;
using testing::kDarkBlue;
using testing::kDarkRed;
using testing::kOffPalette;
using testing::kWhite;

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

PixelBuffer Filled(int width, int height, Colour colour) {
    PixelBuffer picture(width, height);
    std::fill_n(picture.Data(), static_cast<std::size_t>(width) * height, colour);
    return picture;
}

struct ProgressLog {
    std::vector<int> values;
    ProgressReceiver Receiver() {
        return [this](int value) { values.push_back(value); };
    }
};

ConversionOutcome Convert(Picture& picture, const std::string& source, ProgressLog& log) {
    return RunConversion(picture, BafPathFor(source), {.progress = log.Receiver()});
}

TEST(RunConversion, WritesSlotsRowsFromTheTopReplacingAnOldFile) {
    TempDir dir;
    const std::string source = dir.File("cot.bmp");
    WriteBytes(source + ".baf", std::vector<std::uint8_t>(100, 0xEE));
    PixelBuffer picture(2, 2);
    picture.Row(0)[0] = kBlack;
    picture.Row(0)[1] = kWhite;
    picture.Row(1)[0] = kDarkRed;
    picture.Row(1)[1] = kDarkBlue;
    ProgressLog log;

    EXPECT_EQ(Convert(picture, source, log), ConversionOutcome::Completed());

    EXPECT_EQ(ReadBytes(dir.File("cot.bmp.baf")), (std::vector<std::uint8_t>{0, 66, 1, 4}));
    EXPECT_EQ(log.values, (std::vector<int>{0, 100, 0}));
}

TEST(RunConversion, ReportsProgressBeforeEachRow) {
    struct Case {
        int rows;
        std::vector<int> expected;  // every value reported, the closing 0 included
    };
    const Case cases[] = {
        {9, {0, 12, 25, 38, 50, 62, 75, 88, 100, 0}}, {3, {0, 50, 100, 0}}, {2, {0, 100, 0}}, {1, {0, 0}}, {0, {0}},
    };
    TempDir dir;
    for (const auto& c : cases) {
        PixelBuffer picture = Filled(3, c.rows, kWhite);
        ProgressLog log;
        EXPECT_EQ(Convert(picture, dir.File("p.bmp"), log), ConversionOutcome::Completed()) << c.rows;
        EXPECT_EQ(log.values, c.expected) << c.rows << " rows";
        EXPECT_EQ(ReadBytes(dir.File("p.bmp.baf")), std::vector<std::uint8_t>(3 * c.rows, 66)) << c.rows;
    }
}

TEST(RunConversion, ProgressIsRoundedInExtendedPrecision) {
    // Exact arithmetic would give 30 for 59/200 (29.5); double precision would
    // give 57 for 23/40 (57.49999...).
    EXPECT_EQ(ProgressAtRow(59, 200), 29);
    EXPECT_EQ(ProgressAtRow(23, 40), 58);

    TempDir dir;
    PixelBuffer picture = Filled(1, 201, kBlack);
    ProgressLog log;
    Convert(picture, dir.File("tall.bmp"), log);
    ASSERT_EQ(log.values.size(), 202u);
    EXPECT_EQ(log.values[59], 29);
}

// Gives another colour on single-pixel reads, to show which read was reported.
class RereadMarkingPicture final : public Picture {
public:
    explicit RereadMarkingPicture(PixelBuffer pixels) : pixels_(std::move(pixels)) {}
    int Width() const override { return pixels_.Width(); }
    int Height() const override { return pixels_.Height(); }
    void ReadRow(int y, int first, std::span<Colour> piece) override { pixels_.ReadRow(y, first, piece); }
    Colour Pixel(int x, int y) override {
        ++pixelReads;
        pixels_.Pixel(x, y);
        return kReread;
    }
    int pixelReads = 0;
    static constexpr Colour kReread = MakeColour(0x12, 0x34, 0x56);

private:
    PixelBuffer pixels_;
};

TEST(RunConversion, StopsAtTheFirstColourNotInThePaletteAndLeavesNoFile) {
    for (const bool bafExisted : {false, true}) {
        TempDir dir;
        const std::string source = dir.File("bad.bmp");
        if (bafExisted) WriteBytes(source + ".baf", {1, 2, 3});
        PixelBuffer pixels = Filled(8, 4, kWhite);
        pixels.Row(2)[5] = kOffPalette;
        pixels.Row(3)[0] = MakeColour(1, 2, 3);  // later bad pixels are never reported
        RereadMarkingPicture picture(std::move(pixels));
        ProgressLog log;

        const ConversionOutcome outcome = Convert(picture, source, log);

        ConversionOutcome expected = ConversionOutcome::InvalidColour(5, 2, RereadMarkingPicture::kReread);
        expected.earlierRemoved = bafExisted;
        EXPECT_EQ(outcome, expected);
        EXPECT_EQ(picture.pixelReads, 1);
        EXPECT_TRUE(dir.Listing().empty()) << "a .baf was left behind";
        EXPECT_EQ(log.values, (std::vector<int>{0, 33, 67, 0}));
    }
}

class NotABitmap final : public Picture {
public:
    int Width() const override { return 4; }
    int Height() const override { return 4; }
    void ReadRow(int, int, std::span<Colour>) override { throw PictureError("no pixels here"); }
    Colour Pixel(int, int) override { throw PictureError("no pixels here"); }
};

TEST(RunConversion, APictureWithoutPixelsFailsAndLeavesNoFile) {
    TempDir dir;
    NotABitmap picture;
    ProgressLog log;
    try {
        Convert(picture, dir.File("icon.ico"), log);
        FAIL() << "no error";
    } catch (const PictureError& error) {
        EXPECT_STREQ(error.what(), "no pixels here");
    }
    EXPECT_TRUE(dir.Listing().empty());
    EXPECT_EQ(log.values, (std::vector<int>{0, 0}));
}

// Its rows convert, but its file changed while they were read.
class ChangedPicture final : public Picture {
public:
    int Width() const override { return 2; }
    int Height() const override { return 2; }
    void ReadRow(int, int, std::span<Colour> row) override { std::fill(row.begin(), row.end(), kWhite); }
    Colour Pixel(int, int) override { return kWhite; }
    void ConfirmUnchanged() override { throw FileChangedError(); }
};

TEST(RunConversion, APictureThatChangedWhileReadKeepsTheEarlierBaf) {
    TempDir dir;
    WriteBytes(dir.File("p.bmp.baf"), {1, 2, 3});
    ChangedPicture picture;
    ProgressLog log;
    EXPECT_THROW(Convert(picture, dir.File("p.bmp"), log), FileChangedError);
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"p.bmp.baf"});
    EXPECT_EQ(ReadBytes(dir.File("p.bmp.baf")), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(log.values.back(), 0);
}

// A colour outside the palette, found where the run cannot be sure of it.
class UncertainColourError final : public Picture {
public:
    enum class Fault { PixelOutOfMemory, FileChanged };
    explicit UncertainColourError(Fault fault) : fault_(fault) {}
    int Width() const override { return 2; }
    int Height() const override { return 1; }
    void ReadRow(int, int, std::span<Colour> row) override { std::fill(row.begin(), row.end(), kOffPalette); }
    Colour Pixel(int, int) override {
        if (fault_ == Fault::PixelOutOfMemory) throw std::bad_alloc();
        return kOffPalette;
    }
    void ConfirmUnchanged() override {
        if (fault_ == Fault::FileChanged) throw FileChangedError();
    }

private:
    Fault fault_;
};

// The earlier .baf goes only with a colour error that is certain.
TEST(RunConversion, AColourErrorThatCannotBeConfirmedKeepsTheEarlierBaf) {
    for (const auto fault : {UncertainColourError::Fault::PixelOutOfMemory, UncertainColourError::Fault::FileChanged}) {
        TempDir dir;
        WriteBytes(dir.File("p.bmp.baf"), {1, 2, 3});
        UncertainColourError picture(fault);
        ProgressLog log;
        EXPECT_ANY_THROW(Convert(picture, dir.File("p.bmp"), log));
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"p.bmp.baf"});
        EXPECT_EQ(ReadBytes(dir.File("p.bmp.baf")), (std::vector<std::uint8_t>{1, 2, 3}));
        EXPECT_EQ(log.values.back(), 0);
    }
}

TEST(RunConversion, AFileThatCannotBeCreatedChangesNothing) {
    TempDir dir;
    WriteBytes(dir.File("plain"), {1});
    std::filesystem::create_directory(dir.File("folder.bmp.baf"));
    struct Case {
        std::string source;
        int code;
        const char* text;
    };
    const Case cases[] = {
#ifdef _WIN32
        // Windows tells a missing folder from a missing file.
        {dir.File("missing\\p.bmp"), 3, "Invalid filename"},
        {dir.File("plain\\p.bmp"), 3, "Invalid filename"},
#else
        {dir.File("missing/p.bmp"), 2, "File not found"},
        {dir.File("plain/p.bmp"), 3, "Invalid filename"},
#endif
        {dir.File("folder.bmp"), 5, "File access denied"},
    };
    for (const auto& c : cases) {
        PixelBuffer picture = Filled(2, 2, kBlack);
        ProgressLog log;
        try {
            Convert(picture, c.source, log);
            ADD_FAILURE() << "no error for " << c.source;
        } catch (const IoError& error) {
            EXPECT_EQ(error.Code(), c.code) << c.source;
            EXPECT_STREQ(error.what(), c.text);
        }
        EXPECT_TRUE(log.values.empty()) << c.source;
    }
    EXPECT_EQ(dir.Listing(), (std::vector<std::string>{"folder.bmp.baf", "plain"}));
}

#ifdef _WIN32

TEST(RunConversion, AWriteFailingPartwayLeavesNoFile) {
    GTEST_SKIP() << "Windows has no file-size limit to make a write fail partway, and a full disk cannot be "
                    "made here";
}

// Windows' counterparts of a folder without write rights: a .baf that may not
// be replaced, because another program holds it or it is read-only.
void ExpectRefused(const std::string& source, int code, const char* text) {
    PixelBuffer picture = Filled(2, 2, kBlack);
    ProgressLog log;
    try {
        Convert(picture, source, log);
        ADD_FAILURE() << "no error for " << source;
    } catch (const IoError& error) {
        EXPECT_EQ(error.Code(), code) << source;
        EXPECT_STREQ(error.what(), text);
    }
    EXPECT_TRUE(log.values.empty()) << source;
}

HANDLE Hold(const std::string& path, DWORD sharing) {
    return ::CreateFileW(testing::PathOf(path).c_str(), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(RunConversion, ABafHeldByAnotherProgramIsRefusedAndKept) {
    // Shared with no one, as a program reading it alone holds it; or sharing
    // reading and writing but not deleting, as most programs hold their files.
    for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        TempDir dir;
        WriteBytes(dir.File("held.bmp.baf"), {8});
        const HANDLE held = Hold(dir.File("held.bmp.baf"), sharing);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        ExpectRefused(dir.File("held.bmp"), 32, "In use by another program");
        ::CloseHandle(held);
        EXPECT_EQ(ReadBytes(dir.File("held.bmp.baf")), std::vector<std::uint8_t>{8}) << sharing;
        EXPECT_EQ(dir.Listing(), std::vector<std::string>{"held.bmp.baf"}) << sharing;
    }
}

// Another program opens the earlier .baf while the rows are read, before
// the one with a wrong colour.
class BafTakenMidway final : public Picture {
public:
    explicit BafTakenMidway(std::string baf) : baf_(std::move(baf)) {}
    ~BafTakenMidway() override { ::CloseHandle(held_); }
    int Width() const override { return 2; }
    int Height() const override { return 3; }
    void ReadRow(int y, int, std::span<Colour> row) override {
        if (y == 1) held_ = Hold(baf_, FILE_SHARE_READ | FILE_SHARE_WRITE);
        std::fill(row.begin(), row.end(), y == 2 ? kOffPalette : kWhite);
    }
    Colour Pixel(int, int y) override { return y == 2 ? kOffPalette : kWhite; }

private:
    std::string baf_;
    HANDLE held_ = INVALID_HANDLE_VALUE;
};

TEST(RunConversion, AWrongColourIsToldEvenWhenTheEarlierBafCannotBeRemoved) {
    TempDir dir;
    WriteBytes(dir.File("p.bmp.baf"), {1, 2, 3});
    ProgressLog log;
    ConversionOutcome outcome;
    {
        BafTakenMidway picture(dir.File("p.bmp.baf"));
        outcome = Convert(picture, dir.File("p.bmp"), log);
    }
    ConversionOutcome expected = ConversionOutcome::InvalidColour(0, 2, kOffPalette);
    expected.earlierNotRemoved = "In use by another program";
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(dir.Listing(), std::vector<std::string>{"p.bmp.baf"});
    EXPECT_EQ(log.values.back(), 0);
}

// The colour first, then why the earlier .baf stays.
TEST(RunConversion, AWrongColourIsToldBeforeAReadOnlyBafThatStays) {
    TempDir dir;
    WriteBytes(dir.File("kept.bmp.baf"), {7});
    const std::wstring kept = testing::PathOf(dir.File("kept.bmp.baf")).wstring();
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY);
    PixelBuffer picture = Filled(2, 2, kWhite);
    picture.Data()[3] = kOffPalette;
    ProgressLog log;
    const ConversionOutcome outcome = Convert(picture, dir.File("kept.bmp"), log);
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
    ConversionOutcome expected = ConversionOutcome::InvalidColour(1, 1, kOffPalette);
    expected.earlierNotRemoved = "Read-only file";
    EXPECT_EQ(outcome, expected);
    EXPECT_EQ(ReadBytes(dir.File("kept.bmp.baf")), std::vector<std::uint8_t>{7});
}

TEST(RunConversion, AReadOnlyBafIsRefusedAndKept) {
    TempDir dir;
    WriteBytes(dir.File("kept.bmp.baf"), {7});
    const std::wstring kept = testing::PathOf(dir.File("kept.bmp.baf")).wstring();
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY);
    ExpectRefused(dir.File("kept.bmp"), 5, "File access denied");
    EXPECT_EQ(ReadBytes(dir.File("kept.bmp.baf")), std::vector<std::uint8_t>{7});
    ::SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
}

#else

// Runs `body` in a child process and returns its exit status; the body's own
// checks are turned into that status so the parent can report them. An
// exception in the child is status 99, never the rest of the suite run there;
// a child that hangs is ended after a minute; a fork that fails is -1.
template <typename Body>
int InChild(Body body) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::alarm(60);
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        ::_exit(code);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(RunConversion, AWriteFailingPartwayLeavesNoFile) {
    TempDir dir;
    const std::string source = dir.File("big.bmp");
    const int status = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{1536 * 1024, 1536 * 1024};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        PixelBuffer picture = Filled(1024, 4096, kWhite);
        ProgressLog log;
        try {
            Convert(picture, source, log);
            return 11;
        } catch (const IoError& error) {
            if (error.Code() != 101 || std::string(error.what()) != "Disk full") return 12;
        }
        return log.values.back() == 0 ? 0 : 13;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(dir.Listing().empty());
}

TEST(RunConversion, AFolderWithoutWriteRightsIsRefused) {
    TempDir dir;
    std::filesystem::create_directory(dir.File("locked"));
    std::filesystem::permissions(dir.File("locked"),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
    const std::string source = dir.File("locked/p.bmp");
    // Root ignores folder rights: drop to nobody in a child first.
    const int status = InChild([&] {
        if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
        PixelBuffer picture = Filled(2, 2, kBlack);
        ProgressLog log;
        try {
            Convert(picture, source, log);
            return 11;
        } catch (const IoError& error) {
            if (error.Code() != 5 || std::string(error.what()) != "File access denied") return 12;
        }
        return log.values.empty() ? 0 : 13;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.File("locked")));
}

// A .baf that cannot be replaced, and a picture that now holds a wrong colour:
// the colour first, then why the earlier .baf stays (if there is one).
TEST(RunConversion, AWrongColourIsToldBeforeWhyTheEarlierBafCannotBeReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool readOnlyBaf;
        bool readOnlyFolder;
        bool earlier;
        const char* earlierNotRemoved;
    };
    const Case cases[] = {
        {"a read-only .baf", true, false, true, "Read-only file"},
        {"a read-only folder", false, true, true, "Folder not writable"},
        {"a read-only folder, no .baf", false, true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directory(dir.File("in"));
        const std::string baf = dir.File("in/p.bmp.baf");
        if (c.earlier) WriteBytes(baf, {7});
        // Writable by the child unless it is the read-only one.
        if (c.earlier)
            fs::permissions(baf, c.readOnlyBaf ? fs::perms::owner_read | fs::perms::others_read
                                               : fs::perms::owner_read | fs::perms::owner_write |
                                                     fs::perms::others_read | fs::perms::others_write);
        fs::permissions(dir.Path(), fs::perms::others_exec, fs::perm_options::add);
        fs::permissions(dir.File("in"), c.readOnlyFolder
                                            ? fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec
                                            : fs::perms::all);
        // Root ignores rights: drop to nobody in a child first.
        const int status = InChild([&] {
            if (::getuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 10;
            PixelBuffer picture = Filled(2, 2, kWhite);
            picture.Data()[3] = kOffPalette;
            ProgressLog log;
            ConversionOutcome expected = ConversionOutcome::InvalidColour(1, 1, kOffPalette);
            expected.earlierNotRemoved = c.earlierNotRemoved;
            return Convert(picture, dir.File("in/p.bmp"), log) == expected ? 0 : 11;
        });
        EXPECT_EQ(status, 0);
        if (c.earlier) {
            EXPECT_EQ(ReadBytes(baf), std::vector<std::uint8_t>{7});
        }
        EXPECT_EQ(fs::exists(baf), c.earlier);
    }
}

#endif

}  // namespace
}  // namespace tintwell
